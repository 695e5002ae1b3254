/*
 * Keeps one project's playlists and the open playlist's entries in published fields, in step with
 * the database. A change to a stored playlist goes to the database first and reaches memory only
 * once the write succeeded, while a refused write is logged and shown as a toast. Opening a
 * playlist runs through loadPlaylist, which fills the entries and custom items, repairs their
 * order, asks for footage extraction where the playlist type calls for it and refreshes the moment
 * numbers. These steps share `currentPlaylist` and `enrichedClips`, so their order matters.
 * Deleting also clears the playlist's files out of the project bundle.
 */
#include "engines/playlist/PlaylistManager.h"

#include <algorithm>
#include <cassert>
#include <filesystem>
#include <set>

#include <QPointer>
#include <QTimer>

#include "database/DatabaseManager.h"
#include "database/StoredMomentNumbers.h"
#include "engines/export/ClipExtractionService.h"
#include "engines/playlist/PlaylistAddBatch.h"
#include "engines/playlist/PlaylistReporting.h"
#include "engines/voicenotes/VoiceNoteFiles.h"
#include "log/DiagnosticLog.h"
#include "playlist/PlaylistEntryIdentity.h"
#include "services/MainThread.h"
#include "services/NotificationCenter.h"
#include "ui/GlobalToast.h"

namespace vantorel {

namespace {

// The assignment runs from the event loop, so `playlists` never changes inside the loadPlaylists
// call itself, whatever the value here.
constexpr int kPlaylistsAssignDelayMs = 10;

} // namespace

// The database is held by pointer so that setDatabase can swap it; the manager doesn't own it, and
// it must outlive every call made here.
PlaylistManager::PlaylistManager(DatabaseManager& database, QObject* parent)
    : SessionObject(parent), database_(&database) {}

PlaylistManager::~PlaylistManager() = default;

void PlaylistManager::reset() {
    assert(onMainThread());
    ++loadGeneration_;
    playlists = {};
    currentPlaylist = std::nullopt;
    enrichedClips = {};
    customItems = {};
    selectedClipIndex = std::nullopt;
    selectedCustomItem = std::nullopt;
    presentationMode = PlaylistPresentationMode{};
}

std::vector<Playlist> PlaylistManager::loadPlaylists(const std::string& projectId) {
    auto list = database_->getPlaylists(projectId);
    // Assigned a moment later, as the list views expect; a manager gone by then receives nothing.
    // A list changed here meanwhile (a playlist made, renamed, moved or deleted) is newer than this
    // answer, which would take the change back: the stored list, which holds it, is read again.
    // An answer that a reset or another database overtook belongs to an analysis no longer open.
    QTimer::singleShot(kPlaylistsAssignDelayMs, this,
                       [this, list, projectId, readAt = playlists.revision(), generation = loadGeneration_] {
                           if (generation != loadGeneration_) return;
                           playlists = playlists.revision() == readAt ? list : database_->getPlaylists(projectId);
                       });
    return list;
}

std::optional<Playlist> PlaylistManager::createPlaylist(const std::string& projectId, const std::string& name,
                                                        PlaylistPurpose purpose, PlaylistType playlistType,
                                                        const std::optional<std::string>& description,
                                                        const std::optional<PlaylistFilters>& filterCriteria) {
    auto created = database_->createPlaylist(projectId, name, purpose, playlistType, description, filterCriteria, {});
    if (!created) {
        reportFailure("PlaylistManager: Failed to create playlist: ", "playlist create failed: ",
                      "Couldn't create the playlist — %@", created.error());
        return std::nullopt;
    }
    DiagnosticLog::log(DiagnosticSeverity::info, DiagnosticSubsystem::playlist,
                       std::string("playlist created, bound=") + (database_->boundPath() ? "true" : "false"));
    // The append also moves the list's revision on, so a loadPlaylists answer still waiting on its
    // timer reads the store again instead of dropping the new playlist.
    playlists.modify([&](auto& list) { list.push_back(*created); });
    loadPlaylist(*created);
    NotificationCenter::shared().post(QString::fromLatin1(kPlaylistCreatedNotification));
    return *created;
}

void PlaylistManager::updatePlaylist(const Playlist& playlist) {
    assert(onMainThread());
    if (auto written = database_->updatePlaylist(playlist); !written) {
        reportFailure("PlaylistManager: Failed to update playlist: ", "playlist save failed: ",
                      "Couldn't save playlist changes — %@", written.error());
        return;
    }
    replaceInPlaylists(playlist);
    // Only the playlist record is replaced, not its entries. A caller that changed `clipIds` has
    // to bring `enrichedClips` in line itself, as removeClips does, or call loadPlaylist.
    if (currentPlaylist.get() && currentPlaylist.get()->id == playlist.id) currentPlaylist = playlist;
}

void PlaylistManager::loadPlaylist(const Playlist& playlist) {
    assert(onMainThread());
    // Set before the rest because refreshMomentNumbers takes the project id from the open
    // playlist.
    currentPlaylist = playlist;
    auto clips = database_->getPlaylistClipsWithMetadata(playlist.clipIds);
    enrichedClips = PlaylistEntryIdentity::clipsWithOverrides(std::move(clips),
                                                              database_->getPlaylistClipOverrides(playlist.id),
                                                              playlist.clipIds);
    customItems = database_->getPlaylistCustomItems(playlist.id);
    // Has to follow both assignments above, since clip entries and custom items share one sequence
    // of order keys and a clash can lie between the two lists.
    repairAmbiguousDisplayOrders(playlist);
    if (playlist.playlistType == PlaylistType::standalone) requestExtractions(playlist);
    refreshMomentNumbers();
}

// Rows come from `enrichedClips` while the ids come from the argument, so the entries of this same
// playlist must already be loaded.
void PlaylistManager::requestExtractions(const Playlist& playlist) {
    const ProjectSource source{database_, bundle_, std::nullopt};
    for (const auto& row : enrichedClips.get())
        ClipExtractionService::shared().requestExtraction(row.clip, row.override, playlist.id, playlist.projectId,
                                                          source);
}

void PlaylistManager::reorderPlaylists(const std::string& draggedId, const std::string& targetId) {
    assert(onMainThread());
    const auto& list = playlists.get();
    if (list.empty()) return;
    const std::string projectId = list.front().projectId;
    const auto dragged = std::ranges::find(list, draggedId, &Playlist::id);
    const auto target = std::ranges::find(list, targetId, &Playlist::id);
    if (dragged == list.end() || target == list.end() || dragged == target) return;
    // The index is taken before the dragged playlist is removed, so it ends up exactly where the
    // target stood. In A B C D, dragging A onto C gives index 2, and B C D becomes B C A D;
    // dragging D onto B gives index 1 and A D B C. The index stays valid after the removal, being
    // at most the shortened list's size.
    const auto targetIndex = target - list.begin();
    // Works on a copy, so a refused write leaves the published order as it was.
    std::vector<Playlist> reordered = list;
    Playlist moving = std::move(reordered[static_cast<size_t>(dragged - list.begin())]);
    reordered.erase(reordered.begin() + (dragged - list.begin()));
    reordered.insert(reordered.begin() + targetIndex, std::move(moving));
    std::vector<std::string> ids;
    for (const auto& p : reordered) ids.push_back(p.id);
    if (auto stored = database_->reorderPlaylists(projectId, ids); !stored) {
        reportFailure("PlaylistManager: Failed to reorder playlists: ", "playlist reorder failed: ",
                      "Couldn't reorder playlists — %@", stored.error());
        return;
    }
    // Brings each record's `sortOrder` in line with its new position, 0 for the first, so the list
    // agrees with itself without being read again.
    for (size_t i = 0; i < reordered.size(); ++i) reordered[i].sortOrder = static_cast<int64_t>(i);
    playlists = std::move(reordered);
}

void PlaylistManager::deletePlaylist(const std::string& playlistId) {
    assert(onMainThread());
    // Read before the deletion, because these rows name the files to clean up at the end.
    const auto overrides = database_->getPlaylistClipOverrides(playlistId);
    // Stays empty when the playlist isn't in the loaded list. Other playlists can't be checked for
    // shared files then, so the entry files further down are kept.
    std::optional<std::string> projectId;
    if (const auto it = std::ranges::find(playlists.get(), playlistId, &Playlist::id); it != playlists->end())
        projectId = it->projectId;
    if (auto deleted = VoiceNoteFiles::deletePlaylist(playlistId, projectId, bundle_, *database_); !deleted) {
        reportFailure("PlaylistManager: Failed to delete playlist: ", "playlist delete failed: ",
                      "Couldn't delete the playlist — %@", deleted.error());
        return;
    }
    playlists.modify([&](auto& list) { std::erase_if(list, [&](const Playlist& p) { return p.id == playlistId; }); });
    if (currentPlaylist.get() && currentPlaylist.get()->id == playlistId) {
        currentPlaylist = std::nullopt;
        enrichedClips = {};
        // The deleted playlist's slides and videos would otherwise still show among the rows.
        customItems = {};
        selectedClipIndex = std::nullopt;
        selectedCustomItem = std::nullopt;
    }
    // Stands ahead of the bundle check so that pending extractions are cancelled even when no
    // bundle is set.
    ClipExtractionService::shared().cancelExtractions(playlistId);
    if (!bundle_) return;
    // Only this playlist's own folder goes, plus entry files under "embedded_clips/" that no other
    // playlist's row names; a stored path is never trusted to name a folder.
    std::error_code ec;
    // An id that isn't a plain folder name yields no folder, and so nothing is removed. The error
    // code keeps a failed removal from throwing; the playlist is already gone from the store by
    // now.
    if (const auto folder = playlistreport::embeddedFolderOf(playlistId, *bundle_))
        std::filesystem::remove_all(*folder, ec);
    // Built after the deletion, so the deleted playlist's own rows don't count as another use. A
    // path that a second playlist also names lands in this set and its file survives.
    std::set<std::string> namedElsewhere;
    if (projectId)
        for (const auto& other : database_->getPlaylists(*projectId))
            for (const auto& entry : database_->getPlaylistClipOverrides(other.id))
                if (entry.embeddedMediaPath) namedElsewhere.insert(*entry.embeddedMediaPath);
    for (const auto& entry : overrides) {
        // Narrower than confinedEntryFile, which also accepts "media/": files there are left in
        // place when a playlist goes.
        if (!entry.embeddedMediaPath || !entry.embeddedMediaPath->starts_with("embedded_clips/")) continue;
        if (!projectId || namedElsewhere.contains(*entry.embeddedMediaPath)) continue;
        playlistreport::removeConfinedFile(entry.embeddedMediaPath, bundle_);
    }
}

void PlaylistManager::removeClips(const std::set<int64_t>& atOffsets) {
    assert(onMainThread());
    // Goes from the highest index down so that a removal doesn't shift the ones still to come.
    // With rows a b c d and offsets 1 and 3, d goes first and then b, leaving a c; upwards, index
    // 3 would be out of range once b was gone.
    for (auto it = atOffsets.rbegin(); it != atOffsets.rend(); ++it) {
        if (*it < 0 || *it >= static_cast<int64_t>(enrichedClips->size())) continue;
        enrichedClips.modify([&](auto& rows) { rows.erase(rows.begin() + *it); });
    }
    if (!currentPlaylist.get()) return;
    Playlist updated = *currentPlaylist.get();
    updated.clipIds.clear();
    for (const auto& row : enrichedClips.get()) updated.clipIds.push_back(row.clip.id);
    updatePlaylist(updated);
}

// None for an entry without a moment, and also for a moment that the last refreshMomentNumbers
// call found no number for.
std::optional<int64_t> PlaylistManager::originalMomentNumber(const PlaylistClipWithMetadata& entry) const {
    if (!entry.moment) return std::nullopt;
    const auto it = originalMomentNumbers->find(entry.moment->id);
    if (it == originalMomentNumbers->end()) return std::nullopt;
    return it->second;
}

void PlaylistManager::refreshMomentNumbers() {
    std::set<std::string> gameIds;
    for (const auto& row : enrichedClips.get()) gameIds.insert(row.clip.gameId);
    // Without entries there are no games to number, so both maps are emptied and the database
    // isn't asked.
    if (gameIds.empty()) {
        originalMomentNumbers = {};
        gamesById = {};
        return;
    }
    originalMomentNumbers = momentNumbers(gameIds, *database_);
    if (!currentPlaylist.get()) return;
    // Holds every game of the project, not just those in `gameIds`, and is published empty when
    // the read fails.
    std::map<std::string, Game> games;
    if (auto read = database_->getGames(currentPlaylist.get()->projectId))
        for (Game& g : *read) games.emplace(g.id, std::move(g));
    gamesById = std::move(games);
}

void PlaylistManager::replaceInPlaylists(const Playlist& playlist) {
    const auto& list = playlists.get();
    const auto it = std::ranges::find(list, playlist.id, &Playlist::id);
    // A playlist that isn't listed is not added; only createPlaylist appends.
    if (it == list.end()) return;
    const auto index = it - list.begin();
    playlists.modify([&](auto& l) { l[static_cast<size_t>(index)] = playlist; });
}

// Does nothing unless the batch's target is the open playlist. The record is taken from the
// batch's reads rather than from `currentPlaylist`, whose `clipIds` may predate the adds.
void PlaylistManager::reloadAfterAdding(PlaylistAddBatch& reads) {
    if (!currentPlaylist.get() || currentPlaylist.get()->id != reads.playlistId()) return;
    const auto& all = reads.playlists();
    if (const auto it = std::ranges::find(all, reads.playlistId(), &Playlist::id); it != all.end()) loadPlaylist(*it);
}

std::vector<PlaylistClipOverride> PlaylistManager::overridesOf(const std::string& playlistId) const {
    return database_->getPlaylistClipOverrides(playlistId);
}

// The log lines carry only the error's kind as a number, while its message goes to the toast
// alone. A failed creation of kind 3 logs "playlist create failed: DatabaseError 3" as its second
// line.
void PlaylistManager::reportFailure(const char* firstLog, const char* secondLog, const char* toastKey,
                                    const DatabaseError& error) {
    const std::string rendered = playlistreport::rendered(error);
    DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::playlist, firstLog + rendered);
    DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::playlist, secondLog + rendered);
    postGlobalToast(ToastText::key(toastKey, {error.message()}), DiagnosticSeverity::error);
}

} // namespace vantorel
