/*
 * Brings back playlist entries that are missing from a playlist's clip list but still have
 * override rows. restoreEntriesLostToFilterGeneration does so by itself for a whole project, while
 * removedClipIds, removedClipCandidates and putBackRemovedEntries find such entries, describe them
 * and put back the chosen ones. Both ways check through existingClipIds that a clip is still in
 * the database, and leave the choice of entries to PlaylistLostEntries. Lists are saved before
 * anything in memory is updated.
 */
#include "engines/playlist/PlaylistManager.h"

#include <algorithm>

#include "database/DatabaseManager.h"
#include "engines/playlist/PlaylistReporting.h"
#include "playlist/PlaylistEntryIdentity.h"

namespace vantorel {

// Override rows are the trace used for repair: they give the clip id and display order of entries
// that the clip list may no longer name.
std::vector<PlaylistLostEntries::Row> PlaylistManager::lostEntryRows(const std::string& playlistId) {
    std::vector<PlaylistLostEntries::Row> rows;
    for (const auto& entry : database_->getPlaylistClipOverrides(playlistId))
        rows.push_back({entry.clipId, entry.displayOrder});
    return rows;
}

// Returns known plus those candidates that the database has. With known {a} and candidates a, b,
// b, c, it looks up b and c once each.
std::set<std::string> PlaylistManager::existingClipIds(const std::vector<std::string>& candidates,
                                                       const std::set<std::string>& known) {
    std::set<std::string> valid = known;
    std::set<std::string> looked;
    for (const auto& id : candidates) {
        if (known.contains(id) || !looked.insert(id).second) continue;
        if (database_->getClip(id)) valid.insert(id);
    }
    return valid;
}

int64_t PlaylistManager::restoreEntriesLostToFilterGeneration(const std::string& projectId) {
    const auto all = database_->getPlaylists(projectId);
    if (all.empty()) return 0;
    // One read of the project's clips spares most single lookups. Ids missing from it aren't taken
    // as gone; existingClipIds asks for them one by one.
    std::set<std::string> known;
    for (const auto& [gameId, clips] : database_->getClipsForProject(projectId))
        for (const auto& clip : clips) known.insert(clip.id);

    int64_t total = 0;
    for (const auto& playlist : all) {
        // A playlist whose ids are all known has lost nothing to unsaved ids, so its override rows
        // aren't even read. An empty list is left alone too.
        if (playlist.clipIds.empty() ||
            std::ranges::all_of(playlist.clipIds, [&](const auto& id) { return known.contains(id); }))
            continue;
        const auto rows = lostEntryRows(playlist.id);
        std::vector<std::string> candidates = playlist.clipIds;
        // The ids in the list and those in the rows are both checked, since the repair has to know
        // which to drop as well as which to bring back.
        for (const auto& row : rows) candidates.push_back(row.clipId);
        const auto repaired = PlaylistLostEntries::repair(playlist.clipIds, existingClipIds(candidates, known), rows);
        if (!repaired) continue;
        Playlist updated = playlist;
        updated.clipIds = repaired->clipIds;
        if (!database_->updatePlaylist(updated)) {
            DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::playlist,
                               "Couldn't restore playlist " + playlist.id +
                                   "'s entries — it keeps its list for now, and is tried again on the next open");
            continue;
        }
        DiagnosticLog::log(DiagnosticSeverity::info, DiagnosticSubsystem::playlist,
                           "Restored " + std::to_string(repaired->restored) + " entries of playlist " + playlist.id +
                               " that Generate from Filters had replaced with " + std::to_string(repaired->dropped) +
                               " never-saved ids");
        // Reached only after a successful save: if one playlist regains 4 entries and the save of
        // another fails, the message and the result say 4.
        total += repaired->restored;
    }
    if (total == 0) return 0;
    DiagnosticLog::log(DiagnosticSeverity::success, DiagnosticSubsystem::playlist,
                       "restored " + std::to_string(total) + " playlist entries lost to Generate from Filters");
    playlistreport::toast(
        ToastText::key("Restored %lld playlist clips that an earlier version had dropped", {static_cast<long long>(total)}),
        DiagnosticSeverity::success);
    return total;
}

std::vector<std::string> PlaylistManager::removedClipIds(const Playlist& playlist) {
    const std::set<std::string> current(playlist.clipIds.begin(), playlist.clipIds.end());
    std::vector<PlaylistLostEntries::Row> removed;
    std::vector<std::string> candidates;
    for (auto& row : lostEntryRows(playlist.id)) {
        if (current.contains(row.clipId)) continue;
        // Only rows whose clip is absent from the list count as removed. The empty known set
        // passed below makes existingClipIds look up each of these ids.
        candidates.push_back(row.clipId);
        removed.push_back(std::move(row));
    }
    return PlaylistLostEntries::restorable(playlist.clipIds, existingClipIds(candidates, {}), removed);
}

std::vector<PlaylistClipWithMetadata> PlaylistManager::removedClipCandidates(const Playlist& playlist) {
    const auto all = database_->getPlaylists(playlist.projectId);
    const auto found = std::ranges::find(all, playlist.id, &Playlist::id);
    // The stored playlist is preferred, as the one passed in may be out of date; the latter serves
    // when the stored one isn't found.
    const auto ids = removedClipIds(found != all.end() ? *found : playlist);
    if (ids.empty()) return {};
    return PlaylistEntryIdentity::clipsWithOverrides(database_->getPlaylistClipsWithMetadata(ids),
                                                     database_->getPlaylistClipOverrides(playlist.id), ids);
}

// Appends the chosen entries to the stored playlist and returns its state before and after. No
// value means that the playlist wasn't found, nothing chosen can be put back, or the save failed;
// only the last shows a message.
std::optional<PlaylistManager::PutBack> PlaylistManager::putBackRemovedEntries(const std::vector<std::string>& chosen,
                                                                               const Playlist& into) {
    const auto all = database_->getPlaylists(into.projectId);
    const auto found = std::ranges::find(all, into.id, &Playlist::id);
    if (found == all.end()) return std::nullopt;
    const Playlist before = *found;
    std::vector<std::string> eligible;
    // Eligibility is worked out afresh, so a chosen id that is back in the list or whose clip is
    // gone is dropped. The order is that of removedClipIds: with list a, b, removed d, c and
    // chosen c, d, x, the result is a, b, d, c.
    for (const auto& id : removedClipIds(before))
        if (std::ranges::find(chosen, id) != chosen.end()) eligible.push_back(id);
    if (eligible.empty()) return std::nullopt;
    Playlist after = before;
    after.clipIds.insert(after.clipIds.end(), eligible.begin(), eligible.end());
    if (!database_->updatePlaylist(after)) {
        playlistreport::logError(DiagnosticSubsystem::playlist,
                                 "put back " + std::to_string(eligible.size()) + " removed entries failed");
        playlistreport::toast(ToastText::key("Couldn't restore the clips — the playlist couldn't be saved."));
        return std::nullopt;
    }
    replaceInPlaylists(after);
    // Reloads only if this playlist is the open one, so putting clips back elsewhere doesn't
    // switch the view.
    if (currentPlaylist.get() && currentPlaylist.get()->id == after.id) loadPlaylist(after);
    return PutBack{before, after};
}

} // namespace vantorel
