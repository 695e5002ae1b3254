#pragma once

#include <string>
#include <vector>

namespace vantorel {

// The text of a toast: a localisation key with its arguments, or text shown as it is.
struct ToastText {
    std::string key;
    std::vector<std::string> arguments;
    bool verbatim = false;

    static ToastText localized(std::string key, std::vector<std::string> arguments = {}) {
        return {std::move(key), std::move(arguments), false};
    }
    static ToastText text(std::string text) { return {std::move(text), {}, true}; }

    bool operator==(const ToastText&) const = default;
};

} // namespace vantorel
