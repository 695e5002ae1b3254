/*
 * Translates the overlay settings to JSON and back, with the position written as a word. Reading
 * is lenient about absent or null keys but strict about an unknown position, which throws.
 */
#include "records/OverlayConfig.h"

#include <vector>

#include <nlohmann/json.hpp>

namespace vantorel {

std::string_view toString(OverlayConfig::OverlayPosition position) {
    return position == OverlayConfig::OverlayPosition::top ? "top" : "bottom";
}

// The match is exact, so "Top" is unknown.
std::optional<OverlayConfig::OverlayPosition> overlayPositionFromString(std::string_view raw) {
    if (raw == "top") return OverlayConfig::OverlayPosition::top;
    if (raw == "bottom") return OverlayConfig::OverlayPosition::bottom;
    return std::nullopt;
}

void to_json(nlohmann::json& j, const OverlayConfig& config) {
    j = nlohmann::json{{"fields", std::vector<std::string>(config.fields.begin(), config.fields.end())},
                       {"position", toString(config.position)},
                       {"showCategories", config.showCategories}};
}

void from_json(const nlohmann::json& j, OverlayConfig& config) {
    // Starting from a fresh config means that absent keys give the defaults, not the values config
    // held before, and that an exception leaves config untouched.
    OverlayConfig decoded;
    if (const auto it = j.find("fields"); it != j.end() && !it->is_null()) {
        const auto fields = it->get<std::vector<std::string>>();
        // The set drops repeated fields and sorts them, whatever order the JSON had.
        decoded.fields = std::set<std::string>(fields.begin(), fields.end());
    }
    if (const auto it = j.find("position"); it != j.end() && !it->is_null()) {
        const auto position = overlayPositionFromString(it->get<std::string>());
        if (!position) throw nlohmann::json::other_error::create(501, "unknown overlay position", &j);
        decoded.position = *position;
    }
    if (const auto it = j.find("showCategories"); it != j.end() && !it->is_null())
        decoded.showCategories = it->get<bool>();
    config = std::move(decoded);
}

} // namespace vantorel
