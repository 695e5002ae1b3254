/*
 * Converts a CustomColumn to and from a JSON object; both directions use the same key names, so a
 * key must be changed in both.
 */
#include "records/CustomColumn.h"

#include <nlohmann/json.hpp>

#include "records/RecordJson.h"

namespace vantorel {

void to_json(nlohmann::json& j, const CustomColumn& c) {
    j = nlohmann::json::object();
    j["id"] = c.id;
    j["gameId"] = c.gameId;
    j["name"] = c.name;
    j["colorHex"] = c.colorHex;
    j["sortOrder"] = c.sortOrder;
    j["createdAt"] = c.createdAt;
}

void from_json(const nlohmann::json& j, CustomColumn& out) {
    using recordjson::required;
    // Filled as a local and moved out last, so an exception on the way leaves `out` unchanged.
    CustomColumn c;
    c.id = required<std::string>(j, "id");
    c.gameId = required<std::string>(j, "gameId");
    c.name = required<std::string>(j, "name");
    c.colorHex = required<std::string>(j, "colorHex");
    c.sortOrder = required<int64_t>(j, "sortOrder");
    c.createdAt = required<Date>(j, "createdAt");
    out = std::move(c);
}

} // namespace vantorel
