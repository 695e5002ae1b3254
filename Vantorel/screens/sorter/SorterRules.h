#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "assistant/PossessionSide.h"
#include "records/Moment.h"
#include "state/SorterScreenState.h"

namespace vantorel {

// The sorter's table: which moments show in which order, and the texts and colours of a row.
struct SorterRules {
    static constexpr const char* kTransitionColor = "f5c14e";
    static constexpr const char* kOffenseColor = "5adc8c";
    static constexpr const char* kDefenseColor = "ff5252";

    // The moments whose stored category, else notes, hold the search text (as typed, case
    // ignored under the locale), ordered by the column with a stable sort.
    static std::vector<size_t> rows(const std::vector<Moment>& moments, const std::string& searchText, SorterColumn column,
                                    bool ascending);
    // "01:23:45" (minutes, seconds, hundredths) below an hour, "01:00:00:00" from one on.
    static std::string formatTime(int64_t ms);
    // "0:59", "75:03".
    static std::string formatDuration(double seconds);
    // The dot colour: transition, offense or defense; none for the theme's dim text.
    static std::optional<std::string> categoryColor(const std::string& category,
                                                    const std::set<PossessionSide>& exactSides);
    static std::set<PossessionSide> exactSides(const std::vector<Moment>& moments);
    // The selection after a click on the column's header: the same column flips the direction.
    static std::pair<SorterColumn, bool> afterHeaderClick(SorterColumn current, bool ascending, SorterColumn clicked);
};

} // namespace vantorel
