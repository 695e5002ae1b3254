/*
 * Maps Layer to a JSON object and back through nlohmann's to_json and from_json hooks, which the
 * library finds by argument type when a Layer is converted.
 */
#include "records/Layer.h"

#include <nlohmann/json.hpp>

#include "records/RecordJson.h"

namespace vantorel {

void to_json(nlohmann::json& j, const Layer& l) {
    j = nlohmann::json::object();
    j["id"] = l.id;
    j["momentId"] = l.momentId;
    j["layerType"] = l.layerType;
    recordjson::put(j, "timestampMs", l.timestampMs);
    recordjson::put(j, "value", l.value);
    j["createdAt"] = l.createdAt;
}

void from_json(const nlohmann::json& j, Layer& out) {
    using recordjson::required;
    Layer l;
    l.id = required<std::string>(j, "id");
    l.momentId = required<std::string>(j, "momentId");
    l.layerType = required<std::string>(j, "layerType");
    l.timestampMs = recordjson::optional<int64_t>(j, "timestampMs");
    l.value = recordjson::optional<std::string>(j, "value");
    l.createdAt = required<Date>(j, "createdAt");
    // Assigned last, so a throw from one of the reads above leaves the caller's layer unchanged.
    out = std::move(l);
}

} // namespace vantorel
