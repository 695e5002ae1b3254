/*
 * Stores, lists, edits and deletes notes in the SQLite `notes` table, and writes the `notes` text
 * column of `tags`. The methods without a `db` parameter enter the database queue themselves and
 * fetch the connection there; the ones that take `db` assert that they already run on that queue,
 * so a caller can join several of them in one queue task. SELECTs hand their rows to one shared
 * reader, which relies on a fixed column order. The first group mostly logs failures and returns
 * an empty list or false, while the second passes a `DatabaseError` or the number of changed rows
 * back.
 */
#include <fmt/format.h>

#include <cassert>
#include <sqlite3.h>

#include "database/ConsoleLine.h"
#include "database/DatabaseDiagnostics.h"
#include "database/DatabaseManager.h"
#include "database/StorageFailure.h"
#include "database/StorageLog.h"
#include "database/StoredTime.h"
#include "support/Uuid.h"

namespace vantorel {

namespace {

// The order is a contract with `readNotes`, which reads columns by position: 0 is `note_id`, 4 is
// `attached_to`, 7 is `modified_at`. Moving or inserting a name here means changing the indexes
// there and the prefixed list in `getAllNotesForProject`.
constexpr std::string_view kNoteColumns =
    "note_id, moment_id, game_id, content, attached_to, player_id, created_at, modified_at";

// The row rule shared by the note queries; rows missing their required text are skipped.
// `lastStep`, when given, receives the step that ended the read (SQLITE_DONE unless it failed).
std::vector<Note> readNotes(Statement& st, bool requireMoment, int* lastStep = nullptr) {
    std::vector<Note> notes;
    // Any result other than a row ends the loop, an error included. Without `lastStep` the caller
    // then gets the rows read so far and cannot tell them from a full result.
    int step = SQLITE_ROW;
    while ((step = st.step()) == SQLITE_ROW) {
        // Id, game, content and attachment text are required. A NULL in one of them drops that row
        // and the read goes on with the next.
        if (st.isNull(0) || st.isNull(2) || st.isNull(3) || st.isNull(4)) continue;
        if (requireMoment && st.isNull(1)) continue;
        Note note;
        note.id = st.text(0);
        note.momentId = st.text(1);
        note.gameId = st.text(2);
        note.content = st.text(3);
        note.attachedTo = Note::attachmentsFromText(st.text(4));
        note.playerId = st.optionalText(5);
        note.createdAt = dateFromStoredMilliseconds(st.int64(6));
        // The inserts in this file do not set `modified_at`, so a note that was never edited has
        // no time to show. Only a value above 0 fills `modifiedAt`; 0 or less leaves it as
        // constructed.
        if (const int64_t modified = st.int64(7); modified > 0) note.modifiedAt = dateFromStoredMilliseconds(modified);
        notes.push_back(std::move(note));
    }
    if (lastStep) *lastStep = step;
    return notes;
}

// Compares with the attachment type's own `==`; a note with an empty attachment list never
// matches.
bool hasAttachment(const Note& note, const NoteAttachment& attachment) {
    for (const auto& candidate : note.attachedTo)
        if (candidate == attachment) return true;
    return false;
}

} // namespace

// Inserts one note under a fresh UUID and returns that id. `momentId` is optional: a note without
// one belongs to the game alone, so `getNotes`, which matches on the moment, will not list it, but
// `getAllNotes` will.
std::expected<std::string, DatabaseError> DatabaseManager::createNote(const std::optional<std::string>& momentId,
                                                                      const std::string& gameId,
                                                                      const std::string& content,
                                                                      const std::vector<NoteAttachment>& attachedTo,
                                                                      const std::optional<std::string>& playerId) {
    return queue().sync([&]() -> std::expected<std::string, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        const std::string id = newUuidString();
        std::string attachments;
        // Encoding can throw, so it runs before the statement is prepared. A failure becomes a
        // `serializationError` and nothing is written.
        try {
            attachments = Note::attachmentsText(attachedTo);
        } catch (const std::exception& error) {
            logStorageError("Failed to encode attachments: " + logSafeDescription(error));
            return std::unexpected(
                DatabaseError{DatabaseError::Kind::serializationError, "Failed to encode attachments"});
        }
        Statement st(db, "INSERT INTO notes (note_id, moment_id, game_id, content, attached_to, player_id, created_at) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?)");
        if (!st.ok()) return prepareFailure(db);
        st.bindText(1, id);
        st.bindText(2, momentId);
        st.bindText(3, gameId);
        st.bindText(4, content);
        st.bindText(5, attachments);
        st.bindText(6, playerId);
        st.bindInt64(7, nowStoredMilliseconds());
        if (st.step() != SQLITE_DONE) {
            logStorageError("Failed to create note: " + Connection::errorMessage(db));
            return executionFailure(db);
        }
        printConsoleLine(momentId ? "✅ Created note for moment " + *momentId : "✅ Created standalone note");
        return id;
    });
}

// Finds a project's notes by joining through `games`, since the query takes the project from
// there. A note whose `game_id` has no row in `games` is therefore not returned.
std::vector<Note> DatabaseManager::getAllNotesForProject(const std::string& projectId) {
    return queue().sync([&]() -> std::vector<Note> {
        sqlite3* db = connection();
        if (db == nullptr) {
            logStorageError("DatabaseManager.getAllNotesForProject: No database connection");
            return {};
        }
        printConsoleLine("📍 DatabaseManager.getAllNotesForProject: Using " +
                         DatabaseDiagnostics::logName(databasePath()));
        printConsoleLine("   🔍 Querying for projectId: " + projectId);
        // This check and the count below only feed the console and never stop the read. If the
        // table is missing, the main SELECT fails to prepare and the method returns an empty list
        // there.
        if (Statement check(db, "SELECT name FROM sqlite_master WHERE type='table' AND name='notes';"); check.ok())
            printConsoleLine(check.step() == SQLITE_ROW ? "   ✅ Notes table exists"
                                                        : "   ⚠️ Notes table does NOT exist!");
        // Counts the joined rows before `readNotes` filters them, so the two logged totals can
        // differ: with 5 rows, one of them with NULL content, this prints 5 and the last line
        // prints 4.
        if (Statement count(db, "SELECT COUNT(*) FROM notes n JOIN games g ON n.game_id = g.game_id "
                                "WHERE g.project_id = ?");
            count.ok()) {
            count.bindText(1, projectId);
            if (count.step() == SQLITE_ROW)
                printConsoleLine(fmt::format("   📊 Found {} notes across all games in project",
                                             static_cast<int32_t>(count.int64(0))));
        }
        // The columns repeat `kNoteColumns` in the same order but with the `n.` prefix, because
        // `game_id` exists in both joined tables and would be ambiguous without it.
        Statement st(db, "SELECT n.note_id, n.moment_id, n.game_id, n.content, n.attached_to, n.player_id, "
                         "n.created_at, n.modified_at FROM notes n INNER JOIN games g ON n.game_id = g.game_id "
                         "WHERE g.project_id = ? ORDER BY n.created_at DESC, n.rowid DESC");
        if (!st.ok()) {
            logStorageError("DatabaseManager.getAllNotesForProject: Prepare failed: " + Connection::errorMessage(db));
            return {};
        }
        st.bindText(1, projectId);
        auto notes = readNotes(st, false);
        printConsoleLine(fmt::format("📊 DatabaseManager.getAllNotesForProject: Returning {} notes for project {}",
                                     notes.size(), projectId));
        return notes;
    });
}

// Returns a game's notes, newest first, both with and without a moment. `rowid` settles the order
// of notes that share a `created_at` value. No connection or a failed prepare gives an empty list,
// the same as a game without notes.
std::vector<Note> DatabaseManager::getAllNotes(const std::string& gameId) {
    return queue().sync([&]() -> std::vector<Note> {
        sqlite3* db = connection();
        if (db == nullptr) {
            logStorageError("DatabaseManager.getAllNotes: No database connection");
            return {};
        }
        printConsoleLine("📍 DatabaseManager.getAllNotes: Using " + DatabaseDiagnostics::logName(databasePath()));
        printConsoleLine("   🔍 Querying for gameId: " + gameId);
        Statement st(db,
                     "SELECT " + std::string(kNoteColumns) + " FROM notes WHERE game_id = ? ORDER BY created_at DESC, rowid DESC");
        if (!st.ok()) {
            logStorageError("DatabaseManager.getAllNotes: Prepare failed: " + Connection::errorMessage(db));
            return {};
        }
        st.bindText(1, gameId);
        auto notes = readNotes(st, false);
        printConsoleLine(
            fmt::format("📊 DatabaseManager.getAllNotes: Returning {} notes for game {}", notes.size(), gameId));
        return notes;
    });
}

// Both ids must match, so a moment id paired with another game's id yields nothing. Use
// `readMomentNotes` where a failed read must be told apart from an empty one.
std::vector<Note> DatabaseManager::getNotes(const std::string& momentId, const std::string& gameId) {
    return queue().sync([&]() -> std::vector<Note> {
        sqlite3* db = connection();
        if (db == nullptr) {
            logStorageError("DatabaseManager.getNotes: No database connection");
            return {};
        }
        Statement st(db, "SELECT " + std::string(kNoteColumns) +
                             " FROM notes WHERE moment_id = ? AND game_id = ? ORDER BY created_at DESC, rowid DESC");
        if (!st.ok()) {
            logStorageError("DatabaseManager.getNotes: Prepare failed: " + Connection::errorMessage(db));
            return {};
        }
        st.bindText(1, momentId);
        st.bindText(2, gameId);
        return readNotes(st, true);
    });
}

// Returns the newest note of the moment that carries the attachment, because `getNotes` sorts
// newest first and the search stops at the first match.
std::optional<Note> DatabaseManager::momentNote(const std::string& momentId, const std::string& gameId,
                                                const NoteAttachment& attachment) {
    // The loop keeps the returned vector alive until it ends, so the match can be moved out
    // instead of copied.
    for (auto& note : getNotes(momentId, gameId))
        if (hasAttachment(note, attachment)) return std::move(note);
    return std::nullopt;
}

// Keeps one text per moment and attachment: creates the note if none is found, otherwise rewrites
// the one `momentNote` picks. `playerId` counts only on creation; an existing note keeps its
// player and its other attachments. Must be called from outside the queue task, as each step
// enters the queue itself.
std::expected<std::string, DatabaseError>
DatabaseManager::upsertMomentNote(const std::string& momentId, const std::string& gameId, const std::string& content,
                                  const NoteAttachment& attachment, const std::optional<std::string>& playerId) {
    const auto existing = momentNote(momentId, gameId, attachment);
    if (!existing) return createNote(momentId, gameId, content, {attachment}, playerId);
    // Equal text skips the write, so `modified_at` does not move when nothing changed.
    if (existing->content == content) return existing->id;
    if (updateNote(existing->id, content)) return existing->id;
    return std::unexpected(DatabaseError::executionFailed("Failed to update note"));
}

// Replaces the text and stamps `modified_at`; attachments, player and creation time stay. True
// means the statement ran to its end, which is also the case when no row has this id.
// `updateNoteContent` returns the row count instead.
bool DatabaseManager::updateNote(const std::string& noteId, const std::string& content) {
    return queue().sync([&]() -> bool {
        sqlite3* db = connection();
        if (db == nullptr) {
            logStorageError("DatabaseManager.updateNote: No database connection");
            return false;
        }
        Statement st(db, "UPDATE notes SET content = ?, modified_at = ? WHERE note_id = ?");
        if (!st.ok()) {
            logStorageError("DatabaseManager.updateNote: Prepare failed: " + Connection::errorMessage(db));
            return false;
        }
        st.bindText(1, content);
        st.bindInt64(2, nowStoredMilliseconds());
        st.bindText(3, noteId);
        if (st.step() != SQLITE_DONE) {
            logStorageError("DatabaseManager.updateNote: Execution failed: " + Connection::errorMessage(db));
            return false;
        }
        printConsoleLine("✅ Updated note " + noteId);
        return true;
    });
}

// Removes the row itself rather than marking it. As in `updateNote`, true says that the statement
// completed, not that a row was found.
bool DatabaseManager::deleteNote(const std::string& noteId) {
    return queue().sync([&]() -> bool {
        sqlite3* db = connection();
        if (db == nullptr) {
            logStorageError("DatabaseManager.deleteNote: No database connection");
            return false;
        }
        Statement st(db, "DELETE FROM notes WHERE note_id = ?");
        if (!st.ok()) {
            logStorageError("DatabaseManager.deleteNote: Prepare failed: " + Connection::errorMessage(db));
            return false;
        }
        st.bindText(1, noteId);
        if (st.step() != SQLITE_DONE) {
            logStorageError("DatabaseManager.deleteNote: Execution failed: " + Connection::errorMessage(db));
            return false;
        }
        printConsoleLine("✅ Deleted note " + noteId);
        return true;
    });
}

namespace {

// One write of the note statements below; the rows it changed.
std::expected<int, DatabaseError> changedByNoteWrite(sqlite3* db, Statement& st, const char* failure) {
    // Callers pass the statement on without testing it, so a failed prepare surfaces here and
    // comes back as an error.
    if (!st.ok()) return prepareFailure(db);
    if (st.step() != SQLITE_DONE) {
        logStorageError(std::string(failure) + Connection::errorMessage(db));
        return executionFailure(db);
    }
    // SQLite reports the changes of the latest completed write on this connection, so it must be
    // read before another write runs. A result of 0 is still a success: an UPDATE or DELETE whose
    // id matches no row returns 0, not an error.
    return sqlite3_changes(db);
}

} // namespace

// Runs the same query as `getNotes`, but on the caller's connection and with errors reported. The
// caller must already be on the queue; the assert disappears in builds with `NDEBUG`, so that rule
// rests on the caller.
std::expected<std::vector<Note>, DatabaseError> DatabaseManager::readMomentNotes(sqlite3* db, const std::string& momentId,
                                                                                 const std::string& gameId) {
    assert(queue().isCurrent());
    Statement st(db, "SELECT " + std::string(kNoteColumns) +
                         " FROM notes WHERE moment_id = ? AND game_id = ? ORDER BY created_at DESC, rowid DESC");
    if (!st.ok()) return prepareFailure(db);
    st.bindText(1, momentId);
    st.bindText(2, gameId);
    int step = SQLITE_DONE;
    auto notes = readNotes(st, true, &step);
    // If the read broke off partway, the rows gathered so far are dropped, so a caller never takes
    // part of the list for the whole.
    if (step != SQLITE_DONE) return executionFailure(db);
    return notes;
}

// Queue-side counterpart of `createNote`: the same columns and a new UUID, but no success line on
// the console.
std::expected<std::string, DatabaseError> DatabaseManager::insertNote(sqlite3* db, const std::optional<std::string>& momentId,
                                                                      const std::string& gameId, const std::string& content,
                                                                      const std::vector<NoteAttachment>& attachedTo,
                                                                      const std::optional<std::string>& playerId) {
    assert(queue().isCurrent());
    const std::string id = newUuidString();
    Statement st(db, "INSERT INTO notes (note_id, moment_id, game_id, content, attached_to, player_id, created_at) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?)");
    st.bindText(1, id);
    st.bindText(2, momentId);
    st.bindText(3, gameId);
    st.bindText(4, content);
    st.bindText(5, Note::attachmentsText(attachedTo));
    st.bindText(6, playerId);
    st.bindInt64(7, nowStoredMilliseconds());
    // `!changed` tests for an error, not for a count of 0. The count itself is not needed, since
    // the new id is the result.
    if (auto changed = changedByNoteWrite(db, st, "Failed to create note: "); !changed) return std::unexpected(changed.error());
    return id;
}

// Returns how many rows took the new text: 1 for a known note id, 0 if it is gone, so the caller
// can decide what a missing note means.
std::expected<int, DatabaseError> DatabaseManager::updateNoteContent(sqlite3* db, const std::string& noteId,
                                                                     const std::string& content) {
    assert(queue().isCurrent());
    Statement st(db, "UPDATE notes SET content = ?, modified_at = ? WHERE note_id = ?");
    st.bindText(1, content);
    st.bindInt64(2, nowStoredMilliseconds());
    st.bindText(3, noteId);
    return changedByNoteWrite(db, st, "DatabaseManager.updateNote: Execution failed: ");
}

// Returns 0 when there was no such note, which lets a caller tell a repeated delete from a first
// one.
std::expected<int, DatabaseError> DatabaseManager::deleteNoteRow(sqlite3* db, const std::string& noteId) {
    assert(queue().isCurrent());
    Statement st(db, "DELETE FROM notes WHERE note_id = ?");
    st.bindText(1, noteId);
    return changedByNoteWrite(db, st, "DatabaseManager.deleteNote: Execution failed: ");
}

// Updates `tags`, not the `notes` table: the moment id is matched against `tag_id`, and the text
// goes into that row's own `notes` column. Rows handled by the other methods here are separate
// from it. A result of 0 means no tag has this id.
std::expected<int, DatabaseError> DatabaseManager::writeMomentNotes(sqlite3* db, const std::string& momentId,
                                                                    const std::optional<std::string>& notes) {
    assert(queue().isCurrent());
    Statement st(db, "UPDATE tags SET notes = ?, modified_at = ? WHERE tag_id = ?");
    st.bindText(1, notes);
    st.bindInt64(2, nowStoredMilliseconds());
    st.bindText(3, momentId);
    return changedByNoteWrite(db, st, "Failed to update moment notes: ");
}

} // namespace vantorel
