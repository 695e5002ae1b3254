#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantorel {

class DatabaseManager;
struct Moment;
struct Note;

// One moment whose empty `notes` column is to receive `note`.
struct MomentNoteFill {
    std::string momentId;
    std::string note;
    bool operator==(const MomentNoteFill&) const = default;
};

// Fills each moment's empty notes column from its newest moment note, once per project adoption.
struct MomentNoteRepair {
    // The fills one game needs: `notes` newest first, as the note queries give them.
    static std::vector<MomentNoteFill> fillsForGame(const std::vector<Moment>& moments, const std::vector<Note>& notes);

    // The number of moments filled; 0 when there was nothing to fill or the fill failed (then
    // nothing is changed and the next open finds the same work).
    static int64_t fillMomentNotesFromTheirNoteRows(DatabaseManager& database, const std::string& projectId);
};

} // namespace vantorel
