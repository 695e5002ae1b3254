/*
 * Passes each lookup on to Localized and keeps no state of its own, so the language is looked up
 * again on every call.
 */
#include "keys/KeyText.h"

#include "records/Localized.h"

namespace vantorel {

std::string KeyText::string(std::string_view key) { return Localized::string(key); }

std::string KeyText::format(std::string_view key, const std::vector<std::string>& arguments) {
    return Localized::formatted(key, Localized::currentLocale(), arguments);
}

std::string KeyText::string(std::string_view key, const std::optional<std::string>& locale) {
    return locale ? Localized::string(key, *locale) : Localized::string(key);
}

std::string KeyText::format(std::string_view key, const std::optional<std::string>& locale,
                            const std::vector<std::string>& arguments) {
    // With no locale given this equals the overload above, since both then fill the format for the
    // current locale.
    return Localized::formatted(key, locale.value_or(Localized::currentLocale()), arguments);
}

} // namespace vantorel
