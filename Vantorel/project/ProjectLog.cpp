#include "project/ProjectLog.h"

#include <QMetaObject>
#include <QString>
#include <QVariantMap>

#include "app/NotificationCenter.h"
#include "diagnostics/DiagnosticLog.h"

namespace vantorel {

std::function<void(const DiagnosticEvent&)> ProjectLog::observer;

void ProjectLog::log(DiagnosticSeverity severity, DiagnosticSubsystem subsystem, std::string message,
                     std::optional<std::string> hint, std::source_location where) {
    const auto event = DiagnosticEvent::make(severity, subsystem, std::move(message), std::move(hint), where);
    if (observer) observer(event);
    DiagnosticLog::log(event);
}

void ProjectLog::toast(const std::string& text, DiagnosticSeverity severity) {
    auto& center = NotificationCenter::shared();
    const QVariantMap info{{"message", QString::fromStdString(text)}, {"severity", static_cast<int>(severity)}};
    QMetaObject::invokeMethod(
        &center, [&center, info] { center.post(QStringLiteral("com.vantorel.globalToast"), info); },
        Qt::QueuedConnection);
}

} // namespace vantorel
