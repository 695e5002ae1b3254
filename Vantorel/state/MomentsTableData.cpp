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

std::string_view layerValueOf(const Moment& moment, const std::string& layerType) {
    for (const Layer& layer : moment.layers)
        if (layer.layerType == layerType) return shownLayerValue(layer);
    return {};
}

// One row's value in one column, read once before sorting.
struct SortValue {
    int64_t number = 0;
    std::string_view text;
};

SortValue sortValue(const PlaybackTableColumn& column, const Moment& m,
                    const std::unordered_map<std::string, int>& numbers) {
    using Kind = PlaybackTableColumn::Kind;
    switch (column.kind) {
    case Kind::momentName: return {0, m.momentCategory};
    case Kind::startTime: return {m.startTimestampMs, {}};
    // A running moment has no length yet and sorts last.
    case Kind::duration: return {m.endTimestampMs ? *m.endTimestampMs - m.startTimestampMs : INT64_MAX, {}};
    case Kind::layers: return {static_cast<int64_t>(m.layers.size()), {}};
    case Kind::notes: return {0, m.notes ? std::string_view(*m.notes) : std::string_view()};
    case Kind::originalMomentNum: {
        const auto it = numbers.find(m.id);
        return {it == numbers.end() ? 0 : it->second, {}};
    }
    case Kind::layerType: return {0, layerValueOf(m, column.layerType)};
    }
    return {};
}

int compareValues(const SortValue& a, const SortValue& b) {
    if (a.number != b.number) return a.number < b.number ? -1 : 1;
    const int text = a.text.compare(b.text);
    return text < 0 ? -1 : (text > 0 ? 1 : 0);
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
    std::unordered_set<std::string_view> seenCategories, seenTypes, seenValues;
    for (const Moment& moment : allMoments) {
        if (seenCategories.insert(moment.momentCategory).second) categories.push_back(moment.momentCategory);
        for (const Layer& layer : moment.layers) {
            if (seenTypes.insert(layer.layerType).second) layerTypes.push_back(layer.layerType);
            const std::string& shown = shownLayerValue(layer);
            if (seenValues.insert(shown).second) layerValues.push_back(shown);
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
        for (size_t l = 0; l < moment.layers.size(); ++l) {
            const std::string& shown = shownLayerValue(moment.layers[l]);
            bool counted = false; // a value shown twice on one moment counts once
            for (size_t earlier = 0; earlier < l && !counted; ++earlier)
                counted = shownLayerValue(moment.layers[earlier]) == shown;
            if (!counted) ++valueCounts[shown];
        }
    }
    cachedCategoryCounts = std::move(categoryCounts);
    cachedLayerValueCounts = std::move(valueCounts);
    const int activeFilters = (filterModel.isActive() ? 1 : 0) + (playerFilterSet ? 1 : 0) + (showOnlyStarred ? 1 : 0);
    orderRows(sortedOrderSnapshot, allMoments, activeFilters);
}

void MomentsTableData::orderRows(std::vector<std::string>& sortedOrderSnapshot, const std::vector<Moment>& allMoments,
                                 int activeFilters) {
    const std::vector<Moment>& source = eventLogRows.get();
    std::vector<size_t> order(source.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    if (sortedOrderSnapshot.empty()) {
        const auto& keys = sortStack.get();
        std::vector<std::vector<SortValue>> values(keys.size(), std::vector<SortValue>(source.size()));
        for (size_t k = 0; k < keys.size(); ++k)
            for (size_t i = 0; i < source.size(); ++i)
                values[k][i] = sortValue(keys[k].first, source[i], originalMomentNumbers.get());
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            for (size_t k = 0; k < keys.size(); ++k) {
                const int c = compareValues(values[k][a], values[k][b]);
                if (c != 0) return keys[k].second ? c < 0 : c > 0;
            }
            return false;
        });
        sortedOrderSnapshot.clear();
        sortedOrderSnapshot.reserve(order.size());
        for (size_t i : order) sortedOrderSnapshot.push_back(source[i].id);
    } else {
        // Rows the snapshot does not know keep their relative order after the known ones.
        std::unordered_map<std::string_view, size_t> place;
        place.reserve(sortedOrderSnapshot.size());
        for (size_t i = 0; i < sortedOrderSnapshot.size(); ++i) place.try_emplace(sortedOrderSnapshot[i], i);
        std::vector<size_t> rank(source.size());
        for (size_t i = 0; i < source.size(); ++i) {
            const auto it = place.find(source[i].id);
            rank[i] = it == place.end() ? SIZE_MAX : it->second;
        }
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rank[a] < rank[b]; });
    }
    std::vector<Moment> rows;
    rows.reserve(order.size());
    for (size_t i : order) rows.push_back(source[i]);
    tableRows = std::move(rows);

    const int starred = static_cast<int>(
        std::count_if(allMoments.begin(), allMoments.end(), [](const Moment& m) { return m.isStarred; }));
    if (starred != starredCount) starredCount = starred;
    if (activeFilters != activeFilterCount) activeFilterCount = activeFilters;
}

} // namespace vantorel
