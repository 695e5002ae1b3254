#include "state/MomentsTableData.h"

#include <algorithm>
#include <unordered_set>

#include <QUuid>

#include "records/MomentLanes.h"
#include "records/MomentPreview.h"

namespace vantorel {

namespace {

// Ids that parse as UUIDs compare in canonical upper-case form, others as written.
std::string comparableId(const std::string& id) {
    const QUuid uuid = QUuid::fromString(QString::fromStdString(id));
    if (uuid.isNull()) return id;
    return uuid.toString(QUuid::WithoutBraces).toUpper().toStdString();
}

std::string layerValueOf(const Moment& moment, const std::string& layerType) {
    for (const Layer& layer : moment.layers)
        if (layer.layerType == layerType) return layerDisplayName(layer);
    return {};
}

// <0, 0 or >0 as `a` sorts before, with or after `b` in one column, ascending.
int compareIn(const PlaybackTableColumn& column, const Moment& a, const Moment& b,
              const std::unordered_map<std::string, int>& numbers) {
    auto three = [](const auto& x, const auto& y) { return x < y ? -1 : (y < x ? 1 : 0); };
    using Kind = PlaybackTableColumn::Kind;
    switch (column.kind) {
    case Kind::momentName: return three(a.momentCategory, b.momentCategory);
    case Kind::startTime: return three(a.startTimestampMs, b.startTimestampMs);
    case Kind::duration: {
        // A running moment has no length yet and sorts last.
        const auto length = [](const Moment& m) {
            return m.endTimestampMs ? *m.endTimestampMs - m.startTimestampMs : INT64_MAX;
        };
        return three(length(a), length(b));
    }
    case Kind::layers: return three(a.layers.size(), b.layers.size());
    case Kind::notes: return three(a.notes.value_or(""), b.notes.value_or(""));
    case Kind::originalMomentNum: {
        const auto number = [&](const Moment& m) {
            const auto it = numbers.find(m.id);
            return it == numbers.end() ? 0 : it->second;
        };
        return three(number(a), number(b));
    }
    case Kind::layerType: return three(layerValueOf(a, column.layerType), layerValueOf(b, column.layerType));
    }
    return 0;
}

} // namespace

std::unordered_map<std::string, int> originalNumbers(const std::vector<Moment>& moments) {
    std::vector<MomentNumbering::Entry> entries;
    entries.reserve(moments.size());
    for (const Moment& moment : moments) entries.push_back({moment.id, moment.momentCategory, moment.startTimestampMs});
    return MomentNumbering::numbers(entries);
}

void MomentsTableData::rebuildPlayersById() {
    playersById.clear();
    for (const PlayerInfo& player : allPlayers.get()) playersById.try_emplace(player.id, player);
}

std::vector<std::string> MomentsTableData::players(const std::string& momentId) const {
    std::vector<std::string> names;
    const auto links = momentPlayerIds->find(momentId);
    if (links == momentPlayerIds->end()) return names;
    for (const std::string& id : links->second)
        if (const auto it = playersById.find(id); it != playersById.end()) names.push_back(it->second.name);
    return names;
}

void MomentsTableData::linkPlayer(const std::string& playerId, const std::string& momentId) {
    const auto existing = momentPlayerIds->find(momentId);
    if (existing != momentPlayerIds->end() &&
        std::find(existing->second.begin(), existing->second.end(), playerId) != existing->second.end())
        return;
    momentPlayerIds.modify([&](auto& links) { links[momentId].push_back(playerId); });
}

void MomentsTableData::unlinkPlayer(const std::string& playerId, const std::string& momentId) {
    momentPlayerIds.modify([&](auto& links) {
        const auto it = links.find(momentId);
        if (it == links.end()) return;
        std::erase(it->second, playerId);
        if (it->second.empty()) links.erase(it);
    });
}

std::vector<Note> MomentsTableData::playerNotes(const std::string& momentId) const {
    std::vector<Note> found;
    const auto notes = momentNotesCache->find(momentId);
    const auto links = momentPlayerIds->find(momentId);
    if (notes == momentNotesCache->end() || links == momentPlayerIds->end()) return found;
    std::unordered_set<std::string> linked;
    for (const std::string& id : links->second)
        if (!id.empty()) linked.insert(comparableId(id));
    const auto names = [&](const std::string& id) { return !id.empty() && linked.contains(comparableId(id)); };
    for (const Note& note : notes->second) {
        bool concerns = note.playerId && names(*note.playerId);
        for (const NoteAttachment& attachment : note.attachedTo)
            concerns = concerns || (attachment.type == NoteAttachmentType::player && names(attachment.id));
        if (concerns) found.push_back(note);
    }
    return found;
}

MomentSearch::Fields MomentsTableData::searchableTexts(const Moment& moment) const {
    MomentSearch::Fields fields;
    fields.emplace_back(moment.momentCategory);
    if (moment.notes) fields.emplace_back(*moment.notes);
    for (const Layer& layer : moment.layers) {
        fields.emplace_back(layerGroupName(layer));
        fields.emplace_back(layerDisplayName(layer));
    }
    if (const auto notes = momentNotesCache->find(moment.id); notes != momentNotesCache->end())
        for (const Note& note : notes->second) fields.emplace_back(note.content);
    return fields;
}

void MomentsTableData::refreshCaches(const std::vector<Moment>& allMoments) {
    std::vector<std::string> categories, layerTypes, layerValues;
    std::unordered_set<std::string> seenCategories, seenTypes, seenValues;
    for (const Moment& moment : allMoments) {
        if (seenCategories.insert(moment.momentCategory).second) categories.push_back(moment.momentCategory);
        for (const Layer& layer : moment.layers) {
            if (seenTypes.insert(layer.layerType).second) layerTypes.push_back(layer.layerType);
            std::string shown = layerDisplayName(layer);
            if (seenValues.insert(shown).second) layerValues.push_back(std::move(shown));
        }
    }
    std::sort(categories.begin(), categories.end());
    std::sort(layerValues.begin(), layerValues.end());
    cachedAvailableCategories = std::move(categories);
    cachedAvailableLayerTypes = std::move(layerTypes);
    cachedAvailableLayerValues = std::move(layerValues);
    originalMomentNumbers = originalNumbers(allMoments);
}

void MomentsTableData::applyFilters(const std::vector<Moment>& allMoments, MomentFilterModel& filterModel,
                                    const PlaybackFilterInputs& inputs, bool sortStarredFirst,
                                    std::vector<std::string>& sortedOrderSnapshot, bool playerFilterSet) {
    filterModel.apply(allMoments);
    const auto& working = filterModel.workingSetIds.get();
    auto rows = inputs.filter(allMoments, working, [this](const Moment& m) { return searchableTexts(m); });
    if (sortStarredFirst)
        std::stable_partition(rows.begin(), rows.end(), [](const Moment& m) { return m.isStarred; });
    eventLogRows = std::move(rows);

    std::map<std::string, int> categoryCounts, valueCounts;
    for (const Moment& moment : allMoments) {
        if (!working.contains(moment.id)) continue;
        ++categoryCounts[moment.momentCategory];
        std::unordered_set<std::string> counted;
        for (const Layer& layer : moment.layers) {
            std::string shown = layerDisplayName(layer);
            if (counted.insert(shown).second) ++valueCounts[shown];
        }
    }
    cachedCategoryCounts = std::move(categoryCounts);
    cachedLayerValueCounts = std::move(valueCounts);
    const int activeFilters = (filterModel.isActive() ? 1 : 0) + (playerFilterSet ? 1 : 0) + (showOnlyStarred ? 1 : 0);
    orderRows(sortedOrderSnapshot, allMoments, activeFilters);
}

void MomentsTableData::orderRows(std::vector<std::string>& sortedOrderSnapshot, const std::vector<Moment>& allMoments,
                                 int activeFilters) {
    std::vector<Moment> rows = eventLogRows.get();
    if (sortedOrderSnapshot.empty()) {
        const auto& numbers = originalMomentNumbers.get();
        const auto& keys = sortStack.get();
        std::stable_sort(rows.begin(), rows.end(), [&](const Moment& a, const Moment& b) {
            for (const auto& [column, ascending] : keys) {
                const int order = compareIn(column, a, b, numbers);
                if (order != 0) return ascending ? order < 0 : order > 0;
            }
            return false;
        });
        sortedOrderSnapshot.clear();
        sortedOrderSnapshot.reserve(rows.size());
        for (const Moment& row : rows) sortedOrderSnapshot.push_back(row.id);
    } else {
        // Rows the snapshot does not know keep their relative order after the known ones.
        std::unordered_map<std::string, size_t> place;
        place.reserve(sortedOrderSnapshot.size());
        for (size_t i = 0; i < sortedOrderSnapshot.size(); ++i) place.try_emplace(sortedOrderSnapshot[i], i);
        std::stable_sort(rows.begin(), rows.end(), [&](const Moment& a, const Moment& b) {
            const auto pa = place.find(a.id), pb = place.find(b.id);
            const size_t ia = pa == place.end() ? SIZE_MAX : pa->second;
            const size_t ib = pb == place.end() ? SIZE_MAX : pb->second;
            return ia < ib;
        });
    }
    tableRows = std::move(rows);

    const int starred = static_cast<int>(
        std::count_if(allMoments.begin(), allMoments.end(), [](const Moment& m) { return m.isStarred; }));
    if (starred != starredCount) starredCount = starred;
    if (activeFilters != activeFilterCount) activeFilterCount = activeFilters;
}

} // namespace vantorel
