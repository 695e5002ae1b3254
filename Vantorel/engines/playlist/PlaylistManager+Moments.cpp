/*
 * Turns moments into clips and places them as entries of a playlist. addMoments works in two
 * passes: the first creates the clips and collects their ids, the second places entries through
 * placeEntry, using the rows that one PlaylistAddBatch read in between. placeEntry decides between
 * repeating a stored entry and adding a new one, and leaves the write to addClip. The same batch
 * object goes through each placement and then to the closing reload. playlistIdsAlreadyHolding
 * answers a related question for several playlists without adding anything.
 */
#include "engines/playlist/PlaylistManager.h"

#include <algorithm>
#include <unordered_map>

#include "database/DatabaseManager.h"
#include "engines/playlist/PlaylistAddBatch.h"
#include "playlist/ClipTitle.h"
#include "playlist/PlaylistEntryIdentity.h"

namespace vantorel {

std::vector<PlaylistManager::MomentAddResult> PlaylistManager::addMoment(const std::vector<Moment>& moments,
                                                                         const std::string& toPlaylistId,
                                                                         const std::string& projectId,
                                                                         bool allowDuplicate, bool batch) {
    // The empty function means no players are looked up, so each moment is placed once, without a
    // player.
    return addMoments(moments, toPlaylistId, projectId, allowDuplicate, batch, {});
}

std::vector<PlaylistManager::MomentAddResult>
PlaylistManager::addMoments(const std::vector<Moment>& moments, const std::string& toPlaylistId,
                            const std::string& projectId, bool allowDuplicate, bool batch,
                            const std::function<std::vector<std::string>(const Moment&)>& playerIdsOf) {
    // Every clip first, so that their playlist rows come in one read.
    struct Made {
        std::string noteText;
        std::optional<Clip> clip;
    };
    // Gets one element per moment, even where no clip is made, so that made[i] and moments[i]
    // belong together in the second pass.
    std::vector<Made> made;
    made.reserve(moments.size());
    std::vector<std::string> clipIds;
    // Several moments read their games' notes once each, not once a moment.
    std::unordered_map<std::string, std::unordered_map<std::string, std::vector<Note>>> notesByGame;
    const auto notesOf = [&](const Moment& moment) -> std::vector<Note> {
        // A single moment reads just its own notes; loading the whole game's would cost more than
        // it saves.
        if (moments.size() < 2) return database_->getNotes(moment.id, moment.gameId);
        // try_emplace reports whether the game is new. A game without notes still leaves an empty
        // map here, so it isn't read again for its next moment.
        auto [game, fresh] = notesByGame.try_emplace(moment.gameId);
        if (fresh)
            for (Note& note : database_->getAllNotes(moment.gameId)) // newest first, as getNotes gives them
                if (!note.momentId.empty()) game->second[note.momentId].push_back(std::move(note));
        const auto own = game->second.find(moment.id);
        return own != game->second.end() ? own->second : std::vector<Note>{};
    };
    for (const Moment& moment : moments) {
        Made& m = made.emplace_back();
        m.noteText = momentNoteText(moment, notesOf(moment));
        // A clip needs both ends. The moment keeps its place in made and is reported without
        // counts.
        if (!moment.endTimestampMs) continue;
        if (auto clip = database_->createClip(moment.gameId, moment.startTimestampMs, *moment.endTimestampMs,
                                              clipTitle(moment), m.noteText, {moment.momentCategory})) {
            clipIds.push_back(clip->id);
            m.clip = std::move(*clip);
        }
    }
    PlaylistAddBatch reads(*database_, projectId, toPlaylistId);
    // Needs the ids of the whole first pass, so it can't move into either loop.
    reads.readRows(clipIds);

    std::vector<MomentAddResult> results;
    results.reserve(moments.size());
    for (size_t i = 0; i < moments.size(); ++i) {
        const Moment& moment = moments[i];
        const auto& [noteText, clip] = made[i];
        if (!clip) {
            // Keeps one result per moment, in the order given. An empty second value sets "no clip
            // could be made" apart from "nothing added".
            results.emplace_back(moment, std::nullopt);
            continue;
        }
        reads.noteClip(*clip);
        // A reused clip whose own notes differ still shows the moment's note, even an empty one.
        const bool hasNotes = !noteText.empty() || !clip->notes.empty();
        // An engaged but empty string differs from nullopt here. With an empty moment note and
        // clip notes "old", the entry gets "" and so doesn't show "old"; with both empty no note
        // is passed.
        const std::optional<std::string> initialNotes = hasNotes ? std::optional(noteText) : std::nullopt;

        std::vector<std::optional<std::string>> players;
        if (playerIdsOf)
            for (const std::string& p : playerIdsOf(moment)) players.emplace_back(p);
        // One empty player makes the loop below run once, so a moment without players still gets
        // an entry.
        if (players.empty()) players.emplace_back(std::nullopt);

        // Sums over the moment's players: with three players placeEntry runs three times, and the
        // outcomes end up in one result.
        PlaylistAddCounts counts;
        for (const auto& player : players)
            counts += PlaylistAddCounts::of(
                placeEntry(*clip, player, noteText, initialNotes, allowDuplicate, batch, reads));
        results.emplace_back(moment, counts);
    }

    const bool anyAdded = std::ranges::any_of(results, [](const MomentAddResult& r) { return r.second && r.second->added > 0; });
    // Reloading is skipped when nothing was added, as the playlist's entries are then unchanged.
    if (anyAdded) reloadAfterAdding(reads);
    return results;
}

// Places one clip for one player, or for none. A stored entry with the same game, span and player
// is repeated through its own clip id; otherwise the clip goes in as a new entry. When the batch
// has no entries for the game, both checks are skipped and the new-entry path is taken.
PlaylistAddOutcome PlaylistManager::placeEntry(const Clip& clip, const std::optional<std::string>& player,
                                               const std::string& noteText,
                                               const std::optional<std::string>& initialNotes,
                                               bool allowDuplicate, bool batch, PlaylistAddBatch& reads) {
    const std::string& toPlaylistId = reads.playlistId();
    const std::string& projectId = reads.projectId();
    if (const auto* stored = reads.entriesOfGame(clip.gameId)) {
        const auto& entries = *stored;
        if (const auto match =
                PlaylistEntryIdentity::lastMatch(entries, clip.gameId, clip.startTimeMs, clip.endTimeMs, player)) {
            ClipAdd again;
            // The matched entry's clip is used, which can differ from the clip just created for
            // the same span.
            again.clipId = match->clipId;
            again.playlistId = toPlaylistId;
            again.projectId = projectId;
            // A confirmed duplicate takes the moment's note rather than the matched entry's.
            if (batch) again.copyRoute = CopyRoute{noteText, false};
            // The caller's choice travels along, so addClip settles whether the repeat is added or
            // refused.
            again.allowDuplicate = allowDuplicate;
            return addClip(again, &reads);
        }
        // In a batch, a moment without a player also counts as present if the span is held by an
        // entry that holdsWithoutRosterPlayer accepts, though lastMatch found none. This returns
        // before addClip, so nothing is written.
        if (batch && !allowDuplicate && !player &&
            PlaylistEntryIdentity::holdsWithoutRosterPlayer(entries, clip.gameId, clip.startTimeMs, clip.endTimeMs))
            return PlaylistAddOutcome::alreadyExists;
    }
    ClipAdd fresh;
    fresh.clipId = clip.id;
    fresh.playlistId = toPlaylistId;
    fresh.projectId = projectId;
    fresh.initialNotes = initialNotes;
    // An empty player id is treated like no player, and others are stored in canonical form.
    if (player && !player->empty()) fresh.playerId = canonicalPlayerId(*player);
    fresh.asNewEntry = true;
    return addClip(fresh, &reads);
}

std::set<std::string> PlaylistManager::playlistIdsAlreadyHolding(const std::vector<Moment>& moments,
                                                                 const std::vector<Playlist>& playlists) {
    // The two callbacks let the holdings read a game's clips or a playlist's overrides when asked.
    // They capture this, which is fine as holdings doesn't outlive the call.
    PlaylistHoldings holdings([this](const std::string& gameId) { return database_->getClips(gameId); },
                              [this](const std::string& playlistId) { return overridesOf(playlistId); });
    return holdings.moments(moments, playlists);
}

} // namespace vantorel
