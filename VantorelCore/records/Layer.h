#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "support/Date.h"

namespace vantorel {

// A label attached to one moment. A layer-button press stores the button's category in
// `layerType` ("Result") and its label in `value` ("Made"); a custom-column cell stores the
// column name in `layerType` and the cell text in `value`.
struct Layer {
    std::string id;
    std::string momentId;
    std::string layerType;
    std::optional<int64_t> timestampMs;
    std::optional<std::string> value;
    Date createdAt;

    bool operator==(const Layer&) const = default;
};

void to_json(nlohmann::json& j, const Layer& layer);
void from_json(const nlohmann::json& j, Layer& layer);

} // namespace vantorel
