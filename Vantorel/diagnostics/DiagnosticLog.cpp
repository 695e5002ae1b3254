/*
 * Sends diagnostic events to two places, the log file and the breadcrumb trail. The application's
 * own events go to both whatever their severity, while events from the core library pass a
 * severity filter first. The core knows neither destination: it calls the hooks installed here, so
 * its events and notices take this path once installCoreHooks has run.
 */
#include "diagnostics/DiagnosticLog.h"

#include "diagnostics/Breadcrumbs.h"
#include "diagnostics/LogFileWriter.h"
#include "ui/GlobalToast.h"

namespace vantorel {

void DiagnosticLog::log(DiagnosticSeverity severity, DiagnosticSubsystem subsystem, std::string message,
                        std::optional<std::string> hint, std::source_location where) {
    log(DiagnosticEvent::make(severity, subsystem, std::move(message), std::move(hint), where));
}

void DiagnosticLog::log(const DiagnosticEvent& event) {
    LogFileWriter::shared().write(event);
    Breadcrumbs::shared().record(event);
}

// Debug events go nowhere, info events go to the file alone, and higher severities reach both. A
// warning thus passes both early returns and is written and recorded.
void DiagnosticLog::routeCoreEvent(const DiagnosticEvent& event, LogFileWriter& writer, Breadcrumbs& breadcrumbs) {
    if (event.severity == DiagnosticSeverity::debug) return;
    writer.write(event);
    if (event.severity == DiagnosticSeverity::info) return;
    breadcrumbs.record(event);
}

void DiagnosticLog::installCoreHooks() {
    CoreDiagnostics::sink = [](const DiagnosticEvent& event) {
        routeCoreEvent(event, LogFileWriter::shared(), Breadcrumbs::shared());
    };
    CoreDiagnostics::notice = [](const std::string& text) {
        postGlobalToast(ToastText::verbatim(text), DiagnosticSeverity::error);
    };
}

} // namespace vantorel
