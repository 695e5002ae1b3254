#include "project/ProjectLog.h"

namespace vantorel {

std::function<void(const DiagnosticEvent&)> ProjectLog::observer;

void ProjectLog::log(DiagnosticSeverity severity, DiagnosticSubsystem subsystem, std::string message,
                     std::optional<std::string> hint, std::source_location where) {
    const auto event = DiagnosticEvent::make(severity, subsystem, std::move(message), std::move(hint), where);
    if (observer) observer(event);
    // The application's log hook; it writes the file and the breadcrumbs.
    if (CoreDiagnostics::sink) CoreDiagnostics::sink(event);
}

} // namespace vantorel
