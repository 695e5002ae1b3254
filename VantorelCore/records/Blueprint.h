#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "records/LayerButton.h"
#include "records/MomentButton.h"
#include "support/Date.h"

namespace vantorel {

// The set of tag buttons with which a game is coded.
struct Blueprint {
    std::string id;
    std::string name;
    std::vector<MomentButton> moments; // display order
    std::vector<LayerButton> layers;   // display order
    Date createdAt;
    std::optional<Date> modifiedAt;
    bool isDefault = false;
};

// Strict, except that each button decodes by its own lenient rules.
void to_json(nlohmann::json& j, const Blueprint& blueprint);
void from_json(const nlohmann::json& j, Blueprint& blueprint);

} // namespace vantorel
