/*
 * Renders a failure's key and arguments as text, in English once at construction and in other
 * locales on request.
 */
#include "records/LocalizedFailure.h"

#include "records/Localized.h"

namespace vantorel {

// Both parameters are used twice in this call, so neither may be moved.
LocalizedFailure::LocalizedFailure(std::string key, std::vector<std::string> arguments)
    : LocalizedError(key, arguments, Localized::formatted(key, "en", arguments)) {}

std::string LocalizedFailure::message(std::string_view locale) const {
    return Localized::formatted(key(), locale, arguments());
}

// Dispatches virtually, so an override's formatting applies here too.
std::string LocalizedFailure::message() const { return message(Localized::currentLocale()); }

} // namespace vantorel
