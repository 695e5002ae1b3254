#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/DiagnosticEvent.h"

namespace vantorel {

// Tells an unclean end of the previous run from a clean one, and leaves a crash note when the
// process dies of an uncaught exception or a fatal signal.
class CrashSentinel {
public:
    static constexpr const char* kMarkerName = "session.marker";
    static constexpr const char* kCrashNoteName = "last-crash.txt";
    static constexpr int kExceptionStackLines = 15;
    static constexpr int kSignalStackFrames = 48;

    struct Environment {
        std::function<std::optional<std::filesystem::path>()> logsFolder;
        std::function<void(const DiagnosticEvent&)> log; // the application's log call
        std::function<void()> flushLog;
    };

    static CrashSentinel& shared(); // over the shared log and the Logs folder

    explicit CrashSentinel(Environment environment);

    // Once, on the main thread, early in start-up: reports an unclean end of the previous run,
    // writes the session marker and installs the exception and fatal-signal handlers.
    void installAtLaunch();
    // At normal termination, after saves are flushed: removes the marker and the crash note.
    void markCleanShutdown();

    bool previousSessionEndedUncleanly() const { return previousSessionEndedUncleanly_; }

    // The note an uncaught exception leaves: UTC time, name, reason ("unknown" without one) and
    // the first 15 lines of the stack.
    static std::string exceptionNote(std::chrono::system_clock::time_point time, const std::string& name,
                                     const std::optional<std::string>& reason,
                                     const std::vector<std::string>& stack);

private:
    Environment environment_;
    bool previousSessionEndedUncleanly_ = false;
};

} // namespace vantorel
