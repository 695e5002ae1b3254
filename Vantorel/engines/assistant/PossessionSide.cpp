#include "engines/assistant/PossessionSide.h"

#include "assistant/QueryText.h"
#include "engines/assistant/AIPossessionLayers.h"

namespace vantorel {

namespace {

// Spaces and tabs only: a line break is part of the name.
std::string_view trimmedTotalsName(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool sameTotalsNameIgnoringCase(std::string_view a, std::string_view b) {
    return querytext::lowerCased(a) == querytext::lowerCased(b);
}

} // namespace

std::optional<PossessionSideTotals> possessionTotals(const std::map<std::string, CategoryStats>& table) {
    const auto offense = toString(PossessionSide::offense);
    const auto defense = toString(PossessionSide::defense);
    if (table.contains(offense) && table.contains(defense))
        return PossessionSideTotals{PossessionSource::coachNamed, table.at(offense), table.at(defense)};

    std::vector<std::string> keys;
    for (const auto& [key, _] : table) keys.push_back(key);
    const auto exactSides = exactPossessionSides(keys);
    std::map<PossessionSide, CategoryStats> merged;
    for (const auto& [key, stats] : table) {
        const auto side = possessionSideOfCategory(key);
        if (!side) continue;
        if (exactSides.contains(*side) && !sameTotalsNameIgnoringCase(trimmedTotalsName(key), toString(*side))) continue;
        merged[*side].merge(stats);
    }
    if (merged.size() == 2)
        return PossessionSideTotals{PossessionSource::coachButtons, merged[PossessionSide::offense],
                                    merged[PossessionSide::defense]};

    const std::string aiOffense = AIPossessionLayers::kOffenseCategory;
    const std::string aiDefense = AIPossessionLayers::kDefenseCategory;
    if (table.contains(aiOffense) && table.contains(aiDefense))
        return PossessionSideTotals{PossessionSource::aiDraft, table.at(aiOffense), table.at(aiDefense)};
    return std::nullopt;
}

} // namespace vantorel
