/*
 * Brings one moment of the table up to date from the database with as little work as the change
 * allows. It falls back to a full reload if the moment cannot be matched, rebuilds the filter
 * caches if the colour sources changed, filters again if the row may move or drop out, and
 * otherwise replaces the single row. A change of notes updates the notes cache first and then
 * takes the same route.
 */
#include <algorithm>

#include <QSignalBlocker>

#include "records/MomentPreview.h"
#include "records/PlaybackRows.h"
#include "screens/playback/PlaybackController.h"
#include "state/MomentsTableData.h"

namespace vantorel {

void PlaybackController::refreshMoment(const std::string& momentId) {
    const auto& held = session().allMoments.get();
    const auto it = std::ranges::find(held, momentId, &Moment::id);
    auto stored = hasDatabase() ? momentStore().getMoment(momentId) : std::nullopt;
    // Also taken without a database, since stored is then empty, and when the moment now belongs
    // to another game.
    if (it == held.end() || !stored || stored->gameId != it->gameId) {
        reloadData();
        return;
    }
    // Copied along with the index before modify runs, because held and it refer into the list
    // being changed. The caches and counts below need the old values.
    const Moment before = *it;
    const auto index = static_cast<size_t>(it - held.begin());
    // Taken before the edit, as followMoment is given the revisions from before it.
    const auto revisions = MomentTableFeed::revisions(session().allMoments, tableData().momentNotesCache);
    session().allMoments.modify([&](std::vector<Moment>& all) { all[index] = *stored; });
    feed_.followMoment(index, session().allMoments, tableData().momentNotesCache, revisions);
    if (const auto& selected = selection().selectedMoment.get(); selected && selected->id == momentId)
        selection().selectedMoment = *stored;
    const auto& all = session().allMoments.get();
    if (filterCacheSources_ != filterColourSources()) {
        refreshFilterCaches();
        applyFilters();
        return;
    }
    auto& data = tableData();
    const bool renumbered =
        filterCaches_.replaceMoment(all, index, before, blueprintButtons(), session().customColumns);
    // A narrowing filter may take the row in or out, and a new category, start or star may move
    // it: the rows are filtered again (in their order).
    const bool mayMove = renumbered || before.isStarred != stored->isStarred;
    if (isNarrowed() || mayMove) {
        {
            // Holds back the table's signals only inside this scope; applyFilters below runs with
            // them on.
            const QSignalBlocker quiet(&data);
            publishFilterChips();
            if (renumbered) data.originalMomentNumbers = std::move(filterCaches_.originalNumbers);
        }
        filterCaches_.originalNumbers.clear();
        applyFilters();
        return;
    }
    // Every moment passes: only the chips the moment carries change their counts.
    PlaybackChipCounts counts{data.cachedCategoryCounts.get(), data.cachedLayerValueCounts.get()};
    counts.replaceMoment(before, true, *stored, true, filterCaches_);
    {
        const QSignalBlocker quiet(&data);
        publishFilterChips();
        if (counts.categories != data.cachedCategoryCounts.get()) data.cachedCategoryCounts = std::move(counts.categories);
    }
    data.replaceMoment(*stored, std::move(counts.labels));
}

void PlaybackController::refreshMomentNotes(const std::string& momentId, const std::string& gameId) {
    if (!hasDatabase()) return;
    auto notes = noteStore().getNotes(momentId, gameId);
    {
        // The moment's refresh tells the panels once.
        const QSignalBlocker quiet(&tableData());
        const auto revisions = MomentTableFeed::revisions(session().allMoments, tableData().momentNotesCache);
        tableData().momentNotesCache.modify([&](auto& cache) {
            // A moment without notes has no cache entry rather than an empty one.
            if (notes.empty()) cache.erase(momentId);
            else cache[momentId] = std::move(notes);
        });
        const auto& all = session().allMoments.get();
        // If the moment is not held, the feed is skipped and refreshMoment ends in a full reload.
        if (const auto it = std::ranges::find(all, momentId, &Moment::id); it != all.end())
            feed_.followMoment(static_cast<size_t>(it - all.begin()), session().allMoments,
                               tableData().momentNotesCache, revisions);
    }
    refreshMoment(momentId);
}

} // namespace vantorel
