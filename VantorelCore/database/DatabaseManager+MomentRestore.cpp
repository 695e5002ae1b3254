/*
 * Takes a full copy of a moment and writes such a copy back, so that a deletion can be undone.
 * `deletedMomentSnapshot` has to run while the rows still exist: it loads the moment, then
 * `readLinks` adds the player ids, notes and cell colours that name it. `restoreDeletedMoment`
 * replays the snapshot in one transaction, the moment first and the rows that refer to it after.
 * Both work on the manager's queue and return an error when there is no connection.
 */
#include <sqlite3.h>

#include "database/DatabaseManager.h"
#include "database/SQLiteRow.h"
#include "database/StoredTime.h"

namespace vantorel {

namespace {

// Needs `snapshot.moment` to be set already, because its id is the key of all three queries. For
// players and notes the rowid settles the order of rows with the same `created_at`.
std::expected<void, DatabaseError> readLinks(sqlite3* db, DeletedMoment& snapshot) {
    const std::string& id = snapshot.moment.id;
    {
        Statement st(db, "SELECT player_id FROM moment_players WHERE moment_id = ? ORDER BY created_at, rowid");
        if (!st.ok()) return std::unexpected(DatabaseError::prepareFailed(sqlite3_errmsg(db)));
        st.bindText(1, id);
        while (st.step() == SQLITE_ROW) snapshot.playerIds.push_back(st.text(0));
    }
    {
        Statement st(db, "SELECT note_id, game_id, content, attached_to, player_id, created_at, modified_at "
                         "FROM notes WHERE moment_id = ? ORDER BY created_at, rowid");
        if (!st.ok()) return std::unexpected(DatabaseError::prepareFailed(sqlite3_errmsg(db)));
        st.bindText(1, id);
        while (st.step() == SQLITE_ROW) {
            DeletedMoment::NoteRow note{st.text(0), st.text(1), st.text(2), st.text(3), st.optionalText(4),
                                        st.int64(5), std::nullopt};
            // SQLite reads a NULL integer column as 0, which would pass for a real time, so NULL
            // is tested first and stays nullopt.
            if (!st.isNull(6)) note.modifiedAtMs = st.int64(6);
            snapshot.notes.push_back(std::move(note));
        }
    }
    Statement st(db, "SELECT id, column_key, color_hex FROM cell_text_colors WHERE tag_id = ? ORDER BY rowid");
    if (!st.ok()) return std::unexpected(DatabaseError::prepareFailed(sqlite3_errmsg(db)));
    st.bindText(1, id);
    while (st.step() == SQLITE_ROW) snapshot.cellColors.push_back({st.text(0), st.text(1), st.text(2)});
    return {};
}

// For statements that yield no rows: any result but SQLITE_DONE, a returned row included, becomes
// an error.
std::expected<void, DatabaseError> step(Statement& st, sqlite3* db) {
    if (st.step() != SQLITE_DONE) return std::unexpected(DatabaseError::executionFailed(sqlite3_errmsg(db)));
    return {};
}

std::expected<void, DatabaseError> insertNotesAndColours(const DeletedMoment& snapshot, sqlite3* db) {
    for (const auto& note : snapshot.notes) {
        Statement st(db, "INSERT INTO notes (note_id, moment_id, game_id, content, attached_to, player_id, "
                         "created_at, modified_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        if (!st.ok()) return std::unexpected(DatabaseError::prepareFailed(sqlite3_errmsg(db)));
        st.bindText(1, note.id);
        st.bindText(2, snapshot.moment.id);
        st.bindText(3, note.gameId);
        st.bindText(4, note.content);
        st.bindText(5, note.attachedTo);
        // Without a player nothing is bound, and SQLite takes an unbound parameter as NULL. The
        // statement is new for each note, so an earlier note's player cannot linger in it.
        if (note.playerId) st.bindText(6, *note.playerId);
        st.bindInt64(7, note.createdAtMs);
        if (note.modifiedAtMs) st.bindInt64(8, *note.modifiedAtMs);
        if (auto done = step(st, db); !done) return done;
    }
    for (const auto& colour : snapshot.cellColors) {
        Statement st(db, "INSERT INTO cell_text_colors (id, tag_id, column_key, color_hex) VALUES (?, ?, ?, ?)");
        if (!st.ok()) return std::unexpected(DatabaseError::prepareFailed(sqlite3_errmsg(db)));
        st.bindText(1, colour.id);
        st.bindText(2, snapshot.moment.id);
        st.bindText(3, colour.columnKey);
        st.bindText(4, colour.colorHex);
        if (auto done = step(st, db); !done) return done;
    }
    return {};
}

} // namespace

std::expected<DeletedMoment, DatabaseError> DatabaseManager::deletedMomentSnapshot(const std::string& momentId) {
    return queue().sync([&]() -> std::expected<DeletedMoment, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        auto moment = getMoment(db, momentId);
        if (!moment) return std::unexpected(DatabaseError::executionFailed("no moment " + momentId));
        // The moment moves in first and the three lists start empty for `readLinks` to fill.
        DeletedMoment snapshot{std::move(*moment), {}, {}, {}};
        if (auto read = readLinks(db, snapshot); !read) return std::unexpected(read.error());
        return snapshot;
    });
}

std::expected<void, DatabaseError> DatabaseManager::restoreDeletedMoment(const DeletedMoment& snapshot) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        return inTransaction(db, "restore deleted moment", [&](sqlite3* c) -> std::expected<void, DatabaseError> {
            const Moment& moment = snapshot.moment;
            Statement st(c, SQLiteRow::insertMomentSQL());
            if (!st.ok()) return std::unexpected(DatabaseError::prepareFailed(sqlite3_errmsg(c)));
            // A moment that was never modified passes its creation time as the modification time.
            SQLiteRow::bindMoment(moment, st, moment.modifiedAt.value_or(moment.createdAt));
            if (auto done = step(st, c); !done) return done;
            // Layers, links, notes and colours all name the moment's id, so they follow its row.
            // The first failure is returned to `inTransaction` and the later steps do not run.
            if (auto inserted = insertLayers(moment.layers, c); !inserted) return inserted;
            if (auto linked = insertMomentPlayers(snapshot.playerIds, moment.id, c); !linked) return linked;
            return insertNotesAndColours(snapshot, c);
        });
    });
}

} // namespace vantorel
