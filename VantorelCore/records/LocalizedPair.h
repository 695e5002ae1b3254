#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantorel {

// The text of one of two keys for a two-case enumeration: `firstKey` when `isFirst`, else
// `secondKey`, in the given locale (the current one when none).
std::string localizedPair(std::string_view firstKey, std::string_view secondKey, bool isFirst,
                          std::optional<std::string_view> locale = std::nullopt);

} // namespace vantorel
