#pragma once

#include <functional>

#include <QString>

namespace vantorel {

// Quits and starts the application again once this process has gone (after a language change).
struct AppRelaunch {
    static bool isRequested;
    static bool requested() { return isRequested; }
    // The program the successor runs and the process it waits for; tests replace them.
    static std::function<QString()> successorProgram;
    static std::function<qint64()> waitedProcessId;
    // Whether the shell and the program the successor runs are there to be started.
    static bool successorCanStart();
    // Asks to quit; the quit guards may refuse, and then nothing is pending any more. When no
    // successor could start, says so and keeps running.
    static void quitAndReopen();
    // The last step of termination: starts the waiter that opens the successor. True when started.
    static bool openSuccessorIfAsked();
};

} // namespace vantorel
