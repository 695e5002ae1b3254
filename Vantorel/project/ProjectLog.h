#pragma once

#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <utility>

#include "support/DiagnosticEvent.h"

namespace vantorel {

// The log call of the project code: every event goes to the log file and the breadcrumbs, info
// included (the core hook would keep info out of the breadcrumbs).
struct ProjectLog {
    static void log(DiagnosticSeverity severity, DiagnosticSubsystem subsystem, std::string message,
                    std::optional<std::string> hint = std::nullopt,
                    std::source_location where = std::source_location::current());

    // An event of the project subsystem, without a hint.
    static void project(DiagnosticSeverity severity, std::string message,
                        std::source_location where = std::source_location::current()) {
        log(severity, DiagnosticSubsystem::project, std::move(message), std::nullopt, where);
    }

    // The application-wide toast with a ready-worded text, posted on the main thread.
    static void toast(const std::string& text, DiagnosticSeverity severity);

    // Sees every event before it is written (tests).
    static std::function<void(const DiagnosticEvent&)> observer;
};

} // namespace vantorel
