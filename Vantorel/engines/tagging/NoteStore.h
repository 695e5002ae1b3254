#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "database/DatabaseError.h"
#include "engines/tagging/MomentNoteWrites.h"
#include "records/Note.h"

namespace vantorel {

class DatabaseManager;

// The way the screens write and read the notes of a game's moments, players and the game itself,
// so that they never reach the database; it keeps nothing but the database it was given, which may
// be none.
class NoteStore {
public:
    explicit NoteStore(DatabaseManager* database) : database_(database) {}
    explicit operator bool() const { return database_ != nullptr; }

    std::expected<std::string, DatabaseError> createNote(const std::optional<std::string>& momentId,
                                                         const std::string& gameId, const std::string& content,
                                                         const std::vector<NoteAttachment>& attachedTo,
                                                         const std::optional<std::string>& playerId) const;
    std::vector<Note> getAllNotesForProject(const std::string& projectId) const;
    std::vector<Note> getAllNotes(const std::string& gameId) const;
    std::vector<Note> getNotes(const std::string& momentId, const std::string& gameId) const;
    std::optional<Note> momentNote(const std::string& momentId, const std::string& gameId,
                                   const NoteAttachment& attachment) const;
    std::expected<std::string, DatabaseError> upsertMomentNote(const std::string& momentId, const std::string& gameId,
                                                               const std::string& content,
                                                               const NoteAttachment& attachment,
                                                               const std::optional<std::string>& playerId) const;
    bool updateNote(const std::string& noteId, const std::string& content) const;
    bool deleteNote(const std::string& noteId) const;

    // A moment's own notes, mirrored in its notes field (`MomentNoteWrites`), each one transaction.
    MomentNoteWrites::SaveOutcome saveMomentNote(const std::string& text, const std::string& momentId,
                                                 const std::string& gameId) const;

private:
    DatabaseManager* database_;
};

} // namespace vantorel
