#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "records/Moment.h"
#include "records/Note.h"

namespace vantorel {

class DatabaseManager;

// A moment's own note, as the notes screens and the moments table edit it: the first of its
// notes (newest first) attached to the moment, or with neither attachments nor a player.
struct NoteBrowse {
    struct SaveOutcome {
        enum class Kind { unchanged, created, updated, failed, cleared };
        Kind kind = Kind::unchanged;
        bool wasUpdate = false; // failed: an existing note was being replaced
        std::string noteId;     // unchanged, created and updated: the moment note's id
        bool operator==(const SaveOutcome&) const = default;
        bool succeeded() const { return kind == Kind::unchanged || kind == Kind::created || kind == Kind::updated; }
    };

    // The own note's text in the cache when not empty, else the moment's notes field when not
    // empty, else none.
    static std::optional<std::string> noteText(const Moment& moment,
                                               const std::unordered_map<std::string, std::vector<Note>>& cache);

    // Saves the text as the moment's own note and mirrors it in the moment's notes field; an
    // empty text removes every own note and empties the field.
    static SaveOutcome saveMomentNote(const std::string& text, const std::string& momentId, const std::string& gameId,
                                      DatabaseManager& database);

    // Deletes one of the moment's notes and mirrors the newest remaining moment note (or nothing)
    // into the moment's notes field; false when the row could not be deleted.
    static bool deleteMomentNote(const std::string& noteId, const std::string& momentId, const std::string& gameId,
                                 DatabaseManager& database);
};

} // namespace vantorel
