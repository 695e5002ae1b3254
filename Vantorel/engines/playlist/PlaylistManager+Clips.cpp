/*
 * Adds groups of clips to an existing or a new playlist and finds which playlists already hold
 * them. Clips are first given stored rows, then placed one by one through a shared batch, which
 * spares repeated reads. Placing looks for an entry with the same game, range and player and adds
 * through that one if found, or else makes a new entry. The open playlist is reloaded at most
 * once, after the last clip.
 */
#include "engines/playlist/PlaylistManager.h"

#include <algorithm>

#include "database/DatabaseManager.h"
#include "engines/playlist/PlaylistAddBatch.h"
#include "engines/playlist/PlaylistReporting.h"
#include "playlist/PlaylistEntryIdentity.h"
#include "playlist/PlaylistMomentNote.h"

namespace vantorel {

// A clip not stored under its id is created from its fields. createClip is not given the old id,
// so callers must go on with the returned row's id and not the one passed in.
std::optional<Clip> PlaylistManager::savedRow(const Clip& clip) {
    if (auto row = database_->getClip(clip.id)) return row;
    auto made = database_->createClip(clip.gameId, clip.startTimeMs, clip.endTimeMs, clip.title, clip.notes, clip.tags);
    if (made) return *made;
    playlistreport::logError(DiagnosticSubsystem::playlist,
                             "clip save for a playlist add failed: " + playlistreport::rendered(made.error()));
    playlistreport::toast(ToastText::key("Couldn't add the clip — it couldn't be saved."));
    return std::nullopt;
}

// A moment with the clip's id counts only if its game matches too; otherwise the clip's own notes
// are used.
std::optional<std::string> PlaylistManager::noteForAddedClip(const Clip& clip, const Clip& saved) {
    if (const auto m = database_->getMoment(clip.id); m && m->gameId == clip.gameId) {
        const std::string text = momentNoteText(*m, database_->getNotes(m->id, m->gameId));
        // An empty text is still returned when the saved row has notes, so the two results differ:
        // moment text "" with saved notes "old" gives "", while both empty gives no note at all.
        if (text.empty() && saved.notes.empty()) return std::nullopt;
        return text;
    }
    if (!clip.notes.empty()) return clip.notes;
    return std::nullopt;
}

PlaylistAddOutcome PlaylistManager::placeClip(const Clip& clip, const Clip& saved,
                                              const std::optional<std::string>& rosterPlayerId, bool allowDuplicate,
                                              PlaylistAddBatch& reads) {
    const std::string& toPlaylistId = reads.playlistId();
    const std::string& projectId = reads.projectId();
    const bool roster = rosterPlayerId.has_value();
    std::optional<std::string> notes;
    std::optional<std::string> player;
    std::optional<CopyRoute> route;
    if (roster) {
        const std::string text = firstPlayerNoteText(database_->getNotes(clip.id, clip.gameId), *rosterPlayerId);
        notes = text;
        // An empty roster id still makes a roster add, but with no player set on the entry.
        if (!rosterPlayerId->empty()) player = canonicalPlayerId(*rosterPlayerId);
        route = CopyRoute{text, true};
    } else {
        notes = noteForAddedClip(clip, saved);
    }
    if (const auto* entries = reads.entriesOfGame(saved.gameId)) {
        // Compares the saved row's range, since that row is what a new entry would hold.
        if (const auto match =
                PlaylistEntryIdentity::lastMatch(*entries, saved.gameId, saved.startTimeMs, saved.endTimeMs, player)) {
            ClipAdd again;
            again.clipId = match->clipId;
            again.playlistId = toPlaylistId;
            again.projectId = projectId;
            // The roster text reaches an existing entry through the route; initialNotes stays
            // unset here, so a plain add passes no note for it.
            again.copyRoute = route;
            again.allowDuplicate = allowDuplicate;
            return addClip(again, &reads);
        }
    }
    ClipAdd fresh;
    fresh.clipId = saved.id;
    fresh.playlistId = toPlaylistId;
    fresh.projectId = projectId;
    fresh.initialNotes = notes;
    fresh.playerId = player;
    fresh.fromRoster = roster;
    // Makes addClip copy the clip when its id is already listed, as when another player's entry
    // uses it, instead of answering alreadyExists. It also keeps that entry's values from being
    // inherited.
    fresh.asNewEntry = true;
    return addClip(fresh, &reads);
}

PlaylistAddCounts PlaylistManager::addClips(const std::vector<Clip>& clips,
                                            const std::optional<std::string>& rosterPlayerId,
                                            const std::string& toPlaylistId, const std::string& projectId,
                                            bool allowDuplicate) {
    PlaylistAddCounts counts;
    std::vector<std::optional<Clip>> saved;
    saved.reserve(clips.size());
    std::vector<std::string> savedIds;
    // One slot is pushed per clip, empty on failure, so saved[i] belongs to clips[i] in the loop
    // below. savedIds skips the failures and must not be indexed alongside them.
    for (const Clip& clip : clips)
        if (const auto& row = saved.emplace_back(savedRow(clip))) savedIds.push_back(row->id);
    PlaylistAddBatch reads(*database_, projectId, toPlaylistId);
    reads.readRows(savedIds);
    for (size_t i = 0; i < clips.size(); ++i) {
        if (!saved[i]) {
            counts.failed += 1;
            continue;
        }
        reads.noteClip(*saved[i]);
        counts += PlaylistAddCounts::of(placeClip(clips[i], *saved[i], rosterPlayerId, allowDuplicate, reads));
    }
    if (counts.added > 0) reloadAfterAdding(reads);
    return counts;
}

// Unlike addClips, this gives up if a single clip cannot be saved, before any playlist exists.
// Once the playlist is created, failed adds are only counted and the playlist stays. The returned
// record is the one from creation, without the clips added since.
std::optional<std::pair<Playlist, PlaylistAddCounts>>
PlaylistManager::createPlaylistAdding(const std::vector<Clip>& clips, const std::optional<std::string>& rosterPlayerId,
                                      const std::string& name, PlaylistPurpose purpose, const std::string& projectId) {
    std::vector<std::pair<Clip, Clip>> saved;
    for (const Clip& clip : clips) {
        auto row = savedRow(clip);
        if (!row) return std::nullopt;
        saved.emplace_back(clip, std::move(*row));
    }
    auto created = database_->createPlaylist(projectId, name, purpose, PlaylistType::reference, std::nullopt,
                                             std::nullopt, {});
    if (!created) {
        playlistreport::logError(DiagnosticSubsystem::playlist, "playlist create failed");
        playlistreport::toast(ToastText::key("Couldn't create the playlist."));
        return std::nullopt;
    }
    playlists.modify([&](auto& list) { list.push_back(*created); });
    PlaylistAddCounts counts;
    PlaylistAddBatch reads(*database_, projectId, created->id);
    std::vector<std::string> savedIds;
    for (const auto& [clip, row] : saved) savedIds.push_back(row.id);
    reads.readRows(savedIds);
    for (const auto& [clip, row] : saved)
        counts += PlaylistAddCounts::of(placeClip(clip, row, rosterPlayerId, false, reads));
    if (counts.added > 0) reloadAfterAdding(reads);
    return std::pair{*created, counts};
}

std::set<std::string> PlaylistManager::playlistIdsAlreadyHolding(const std::vector<Clip>& clips,
                                                                 const std::optional<std::string>& rosterPlayerId,
                                                                 const std::vector<Playlist>& playlists) {
    // Clips and overrides are handed over as lookups. The `playlists` parameter hides the member
    // of that name, so the caller's list is the one examined.
    PlaylistHoldings holdings([this](const std::string& gameId) { return database_->getClips(gameId); },
                              [this](const std::string& playlistId) { return overridesOf(playlistId); });
    return holdings.clips(clips, rosterPlayerId, playlists);
}

} // namespace vantorel
