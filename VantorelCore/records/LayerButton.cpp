/*
 * Maps LayerButton to a JSON object and back through nlohmann's conversion hooks. Both directions
 * must use the same key spellings, so a new field needs a line in each. Reading fills a local
 * button and hands it over once the reads have succeeded.
 */
#include "records/LayerButton.h"

#include <nlohmann/json.hpp>

#include "records/RecordJson.h"

namespace vantorel {

void to_json(nlohmann::json& j, const LayerButton& b) {
    using recordjson::put;
    j = nlohmann::json::object();
    j["id"] = b.id;
    j["layerType"] = b.layerType;
    j["category"] = b.category;
    j["color"] = b.color;
    put(j, "hotkey", b.hotkey);
    // Passes the optional itself, since no list and an empty list are different values of this
    // field and compare as such.
    put(j, "activationLinks", b.activationLinks);
    put(j, "deactivationLinks", b.deactivationLinks);
    put(j, "mutualExclusiveWith", b.mutualExclusiveWith);
    put(j, "x", b.x);
    put(j, "y", b.y);
    put(j, "width", b.width);
    put(j, "height", b.height);
}

void from_json(const nlohmann::json& j, LayerButton& out) {
    using recordjson::lenientOptional;
    using recordjson::required;
    LayerButton b;
    b.id = required<std::string>(j, "id");
    b.layerType = required<std::string>(j, "layerType");
    // Unlike the fields below, `category` is a plain string and cannot hold "absent", so it needs
    // a fallback text.
    b.category = recordjson::lenient<std::string>(j, "category", LayerButton::kUngroupedCategory);
    b.color = required<std::string>(j, "color");
    b.hotkey = lenientOptional<std::string>(j, "hotkey");
    b.activationLinks = lenientOptional<std::vector<std::string>>(j, "activationLinks");
    b.deactivationLinks = lenientOptional<std::vector<std::string>>(j, "deactivationLinks");
    b.mutualExclusiveWith = lenientOptional<std::vector<std::string>>(j, "mutualExclusiveWith");
    b.x = lenientOptional<double>(j, "x");
    b.y = lenientOptional<double>(j, "y");
    b.width = lenientOptional<double>(j, "width");
    b.height = lenientOptional<double>(j, "height");
    out = std::move(b);
}

} // namespace vantorel
