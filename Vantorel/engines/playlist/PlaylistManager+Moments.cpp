#include "engines/playlist/PlaylistManager.h"

#include <algorithm>

#include "database/DatabaseManager.h"
#include "playlist/ClipTitle.h"
#include "playlist/PlaylistEntryIdentity.h"

namespace vantorel {

std::vector<PlaylistManager::MomentAddResult> PlaylistManager::addMoment(const std::vector<Moment>& moments,
                                                                         const std::string& toPlaylistId,
                                                                         const std::string& projectId,
                                                                         bool allowDuplicate, bool batch) {
    return addMoments(moments, toPlaylistId, projectId, allowDuplicate, batch, {});
}

std::vector<PlaylistManager::MomentAddResult>
PlaylistManager::addMoments(const std::vector<Moment>& moments, const std::string& toPlaylistId,
                            const std::string& projectId, bool allowDuplicate, bool batch,
                            const std::function<std::vector<std::string>(const Moment&)>& playerIdsOf) {
    std::vector<MomentAddResult> results;
    results.reserve(moments.size());
    for (const Moment& moment : moments) {
        const std::string noteText = momentNoteText(moment, database_->getNotes(moment.id, moment.gameId));
        if (!moment.endTimestampMs) {
            results.emplace_back(moment, std::nullopt);
            continue;
        }
        const auto clip = database_->createClip(moment.gameId, moment.startTimestampMs, *moment.endTimestampMs,
                                                clipTitle(moment), noteText, {moment.momentCategory});
        if (!clip) {
            results.emplace_back(moment, std::nullopt);
            continue;
        }
        // A reused clip whose own notes differ still shows the moment's note, even an empty one.
        const bool hasNotes = !noteText.empty() || !clip->notes.empty();
        const std::optional<std::string> initialNotes = hasNotes ? std::optional(noteText) : std::nullopt;

        std::vector<std::optional<std::string>> players;
        if (playerIdsOf)
            for (const std::string& p : playerIdsOf(moment)) players.emplace_back(p);
        if (players.empty()) players.emplace_back(std::nullopt);

        PlaylistAddCounts counts;
        for (const auto& player : players)
            counts += PlaylistAddCounts::of(placeEntry(*clip, player, noteText, initialNotes, toPlaylistId, projectId,
                                                       allowDuplicate, batch));
        results.emplace_back(moment, counts);
    }

    const bool anyAdded = std::ranges::any_of(results, [](const MomentAddResult& r) { return r.second && r.second->added > 0; });
    if (anyAdded && currentPlaylist.get() && currentPlaylist.get()->id == toPlaylistId) {
        const auto all = database_->getPlaylists(projectId);
        if (const auto it = std::ranges::find(all, toPlaylistId, &Playlist::id); it != all.end()) loadPlaylist(*it);
    }
    return results;
}

PlaylistAddOutcome PlaylistManager::placeEntry(const Clip& clip, const std::optional<std::string>& player,
                                               const std::string& noteText,
                                               const std::optional<std::string>& initialNotes,
                                               const std::string& toPlaylistId, const std::string& projectId,
                                               bool allowDuplicate, bool batch) {
    if (const auto stored = storedEntriesOfGame(projectId, toPlaylistId, clip.gameId)) {
        const auto& entries = *stored;
        if (const auto match =
                PlaylistEntryIdentity::lastMatch(entries, clip.gameId, clip.startTimeMs, clip.endTimeMs, player)) {
            ClipAdd again;
            again.clipId = match->clipId;
            again.playlistId = toPlaylistId;
            again.projectId = projectId;
            // A confirmed duplicate takes the moment's note rather than the matched entry's.
            if (batch) again.copyRoute = CopyRoute{noteText, false};
            again.allowDuplicate = allowDuplicate;
            return addClipToPlaylist(again);
        }
        if (batch && !allowDuplicate && !player &&
            PlaylistEntryIdentity::holdsWithoutRosterPlayer(entries, clip.gameId, clip.startTimeMs, clip.endTimeMs))
            return PlaylistAddOutcome::alreadyExists;
    }
    ClipAdd fresh;
    fresh.clipId = clip.id;
    fresh.playlistId = toPlaylistId;
    fresh.projectId = projectId;
    fresh.initialNotes = initialNotes;
    if (player && !player->empty()) fresh.playerId = canonicalPlayerId(*player);
    fresh.asNewEntry = true;
    return addClipToPlaylist(fresh);
}

std::set<std::string> PlaylistManager::playlistIdsAlreadyHolding(const std::vector<Moment>& moments,
                                                                 const std::vector<Playlist>& playlists) {
    PlaylistHoldings holdings([this](const std::string& gameId) { return database_->getClips(gameId); },
                              [this](const std::string& playlistId) { return overridesOf(playlistId); });
    return holdings.moments(moments, playlists);
}

} // namespace vantorel
