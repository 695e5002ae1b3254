/*
 * Turns a session's moments into rows for the event log and, from those, rows for the table,
 * redoing a step only when the stamp kept from its last run differs from the present one. A stamp
 * joins the address of the source with revision numbers and, where more objects matter, their
 * addresses. filter() writes the event log's rows, and sort() or keepRecordedOrder() derives the
 * table's rows from them, so a new filter reaches the table only when one of these runs after it.
 * Results worked out elsewhere enter through the adopt methods, which set the stamps the next pass
 * compares.
 */
#include "state/MomentTableFeed.h"

#include <numeric>

#include "records/MomentSearch.h"
#include "services/AppLanguage.h"

namespace vantorel {

namespace {

// An address as a number, so that a stamp tells two objects with equal revision numbers apart. It
// says nothing about content, so the stamps pair it with revisions.
uint64_t identity(const void* object) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(object)); }

} // namespace

MomentTableFeed::ShownNames MomentTableFeed::shownNames(const std::vector<std::string>& categories,
                                                        std::string_view locale) {
    ShownNames names;
    const std::optional<std::string> language(locale);
    // A category shown under its stored name is left out, so the list stays empty when the
    // language changes none of them.
    for (const std::string& category : categories)
        if (std::string shown = localizedText(category, language); shown != category)
            names.emplace_back(category, std::move(shown));
    return names;
}

std::unordered_set<std::string> MomentTableFeed::categoriesShownMatching(std::string_view search, const ShownNames& names,
                                                                         std::string_view locale) {
    std::unordered_set<std::string> matching;
    const MomentSearch::Query query(search, locale, MomentSearch::Trim::asTyped);
    // An empty query matches no category here, rather than all of them.
    if (query.isEmpty()) return matching;
    for (const auto& [category, shown] : names)
        if (query.matchesText(shown)) matching.insert(category);
    return matching;
}

const MomentTableFeed::ShownNames& MomentTableFeed::shownNamesOf(const Published<std::vector<std::string>>& categories,
                                                                 std::string_view locale) {
    const Stamp current = stamp(&categories, {categories.revision()});
    // The language is compared beside the stamp because switching it changes the names without
    // moving the list's revision. The reference returned holds until a later call replaces the
    // held names.
    if (!shownNames_ || shownNames_->stamp != current || shownNames_->locale != locale)
        shownNames_ = HeldNames{current, std::string(locale), shownNames(categories.get(), locale)};
    return shownNames_->names;
}

void MomentTableFeed::filter(PlaybackSession& session, MomentsTableData& data, std::string_view locale) {
    auto& model = session.filterModel;
    // The filter below points at the working set and its mask, so the chips are applied before
    // those pointers are taken.
    applyChips(model, session.allMoments);
    PlaybackRowFilter filter;
    filter.chipsActive = model.isActive();
    filter.workingSet = &model.workingSetIds.get();
    filter.workingMask = &model.workingSetMask();
    const auto& playerIds = session.playerFilterMomentIds.get();
    // An unset player filter becomes a null pointer, while one that is set but empty still passes
    // its empty set.
    filter.playerMomentIds = playerIds ? &*playerIds : nullptr;
    filter.category = session.filterCategory;
    filter.starredOnly = data.showOnlyStarred;
    filter.search = session.searchText;
    // Declared outside the branch because the filter keeps a pointer to it until the rows are
    // worked out.
    std::unordered_set<std::string> shownMatching;
    if (!filter.search.empty()) {
        filter.searchIndex = &searchIndex(session.allMoments, data.momentNotesCache);
        shownMatching = categoriesShownMatching(filter.search, shownNamesOf(data.cachedAvailableCategories, locale), locale);
        filter.categoriesShownMatching = &shownMatching;
    }
    // Rows travel as positions; only rows that changed are copied into the state, and a state
    // field that stays the same is not announced again.
    const auto& all = session.allMoments.get();
    auto rows = filterPlaybackRowIndices(all, filter, data.momentNotesCache, locale);
    // The counts follow the chips only: a search keystroke leaves them as they are. The counts
    // published are part of the stamp, so that a count changed elsewhere is counted again.
    const auto countedFrom = [&] {
        return stamp(&session.allMoments,
                     {session.allMoments.revision(), identity(&model), model.workingSetIds.revision(), identity(&data),
                      data.cachedAvailableCategories.revision(), data.cachedAvailableLayerValues.revision(),
                      data.cachedCategoryCounts.revision(), data.cachedLayerValueCounts.revision()});
    };
    // On the first pass there is no stamp, which compares as different, so the counts are made.
    if (countedFrom_ != countedFrom()) {
        auto counts =
            playbackChipCounts(all, model.workingSetMask(), data.cachedAvailableCategories, data.cachedAvailableLayerValues);
        if (data.cachedCategoryCounts.get() != counts.categories) data.cachedCategoryCounts = std::move(counts.categories);
        if (data.cachedLayerValueCounts.get() != counts.labels) data.cachedLayerValueCounts = std::move(counts.labels);
        // Taken again after the assignments: publishing counts moves their revisions, and a stamp
        // from before would differ on the next pass and count once more.
        countedFrom_ = countedFrom();
    }
    if (session.sortStarredFirst) putStarredFirst(rows, all);
    sync(eventLog_, data.eventLogRows, session.allMoments, rows, eventLogSpares(session));
}

void MomentTableFeed::sort(PlaybackSession& session, MomentsTableData& data) {
    PlaybackSortSettings settings;
    settings.stack = data.sortStack;
    const auto modes = session.columnSortModes.get();
    settings.isFrequency = [modes](const std::string& key) {
        const auto it = modes.find(key);
        return it != modes.end() && it->second == ColumnSortMode::frequency;
    };
    settings.starredFirst = session.sortStarredFirst;
    settings.originalNumbers = &data.originalMomentNumbers.get();
    settings.notes = &data.momentNotesCache.get();
    // The rows already held move into their new places; only rows the table lacks are copied.
    const auto& source = data.eventLogRows.get();
    // These positions index the event log's rows, not the session's moments. With rows a, b, c and
    // positions 2, 0, 1 the table shows c, a, b.
    const auto positions = sortPlaybackRowIndices(source, settings);
    std::vector<std::string> order;
    order.reserve(positions.size());
    for (size_t i : positions) order.push_back(source[i].id);
    sync(table_, data.tableRows, data.eventLogRows, positions, tableSpares(session, data));
    // The order is kept as ids because positions in the event log stop being valid once a later
    // filter pass changes its rows.
    session.sortedOrderSnapshot = std::move(order);
}

void MomentTableFeed::keepRecordedOrder(PlaybackSession& session, MomentsTableData& data) {
    const auto& rows = data.eventLogRows.get();
    std::vector<size_t> positions(rows.size());
    // Offers every event log row, 0 to n-1, to be put in the recorded order. The snapshot itself
    // is only read, so repeated passes follow the last sort.
    std::iota(positions.begin(), positions.end(), size_t{0});
    sync(table_, data.tableRows, data.eventLogRows, rowIndicesInRecordedOrder(rows, positions, session.sortedOrderSnapshot),
         tableSpares(session, data));
}

const PlaybackSearchIndex& MomentTableFeed::searchIndex(const Rows& moments, const Notes& notes) {
    const Stamp now = stamp(&moments, {moments.revision(), identity(&notes), notes.revision()});
    if (indexedFrom_ != now) {
        searchIndex_ = PlaybackSearchIndex::build(moments, notes);
        indexedFrom_ = now;
    }
    return searchIndex_;
}

void MomentTableFeed::followMoment(size_t index, const Rows& moments, const Notes& notes, Revisions before) {
    // `before` must be taken ahead of the change. With an index stamped at moments 7 and notes 3,
    // a change to moments 8 passes here with before = {7, 3} and the stamp moves on to {8, 3}. An
    // index that was already behind fails the test and is left for searchIndex() to rebuild.
    if (indexedFrom_ != stamp(&moments, {before.first, identity(&notes), before.second})) return;
    // Returning without moving the stamp leaves the index marked as outdated, so the next search
    // rebuilds it.
    if (index >= moments->size() || searchIndex_.size() != moments->size()) return;
    searchIndex_.replace(index, moments->at(index), notes);
    indexedFrom_ = stamp(&moments, {moments.revision(), identity(&notes), notes.revision()});
}

void MomentTableFeed::keepSearchTexts(const Rows& moments, const Notes& notes, Revisions before) {
    if (indexedFrom_ != stamp(&moments, {before.first, identity(&notes), before.second})) return;
    // Only the stamp moves; the texts are untouched, so a change to anything the search reads must
    // not come this way.
    indexedFrom_ = stamp(&moments, {moments.revision(), identity(&notes), notes.revision()});
}

void MomentTableFeed::adoptSearchIndex(PlaybackSearchIndex index, const Rows& moments, const Notes& notes) {
    // Only the length is checked. That the index was built from the present moments and notes is
    // the caller's duty, as the stamp below declares it current.
    if (index.size() != moments->size()) return;
    searchIndex_ = std::move(index);
    indexedFrom_ = stamp(&moments, {moments.revision(), identity(&notes), notes.revision()});
}

MomentTableFeed::Stamp MomentTableFeed::chipsStamp(const MomentFilterModel& chips, const Rows& moments) {
    // Covers the working set as well as the chips' own choices, so a working set replaced
    // elsewhere makes applyChips() run again.
    return stamp(&moments, {moments.revision(), identity(&chips), chips.reference.revision(), chips.union_.revision(),
                            chips.workingSetIds.revision()});
}

void MomentTableFeed::applyChips(MomentFilterModel& chips, const Rows& moments) {
    if (chipsAppliedTo_ == chipsStamp(chips, moments)) return;
    chips.apply(moments);
    // Stamped after apply(), since a new working set moves a revision the stamp contains.
    chipsAppliedTo_ = chipsStamp(chips, moments);
}

void MomentTableFeed::adoptAppliedChips(MomentFilterModel::Applied applied, MomentFilterModel& chips,
                                        const Rows& moments) {
    // When the chips refuse the result the old stamp stays, and the next filter pass applies them
    // itself if they are out of date.
    if (chips.adopt(std::move(applied), moments)) chipsAppliedTo_ = chipsStamp(chips, moments);
}

// Takes the cheapest of three ways: moving rows by their held positions while the stamp is
// current, only renewing the stamp when the rows turn out to match already, or else rebuilding
// them. Spares may be null in each.
void MomentTableFeed::sync(Held& held, Rows& rows, const Rows& source, const std::vector<size_t>& order,
                           SpareRows* spares) {
    const auto now = [&] { return stamp(&source, {source.revision(), identity(&rows), rows.revision()}); };
    if (held.stamp == now()) {
        if (held.positions == order) return;
        rows.modify([&](std::vector<Moment>& list) {
            // syncRows() is the fallback when the rows cannot be moved by position.
            if (!syncRowsAt(list, held.positions, source, order, spares)) syncRows(list, source, order, spares);
        });
    } else if (!rowsMatch(rows, source, order)) {
        rows.modify([&](std::vector<Moment>& list) {
            // Rows of the game before are freed with what is left of the spares.
            if (spares && !list.empty()) spares->leftOver.push_back(std::exchange(list, {}));
            syncRows(list, source, order, spares);
        });
    }
    // now() is called afresh because modify() has moved the revision of the rows.
    held = {now(), order};
}

void MomentTableFeed::adoptSpareRows(std::vector<Moment> forEventLog, std::vector<Moment> forTable,
                                     const Rows& moments) {
    const size_t count = moments->size();
    // Entry i of each list has to be the copy of moment i, so lists of another length are dropped
    // and the earlier spares stay.
    if (forEventLog.size() != count || forTable.size() != count) return;
    eventLogSpares_ = {std::move(forEventLog), nullptr, std::vector<bool>(count, false), {}};
    tableSpares_ = {std::move(forTable), nullptr, std::vector<bool>(count, false), {}};
    sparesOf_ = stamp(&moments, {moments.revision()});
}

std::vector<std::vector<Moment>> MomentTableFeed::takeSpareRows() {
    std::vector<std::vector<Moment>> left;
    for (SpareRows* spares : {&eventLogSpares_, &tableSpares_}) {
        if (!spares->rows.empty()) left.push_back(std::move(spares->rows));
        for (auto& rows : spares->leftOver) left.push_back(std::move(rows));
        *spares = {};
    }
    // Without this stamp neither spares method hands out the emptied lists again.
    sparesOf_.reset();
    return left;
}

SpareRows* MomentTableFeed::eventLogSpares(const PlaybackSession& session) {
    if (sparesOf_ != stamp(&session.allMoments, {session.allMoments.revision()})) return nullptr;
    return &eventLogSpares_;
}

// Table spares are laid out like the moments, but the table's order indexes the event log's rows,
// so the held event log positions translate between them. With positions 4, 7, 9, event log row 1
// is moment 7.
SpareRows* MomentTableFeed::tableSpares(const PlaybackSession& session, const MomentsTableData& data) {
    if (sparesOf_ != stamp(&session.allMoments, {session.allMoments.revision()})) return nullptr;
    // The event log's rows must still be the moments at the positions they were synced to.
    const Stamp eventLogNow = stamp(&session.allMoments, {session.allMoments.revision(), identity(&data.eventLogRows),
                                                          data.eventLogRows.revision()});
    // Any change to the event log's rows outside sync() moves their revision, and the table goes
    // without spares until the event log is synced again.
    if (eventLog_.stamp != eventLogNow) return nullptr;
    tableSpares_.positions = &eventLog_.positions;
    return &tableSpares_;
}

} // namespace vantorel
