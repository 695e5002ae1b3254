#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "records/Layer.h"

namespace vantorel {

// The names under which the analysis engine's drafted possessions are stored, and the reading
// of their result layer.
struct AIPossessionLayers {
    static constexpr const char* kOffenseCategory = "AI Offense";
    static constexpr const char* kDefenseCategory = "AI Defense";
    static constexpr const char* kResultLayer = "Result (AI)";
    static constexpr const char* kOffensiveReboundLayer = "Off. Rebound (AI)";
    static constexpr const char* kScored = "Made Basket";
    static constexpr const char* kNoScore = "No Score";
    static constexpr const char* kTurnoverOrStop = "Turnover/Stop";
    // The languages whose names of the AI categories are recognised, in lookup order.
    static constexpr const char* kLanguages[] = {"en", "fr", "es"};

    struct Ending {
        enum class Kind { score, noScore, unknown };
        Kind kind = Kind::unknown;
        std::optional<int64_t> points; // only for score

        static Ending score(std::optional<int64_t> points = std::nullopt) { return {Kind::score, points}; }
        static Ending noScore() { return {Kind::noScore, std::nullopt}; }
        static Ending unknown() { return {Kind::unknown, std::nullopt}; }
        bool operator==(const Ending&) const = default;
    };

    // Every displayed name of the two AI categories in the shipped languages → canonical name.
    // Costs language lookups: read it once per pass, not per moment.
    static std::map<std::string, std::string> layerNames();
    static std::string endingLabel(std::optional<int64_t> points, bool scored);
    // From the first "Result (AI)" layer only.
    static Ending ending(const std::vector<Layer>& layers);
    static int64_t offensiveReboundCount(const std::vector<Layer>& layers);
};

} // namespace vantorel
