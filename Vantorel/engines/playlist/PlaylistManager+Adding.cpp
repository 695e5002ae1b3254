#include "engines/playlist/PlaylistManager.h"

#include <algorithm>

#include <fmt/format.h>

#include "database/DatabaseManager.h"
#include "database/PlaylistClipOverrideStore.h"
#include "log/DiagnosticLog.h"
#include "ui/GlobalToast.h"

namespace vantorel {

namespace {

void logError(DiagnosticSubsystem subsystem, std::string text) {
    DiagnosticLog::log(DiagnosticSeverity::error, subsystem, std::move(text));
}

// The toast, its English text logged first under the application's area.
void toastLogged(const char* key) {
    const ToastText text = ToastText::key(key);
    logError(DiagnosticSubsystem::app, text.logText());
    postGlobalToast(text, DiagnosticSeverity::error);
}

void toast(const char* key) { postGlobalToast(ToastText::key(key), DiagnosticSeverity::error); }

bool holds(const Playlist& playlist, const std::string& clipId) {
    return std::ranges::find(playlist.clipIds, clipId) != playlist.clipIds.end();
}

// What the new entry stores: from the add's own values without a source entry, else the source
// entry's settings, with notes and roster flag changed by the copy route.
PlaylistClipOverrideStore::Values draftValues(const PlaylistManager::ClipAdd& add,
                                              const std::optional<PlaylistClipOverride>& source,
                                              const PlaylistClipWithMetadata& row) {
    PlaylistClipOverrideStore::Values v;
    if (!source) {
        v.notesOverride = add.initialNotes;
        v.rowColorHex = add.rowColor.inherit ? std::nullopt : add.rowColor.replacement;
        v.playerId = add.playerId;
        v.fromRoster = add.fromRoster;
        return v;
    }
    v.notesOverride = source->notesOverride ? *source->notesOverride : row.resolvedNotes();
    v.customTitle = source->customTitle;
    v.trimStartMs = source->trimStartMs;
    v.trimEndMs = source->trimEndMs;
    v.rowColorHex = add.rowColor.inherit ? source->rowColorHex : add.rowColor.replacement;
    v.playerId = source->playerId ? source->playerId : add.playerId;
    v.fromRoster = source->fromRoster;
    if (add.copyRoute && !(add.copyRoute->fromRoster && source->fromRoster)) {
        v.notesOverride = add.copyRoute->notes;
        v.fromRoster = add.copyRoute->fromRoster;
    }
    return v;
}

} // namespace

PlaylistAddOutcome PlaylistManager::addClipToPlaylist(const ClipAdd& add) {
    auto rows = database_->getPlaylistClipsWithMetadata({add.clipId});
    if (rows.empty()) {
        logError(DiagnosticSubsystem::playlist, "PlaylistManager: addClipToPlaylist ignored unknown clip id: " + add.clipId);
        toastLogged("Couldn't add that clip — it no longer exists.");
        return PlaylistAddOutcome::failed;
    }
    PlaylistClipWithMetadata row = std::move(rows.front());

    const auto all = database_->getPlaylists(add.projectId);
    const auto targetIt = std::ranges::find(all, add.playlistId, &Playlist::id);
    if (targetIt == all.end()) {
        toastLogged("Couldn't add the clip — the playlist wasn't found.");
        return PlaylistAddOutcome::failed;
    }
    Playlist target = *targetIt;

    std::optional<PlaylistClipOverride> source;
    if (!add.asNewEntry) {
        const std::string& sourceId = add.inheritingFrom ? *add.inheritingFrom : add.playlistId;
        if (const auto s = std::ranges::find(all, sourceId, &Playlist::id); s != all.end() && holds(*s, add.clipId)) {
            const auto overrides = database_->getPlaylistClipOverrides(sourceId);
            if (const auto o = std::ranges::find(overrides, add.clipId, &PlaylistClipOverride::clipId);
                o != overrides.end())
                source = *o;
        }
    }
    row.override = source;

    std::string entryClipId = add.clipId;
    if (holds(target, add.clipId)) {
        if (!add.allowDuplicate && !add.asNewEntry) return PlaylistAddOutcome::alreadyExists;
        const auto copy = database_->duplicateClip(add.clipId);
        if (!copy) {
            logError(DiagnosticSubsystem::playlist, "clip copy for playlist " + add.playlistId + " failed");
            toast("Couldn't add the clip — its copy couldn't be made.");
            return PlaylistAddOutcome::failed;
        }
        entryClipId = copy->id;
    }
    const bool copiedClip = entryClipId != add.clipId;
    const auto dropCopy = [&] {
        if (copiedClip) (void)database_->deleteClip(entryClipId);
    };

    // A source entry's own footage file is never shared: the new entry plays from the game's
    // videos, and a standalone playlist extracts its own copy.
    const PlaylistClipOverrideStore::Values values = draftValues(add, source, row);

    const auto countBefore = static_cast<int64_t>(target.clipIds.size());
    target.clipIds.push_back(entryClipId);
    const int64_t displayOrder = std::max(countBefore, database_->nextPlaylistItemDisplayOrder(add.playlistId));

    const PlaylistClipOverrideStore store{database_};
    if (!store.replace(add.playlistId, entryClipId, displayOrder, values)) {
        (void)database_->deletePlaylistClipOverride(add.playlistId, entryClipId);
        dropCopy();
        logError(DiagnosticSubsystem::playlist,
                 "playlist entry write failed for clip " + entryClipId + " in playlist " + add.playlistId);
        toast("Couldn't add the clip — its notes and trim couldn't be saved.");
        return PlaylistAddOutcome::failed;
    }

    if (auto stored = database_->updatePlaylist(target); !stored) {
        (void)database_->deletePlaylistClipOverride(add.playlistId, entryClipId);
        dropCopy();
        logError(DiagnosticSubsystem::playlist,
                 fmt::format("playlist clip add failed: DatabaseError {}", static_cast<int>(stored.error().kind)));
        postGlobalToast(ToastText::key("Couldn't add the clip to the playlist — %@", {stored.error().message()}),
                        DiagnosticSeverity::error);
        return PlaylistAddOutcome::failed;
    }

    replaceInPlaylists(target);
    if (currentPlaylist.get() && currentPlaylist.get()->id == target.id && add.reloadingOpenPlaylist) loadPlaylist(target);
    return PlaylistAddOutcome::added;
}

} // namespace vantorel
