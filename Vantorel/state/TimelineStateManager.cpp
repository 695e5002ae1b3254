/*
 * Resets and queries one window's timeline filters, and works out which rows and moments a click
 * or command applies to. Clearing empties the active and the reference sets together, while the
 * two queries keep them apart.
 */
#include "state/TimelineStateManager.h"

#include <algorithm>

namespace vantorel {

void TimelineStateManager::clearFilters() {
    activeMomentFilters = {};
    activeLayerFilters = {};
    referenceMomentFilters = {};
    referenceLayerFilters = {};
}

bool TimelineStateManager::hasActiveFilters() const {
    return !activeMomentFilters->empty() || !activeLayerFilters->empty();
}

bool TimelineStateManager::hasReferenceFilters() const {
    return !referenceMomentFilters->empty() || !referenceLayerFilters->empty();
}

void TimelineStateManager::clearForAnalysisChange() {
    clearFilters();
    selectedClipId = std::nullopt;
    selectedMomentIds = {};
}

void TimelineRowSelection::choose(const std::string& row, Mode mode, const std::vector<std::string>& orderedRows,
                                  const std::set<std::string>& momentsNow) {
    momentsWhenChosen = momentsNow;
    switch (mode) {
    case Mode::plain:
        // A plain click on the sole chosen row clears the choice, yet that row still becomes the
        // anchor for a later range.
        if (rows.size() == 1 && rows.contains(row)) rows.clear();
        else rows = {row};
        anchor = row;
        return;
    case Mode::toggle:
        if (!rows.erase(row)) rows.insert(row);
        anchor = row;
        return;
    // The anchor stays put, so further ranges pivot on it: in A B C D with anchor B, extending to
    // D gives B to D, then extending to A gives A and B.
    case Mode::extend: {
        const auto from = anchor ? std::find(orderedRows.begin(), orderedRows.end(), *anchor) : orderedRows.end();
        const auto to = std::find(orderedRows.begin(), orderedRows.end(), row);
        if (from == orderedRows.end() || to == orderedRows.end()) {
            rows = {row};
            anchor = row;
            return;
        }
        const auto [low, high] = std::minmax(from, to);
        rows = std::set<std::string>(low, high + 1);
        return;
    }
    }
}

std::vector<Moment> chosenMoments(const Moment& clicked, const std::set<std::string>& selection,
                                  const std::vector<Moment>& inDisplayOrder) {
    // A clicked moment outside the selection is handled alone, leaving the selected ones out.
    if (selection.size() <= 1 || !selection.contains(clicked.id)) return {clicked};
    std::vector<Moment> chosen;
    for (const Moment& moment : inDisplayOrder)
        if (selection.contains(moment.id)) chosen.push_back(moment);
    return chosen;
}

} // namespace vantorel
