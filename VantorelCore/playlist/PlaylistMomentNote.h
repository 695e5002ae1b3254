#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "records/Moment.h"
#include "records/Note.h"
#include "records/PlaylistClipWithMetadata.h"

namespace vantorel {

// One planned change of one entry's note.
struct PlaylistMomentNoteChange {
    std::string clipId;
    std::string before;
    std::string after;
    bool operator==(const PlaylistMomentNoteChange&) const = default;
};

// Which moment's note a playlist entry may take: only a moment of its own game with exactly its
// range, and among several such moments the one the entry's player singles out.
struct PlaylistMomentNote {
    // The entry's covering moment when it spans exactly the clip; none for roster entries.
    static std::optional<Moment> coveringMoment(const PlaylistClipWithMetadata& entry);
    static bool canUseMomentNote(const PlaylistClipWithMetadata& entry) { return coveringMoment(entry).has_value(); }
    static std::optional<Moment> pickMoment(const std::vector<Moment>& among,
                                            const std::map<std::string, std::vector<std::string>>& momentPlayers,
                                            const std::optional<std::string>& playerId);
};

// The content of the newest note (newest first) attached to the player: an attachment of that
// player, or the note's own player; empty when none qualifies.
std::string firstPlayerNoteText(const std::vector<Note>& notesNewestFirst, const std::string& playerId);

} // namespace vantorel
