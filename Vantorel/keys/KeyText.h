#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// Texts of the keyboard and settings layer in the language chosen in the settings; the English
// text is the key, and a key without a translation comes back unchanged.
struct KeyText {
    static std::string string(std::string_view key);
    // `key` is a format ("%@", "%1$@", "%lld") filled with ready-made texts.
    static std::string format(std::string_view key, const std::vector<std::string>& arguments);
    // In a given locale ("fr_FR"); the chosen language's when none is given.
    static std::string string(std::string_view key, const std::optional<std::string>& locale);
    static std::string format(std::string_view key, const std::optional<std::string>& locale,
                              const std::vector<std::string>& arguments);
};

} // namespace vantorel
