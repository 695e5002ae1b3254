/*
 * Passes application events to the log file and the breadcrumbs unfiltered, while core library
 * events go through routeCoreEvent(), which filters by severity before the same two targets.
 */
#include "log/DiagnosticLog.h"

#include "log/Breadcrumbs.h"
#include "log/LogFileWriter.h"

namespace vantorel {

void DiagnosticLog::log(DiagnosticSeverity severity, DiagnosticSubsystem subsystem, std::string message,
                        std::optional<std::string> hint, std::source_location where) {
    log(DiagnosticEvent::make(severity, subsystem, std::move(message), std::move(hint), where));
}

void DiagnosticLog::log(const DiagnosticEvent& event) {
    LogFileWriter::shared().write(event);
    Breadcrumbs::shared().record(event);
}

void DiagnosticLog::routeCoreEvent(const DiagnosticEvent& event, LogFileWriter& writer, Breadcrumbs& breadcrumbs) {
    // Each return cuts off the targets below it, so the file write has to stay between the two
    // checks.
    if (event.severity == DiagnosticSeverity::debug) return;
    writer.write(event);
    if (event.severity == DiagnosticSeverity::info) return;
    breadcrumbs.record(event);
}

void DiagnosticLog::installCoreHooks(std::function<void(const std::string&)> showNotice) {
    CoreDiagnostics::sink = [](const DiagnosticEvent& event) {
        routeCoreEvent(event, LogFileWriter::shared(), Breadcrumbs::shared());
    };
    // Replaces the previous notice handler.
    CoreDiagnostics::notice = std::move(showNotice);
}

} // namespace vantorel
