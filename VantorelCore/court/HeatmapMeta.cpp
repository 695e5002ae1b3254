/*
 * Parses the heatmap metadata strictly: a required key that is absent or of the wrong type, or a
 * single bad team, yields no result rather than a partial one.
 */
#include "court/HeatmapMeta.h"
#include "support/JsonReading.h"

#include <nlohmann/json.hpp>

namespace vantorel {

namespace {

// Strict about the JSON type: 3 is accepted, while 3.0 and "3" are not.
std::optional<int64_t> integerAt(const nlohmann::json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<int64_t>();
}

} // namespace

std::optional<HeatmapMeta> HeatmapMeta::read(std::string_view text) {
    const auto j = parseJsonOrDiscarded(text);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    const auto teams = j.find("teams");
    const auto coverage = integerAt(j, "coverage_pct");
    const auto anchors = integerAt(j, "anchor_frames");
    const auto generated = integerAt(j, "generated_at");
    if (teams == j.end() || !teams->is_array() || !coverage || !anchors || !generated) return std::nullopt;
    HeatmapMeta meta{{}, *coverage, *anchors, *generated, std::nullopt};
    for (const auto& team : *teams) {
        if (!team.is_object()) return std::nullopt;
        const auto hex = team.find("hex");
        const auto samples = integerAt(team, "samples");
        if (hex == team.end() || !hex->is_string() || !samples) return std::nullopt;
        // The array order must be kept, since a team's position is the index that `imageName` puts
        // in the file name.
        meta.teams.push_back({hex->get<std::string>(), *samples});
    }
    // The one optional key: absent or null leaves it unset, but any other value that is no integer
    // rejects the whole text.
    if (const auto seconds = j.find("generation_seconds"); seconds != j.end() && !seconds->is_null()) {
        if (!seconds->is_number_integer()) return std::nullopt;
        meta.generationSeconds = seconds->get<int64_t>();
    }
    return meta;
}

std::string HeatmapMeta::imageName(size_t team) { return "heatmap_team" + std::to_string(team) + ".png"; }

} // namespace vantorel
