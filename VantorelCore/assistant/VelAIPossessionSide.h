#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "assistant/PossessionSide.h"

namespace vantorel {

// Whether a coach's own moment category stands for offensive or defensive possessions, by the
// core's one side rule (PossessionSide): the exact names "Offense" and "Defense", else a fixed
// list of synonyms, and an exact name in play outranks its side's synonyms.
struct VelAIPossessionSide {
    using Side = PossessionSide;
    static constexpr Side kAllCases[] = {Side::offense, Side::defense};

    static std::string rawValue(Side side) { return toString(side); }
    static std::optional<Side> fromRawValue(std::string_view raw) { return possessionSideFromString(raw); }

    static std::optional<Side> classify(std::string_view category) { return possessionSideOfCategory(category); }
    static std::set<Side> exactSides(const std::vector<std::string>& categories) {
        return exactPossessionSides(categories);
    }
    static std::optional<Side> side(std::string_view category, const std::set<Side>& exactSides) {
        return possessionSide(category, exactSides);
    }
    static bool matches(std::string_view category, const std::vector<std::string>& filter,
                        const std::set<Side>& exactSides) {
        return possessionSideMatches(category, filter, exactSides);
    }
};

} // namespace vantorel
