#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// "meta.json" of a game's heatmaps, as the analysis engine writes it.
struct HeatmapMeta {
    struct Team {
        std::string hex; // the team's jersey colour as the engine wrote it
        int64_t samples = 0;
        bool operator==(const Team&) const = default;
    };
    std::vector<Team> teams; // in image order: "heatmap_team<i>.png"
    int64_t coveragePct = 0;
    int64_t anchorFrames = 0;
    int64_t generatedAt = 0; // whole seconds since 1970-01-01 UTC
    std::optional<int64_t> generationSeconds;
    bool operator==(const HeatmapMeta&) const = default;

    static constexpr const char* fileName = "meta.json";
    // None when the text is no JSON object with every required key of its type.
    static std::optional<HeatmapMeta> read(std::string_view text);
    // "heatmap_team<index>.png".
    static std::string imageName(size_t team);
};

} // namespace vantorel
