#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace vantorel {

// A blueprint button that attaches a layer: `layerType` is the label ("Made") stored as the
// layer's value, `category` the group ("Result") stored as the layer's type.
struct LayerButton {
    std::string id;
    std::string layerType;
    std::string category;
    std::string color;
    std::optional<std::string> hotkey;
    std::optional<std::vector<std::string>> activationLinks;
    std::optional<std::vector<std::string>> deactivationLinks;
    std::optional<std::vector<std::string>> mutualExclusiveWith;
    std::optional<double> x;
    std::optional<double> y;
    std::optional<double> width;
    std::optional<double> height;

    static constexpr const char* kUngroupedCategory = "Ungrouped";

    // Eight buttons for shots, results and play types. Built once per process.
    static const std::vector<LayerButton>& standardLayers();
};

// Reading is lenient: id, layerType and color are required; a missing category reads "Ungrouped".
void to_json(nlohmann::json& j, const LayerButton& button);
void from_json(const nlohmann::json& j, LayerButton& button);

} // namespace vantorel
