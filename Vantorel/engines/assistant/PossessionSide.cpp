/*
 * Picks one offense and one defense total out of per-category statistics by trying three sources
 * in turn and returning the first that has both sides. The sources are never mixed, so a lone
 * exact name does not pair up with an AI-drafted category.
 */
#include "engines/assistant/PossessionSide.h"

#include "engines/assistant/AIPossessionLayers.h"

namespace vantorel {

std::optional<PossessionSideTotals> possessionTotals(const std::map<std::string, CategoryStats>& table) {
    const auto offense = toString(PossessionSide::offense);
    const auto defense = toString(PossessionSide::defense);
    if (table.contains(offense) && table.contains(defense))
        return PossessionSideTotals{PossessionSource::coachNamed, table.at(offense), table.at(defense)};

    std::vector<std::string> keys;
    for (const auto& [key, _] : table) keys.push_back(key);
    // Worked out from the whole key list first, since judging a single key below depends on it.
    const auto exactSides = exactPossessionSides(keys);
    std::map<PossessionSide, CategoryStats> merged;
    for (const auto& [key, stats] : table) {
        const auto side = possessionSide(key, exactSides);
        if (!side) continue;
        // The first match creates an empty entry for its side, so two entries mean that both sides
        // were found.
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
