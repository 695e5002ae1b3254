/*
 * Fills one table's worth of data for a game from separate reads, grouping the notes under their
 * moments.
 */
#include "engines/tagging/MomentTableRead.h"

#include "database/DatabaseManager.h"
#include "engines/tagging/NoteStore.h"

namespace vantorel {

MomentTableRead MomentTableRead::read(const std::string& databasePath, const std::string& gameId) {
    // Declared before the stores that point to it, so it is destroyed after them.
    DatabaseManager database(databasePath);
    const MomentStore moments(&database);
    MomentTableRead read;
    read.moments = moments.getMoments(gameId);
    read.customColumns = moments.getCustomColumns(gameId);
    read.colours = moments.getCellTextColors(gameId);
    read.notes = notesByMoment(NoteStore(&database).getAllNotes(gameId));
    read.players = moments.getMomentPlayers(gameId);
    return read;
}

// Taken by value so that each note can be moved into its group; notes without a moment are
// dropped.
NotesByMoment MomentTableRead::notesByMoment(std::vector<Note> notes) {
    NotesByMoment byMoment;
    for (Note& note : notes)
        if (!note.momentId.empty()) byMoment[note.momentId].push_back(std::move(note));
    return byMoment;
}

} // namespace vantorel
