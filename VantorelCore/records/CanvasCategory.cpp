/*
 * Writes a canvas category as a JSON object and reads it back under the same keys. All seven
 * fields are required on reading, so a new field added as required would also be demanded of data
 * saved earlier.
 */
#include "records/CanvasCategory.h"

#include <nlohmann/json.hpp>

#include "records/RecordJson.h"

namespace vantorel {

void to_json(nlohmann::json& j, const CanvasCategory& c) {
    j = nlohmann::json::object();
    j["id"] = c.id;
    j["blueprintId"] = c.blueprintId;
    j["name"] = c.name;
    j["color"] = c.color;
    j["displayOrder"] = c.displayOrder;
    j["createdAt"] = c.createdAt;
    j["updatedAt"] = c.updatedAt;
}

void from_json(const nlohmann::json& j, CanvasCategory& out) {
    using recordjson::required;
    CanvasCategory c;
    c.id = required<std::string>(j, "id");
    c.blueprintId = required<std::string>(j, "blueprintId");
    c.name = required<std::string>(j, "name");
    c.color = required<std::string>(j, "color");
    c.displayOrder = required<int64_t>(j, "displayOrder");
    c.createdAt = required<Date>(j, "createdAt");
    c.updatedAt = required<Date>(j, "updatedAt");
    // Assigned only after the last field is read, so an exception leaves out unchanged.
    out = std::move(c);
}

} // namespace vantorel
