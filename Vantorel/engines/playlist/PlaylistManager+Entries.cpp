/*
 * Changes single entries of a playlist: their removal, colour, title, voice note, and the
 * playlist's type. Most of an entry's state sits in an override row keyed by playlist and clip id,
 * which may not exist yet, so the store is also handed the playlist's clip ids. Database rows are
 * changed before the files they name are deleted, so a refused write does not cost a recording or
 * video. The open playlist is then reloaded or patched in place.
 */
#include "engines/playlist/PlaylistManager.h"

#include <algorithm>
#include <cassert>

#include "database/BundleMediaPath.h"
#include "database/DatabaseManager.h"
#include "database/PlaylistClipOverrideStore.h"
#include "engines/export/ClipExtractionService.h"
#include "engines/playlist/PlaylistReporting.h"
#include "engines/voicenotes/VoiceNoteFiles.h"
#include "records/PlaylistItemOrder.h"
#include "services/MainThread.h"
#include "support/Uuid.h"

namespace vantorel {

// Answers from memory without a query. The open playlist is asked second, for the case that it is
// not in the list, and an unknown id gives an empty list.
std::vector<std::string> PlaylistManager::clipIds(const std::string& inPlaylist) const {
    if (const auto it = std::ranges::find(playlists.get(), inPlaylist, &Playlist::id); it != playlists->end())
        return it->clipIds;
    if (currentPlaylist.get() && currentPlaylist.get()->id == inPlaylist) return currentPlaylist.get()->clipIds;
    return {};
}

// Works on a freshly read playlist, not on the one in memory. False means that nothing was
// changed: the playlist or the clip was not found, or the write was refused.
bool PlaylistManager::removeClip(const std::string& clipId, const std::string& fromPlaylistId,
                                 const std::string& projectId) {
    assert(onMainThread());
    const auto all = database_->getPlaylists(projectId);
    const auto found = std::ranges::find(all, fromPlaylistId, &Playlist::id);
    if (found == all.end()) return false;
    Playlist updated = *found;
    const auto position = std::ranges::find(updated.clipIds, clipId);
    if (position == updated.clipIds.end()) return false;
    // Takes out the first occurrence only: [A, B, A] without A becomes [B, A], and A is still
    // listed.
    updated.clipIds.erase(position);
    const auto overrides = database_->getPlaylistClipOverrides(fromPlaylistId);
    const auto o = std::ranges::find(overrides, clipId, &PlaylistClipOverride::clipId);
    // Copied out before the row is deleted, because the paths of the files to remove are needed
    // afterwards.
    const std::optional<PlaylistClipOverride> entry = o != overrides.end() ? std::optional(*o) : std::nullopt;
    if (!database_->updatePlaylist(updated)) return false;

    // While the id is still listed its remaining entry keeps the row and the files it names.
    const bool stillListed = std::ranges::find(updated.clipIds, clipId) != updated.clipIds.end();
    if (entry && !stillListed) {
        playlistreport::removeConfinedFile(entry->embeddedMediaPath, bundle_);
        (void)database_->deletePlaylistClipOverride(fromPlaylistId, clipId);
        if (entry->voiceNote && bundle_)
            VoiceNoteFiles::remove({VoiceNoteFiles::storedForm(entry->voiceNote->path, *bundle_)}, *database_, *bundle_);
    }
    replaceInPlaylists(updated);
    if (currentPlaylist.get() && currentPlaylist.get()->id == fromPlaylistId) loadPlaylist(updated);
    return true;
}

// Stores the colour and then patches the loaded row instead of reloading the playlist. An absent
// colour is stored as such, which takes the colour off.
void PlaylistManager::setRowColor(const std::string& playlistId, const std::string& clipId,
                                  const std::optional<std::string>& rowColorHex) {
    assert(onMainThread());
    const auto overrides = database_->getPlaylistClipOverrides(playlistId);
    const auto o = std::ranges::find(overrides, clipId, &PlaylistClipOverride::clipId);
    const auto ids = clipIds(playlistId);
    // Worked out before the write, from the row's own order if there is one and otherwise from the
    // clip's place in the list. It is needed only if the loaded row has no override yet.
    const int64_t key = PlaylistReorderMath::clipOrder(
        o != overrides.end() ? std::optional(o->displayOrder) : std::nullopt, clipId, ids);
    const PlaylistClipOverrideStore store{database_};
    if (auto stored = store.set(PlaylistClipOverrideField::rowColor(rowColorHex), playlistId, clipId, ids); !stored) {
        // Memory keeps what is stored, so the row never shows a colour that is not saved.
        playlistreport::logError(DiagnosticSubsystem::playlist,
                                 "row colour save failed for clip " + clipId + ": " + playlistreport::rendered(stored.error()));
        playlistreport::toast(ToastText::key("Couldn't change the row colour — %@", {stored.error().message()}));
        return;
    }
    const auto it = std::ranges::find(enrichedClips.get(), clipId, [](const auto& row) { return row.clip.id; });
    if (it == enrichedClips->end()) return;
    const auto i = static_cast<size_t>(it - enrichedClips->begin());
    if (it->override) {
        enrichedClips.modify([&](auto& rows) { rows[i].override->rowColorHex = rowColorHex; });
        return;
    }
    // The loaded row had no override, so one is built to carry the colour. Its id and creation
    // time are made here and not read back from the store.
    PlaylistClipOverride fresh;
    fresh.id = newUuidString();
    fresh.playlistId = playlistId;
    fresh.clipId = clipId;
    fresh.displayOrder = key;
    fresh.rowColorHex = rowColorHex;
    fresh.createdAt = Date::now();
    enrichedClips.modify([&](auto& rows) { rows[i].override = std::move(fresh); });
}

// Each clip is written on its own, and a failure does not stop the rest. With 5 clips and 2
// failures the toast reads "Renamed 3 of 5 clips — 2 couldn't be saved"; a single clip that fails
// gets the singular text.
void PlaylistManager::setCustomTitle(const std::optional<std::string>& title, const std::vector<std::string>& forClipIds,
                                     const std::string& playlistId) {
    assert(onMainThread());
    if (forClipIds.empty()) return;
    const PlaylistClipOverrideStore store{database_};
    long long failed = 0;
    for (const auto& clipId : forClipIds)
        if (!store.set(PlaylistClipOverrideField::title(title), playlistId, clipId, clipIds(playlistId))) ++failed;
    const auto n = static_cast<long long>(forClipIds.size());
    if (failed > 0) {
        const ToastText text = failed < n ? ToastText::key("Renamed %1$lld of %2$lld clips — %3$lld couldn't be saved",
                                                           {n - failed, n, failed})
                               : n == 1   ? ToastText::key("Couldn't rename the clip")
                                          : ToastText::key("Couldn't rename those clips");
        playlistreport::toastLogged(text);
    }
    // Reloads after failures as well, so the rows show the titles that were really stored.
    if (currentPlaylist.get() && currentPlaylist.get()->id == playlistId) loadPlaylist(*currentPlaylist.get());
}

// Puts back a whole item record, with its own id and display order. The loaded list is touched
// only when the item's playlist is open and does not hold the id already, which avoids a double.
bool PlaylistManager::restoreCustomItem(const PlaylistCustomItem& item) {
    if (!database_->addPlaylistCustomItem(item)) return false;
    if (currentPlaylist.get() && currentPlaylist.get()->id == item.playlistId &&
        std::ranges::find(customItems.get(), item.id, &PlaylistCustomItem::id) == customItems->end()) {
        customItems.modify([&](auto& items) { items.push_back(item); });
        // The item was appended, so sorting moves it to its place: orders 0, 2 and a restored 1
        // become 0, 1, 2. The sort is stable, so among equal orders it comes last.
        customItems.modify([](auto& items) { std::ranges::stable_sort(items, {}, &PlaylistCustomItem::displayOrder); });
    }
    return true;
}

// Setting the type it already has does nothing, not even a new modification time. Turning a
// playlist standalone also requests an extraction for its clips; other types need none.
void PlaylistManager::setPlaylistType(const Playlist& playlist, PlaylistType to) {
    assert(onMainThread());
    if (playlist.playlistType == to) return;
    Playlist changed = playlist;
    changed.playlistType = to;
    changed.modifiedAt = Date::now();
    updatePlaylist(changed);
    if (to != PlaylistType::standalone) return;
    const ProjectSource source{database_, bundle_, std::nullopt};
    for (const auto& clipId : playlist.clipIds) {
        const auto clip = database_->getClip(clipId);
        // A listed id whose clip is no longer stored is passed over.
        if (!clip) continue;
        const auto overrides = database_->getPlaylistClipOverrides(playlist.id);
        const auto o = std::ranges::find(overrides, clip->id, &PlaylistClipOverride::clipId);
        ClipExtractionService::shared().requestExtraction(*clip, o != overrides.end() ? std::optional(*o) : std::nullopt,
                                                          playlist.id, playlist.projectId, source);
    }
}

// Points the row at the new path first and then moves the staged recording there. If the move
// fails, the old note is written back, and the old file is deleted only once the new one is in
// place. The staged take is discarded on success and failure alike, so the caller cannot use it
// again.
bool PlaylistManager::saveVoiceNote(const VoiceNoteTakeResult& take, const std::string& clipId,
                                    const std::string& playlistId) {
    if (!bundle_) {
        VoiceNoteFiles::discardStaged(take.staged);
        return false;
    }
    const auto overrides = database_->getPlaylistClipOverrides(playlistId);
    const auto o = std::ranges::find(overrides, clipId, &PlaylistClipOverride::clipId);
    std::optional<VoiceNote> old;
    if (o != overrides.end() && o->voiceNote) {
        old = *o->voiceNote;
        old->path = VoiceNoteFiles::storedForm(old->path, *bundle_);
    }
    // A new name for each take keeps the old recording from being overwritten while it may still
    // be needed.
    const std::string path = BundleMediaPath::storedPath(clipId, "voice-" + newUuidString() + ".m4a");
    const PlaylistClipOverrideStore store{database_};
    if (!store.setVoiceNote(VoiceNote{path, take.holds, take.fromMs}, playlistId, clipId, clipIds(playlistId))) {
        VoiceNoteFiles::discardStaged(take.staged);
        return false;
    }
    if (auto moved = VoiceNoteFiles::move(take.staged, path, *bundle_); !moved) {
        (void)store.setVoiceNote(old, playlistId, clipId, clipIds(playlistId));
        VoiceNoteFiles::discardStaged(take.staged);
        playlistreport::logError(DiagnosticSubsystem::playlist, "voice note could not be put in place: " + moved.error());
        return false;
    }
    VoiceNoteFiles::discardStaged(take.staged);
    if (old) VoiceNoteFiles::remove({old->path}, *database_, *bundle_);
    reloadIfCurrent(playlistId);
    return true;
}

// Clears the note in the row before deleting the recording, so a failed write leaves both. An
// entry without a note goes through the same write and can give true.
bool PlaylistManager::removeVoiceNote(const std::string& clipId, const std::string& playlistId) {
    const auto overrides = database_->getPlaylistClipOverrides(playlistId);
    const auto o = std::ranges::find(overrides, clipId, &PlaylistClipOverride::clipId);
    // Read before the write, which clears the path this method needs for the file.
    const std::optional<VoiceNote> old = o != overrides.end() ? o->voiceNote : std::nullopt;
    const PlaylistClipOverrideStore store{database_};
    if (!store.setVoiceNote(std::nullopt, playlistId, clipId, clipIds(playlistId))) return false;
    if (old && bundle_) VoiceNoteFiles::remove({VoiceNoteFiles::storedForm(old->path, *bundle_)}, *database_, *bundle_);
    reloadIfCurrent(playlistId);
    return true;
}

// For changes that leave the clip list alone: reloads from the open playlist's own record, and
// does nothing when another playlist or none is open.
void PlaylistManager::reloadIfCurrent(const std::string& playlistId) {
    assert(onMainThread());
    if (currentPlaylist.get() && currentPlaylist.get()->id == playlistId) loadPlaylist(*currentPlaylist.get());
}

} // namespace vantorel
