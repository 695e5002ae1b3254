/*
 * Converts a blueprint to and from JSON; both directions must use the same key names.
 */
#include "records/Blueprint.h"

#include <nlohmann/json.hpp>

#include "records/RecordJson.h"

namespace vantorel {

void to_json(nlohmann::json& j, const Blueprint& b) {
    j = nlohmann::json::object();
    j["id"] = b.id;
    j["name"] = b.name;
    j["moments"] = b.moments;
    j["layers"] = b.layers;
    j["createdAt"] = b.createdAt;
    recordjson::put(j, "modifiedAt", b.modifiedAt);
    j["isDefault"] = b.isDefault;
}

void from_json(const nlohmann::json& j, Blueprint& out) {
    using recordjson::required;
    // Fields are decoded into a local and moved out at the end, so an exception on the way leaves
    // the caller's blueprint as it was.
    Blueprint b;
    b.id = required<std::string>(j, "id");
    b.name = required<std::string>(j, "name");
    b.moments = required<std::vector<MomentButton>>(j, "moments");
    b.layers = required<std::vector<LayerButton>>(j, "layers");
    b.createdAt = required<Date>(j, "createdAt");
    b.modifiedAt = recordjson::optional<Date>(j, "modifiedAt");
    b.isDefault = required<bool>(j, "isDefault");
    out = std::move(b);
}

} // namespace vantorel
