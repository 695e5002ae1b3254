/*
 * Matches playlist entries to moments and picks a player's note text out of a list. An entry
 * qualifies through exact equality of game, start and end, with no tolerance. A doubtful choice
 * between several moments gives none rather than a guess.
 */
#include "playlist/PlaylistMomentNote.h"

#include "playlist/PlaylistEntryIdentity.h"

namespace vantorel {

std::optional<Moment> PlaylistMomentNote::coveringMoment(const PlaylistClipWithMetadata& entry) {
    if (entry.override && entry.override->fromRoster) return std::nullopt;
    if (!entry.moment) return std::nullopt;
    const Moment& m = *entry.moment;
    if (m.gameId != entry.clip.gameId || m.startTimestampMs != entry.clip.startTimeMs || !m.endTimestampMs ||
        *m.endTimestampMs != entry.clip.endTimeMs)
        return std::nullopt;
    return m;
}

std::optional<Moment> PlaylistMomentNote::pickMoment(const std::vector<Moment>& among,
                                                     const std::map<std::string, std::vector<std::string>>& momentPlayers,
                                                     const std::optional<std::string>& playerId) {
    if (among.empty()) return std::nullopt;
    // A lone moment is taken without looking at the player, so it comes back even when playerId is
    // missing or not listed for it.
    if (among.size() == 1) return among.front();
    if (!playerId || playerId->empty()) return std::nullopt;
    const std::string wanted = canonicalPlayerId(*playerId);
    std::optional<Moment> kept;
    int keptCount = 0;
    for (const Moment& m : among) {
        const auto players = momentPlayers.find(m.id);
        if (players == momentPlayers.end()) continue;
        for (const auto& id : players->second) {
            if (id.empty() || canonicalPlayerId(id) != wanted) continue;
            // The first match is kept while later ones still count, so two moments that share the
            // player give none.
            if (keptCount++ == 0) kept = m;
            break;
        }
    }
    return keptCount == 1 ? kept : std::nullopt;
}

std::string firstPlayerNoteText(const std::vector<Note>& notesNewestFirst, const std::string& playerId) {
    for (const Note& note : notesNewestFirst)
        if (note.isAttached(playerId)) return note.content;
    return {};
}

} // namespace vantorel
