#pragma once

#include <optional>

#include "keys/WindowKeyRouter.h"

class QWidget;

namespace vantorel {

enum class AppScreen;

// Gives a cover the window's keys for as long as `cover` lives: a terminal window-level handler
// (skipped while typing), and, when the cover sits on `screen`, a terminal handler of that screen
// above every other. A key the cover leaves alone reaches no other handler of the router, and is
// consumed unless it is typed into a text input or holds Ctrl (the menus' keys).
void coverKeys(QWidget* cover, WindowKeyRouter* router, std::optional<AppScreen> screen,
               WindowKeyRouter::Handler keys);

} // namespace vantorel
