#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/Layer.h"

namespace vantorel {

// The categories and layers under which the analysis engine stores its drafted possessions, the
// localised names of the draft categories, and a possession's ending read from its layers.
struct VelAIPossessionLayers {
    static constexpr const char* kOffense = "AI Offense";
    static constexpr const char* kDefense = "AI Defense";
    static constexpr const char* kDraftCategories[] = {kOffense, kDefense};
    static constexpr const char* kResult = "Result (AI)";
    static constexpr const char* kOffensiveRebound = "Off. Rebound (AI)";
    static constexpr const char* kNoScore = "No Score";
    static constexpr const char* kTurnoverOrStop = "Turnover/Stop";
    static constexpr const char* kMadeBasket = "Made Basket";

    struct Ending {
        enum class Kind { score, noScore, unknown };
        Kind kind = Kind::unknown;
        std::optional<int64_t> points; // a score's, when the result names them

        static Ending score(std::optional<int64_t> points = std::nullopt) { return {Kind::score, points}; }
        static Ending noScore() { return {Kind::noScore, std::nullopt}; }
        static Ending unknown() { return {}; }
        bool operator==(const Ending&) const = default;
    };

    // Every name of a draft category (its own and each shipped language's) → the canonical name.
    // Costs catalogue lookups: build one per computation, not per moment.
    class DraftNames {
    public:
        DraftNames();
        // The canonical draft category, or the name itself when it is none.
        std::string canonical(const std::string& name) const;
        bool isDraft(const std::string& name) const { return draftByName_.contains(name); }

    private:
        std::map<std::string, std::string> draftByName_;
    };

    static std::string localizedName(std::string_view draft, std::string_view locale);
    // From the first "Result (AI)" layer only.
    static Ending ending(const std::vector<Layer>& layers);
    static int64_t offensiveRebounds(const std::vector<Layer>& layers);
};

} // namespace vantorel
