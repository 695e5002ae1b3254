#pragma once

#include <string>
#include <vector>

#include "engines/tagging/MomentStore.h"
#include "records/CustomColumn.h"
#include "records/Moment.h"
#include "records/Note.h"
#include "records/PlaybackRows.h"

namespace vantorel {

// A game's moments with what the moments table shows beside them, read through a database
// instance of its own bound to the file, so that a worker can read while the window's instance
// stays where it is.
struct MomentTableRead {
    std::vector<Moment> moments;
    std::vector<CustomColumn> customColumns;
    MomentStore::CellTextColors colours;
    NotesByMoment notes; // the moments' notes only
    MomentStore::PlayersByMoment players;

    static MomentTableRead read(const std::string& databasePath, const std::string& gameId);
    // The notes attached to a moment, by moment, in the order given.
    static NotesByMoment notesByMoment(std::vector<Note> notes);
};

} // namespace vantorel
