#include "ui/GlobalToast.h"

#include <QCoreApplication>
#include <QVariantMap>

#include <fmt/format.h>

#include "app/AppLanguage.h"
#include "app/NotificationCenter.h"

namespace vantorel {

namespace {

// Replaces each "%@", "%d", "%lld" or "%f" in turn with the next piece.
std::string fillFormat(const std::string& format, const std::vector<std::string>& pieces) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size();) {
        size_t specLength = 0;
        if (format[i] == '%' && next < pieces.size()) {
            for (std::string_view spec : {"@", "lld", "ld", "d", "f"}) {
                if (format.compare(i + 1, spec.size(), spec) == 0) {
                    specLength = spec.size();
                    break;
                }
            }
        }
        if (specLength > 0) {
            out += pieces[next++];
            i += 1 + specLength;
        } else {
            out += format[i++];
        }
    }
    return out;
}

std::string pieceOf(const ToastText::Argument& argument, bool forLog) {
    if (const auto* n = std::get_if<long long>(&argument)) return std::to_string(*n);
    if (const auto* d = std::get_if<double>(&argument)) return fmt::format("{}", *d);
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

std::string ToastText::logText() const { return isKey ? fillFormat(text, pieces(arguments, true)) : text; }

QString ToastText::displayText() const {
    if (!isKey) return QString::fromStdString(text);
    return QString::fromStdString(fillFormat(AppLanguage::utf8(text.c_str()), pieces(arguments, false)));
}

void postGlobalToast(const ToastText& message, DiagnosticSeverity severity) {
    auto& center = NotificationCenter::shared();
    QMetaObject::invokeMethod(
        &center,
        [message, severity, &center] {
            center.post(kGlobalToastNotification,
                        QVariantMap{{"message", message.displayText()}, {"severity", static_cast<int>(severity)}});
        },
        Qt::QueuedConnection);
}

} // namespace vantorel
