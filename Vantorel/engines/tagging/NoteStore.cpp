/*
 * Passes each note request straight to the database and hands the answer back unchanged, so
 * errors, empty lists and absent notes reach the caller as the database reported them. The pointer
 * is dereferenced without a test, so a caller whose store may hold no database checks its bool
 * conversion first.
 */
#include "engines/tagging/NoteStore.h"

#include "database/DatabaseManager.h"

namespace vantorel {

std::expected<std::string, DatabaseError> NoteStore::createNote(const std::optional<std::string>& momentId,
                                                                const std::string& gameId, const std::string& content,
                                                                const std::vector<NoteAttachment>& attachedTo,
                                                                const std::optional<std::string>& playerId) const {
    return database_->createNote(momentId, gameId, content, attachedTo, playerId);
}

std::vector<Note> NoteStore::getAllNotesForProject(const std::string& projectId) const {
    return database_->getAllNotesForProject(projectId);
}

std::vector<Note> NoteStore::getAllNotes(const std::string& gameId) const {
    return database_->getAllNotes(gameId);
}

std::vector<Note> NoteStore::getNotes(const std::string& momentId, const std::string& gameId) const {
    return database_->getNotes(momentId, gameId);
}

std::optional<Note> NoteStore::momentNote(const std::string& momentId, const std::string& gameId,
                                          const NoteAttachment& attachment) const {
    return database_->momentNote(momentId, gameId, attachment);
}

std::expected<std::string, DatabaseError>
NoteStore::upsertMomentNote(const std::string& momentId, const std::string& gameId, const std::string& content,
                            const NoteAttachment& attachment, const std::optional<std::string>& playerId) const {
    return database_->upsertMomentNote(momentId, gameId, content, attachment, playerId);
}

// The bool is the whole answer: unlike createNote, a false here carries no DatabaseError to show
// or log.
bool NoteStore::updateNote(const std::string& noteId, const std::string& content) const {
    return database_->updateNote(noteId, content);
}

bool NoteStore::deleteNote(const std::string& noteId) const {
    return database_->deleteNote(noteId);
}

// The one call that goes through MomentNoteWrites, which keeps the moment's notes field and its
// own notes together. It takes the database by reference, so the pointer must be non-null before
// this line.
MomentNoteWrites::SaveOutcome NoteStore::saveMomentNote(const std::string& text, const std::string& momentId,
                                                       const std::string& gameId) const {
    return MomentNoteWrites::save(text, momentId, gameId, *database_);
}

} // namespace vantorel
