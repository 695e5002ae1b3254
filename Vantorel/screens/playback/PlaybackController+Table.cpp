#include <algorithm>
#include <set>

#include "database/DatabaseManager.h"
#include "records/MomentPreview.h"
#include "records/PlaybackRows.h"
#include "screens/playback/PlaybackController.h"
#include "state/MomentsTableData.h"

namespace vantorel {

namespace {

std::set<std::string> labelsOf(const Moment& moment) {
    std::set<std::string> labels;
    for (const Layer& layer : moment.layers) labels.insert(layerDisplayName(layer));
    return labels;
}

std::set<std::string> groupsOf(const Moment& moment) {
    std::set<std::string> groups;
    for (const Layer& layer : moment.layers) groups.insert(layerGroupName(layer));
    return groups;
}

bool holdsText(const std::vector<std::string>& texts, const std::string& text) {
    return std::ranges::find(texts, text) != texts.end();
}

} // namespace

// Only the chip counts of the changed labels move, unless a chip or a column comes or goes: then
// the caches are built again from every moment.
bool PlaybackController::layerChipsStay(const Moment& before, const Moment& after) const {
    const auto& data = tableData();
    const auto& counts = data.cachedLayerValueCounts.get();
    const auto oldLabels = labelsOf(before), newLabels = labelsOf(after);
    for (const std::string& label : newLabels)
        if (!oldLabels.contains(label) && !holdsText(data.cachedAvailableLayerValues, label)) return false;
    for (const std::string& label : oldLabels) {
        const auto count = counts.find(label);
        if (!newLabels.contains(label) && (count == counts.end() || count->second <= 1)) return false;
    }
    const auto oldGroups = groupsOf(before), newGroups = groupsOf(after);
    for (const std::string& group : newGroups)
        if (!oldGroups.contains(group) && !holdsText(data.cachedAvailableLayerTypes, group)) return false;
    for (const std::string& group : oldGroups) {
        if (newGroups.contains(group)) continue;
        const bool elsewhere = std::ranges::any_of(session().allMoments.get(), [&](const Moment& m) {
            return m.id != after.id &&
                   std::ranges::any_of(m.layers, [&](const Layer& l) { return layerGroupName(l) == group; });
        });
        if (!elsewhere) return false;
    }
    return true;
}

void PlaybackController::refreshMoment(const std::string& momentId) {
    const auto& held = session().allMoments.get();
    const auto it = std::ranges::find(held, momentId, &Moment::id);
    auto stored = db() != nullptr ? db()->getMoment(momentId) : std::nullopt;
    if (it == held.end() || !stored || stored->gameId != it->gameId) {
        reloadData();
        return;
    }
    const Moment before = *it;
    const auto index = static_cast<size_t>(it - held.begin());
    session().allMoments.modify([&](std::vector<Moment>& all) { all[index] = *stored; });
    if (const auto& selected = selection().selectedMoment.get(); selected && selected->id == momentId)
        selection().selectedMoment = *stored;
    // A narrowing filter may take the row in or out: the rows are filtered again (in their order).
    if (isNarrowed() || !layerChipsStay(before, *stored)) {
        refreshFilterCaches();
        applyFilters();
        return;
    }
    // Every moment passes: the chip counts count the moment's labels once each.
    auto counts = tableData().cachedLayerValueCounts.get();
    for (const std::string& label : labelsOf(before)) --counts[label];
    for (const std::string& label : labelsOf(*stored)) ++counts[label];
    tableData().replaceMoment(*stored, std::move(counts));
}

} // namespace vantorel
