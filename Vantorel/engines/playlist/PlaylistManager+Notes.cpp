/*
 * Compares playlist entries' notes with the notes of the moments they came from, and saves notes
 * to a playlist. momentNotes only proposes changes, as clip id with old and new text, and writes
 * nothing. setNotes does the writing, from texts keyed by clip id, and then reloads the playlist
 * if it is the current one.
 */
#include "engines/playlist/PlaylistManager.h"

#include <map>

#include "database/DatabaseManager.h"
#include "database/PlaylistClipOverrideStore.h"
#include "engines/playlist/PlaylistReporting.h"
#include "playlist/PlaylistEntryIdentity.h"

namespace vantorel {

PlaylistManager::MomentNotes PlaylistManager::momentNotes(const std::vector<PlaylistClipWithMetadata>& entries) {
    struct GameMoments {
        std::vector<Moment> moments;
        std::map<std::string, std::vector<std::string>> players;
    };
    // Moments and players are read once per game in a first pass, so ten entries from one game
    // cost one read of each.
    std::map<std::string, GameMoments> games;
    for (const auto& entry : entries) {
        // Must come before the subscript below, which inserts the game and would make this test
        // true.
        if (games.contains(entry.clip.gameId)) continue;
        auto& game = games[entry.clip.gameId];
        game.moments = database_->getMoments(entry.clip.gameId);
        for (auto& [id, ids] : database_->getMomentPlayers(entry.clip.gameId)) game.players.emplace(id, std::move(ids));
    }
    MomentNotes out;
    for (const auto& entry : entries) {
        if (!PlaylistMomentNote::canUseMomentNote(entry)) continue;
        const auto& game = games[entry.clip.gameId];
        std::vector<Moment> candidates;
        // An entry carries no moment id here, so its moment is found by exact span: 1000 to 5000
        // ms doesn't match 1000 to 5001. Several moments may share a span, and pickMoment then
        // weighs the players.
        for (const auto& m : game.moments)
            if (m.startTimestampMs == entry.clip.startTimeMs && m.endTimestampMs &&
                *m.endTimestampMs == entry.clip.endTimeMs)
                candidates.push_back(m);
        const auto chosen = PlaylistMomentNote::pickMoment(candidates, game.players,
                                                           entry.override ? entry.override->playerId : std::nullopt);
        if (!chosen) {
            // Counts usable entries for which no moment could be chosen, including those without a
            // candidate. Entries skipped above aren't counted.
            ++out.refused;
            continue;
        }
        const std::string after = momentNoteText(*chosen, database_->getNotes(chosen->id, chosen->gameId));
        const std::string before = entry.resolvedNotes();
        // Equal texts yield neither a change nor a refusal.
        if (after != before) out.changes.push_back({entry.clip.id, before, after});
    }
    return out;
}

// Notes are saved one by one, and a failure doesn't stop the rest. If 2 of 5 fail, 3 stay saved,
// one message is shown and 2 is returned.
int64_t PlaylistManager::setNotes(const std::map<std::string, std::string>& notes, const std::string& playlistId) {
    const PlaylistClipOverrideStore store{database_};
    int64_t failed = 0;
    for (const auto& [clipId, text] : notes)
        if (!store.set(PlaylistClipOverrideField::notes(text), playlistId, clipId, clipIds(playlistId))) ++failed;
    if (failed > 0) {
        playlistreport::logError(DiagnosticSubsystem::playlist, std::to_string(failed) + " of " +
                                                                    std::to_string(notes.size()) +
                                                                    " playlist notes not saved");
        playlistreport::toast(ToastText::key("Some notes couldn't be saved."));
    }
    // Runs after failures too, since other notes may have been stored.
    reloadIfCurrent(playlistId);
    return failed;
}

} // namespace vantorel
