#pragma once

#include <functional>
#include <source_location>
#include <string>

#include "support/DiagnosticEvent.h"

namespace vantorel {

// The application shell's log lines (area "app" unless told): to the log file and breadcrumbs.
struct ShellLog {
    static void log(DiagnosticSeverity severity, std::string message,
                    DiagnosticSubsystem subsystem = DiagnosticSubsystem::app,
                    std::source_location where = std::source_location::current());
    // Sees every line as well; tests set it.
    static std::function<void(const DiagnosticEvent&)> observer;
};

} // namespace vantorel
