/*
 * Turns messages into the one toast a manager holds and takes it down when its time is up. A
 * reported message is logged first, a shown one is dropped if it repeats too soon, and both end in
 * display, which stores the toast, emits changed and schedules the hiding. Application-wide
 * postings are checked in receiveGlobal and reach show through the event loop. The stored state is
 * read back through the getters after each changed signal.
 */
#include "ui/ToastManager.h"

#include <QMetaType>
#include <QVariantMap>

#include "log/DiagnosticLog.h"
#include "services/NotificationCenter.h"
#include "ui/HexColor.h"
#include "ui/UiClock.h"

namespace vantorel {

namespace {

// The stored type is checked before converting, because toLongLong would also accept text such as
// "3" and round a double.
std::optional<DiagnosticSeverity> severityIn(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong: {
        bool ok = false;
        const qlonglong raw = value.toLongLong(&ok);
        // Only 0 to 5 reach the cast; -1 or 6 gives no severity.
        if (!ok || raw < 0 || raw > 5) return std::nullopt;
        return static_cast<DiagnosticSeverity>(raw);
    }
    default:
        return std::nullopt; // a string or a fraction is not a severity
    }
}

} // namespace

ToastStyle ToastStyle::of(DiagnosticSeverity severity) {
    switch (severity) {
    case DiagnosticSeverity::debug: return {"info.circle.fill", "8a8a8e"};
    case DiagnosticSeverity::info: return {"info.circle.fill", "2979ff"};
    case DiagnosticSeverity::success: return {"checkmark.circle.fill", "5adc8c"};
    case DiagnosticSeverity::warning: return {"exclamationmark.triangle.fill", "f5c14e"};
    case DiagnosticSeverity::error: return {"exclamationmark.octagon.fill", "ff5252"};
    case DiagnosticSeverity::critical: return {"xmark.octagon.fill", "c1121f"};
    }
    // Reached only by a value outside the named severities, which then looks like info.
    return {"info.circle.fill", "2979ff"};
}

ToastManager::ToastManager(bool listensForGlobal, UiClock* clock, QObject* parent)
    : QObject(parent), toastTint_(HexColor::color("5adc8c")), clock_(clock ? *clock : UiClock::main()) {
    if (listensForGlobal)
        globalObserver_ = connect(&NotificationCenter::shared(), &NotificationCenter::posted, this,
                                  &ToastManager::receiveGlobal);
}

ToastManager::~ToastManager() {
    // The scheduled task captures this, so it must not outlive the manager. An id of 0 means
    // nothing is waiting.
    if (hideTask_) clock_.cancel(hideTask_);
}

void ToastManager::receiveGlobal(const QString& name, const QVariantMap& userInfo) {
    if (name != QLatin1String(kGlobalToastNotification)) return;
    const QVariant message = userInfo.value(QStringLiteral("message"));
    // A missing message yields an invalid variant, so it is dropped here too.
    if (message.typeId() != QMetaType::QString) return;
    const auto severity = severityIn(userInfo.value(QStringLiteral("severity")));
    if (!severity) return;
    // Shown after the observer returns, like every other listener's.
    QMetaObject::invokeMethod(
        this, [this, text = message.toString(), s = *severity] { show(text, s); }, Qt::QueuedConnection);
}

void ToastManager::report(const ToastText& message, DiagnosticSeverity severity, std::source_location where) {
    DiagnosticLog::log(severity, DiagnosticSubsystem::app, message.logText(), std::nullopt, where);
    const ToastStyle style = ToastStyle::of(severity);
    display(message.displayText(), QString::fromLatin1(style.icon), HexColor::color(style.tint));
}

void ToastManager::show(const QString& message, DiagnosticSeverity severity) {
    const double now = clock_.now();
    // With a text shown at 10.0, a repeat at 11.5 is dropped and one at 12.0 is shown. A dropped
    // repeat leaves the stored time alone, so a steady stream still shows again every 2 seconds or
    // so. Severity is not compared.
    if (message == lastGlobalMessage_ && now - lastGlobalMessageAt_ < kRepeatWindowSeconds) return;
    lastGlobalMessage_ = message;
    lastGlobalMessageAt_ = now;
    const ToastStyle style = ToastStyle::of(severity);
    display(message, QString::fromLatin1(style.icon), HexColor::color(style.tint));
}

void ToastManager::display(const QString& message, const QString& icon, const QColor& tint, double seconds) {
    const int64_t generation = ++generation_;
    toastMessage_ = message;
    toastIcon_ = icon;
    toastTint_ = tint;
    showToast_ = true;
    emit changed();
    if (hideTask_) clock_.cancel(hideTask_);
    hideTask_ = clock_.schedule(seconds, [this, generation] {
        // The id is cleared first, since the task has run and there is nothing left to cancel.
        hideTask_ = 0;
        // A task belonging to an earlier toast must not hide the one that replaced it.
        if (generation_ != generation) return;
        showToast_ = false;
        emit changed();
    });
}

} // namespace vantorel
