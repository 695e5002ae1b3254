#pragma once

#include <string>
#include <variant>
#include <vector>

#include <QString>

#include "support/DiagnosticEvent.h"

namespace vantorel {

// The notification the frontmost window shows as a toast; userInfo keys "message" and "severity".
inline constexpr const char* kGlobalToastNotification = "com.vantorel.globalToast";

// A toast message: a fixed localisation key with format arguments, or a verbatim text.
struct ToastText {
    using Argument = std::variant<long long, double, std::string>;

    static ToastText key(std::string key, std::vector<Argument> arguments = {});
    static ToastText verbatim(std::string text);

    bool isKey = true;
    std::string text; // the key, or the verbatim text
    std::vector<Argument> arguments;

    // The English log form: numeric arguments filled in, other arguments shown as "…".
    std::string logText() const;
    // The text in the chosen language, arguments filled in.
    QString displayText() const;

    bool operator==(const ToastText&) const = default;
};

// Posts the toast notification on the main thread; returns at once, never fails.
void postGlobalToast(const ToastText& message, DiagnosticSeverity severity);

} // namespace vantorel
