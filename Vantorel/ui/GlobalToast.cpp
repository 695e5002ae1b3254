/*
 * Turns toast messages into text and hands them to the notification center. A keyed message is
 * formatted either for the log, from the key itself, or for display, from its translation; a
 * verbatim text passes through both unchanged. Posting is queued, so callers do not wait for it.
 */
#include "ui/GlobalToast.h"

#include <QCoreApplication>
#include <QVariantMap>

#include <fmt/format.h>

#include "services/AppLanguage.h"
#include "services/NotificationCenter.h"
#include "records/Localized.h"

namespace vantorel {

namespace {

std::string pieceOf(const ToastText::Argument& argument, bool forLog) {
    if (const auto* n = std::get_if<long long>(&argument)) return std::to_string(*n);
    if (const auto* d = std::get_if<double>(&argument)) return fmt::format("{}", *d);
    // The numeric types are ruled out above, so std::get cannot throw here.
    return forLog ? "\u2026" : std::get<std::string>(argument);
}

std::vector<std::string> pieces(const std::vector<ToastText::Argument>& arguments, bool forLog) {
    std::vector<std::string> out;
    for (const auto& a : arguments) out.push_back(pieceOf(a, forLog));
    return out;
}

} // namespace

ToastText ToastText::key(std::string key, std::vector<Argument> arguments) {
    return ToastText{true, std::move(key), std::move(arguments)};
}

ToastText ToastText::verbatim(std::string text) { return ToastText{false, std::move(text), {}}; }

std::string ToastText::logText() const { return isKey ? Localized::format(text, pieces(arguments, true)) : text; }

QString ToastText::displayText() const {
    if (!isKey) return QString::fromStdString(text);
    return QString::fromStdString(Localized::format(AppLanguage::utf8(text.c_str()), pieces(arguments, false)));
}

void postGlobalToast(const ToastText& message, DiagnosticSeverity severity) {
    auto& center = NotificationCenter::shared();
    // The queued call runs on the thread the center lives in, even when posted from that same
    // thread. The message is captured by value because the caller's may be gone by then, and it is
    // translated only at that point.
    QMetaObject::invokeMethod(
        &center,
        [message, severity, &center] {
            center.post(kGlobalToastNotification,
                        QVariantMap{{"message", message.displayText()}, {"severity", static_cast<int>(severity)}});
        },
        Qt::QueuedConnection);
}

} // namespace vantorel
