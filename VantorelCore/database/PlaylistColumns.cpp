/*
 * Converts a playlist's list of clip ids to JSON text and back. Reading is all or nothing: one
 * element that is not a string rejects the whole list.
 */
#include "database/PlaylistColumns.h"
#include "support/JsonReading.h"

#include <nlohmann/json.hpp>

namespace vantorel {

std::string PlaylistColumns::encodeClipIds(const std::vector<std::string>& ids) {
    try {
        return nlohmann::json(ids).dump();
    } catch (const nlohmann::json::exception&) {
        return "[]"; // text that is not UTF-8
    }
}

// The text ["a",1] gives nothing rather than just "a", while [] gives an empty list. A caller can
// therefore tell an empty playlist from an unreadable column.
std::optional<std::vector<std::string>> PlaylistColumns::parseClipIds(std::string_view text) {
    const auto parsed = parseJson(text);
    if (!parsed || !parsed->is_array()) return std::nullopt;
    std::vector<std::string> ids;
    ids.reserve(parsed->size());
    for (const auto& element : *parsed) {
        if (!element.is_string()) return std::nullopt;
        ids.push_back(element.get<std::string>());
    }
    return ids;
}

// Here an unreadable column and an empty list look the same; use parseClipIds where the difference
// matters.
std::vector<std::string> PlaylistColumns::clipIdsOrEmpty(std::string_view text) {
    return parseClipIds(text).value_or(std::vector<std::string>{});
}

} // namespace vantorel
