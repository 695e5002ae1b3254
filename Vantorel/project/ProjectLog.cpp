/*
 * Builds one event per log call and passes it first to the optional observer, then to
 * DiagnosticLog. Toasts take a separate path and leave no event here.
 */
#include "project/ProjectLog.h"

#include "ui/GlobalToast.h"

#include <QMetaObject>
#include <QString>
#include <QVariantMap>

#include "services/NotificationCenter.h"
#include "log/DiagnosticLog.h"

namespace vantorel {

// Empty unless someone sets it; log() tests it because calling an empty std::function throws.
std::function<void(const DiagnosticEvent&)> ProjectLog::observer;

void ProjectLog::log(DiagnosticSeverity severity, DiagnosticSubsystem subsystem, std::string message,
                     std::optional<std::string> hint, std::source_location where) {
    const auto event = DiagnosticEvent::make(severity, subsystem, std::move(message), std::move(hint), where);
    if (observer) observer(event);
    DiagnosticLog::log(event);
}

void ProjectLog::toast(const std::string& text, DiagnosticSeverity severity) {
    postGlobalToast(ToastText::verbatim(text), severity);
}

} // namespace vantorel
