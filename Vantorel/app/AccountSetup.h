#pragma once

#include "account/AccountSession.h"

namespace vantorel::AccountSetup {

// Work off the main thread on Qt's pool, back through the event loop, timers on the main thread.
AccountHops qtHops();

// Configures the application's one account session (the service of this build, the desktop
// keyring, this computer), routes "vantorel://auth" links to it and restores the stored sign-in.
void install();

} // namespace vantorel::AccountSetup
