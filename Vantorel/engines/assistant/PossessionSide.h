#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "assistant/PossessionSide.h"
#include "engines/assistant/CategoryStats.h"

namespace vantorel {

// Where a pair of offense and defense totals came from.
enum class PossessionSource { coachNamed, coachButtons, aiDraft };

struct PossessionSideTotals {
    PossessionSource source = PossessionSource::coachNamed;
    CategoryStats offense;
    CategoryStats defense;
};

// One offense and one defense total from per-category statistics: exact names, else the
// synonyms merged per side, else the AI-drafted categories; none when no pair is found.
std::optional<PossessionSideTotals> possessionTotals(const std::map<std::string, CategoryStats>& table);

} // namespace vantorel
