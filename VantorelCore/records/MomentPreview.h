#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// The group of layers that carry no value.
inline constexpr std::string_view kLayerUngroupedName = "Ungrouped";

// A layer's name: its value when present and not empty, else its type.
inline std::string layerDisplayName(const std::string& layerType, const std::optional<std::string>& value) {
    return value && !value->empty() ? *value : layerType;
}

// A layer's group: its type when it has a value, else "Ungrouped".
inline std::string layerGroupName(const std::string& layerType, const std::optional<std::string>& value) {
    return value && !value->empty() ? layerType : std::string(kLayerUngroupedName);
}

// The same for any layer record with `layerType` and an optional `value`.
template <typename Layer>
std::string layerDisplayName(const Layer& layer) {
    return layerDisplayName(layer.layerType, layer.value);
}
template <typename Layer>
std::string layerGroupName(const Layer& layer) {
    return layerGroupName(layer.layerType, layer.value);
}

// One-line summaries of a moment for rows and overlays.
struct MomentPreview {
    static constexpr std::string_view separator = " \u2022 ";

    // The layers' display names joined by " • "; nothing for no layers.
    template <typename Layer>
    static std::optional<std::string> layersText(const std::vector<Layer>& layers) {
        if (layers.empty()) return std::nullopt;
        std::string text;
        for (size_t i = 0; i < layers.size(); ++i) {
            if (i) text += separator;
            text += layerDisplayName(layers[i]);
        }
        return text;
    }

    // The layers text, else the fallback (the moment's notes); only an empty text counts as empty.
    template <typename Layer>
    static std::optional<std::string> detail(const std::vector<Layer>& layers, const std::optional<std::string>& fallback) {
        return firstNonEmpty(layersText(layers), fallback);
    }

    static std::optional<std::string> firstNonEmpty(const std::optional<std::string>& first,
                                                    const std::optional<std::string>& second) {
        if (first && !first->empty()) return first;
        if (second && !second->empty()) return second;
        return std::nullopt;
    }
};

} // namespace vantorel
