/*
 * Picks one of two keys by a flag, then looks up only that one, passing a locale along when given.
 */
#include "records/LocalizedPair.h"

#include "records/Localized.h"

namespace vantorel {

std::string localizedPair(std::string_view firstKey, std::string_view secondKey, bool isFirst,
                          std::optional<std::string_view> locale) {
    const std::string_view key = isFirst ? firstKey : secondKey;
    return locale ? Localized::string(key, *locale) : Localized::string(key);
}

} // namespace vantorel
