#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace vantorel {

// Which details of the current moment are written over the video, and where.
struct OverlayConfig {
    enum class OverlayPosition { top, bottom };
    static constexpr std::array<OverlayPosition, 2> allPositions = {OverlayPosition::top, OverlayPosition::bottom};

    // "moment", "notes", "playerNotes" or "layer:" + a layer type; any text is kept.
    std::set<std::string> fields;
    OverlayPosition position = OverlayPosition::bottom;
    bool showCategories = false; // "Show Field Labels"

    bool isEmpty() const { return fields.empty(); }
    bool operator==(const OverlayConfig&) const = default;
};

std::string_view toString(OverlayConfig::OverlayPosition position);
std::optional<OverlayConfig::OverlayPosition> overlayPositionFromString(std::string_view raw);

// Fields are written sorted; missing keys read as the defaults, wrong types fail.
void to_json(nlohmann::json& j, const OverlayConfig& config);
void from_json(const nlohmann::json& j, OverlayConfig& config);

} // namespace vantorel
