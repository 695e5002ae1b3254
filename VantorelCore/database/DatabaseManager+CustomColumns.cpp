/*
 * Stores a game's custom columns, their cells and the text colours of single cells. A column is a
 * row in custom_columns, but its cells are rows in labels whose label_type equals the column's
 * name, tied to the game through tags. That link by name is why creating and renaming first check
 * that the name is free, and why rename and delete touch both tables in one transaction. Colours
 * live apart in cell_text_colors, keyed by moment and column key. The public methods work inside
 * queue().sync on the shared connection and hand it to the helpers.
 */
#include <sqlite3.h>

#include "database/ConsoleLine.h"
#include "database/DatabaseManager.h"
#include "database/StorageFailure.h"
#include "database/StorageLog.h"
#include "database/StoredTime.h"
#include "support/Uuid.h"

namespace vantorel {

namespace {

// The label is tied to a game only through its moment, so the subselect keeps the delete inside
// one game; columns of the same name in other games keep their cells.
constexpr std::string_view kDeleteColumnLabels =
    "DELETE FROM labels WHERE label_type = ? AND tag_id IN (SELECT tag_id FROM tags WHERE game_id = ?)";
// A cell has at most one colour row. The conflict target needs a unique index on (tag_id,
// column_key), or SQLite refuses to prepare the statement. On a second write the old row keeps its
// id and only color_hex changes: colouring a cell red and then blue leaves one row, blue, under
// the first id.
constexpr std::string_view kUpsertCellColor =
    "INSERT INTO cell_text_colors (id, tag_id, column_key, color_hex) VALUES (?, ?, ?, ?) "
    "ON CONFLICT(tag_id, column_key) DO UPDATE SET color_hex = excluded.color_hex";
constexpr std::string_view kDeleteCellColor = "DELETE FROM cell_text_colors WHERE tag_id = ? AND column_key = ?";

// A column's cells are the game's layers of the column's name, so a name that another column or an
// existing layer group of the game already carries would make rename and delete reach those
// layers too. Such a name is refused; `exceptColumnId` is the column being renamed.
std::expected<void, DatabaseError> checkColumnNameIsFree(sqlite3* db, const std::string& gameId,
                                                         const std::string& name, const std::string& exceptColumnId) {
    // ?1 and ?2 are numbered so that three binds serve both halves. The first half looks for
    // another column of that name, the second for a layer of that type in the game. The second
    // half makes no exception for the column being renamed.
    Statement st(db, "SELECT 1 FROM custom_columns WHERE game_id = ?1 AND column_name = ?2 AND column_id <> ?3 "
                     "UNION ALL SELECT 1 FROM labels l JOIN tags t ON l.tag_id = t.tag_id "
                     "WHERE t.game_id = ?1 AND l.label_type = ?2 LIMIT 1");
    if (!st.ok()) return prepareFailure(db);
    st.bindText(1, gameId);
    st.bindText(2, name);
    st.bindText(3, exceptColumnId);
    const int rc = st.step();
    if (rc == SQLITE_ROW)
        return std::unexpected(
            DatabaseError::executionFailed("A column or layer named \"" + name + "\" already exists in this game"));
    if (rc != SQLITE_DONE) return executionFailure(db);
    return {};
}

std::expected<void, DatabaseError> runCellStatement(sqlite3* db, std::string_view sql,
                                                    const std::vector<std::string_view>& values) {
    Statement st(db, sql);
    if (!st.ok()) return prepareFailure(db);
    // SQLite numbers parameters from 1, so values[0] goes to the first question mark. The order of
    // the list must follow the order of the placeholders in the SQL.
    for (size_t i = 0; i < values.size(); ++i) st.bindText(static_cast<int>(i) + 1, values[i]);
    // Zero matching rows also end in SQLITE_DONE, so updating or deleting something absent counts
    // as success.
    if (st.step() != SQLITE_DONE) return executionFailure(db);
    return {};
}

} // namespace

std::vector<CustomColumn> DatabaseManager::getCustomColumns(const std::string& gameId) {
    return queue().sync([&]() -> std::vector<CustomColumn> {
        sqlite3* db = connection();
        if (db == nullptr) return {};
        Statement st(db,
                     "SELECT column_id, game_id, column_name, color_hex, sort_order, created_at FROM custom_columns "
                     "WHERE game_id = ? ORDER BY sort_order ASC, created_at ASC");
        if (!st.ok()) return {};
        st.bindText(1, gameId);
        std::vector<CustomColumn> columns;
        while (st.step() == SQLITE_ROW) {
            // Rows without an id or a name are left out, since both are needed to address a column
            // and its cells.
            if (st.isNull(0) || st.isNull(2)) continue;
            columns.push_back(CustomColumn{st.text(0), st.text(1), st.text(2), st.text(3),
                                           static_cast<int32_t>(st.int64(4)), dateFromStoredMilliseconds(st.int64(5))});
        }
        return columns;
    });
}

std::expected<CustomColumn, DatabaseError>
DatabaseManager::createCustomColumn(const std::string& gameId, const std::string& name, const std::string& colorHex) {
    return queue().sync([&]() -> std::expected<CustomColumn, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        if (auto free = checkColumnNameIsFree(db, gameId, name, {}); !free) return std::unexpected(free.error());
        const std::string id = newUuidString();
        // Read once so that the stored row and the returned column carry the same time. The row is
        // not read back. sort_order is 0 for every column created here, which leaves created_at to
        // order them in getCustomColumns.
        const int64_t createdAt = nowStoredMilliseconds();
        Statement st(db,
                     "INSERT INTO custom_columns (column_id, game_id, column_name, color_hex, sort_order, created_at) "
                     "VALUES (?, ?, ?, ?, 0, ?)");
        if (!st.ok()) return prepareFailure(db);
        st.bindText(1, id);
        st.bindText(2, gameId);
        st.bindText(3, name);
        st.bindText(4, colorHex);
        st.bindInt64(5, createdAt);
        if (st.step() != SQLITE_DONE) return executionFailure(db);
        printConsoleLine("✅ Created a custom column for game " + gameId);
        return CustomColumn{id, gameId, name, colorHex, 0, dateFromStoredMilliseconds(createdAt)};
    });
}

std::expected<void, DatabaseError>
DatabaseManager::renameCustomColumn(const std::string& columnId, const std::string& to, const std::string& gameId) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        std::string oldName;
        {
            // The old name is read from the table, not taken from the caller, because it selects
            // the cells to move. The braces end this statement's life before the transaction
            // starts.
            Statement st(db, "SELECT column_name FROM custom_columns WHERE column_id = ?");
            if (!st.ok()) return prepareFailure(db);
            st.bindText(1, columnId);
            if (st.step() != SQLITE_ROW)
                return std::unexpected(DatabaseError::executionFailed("Custom column not found"));
            oldName = st.text(0);
        }
        // Must come before the name check: an unchanged name would be refused there as soon as the
        // column has cells, because those are layers of that very name.
        if (to == oldName) return {};
        if (auto free = checkColumnNameIsFree(db, gameId, to, columnId); !free) return free;
        // Column row and cells change in one transaction, as cells left under the old name would
        // no longer belong to the column. Renaming Press to Pressing sets column_name and then
        // turns the game's labels of type Press into type Pressing.
        return inTransaction(db, "rename column", [&](sqlite3* c) -> std::expected<void, DatabaseError> {
            if (auto renamed = runCellStatement(c, "UPDATE custom_columns SET column_name = ? WHERE column_id = ?",
                                                {to, columnId});
                !renamed)
                return renamed;
            if (auto moved = runCellStatement(c,
                                              "UPDATE labels SET label_type = ? WHERE label_type = ? AND tag_id IN "
                                              "(SELECT tag_id FROM tags WHERE game_id = ?)",
                                              {to, oldName, gameId});
                !moved)
                return moved;
            printConsoleLine("✅ Renamed a custom column");
            return {};
        });
    });
}

// columnName picks the cells and columnId the column row, and nothing here compares the two, so
// the caller must pass the name as stored.
std::expected<void, DatabaseError> DatabaseManager::deleteCustomColumn(const std::string& columnId,
                                                                       const std::string& columnName,
                                                                       const std::string& gameId) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        return inTransaction(db, "delete column", [&](sqlite3* c) -> std::expected<void, DatabaseError> {
            {
                Statement st(c, kDeleteColumnLabels);
                if (!st.ok()) return prepareFailure(c);
                st.bindText(1, columnName);
                st.bindText(2, gameId);
                if (st.step() != SQLITE_DONE) {
                    logStorageError("Failed to clear a custom column's labels");
                    return executionFailure(c);
                }
            }
            if (auto deleted = runCellStatement(c, "DELETE FROM custom_columns WHERE column_id = ?", {columnId});
                !deleted)
                return deleted;
            printConsoleLine("✅ Deleted a custom column");
            return {};
        });
    });
}

// Empties the column but keeps its row in custom_columns, so it stays listed. A single statement
// is atomic in SQLite, so no transaction is opened.
std::expected<void, DatabaseError> DatabaseManager::clearCustomColumn(const std::string& columnName,
                                                                      const std::string& gameId) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        auto cleared = runCellStatement(db, kDeleteColumnLabels, {columnName, gameId});
        if (cleared) printConsoleLine("✅ Cleared a column's data in game " + gameId);
        return cleared;
    });
}

DatabaseManager::CellTextColors DatabaseManager::getCellTextColors(const std::string& gameId) {
    return queue().sync([&]() -> CellTextColors {
        sqlite3* db = connection();
        if (db == nullptr) return {};
        Statement st(db, "SELECT c.tag_id, c.column_key, c.color_hex FROM cell_text_colors c "
                         "JOIN tags t ON c.tag_id = t.tag_id WHERE t.game_id = ?");
        if (!st.ok()) return {};
        st.bindText(1, gameId);
        // The outer key is the moment id, the inner key the column key: a row (m1, k1, #FF0000)
        // becomes colors[m1][k1] = #FF0000. Moments without coloured cells have no entry.
        CellTextColors colors;
        while (st.step() == SQLITE_ROW) colors[st.text(0)][st.text(1)] = st.text(2);
        return colors;
    });
}

std::expected<void, DatabaseError> DatabaseManager::setCellTextColor(const std::string& momentId,
                                                                     const std::string& columnKey,
                                                                     const std::string& colorHex) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        const std::string id = newUuidString();
        return runCellStatement(db, kUpsertCellColor, {id, momentId, columnKey, colorHex});
    });
}

std::expected<void, DatabaseError> DatabaseManager::clearCellTextColor(const std::string& momentId,
                                                                       const std::string& columnKey) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        return runCellStatement(db, kDeleteCellColor, {momentId, columnKey});
    });
}

namespace {

// One statement reused over every moment id; `bind` fills it for one id.
std::expected<int64_t, DatabaseError> forEachMoment(sqlite3* db, std::string_view sql,
                                                    const std::vector<std::string>& momentIds,
                                                    const std::function<void(Statement&, const std::string&)>& bind) {
    // Prepared once and then run again per id, which avoids parsing the SQL for every moment. No
    // transaction is opened here, so callers wrap the call in one to keep a failure halfway from
    // leaving some cells changed.
    Statement st(db, sql);
    if (!st.ok()) return prepareFailure(db);
    for (const auto& momentId : momentIds) {
        // A stepped statement must be reset before SQLite accepts new bindings, and reset alone
        // keeps the old values. Clearing them means that a parameter which bind leaves out becomes
        // NULL, not the previous moment's value.
        st.reset();
        st.clearBindings();
        bind(st, momentId);
        if (st.step() != SQLITE_DONE) return executionFailure(db);
    }
    // Counts the ids handled, not the rows changed: three ids with one repeated give 3, and an
    // empty list gives 0.
    return static_cast<int64_t>(momentIds.size());
}

} // namespace

std::expected<int64_t, DatabaseError> DatabaseManager::setCellTextColors(const std::vector<std::string>& momentIds,
                                                                         const std::string& columnKey,
                                                                         const std::string& colorHex) {
    return queue().sync([&]() -> std::expected<int64_t, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        return inTransaction(db, "colour cells", [&](sqlite3* c) {
            return forEachMoment(c, kUpsertCellColor, momentIds, [&](Statement& st, const std::string& momentId) {
                st.bindText(1, newUuidString());
                st.bindText(2, momentId);
                st.bindText(3, columnKey);
                st.bindText(4, colorHex);
            });
        });
    });
}

std::expected<int64_t, DatabaseError> DatabaseManager::clearCellTextColors(const std::vector<std::string>& momentIds,
                                                                           const std::string& columnKey) {
    return queue().sync([&]() -> std::expected<int64_t, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        return inTransaction(db, "clear cell colours", [&](sqlite3* c) {
            return forEachMoment(c, kDeleteCellColor, momentIds, [&](Statement& st, const std::string& momentId) {
                st.bindText(1, momentId);
                st.bindText(2, columnKey);
            });
        });
    });
}

} // namespace vantorel
