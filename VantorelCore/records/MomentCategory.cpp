/*
 * Converts categories to and from JSON and supplies the two default ones, which are built on first
 * use and shared from then on.
 */
#include "records/MomentCategory.h"

#include <nlohmann/json.hpp>

#include "records/RecordJson.h"
#include "support/Uuid.h"

namespace vantorel {

void to_json(nlohmann::json& j, const MomentCategory& c) {
    j = nlohmann::json::object();
    j["id"] = c.id;
    j["name"] = c.name;
    j["color"] = c.color;
    j["sortOrder"] = c.sortOrder;
    j["createdAt"] = c.createdAt;
    recordjson::put(j, "modifiedAt", c.modifiedAt);
}

void from_json(const nlohmann::json& j, MomentCategory& out) {
    using recordjson::required;
    // Read into a local first, so a failure partway leaves the caller's category unchanged.
    MomentCategory c;
    c.id = required<std::string>(j, "id");
    c.name = required<std::string>(j, "name");
    c.color = required<std::string>(j, "color");
    c.sortOrder = required<int64_t>(j, "sortOrder");
    c.createdAt = required<Date>(j, "createdAt");
    c.modifiedAt = recordjson::optional<Date>(j, "modifiedAt");
    out = std::move(c);
}

// createdAt is the time of the first call, not of program start. Initialisation runs once even if
// several threads arrive together.
const MomentCategory& DefaultCategories::offense() {
    static const MomentCategory category{newUuidString(), "Offense", "5adc8c", 0, Date::now(), std::nullopt};
    return category;
}

const MomentCategory& DefaultCategories::defense() {
    static const MomentCategory category{newUuidString(), "Defense", "ff5252", 1, Date::now(), std::nullopt};
    return category;
}

// Returns copies in sortOrder, 0 then 1, with the same ids the single accessors give.
std::vector<MomentCategory> DefaultCategories::all() { return {offense(), defense()}; }

} // namespace vantorel
