/*
 * Builds one event per message and hands that same event first to the observer, if one is set,
 * then to the diagnostic log.
 */
#include "app/ShellLog.h"

#include "log/DiagnosticLog.h"

namespace vantorel {

std::function<void(const DiagnosticEvent&)> ShellLog::observer;

void ShellLog::log(DiagnosticSeverity severity, std::string message, DiagnosticSubsystem subsystem,
                   std::source_location where) {
    const auto event = DiagnosticEvent::make(severity, subsystem, std::move(message), std::nullopt, where);
    if (observer) observer(event);
    DiagnosticLog::log(event);
}

} // namespace vantorel
