#include "engines/playlist/PlaylistManager.h"

#include <algorithm>

#include "database/DatabaseManager.h"
#include "engines/playlist/PlaylistReporting.h"
#include "playlist/PlaylistEntryIdentity.h"
#include "playlist/PlaylistMomentNote.h"

namespace vantorel {

std::optional<Clip> PlaylistManager::savedRow(const Clip& clip) {
    if (auto row = database_->getClip(clip.id)) return row;
    auto made = database_->createClip(clip.gameId, clip.startTimeMs, clip.endTimeMs, clip.title, clip.notes, clip.tags);
    if (made) return *made;
    playlistreport::logError(DiagnosticSubsystem::playlist,
                             "clip save for a playlist add failed: " + playlistreport::rendered(made.error()));
    playlistreport::toast(ToastText::key("Couldn't add the clip — it couldn't be saved."));
    return std::nullopt;
}

std::optional<std::string> PlaylistManager::noteForAddedClip(const Clip& clip, const Clip& saved) {
    if (const auto m = database_->getMoment(clip.id); m && m->gameId == clip.gameId) {
        const std::string text = momentNoteText(*m, database_->getNotes(m->id, m->gameId));
        if (text.empty() && saved.notes.empty()) return std::nullopt;
        return text;
    }
    if (!clip.notes.empty()) return clip.notes;
    return std::nullopt;
}

PlaylistAddOutcome PlaylistManager::placeClip(const Clip& clip, const Clip& saved,
                                              const std::optional<std::string>& rosterPlayerId,
                                              const std::string& toPlaylistId, const std::string& projectId,
                                              bool allowDuplicate) {
    const bool roster = rosterPlayerId.has_value();
    std::optional<std::string> notes;
    std::optional<std::string> player;
    std::optional<CopyRoute> route;
    if (roster) {
        const std::string text = firstPlayerNoteText(database_->getNotes(clip.id, clip.gameId), *rosterPlayerId);
        notes = text;
        if (!rosterPlayerId->empty()) player = canonicalPlayerId(*rosterPlayerId);
        route = CopyRoute{text, true};
    } else {
        notes = noteForAddedClip(clip, saved);
    }
    if (const auto entries = storedEntriesOfGame(projectId, toPlaylistId, saved.gameId)) {
        if (const auto match =
                PlaylistEntryIdentity::lastMatch(*entries, saved.gameId, saved.startTimeMs, saved.endTimeMs, player)) {
            ClipAdd again;
            again.clipId = match->clipId;
            again.playlistId = toPlaylistId;
            again.projectId = projectId;
            again.copyRoute = route;
            again.allowDuplicate = allowDuplicate;
            again.reloadingOpenPlaylist = true;
            return addClipToPlaylist(again);
        }
    }
    ClipAdd fresh;
    fresh.clipId = saved.id;
    fresh.playlistId = toPlaylistId;
    fresh.projectId = projectId;
    fresh.initialNotes = notes;
    fresh.playerId = player;
    fresh.fromRoster = roster;
    fresh.asNewEntry = true;
    fresh.reloadingOpenPlaylist = true;
    return addClipToPlaylist(fresh);
}

std::optional<std::vector<PlaylistEntryIdentity::Entry>>
PlaylistManager::storedEntriesOfGame(const std::string& projectId, const std::string& playlistId,
                                     const std::string& gameId) {
    const auto all = database_->getPlaylists(projectId);
    const auto target = std::ranges::find(all, playlistId, &Playlist::id);
    if (target == all.end()) return std::nullopt;
    PlaylistEntryIdentity::ClipsById clipsById;
    for (Clip& c : database_->getClips(gameId)) clipsById.try_emplace(c.id, std::move(c));
    return PlaylistEntryIdentity::identityEntries(*target, clipsById, overridesOf(target->id));
}

PlaylistAddCounts PlaylistManager::addClips(const std::vector<Clip>& clips,
                                            const std::optional<std::string>& rosterPlayerId,
                                            const std::string& toPlaylistId, const std::string& projectId,
                                            bool allowDuplicate) {
    PlaylistAddCounts counts;
    for (const Clip& clip : clips) {
        const auto saved = savedRow(clip);
        if (!saved) {
            counts.failed += 1;
            continue;
        }
        counts += PlaylistAddCounts::of(placeClip(clip, *saved, rosterPlayerId, toPlaylistId, projectId, allowDuplicate));
    }
    return counts;
}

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
    for (const auto& [clip, row] : saved)
        counts += PlaylistAddCounts::of(placeClip(clip, row, rosterPlayerId, created->id, projectId, false));
    return std::pair{*created, counts};
}

std::set<std::string> PlaylistManager::playlistIdsAlreadyHolding(const std::vector<Clip>& clips,
                                                                 const std::optional<std::string>& rosterPlayerId,
                                                                 const std::vector<Playlist>& playlists) {
    PlaylistHoldings holdings([this](const std::string& gameId) { return database_->getClips(gameId); },
                              [this](const std::string& playlistId) { return overridesOf(playlistId); });
    return holdings.clips(clips, rosterPlayerId, playlists);
}

} // namespace vantorel
