#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// The core library's own translations. Every lookup names the locale to render in ("fr_CA",
// "es", "en-US", "" for none); a key with no translation comes back unchanged.
class Localized {
public:
    static std::string string(std::string_view key, std::string_view locale);
    // The same in the locale the application chose (see setCurrentLocale).
    static std::string string(std::string_view key);

    // Joins items the way the locale joins lists ("a, b and c").
    static std::string list(const std::vector<std::string>& items, std::string_view locale);

    // The locale of the language chosen in the application's settings; the system's until set.
    static std::string currentLocale();
    static void setCurrentLocale(std::string locale);
};

} // namespace vantorel
