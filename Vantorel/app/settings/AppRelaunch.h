#pragma once

namespace vantorel {

// Quits the application and starts it again once this process has ended, so that a changed
// interface language reaches what Qt draws at start-up.
struct AppRelaunch {
    // Marks the relaunch, logs "relaunch: asking to quit" and quits; the successor starts when the
    // application terminates. A quit that does not happen withdraws the request.
    static void quitAndReopen();
    // At termination: starts the successor when a relaunch was asked for; at most once.
    static void openSuccessorIfAsked();
    static bool requested();
};

} // namespace vantorel
