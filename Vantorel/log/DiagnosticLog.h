#pragma once

#include <functional>
#include <optional>
#include <source_location>
#include <string>

#include "support/DiagnosticEvent.h"

namespace vantorel {

class Breadcrumbs;
class LogFileWriter;

// The application's one log call: from any thread, never waiting for the disk.
struct DiagnosticLog {
    static void log(DiagnosticSeverity severity, DiagnosticSubsystem subsystem, std::string message,
                    std::optional<std::string> hint = std::nullopt,
                    std::source_location where = std::source_location::current());

    // The event to the log file, then to the breadcrumbs.
    static void log(const DiagnosticEvent& event);

    // Routes the core library's events into the shared log and breadcrumbs, and its notices to
    // showNotice (the application's toasts: the log sits below the interface kit).
    // Once, on the main thread, at start-up.
    static void installCoreHooks(std::function<void(const std::string&)> showNotice);

    // How a core event is routed: debug dropped, info to the file only, success and up to both.
    static void routeCoreEvent(const DiagnosticEvent& event, LogFileWriter& writer, Breadcrumbs& breadcrumbs);
};

} // namespace vantorel
