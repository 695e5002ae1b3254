/*
 * Adds one clip to a playlist, and duplicates a playlist by repeating that add for its clips. An
 * add reads the clip and the target, settles what the new entry inherits, copies the clip and its
 * video where needed, writes the entry's override row, carries the voice note over and stores the
 * playlist's clip list last. A step that fails takes back what the steps before it made. Memory is
 * updated only after the database has accepted the list, and a batch, when given, supplies the
 * reads and is told the outcome.
 */
#include "engines/playlist/PlaylistManager.h"

#include <algorithm>

#include "database/DatabaseManager.h"
#include "database/PlaylistClipOverrideStore.h"
#include "engines/export/ClipExtractionService.h"
#include "engines/export/GameFootageLookup.h"
#include "engines/playlist/PlaylistAddBatch.h"
#include "engines/playlist/PlaylistReporting.h"
#include "engines/voicenotes/VoiceNoteFiles.h"

namespace vantorel {

namespace {

using playlistreport::logError;

bool listsClip(const Playlist& playlist, const std::string& clipId) {
    return std::ranges::find(playlist.clipIds, clipId) != playlist.clipIds.end();
}

} // namespace

// Without a batch the playlists, the clip row and the overrides are queried for this add alone.
PlaylistAddOutcome PlaylistManager::addClipToPlaylist(const ClipAdd& add) { return addClip(add, nullptr); }

// Gives alreadyExists only when the playlist lists the clip and neither allowDuplicate nor
// asNewEntry is set. The first write is the clip copy, so the returns above it have nothing to
// undo; later ones must remove whatever has been made by then.
PlaylistAddOutcome PlaylistManager::addClip(const ClipAdd& add, PlaylistAddBatch* batch) {
    // A batch holds the reads of one project and one playlist. An add aimed elsewhere drops it, so
    // it neither reads from the batch nor reports to it.
    if (batch && (batch->projectId() != add.projectId || batch->playlistId() != add.playlistId)) batch = nullptr;
    // Read once per batch; without one, read for this add alone.
    std::optional<std::vector<Playlist>> ownPlaylists;
    // ownPlaylists is declared outside this expression because `all` may refer to the list inside
    // it until the function ends.
    const auto& all = batch ? batch->playlists() : ownPlaylists.emplace(database_->getPlaylists(add.projectId));
    const auto overrideOf = [&](const std::string& playlistId,
                                const std::string& clipId) -> std::optional<PlaylistClipOverride> {
        if (batch) {
            const auto& rows = batch->overrides(playlistId);
            const auto found = rows.find(clipId);
            return found != rows.end() ? std::optional(found->second) : std::nullopt;
        }
        return database_->getPlaylistClipOverride(playlistId, clipId);
    };

    std::optional<PlaylistClipWithMetadata> read;
    if (batch) {
        read = batch->row(add.clipId);
    } else if (auto rows = database_->getPlaylistClipsWithMetadata({add.clipId}); !rows.empty()) {
        read = std::move(rows.front());
    }
    if (!read) {
        logError(DiagnosticSubsystem::playlist, "PlaylistManager: addClipToPlaylist ignored unknown clip id: " + add.clipId);
        playlistreport::toastLogged(ToastText::key("Couldn't add that clip — it no longer exists."));
        return PlaylistAddOutcome::failed;
    }
    PlaylistClipWithMetadata row = std::move(*read);

    const auto targetIt = std::ranges::find(all, add.playlistId, &Playlist::id);
    if (targetIt == all.end()) {
        playlistreport::toastLogged(ToastText::key("Couldn't add the clip — the playlist wasn't found."));
        return PlaylistAddOutcome::failed;
    }
    // Changed as a local copy, so a failed add leaves the playlist in memory as it was.
    Playlist target = *targetIt;

    std::optional<PlaylistClipOverride> source;
    // With no inheritingFrom the source is the target itself: adding a listed clip again takes
    // over its own entry's values. The source must still list the clip, so a row left behind by a
    // removed entry is not inherited.
    if (!add.asNewEntry) {
        const std::string& sourceId = add.inheritingFrom ? *add.inheritingFrom : add.playlistId;
        if (const auto s = std::ranges::find(all, sourceId, &Playlist::id);
            s != all.end() && listsClip(*s, add.clipId))
            source = overrideOf(sourceId, add.clipId);
    }
    // Has to precede the resolvedNotes() call below, which reads from this row.
    row.override = source;

    std::string entryClipId = add.clipId;
    // Overrides are looked up by playlist and clip id, so a second entry needs an id of its own. A
    // playlist holding [A] that gets A again with allowDuplicate ends as [A, B], B being the copy.
    if (listsClip(target, add.clipId)) {
        if (!add.allowDuplicate && !add.asNewEntry) return PlaylistAddOutcome::alreadyExists;
        const auto copy = database_->duplicateClip(add.clipId);
        if (!copy) {
            logError(DiagnosticSubsystem::playlist, "clip copy for playlist " + add.playlistId + " failed");
            playlistreport::toast(ToastText::key("Couldn't add the clip — its copy couldn't be made."));
            return PlaylistAddOutcome::failed;
        }
        entryClipId = copy->id;
        if (batch) batch->noteClip(*copy);
    }
    // Marks whether the clip row was made here. Failure paths may delete such a copy, but not the
    // clip the caller asked for.
    const bool copiedClip = entryClipId != add.clipId;

    const PlaylistEntryInheritance::Draft draft = PlaylistEntryInheritance::draft(
        {add.initialNotes, add.playerId, add.fromRoster, add.rowColor, add.copyRoute}, source, row.resolvedNotes());

    // An entry whose game footage is in the project plays from it; one without (an imported
    // standalone clip) keeps its own video, copied so that no two entries share a file.
    std::optional<std::string> footagePath;
    std::optional<std::string> copiedFootage;
    if (draft.inheritedMediaPath) {
        // When footage is found, footagePath stays empty and the new entry does not take over the
        // inherited video path.
        if (!footageForGame(row.clip.gameId, database_, bundle_)) {
            footagePath = ClipExtractionService::copyEmbeddedMedia(draft.inheritedMediaPath, add.playlistId,
                                                                   entryClipId, bundle_);
            if (!footagePath) {
                if (copiedClip) (void)database_->deleteClip(entryClipId);
                logError(DiagnosticSubsystem::playlist,
                         "embedded media copy failed for clip " + entryClipId + " into playlist " + add.playlistId);
                playlistreport::toast(ToastText::key("Couldn't copy that clip's video — the clip wasn't added."));
                return PlaylistAddOutcome::failed;
            }
            // The copy may hand back the path it was given. Only a different path counts as a file
            // made here; otherwise undoing the add would delete the video of the entry inherited
            // from.
            if (*footagePath != *draft.inheritedMediaPath) copiedFootage = footagePath;
        }
    }

    // Taken before push_back, so it equals the new clip's index in the list.
    const auto countBefore = static_cast<int64_t>(target.clipIds.size());
    target.clipIds.push_back(entryClipId);
    // The larger value wins, so the entry sorts neither before its list index nor before the next
    // free order. With 3 clips listed, a next order of 5 gives 5, while a next order of 2 gives 3.
    const int64_t displayOrder = std::max(
        countBefore, batch ? batch->nextDisplayOrder() : database_->nextPlaylistItemDisplayOrder(add.playlistId));

    // A row left by an earlier entry of this clip may name a recording nobody else uses.
    std::optional<std::string> staleVoicePath;
    // Must be read before replace() overwrites the row, after which the old path could not be
    // found.
    if (const auto o = overrideOf(add.playlistId, entryClipId); o && o->voiceNote)
        staleVoicePath = bundle_ ? VoiceNoteFiles::storedForm(o->voiceNote->path, *bundle_) : o->voiceNote->path;

    // Holds no voice note; carryVoiceNote writes that separately once this row is stored.
    const PlaylistClipOverrideStore::Values values{draft.notesOverride, draft.customTitle, footagePath,
                                                   draft.trimStartMs,   draft.trimEndMs,   draft.rowColorHex,
                                                   draft.playerId,      draft.fromRoster};
    const PlaylistClipOverrideStore store{database_};
    if (!store.replace(add.playlistId, entryClipId, displayOrder, values)) {
        playlistreport::removeConfinedFile(copiedFootage, bundle_);
        (void)database_->deletePlaylistClipOverride(add.playlistId, entryClipId);
        if (copiedClip) (void)database_->deleteClip(entryClipId);
        if (batch) batch->failed(entryClipId, row.clip.gameId);
        logError(DiagnosticSubsystem::playlist,
                 "playlist entry write failed for clip " + entryClipId + " in playlist " + add.playlistId);
        playlistreport::toast(ToastText::key("Couldn't add the clip — its notes and trim couldn't be saved."));
        return PlaylistAddOutcome::failed;
    }
    // Runs before carryVoiceNote, so the path cleaned up is the earlier entry's and not the one
    // about to be written.
    if (staleVoicePath && bundle_) VoiceNoteFiles::remove({*staleVoicePath}, *database_, *bundle_);

    // An empty result means there was no note to carry or carrying it failed. The add goes on in
    // both cases; the path is kept only for the rollback.
    const auto carriedVoice = carryVoiceNote(draft.inheritedVoiceNote, entryClipId, add.playlistId);

    // The stored playlist names the entry only from here on, when its row and files are already in
    // place.
    if (auto stored = database_->updatePlaylist(target); !stored) {
        rollBackClipAdd(entryClipId, add.clipId, add.playlistId, copiedFootage, carriedVoice);
        if (batch) batch->failed(entryClipId, row.clip.gameId);
        logError(DiagnosticSubsystem::playlist, "playlist clip add failed: " + playlistreport::rendered(stored.error()));
        playlistreport::toast(ToastText::key("Couldn't add the clip to the playlist — %@", {stored.error().message()}));
        return PlaylistAddOutcome::failed;
    }

    replaceInPlaylists(target);
    if (batch) batch->added(target, entryClipId, row.clip, displayOrder);
    // An add to the open playlist ends here without requesting an extraction. Its reload is
    // optional, so that a caller adding several clips can reload once at the end.
    if (currentPlaylist.get() && currentPlaylist.get()->id == target.id) {
        if (add.reloadingOpenPlaylist) loadPlaylist(target);
        return PlaylistAddOutcome::added;
    }
    if (target.playlistType == PlaylistType::standalone) {
        if (const auto clip = database_->getClip(entryClipId))
            ClipExtractionService::shared().requestExtraction(*clip, overrideOf(target.id, clip->id), target.id,
                                                              add.projectId,
                                                              ProjectSource{database_, bundle_, std::nullopt});
    }
    return PlaylistAddOutcome::added;
}

// Gives the new entry its own copy of the recording, so that removing one entry's note cannot take
// the other's file. Returns the copy's path for a later rollback. A failure is logged and toasted
// but does not fail the add.
std::optional<std::string> PlaylistManager::carryVoiceNote(const std::optional<VoiceNote>& note,
                                                           const std::string& toClip, const std::string& inPlaylist) {
    if (!note || !bundle_) return std::nullopt;
    const ToastText lost = ToastText::key("The clip was added without its voice note — its recording couldn't be copied.");
    const auto copied = VoiceNoteFiles::copy(*note, toClip, *bundle_);
    if (!copied) {
        logError(DiagnosticSubsystem::playlist, "voice note copy for clip " + toClip + " into playlist " + inPlaylist + " failed");
        playlistreport::toast(lost);
        return std::nullopt;
    }
    const PlaylistClipOverrideStore store{database_};
    if (!store.setVoiceNote(VoiceNote{*copied, note->holds, note->fromMs}, inPlaylist, toClip, clipIds(inPlaylist))) {
        // The write that would have named the copied file failed, so the file is removed again.
        playlistreport::removeConfinedFile(copied, bundle_);
        logError(DiagnosticSubsystem::playlist,
                 "voice note write for clip " + toClip + " into playlist " + inPlaylist + " failed");
        playlistreport::toast(lost);
        return std::nullopt;
    }
    return copied;
}

// Undoes an add whose override row was already written. Results of the database deletes are
// ignored, so one that fails does not keep the rest from running.
void PlaylistManager::rollBackClipAdd(const std::string& clipId, const std::string& requestedClipId,
                                      const std::string& playlistId, const std::optional<std::string>& copiedMediaPath,
                                      const std::optional<std::string>& carriedVoicePath) {
    playlistreport::removeConfinedFile(copiedMediaPath, bundle_);
    if (carriedVoicePath && VoiceNoteFiles::isConfined(*carriedVoicePath))
        playlistreport::removeConfinedFile(carriedVoicePath, bundle_);
    (void)database_->deletePlaylistClipOverride(playlistId, clipId);
    // The ids differ only when the add made a copy; equal ids mean the row is the caller's own
    // clip and must stay.
    if (clipId != requestedClipId) (void)database_->deleteClip(clipId);
}

// Clips that cannot be added are counted and reported, and the new playlist is kept even if none
// arrived. An empty playlist yields an empty duplicate without a toast.
std::optional<Playlist> PlaylistManager::duplicatePlaylist(const Playlist& playlist, const std::string& projectId) {
    auto created = database_->createPlaylist(projectId, playlist.name + " (Copy)", playlist.purpose,
                                             playlist.playlistType, playlist.description, playlist.filterCriteria, {});
    if (!created) {
        logError(DiagnosticSubsystem::playlist, "playlist duplicate failed");
        playlistreport::toast(ToastText::key("Couldn't duplicate the playlist."));
        return std::nullopt;
    }
    // Has to come before the adds, since carryVoiceNote looks up the new playlist's clip ids in
    // memory.
    playlists.modify([&](auto& list) { list.push_back(*created); });
    const auto n = static_cast<long long>(playlist.clipIds.size());
    long long notAdded = 0;
    for (const auto& clipId : playlist.clipIds) {
        ClipAdd add;
        add.clipId = clipId;
        add.playlistId = created->id;
        add.projectId = projectId;
        // Notes, trim, colour and the rest come from the original's entries; the new playlist has
        // none to inherit from.
        add.inheritingFrom = playlist.id;
        add.reloadingOpenPlaylist = true;
        // alreadyExists counts as not added too. With 3 clips and 1 not added the toast reads
        // "Copied 2 of 3 clips — 1 couldn't be copied."
        if (addClipToPlaylist(add) != PlaylistAddOutcome::added) ++notAdded;
    }
    if (notAdded > 0) {
        logError(DiagnosticSubsystem::playlist,
                 "playlist duplicate copied " + std::to_string(n - notAdded) + "/" + std::to_string(n) + " clips");
        playlistreport::toast(notAdded == n ? ToastText::key("Couldn't copy any clips into the duplicate.")
                                            : ToastText::key("Copied %1$lld of %2$lld clips — %3$lld couldn't be copied.",
                                                             {n - notAdded, n, notAdded}));
    }
    // This is the record as created; the clip ids added since are not in it.
    return *created;
}

} // namespace vantorel
