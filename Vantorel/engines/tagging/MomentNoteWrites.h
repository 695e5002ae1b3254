#pragma once

#include <optional>
#include <string>
#include <vector>

#include "records/Note.h"

namespace vantorel {

class DatabaseManager;

// Writes to a moment's own notes that keep the moment's notes field mirroring its newest own note,
// each in one transaction, so that a failure leaves both as they were.
struct MomentNoteWrites {
    struct SaveOutcome {
        enum class Kind { unchanged, created, updated, failed, cleared };
        Kind kind = Kind::unchanged;
        bool wasUpdate = false; // failed: an existing note was being replaced
        std::string noteId;     // unchanged, created and updated: the moment note's id
        bool operator==(const SaveOutcome&) const = default;
        bool succeeded() const { return kind == Kind::unchanged || kind == Kind::created || kind == Kind::updated; }
    };

    // The first own (moment) note of the list, in list order: the newest, as the store lists them.
    static const Note* newestOwnNote(const std::vector<Note>& notes);

    // Saves the text as the moment's own note and mirrors it in the moment's notes field; an empty
    // text removes every own note and empties the field. A failed read or write is `failed`, never
    // taken for "no notes".
    static SaveOutcome save(const std::string& text, const std::string& momentId, const std::string& gameId,
                            DatabaseManager& database);

    // The note's content, and for a moment note the moment's notes field from its newest moment
    // note. `derived`: a note made up from the moment's notes field, with no row of its own. False
    // when nothing was written: a failure, or a note whose row and moment are gone.
    static bool update(const Note& note, const std::string& content, bool derived, DatabaseManager& database);

    // Empties the moment's notes field (a made-up note's whole text); false when no moment changed.
    static bool clearField(const std::string& momentId, DatabaseManager& database);
    // Deletes a note's row; false when no row was deleted.
    static bool deleteRow(const std::string& noteId, DatabaseManager& database);
    // Deletes one of the moment's notes and mirrors the newest remaining moment note (or nothing)
    // into the moment's notes field; false when no row was deleted.
    static bool deleteMomentNote(const std::string& noteId, const std::string& momentId, const std::string& gameId,
                                 DatabaseManager& database);
};

} // namespace vantorel
