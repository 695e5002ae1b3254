#pragma once

#include <cstdint>
#include <source_location>

#include <QColor>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include "ui/GlobalToast.h"

namespace vantorel {

class UiClock;

// The icon and tint of a severity's toasts.
struct ToastStyle {
    const char* icon; // symbol name (ui/Symbols)
    const char* tint; // hex
    static ToastStyle of(DiagnosticSeverity severity);
};

// One toast at a time for a window or screen: a newer toast replaces the text at once and
// restarts the display time. Main thread only.
class ToastManager final : public QObject {
    Q_OBJECT
public:
    static constexpr double kDisplaySeconds = 2.5;
    static constexpr double kRepeatWindowSeconds = 2.0;

    // A listening manager shows every application-wide toast (the project, playbook and capture
    // windows' managers); screens' own managers don't listen.
    explicit ToastManager(bool listensForGlobal = false, UiClock* clock = nullptr, QObject* parent = nullptr);
    ~ToastManager() override;

    bool showToast() const { return showToast_; }
    const QString& toastMessage() const { return toastMessage_; }
    const QString& toastIcon() const { return toastIcon_; }
    const QColor& toastTint() const { return toastTint_; }
    int64_t generation() const { return generation_; }

    // Logs the English text with the caller's location, then shows it localised; no repeat check.
    void report(const ToastText& message, DiagnosticSeverity severity,
                std::source_location where = std::source_location::current());
    // Shows a ready text unless the same text came this way less than 2 seconds ago.
    void show(const QString& message, DiagnosticSeverity severity);
    // Shows at once: no log line, no repeat check.
    void display(const QString& message, const QString& icon, const QColor& tint, double seconds = kDisplaySeconds);

signals:
    // Any of showToast, toastMessage, toastIcon or toastTint changed.
    void changed();

private:
    void receiveGlobal(const QString& name, const QVariantMap& userInfo);

    bool showToast_ = false;
    QString toastMessage_;
    QString toastIcon_ = QStringLiteral("checkmark.circle.fill");
    QColor toastTint_;
    int64_t generation_ = 0;
    QString lastGlobalMessage_;
    double lastGlobalMessageAt_ = -1e300;
    UiClock& clock_;
    uint64_t hideTask_ = 0;
    QMetaObject::Connection globalObserver_;
};

} // namespace vantorel
