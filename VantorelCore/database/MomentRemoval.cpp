/*
 * Deletes whole moments in a form that can be undone, and rewrites categories in bulk. For each
 * id, remove copies the moment, the columns its record lacks and its dependent rows into a
 * RemovedMoment before deleting the `tags` row; restore replays that record, `tags` row first. The
 * DependentTable constants pair the SELECT one side uses with the INSERT the other uses, so the
 * two agree by column position. An error returned inside a transaction block ends the work at the
 * first failure.
 */
#include <array>
#include <string_view>

#include <sqlite3.h>

#include "database/MomentRemoval.h"

#include "database/DatabaseManager.h"
#include "database/SQLiteDiagnostics.h"
#include "database/SQLiteRow.h"
#include "database/StorageFailure.h"
#include "database/StoredTime.h"

namespace vantorel {

namespace {

constexpr std::string_view kRemoveOperation = "delete moments";
constexpr std::string_view kRestoreOperation = "restore deleted moments";
constexpr std::string_view kCategoryOperation = "put moments back in their categories";

// The rows that leave with a moment; the columns are fixed here, never taken from input.
struct DependentTable {
    std::string_view select; // one row per dependent record, the moment id bound at 1
    std::string_view insert; // the same columns, in the same order
    // Bounds both the read loop and the bind loop, so adding a column means changing both
    // statements and this count together.
    int columns;
};

constexpr DependentTable kPlayerLinks{
    "SELECT moment_id, player_id, created_at FROM moment_players WHERE moment_id = ?",
    "INSERT INTO moment_players (moment_id, player_id, created_at) VALUES (?, ?, ?)", 3};
// The note's own id is carried too, so a restored note keeps its identity. Column 0 of the SELECT
// goes to placeholder 1, column 7 to placeholder 8.
constexpr DependentTable kNotes{
    "SELECT note_id, moment_id, game_id, content, attached_to, player_id, created_at, modified_at "
    "FROM notes WHERE moment_id = ?",
    "INSERT INTO notes (note_id, moment_id, game_id, content, attached_to, player_id, created_at, modified_at) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
    8};
// The columns of the moment's own row that a Moment does not carry: an older analysis may hold
// them, and an undone deletion must not lose them.
constexpr std::string_view kRowRestSelect = "SELECT player_id, court_x_ft, court_y_ft FROM tags WHERE tag_id = ?";
// The moment id is the fourth parameter, after the three values, hence the kRowRestColumns + 1 in
// restore.
constexpr std::string_view kRowRestUpdate =
    "UPDATE tags SET player_id = ?, court_x_ft = ?, court_y_ft = ? WHERE tag_id = ?";
constexpr int kRowRestColumns = 3;

constexpr DependentTable kCellColors{
    "SELECT id, tag_id, column_key, color_hex FROM cell_text_colors WHERE tag_id = ?",
    "INSERT INTO cell_text_colors (id, tag_id, column_key, color_hex) VALUES (?, ?, ?, ?)", 4};

// The default argument is evaluated at the call, so the report names the caller's location. The
// error code comes from the connection, so call this before another statement on it replaces the
// error.
void reportRemovalFailure(std::string_view operation, sqlite3* db,
                   std::source_location where = std::source_location::current()) {
    SQLiteDiagnostics::report(operation, sqlite3_extended_errcode(db), db, where);
}

// The alternative follows the type SQLite holds for this value, so NULL stays distinct from 0 and
// from empty text. The type is asked before the value is read, because a read that converts leaves
// the type undefined.
StoredValue columnValue(const Statement& row, int column) {
    switch (sqlite3_column_type(row.handle(), column)) {
    case SQLITE_INTEGER: return row.int64(column);
    case SQLITE_FLOAT: return row.real(column);
    case SQLITE_NULL: return std::monostate{};
    default: return row.text(column);
    }
}

// The reverse of columnValue, with `index` counting from 1 where columns count from 0.
// std::monostate reaches the last branch and becomes NULL again.
void bindValue(Statement& st, int index, const StoredValue& value) {
    if (std::holds_alternative<int64_t>(value)) st.bindInt64(index, std::get<int64_t>(value));
    else if (std::holds_alternative<double>(value)) st.bindDouble(index, std::get<double>(value));
    else if (std::holds_alternative<std::string>(value)) st.bindText(index, std::get<std::string>(value));
    else st.bindNull(index);
}

std::expected<std::vector<std::vector<StoredValue>>, DatabaseError> readRows(sqlite3* db, const DependentTable& table,
                                                                               const std::string& momentId) {
    Statement st(db, table.select);
    if (!st.ok()) return prepareFailure(db);
    st.bindText(1, momentId);
    std::vector<std::vector<StoredValue>> rows;
    int rc = SQLITE_ROW;
    while ((rc = st.step()) == SQLITE_ROW) {
        std::vector<StoredValue> row;
        row.reserve(static_cast<size_t>(table.columns));
        for (int c = 0; c < table.columns; ++c) row.push_back(columnValue(st, c));
        rows.push_back(std::move(row));
    }
    // The loop stops on anything but a row, and only SQLITE_DONE means every row was read. Without
    // this check a read cut short would pass as complete, and remove would go on to delete rows it
    // had not copied.
    if (rc != SQLITE_DONE) return executionFailure(db);
    return rows;
}

std::expected<void, DatabaseError> insertRows(sqlite3* db, const DependentTable& table,
                                              const std::vector<std::vector<StoredValue>>& rows) {
    for (const auto& row : rows) {
        Statement st(db, table.insert);
        if (!st.ok()) return prepareFailure(db);
        // The second bound keeps the index inside a row shorter than expected; placeholders left
        // unbound count as NULL in SQLite.
        for (int c = 0; c < table.columns && c < static_cast<int>(row.size()); ++c) bindValue(st, c + 1, row[c]);
        if (st.step() != SQLITE_DONE) return executionFailure(db);
    }
    return {};
}

} // namespace

std::expected<std::vector<RemovedMoment>, DatabaseError> MomentRemoval::remove(DatabaseManager& database,
                                                                              const std::vector<std::string>& ids) {
    return database.transaction(kRemoveOperation, [&](sqlite3* db) -> std::expected<std::vector<RemovedMoment>, DatabaseError> {
        std::vector<RemovedMoment> removed;
        for (const auto& id : ids) {
            auto moment = DatabaseManager::getMoment(db, id);
            // An id listed twice is removed once: by its second turn this transaction has already
            // deleted the row.
            if (!moment) continue;
            RemovedMoment entry{std::move(*moment), {}, {}, {}, {}};
            {
                Statement rest(db, kRowRestSelect);
                if (!rest.ok()) {
                    reportRemovalFailure(kRemoveOperation, db);
                    return prepareFailure(db);
                }
                rest.bindText(1, id);
                // rowRest ends up with three values or none, and restore relies on that size.
                if (rest.step() == SQLITE_ROW)
                    for (int c = 0; c < kRowRestColumns; ++c) entry.rowRest.push_back(columnValue(rest, c));
            }
            // Pairs each dependent table with the field that receives its rows. This has to run
            // before the DELETE below, while the rows can still be read.
            for (auto [table, into] : {std::pair{&kPlayerLinks, &entry.playerLinks}, std::pair{&kNotes, &entry.notes},
                                       std::pair{&kCellColors, &entry.cellColors}}) {
                auto rows = readRows(db, *table, id);
                if (!rows) {
                    reportRemovalFailure(kRemoveOperation, db);
                    return std::unexpected(rows.error());
                }
                *into = std::move(*rows);
            }
            Statement del(db, "DELETE FROM tags WHERE tag_id = ?");
            if (!del.ok()) {
                reportRemovalFailure(kRemoveOperation, db);
                return prepareFailure(db);
            }
            del.bindText(1, id);
            if (del.step() != SQLITE_DONE) {
                reportRemovalFailure(kRemoveOperation, db);
                return executionFailure(db);
            }
            // Added only after its row is deleted, so the answer follows the order of `ids` and
            // holds nothing that stayed in the store.
            removed.push_back(std::move(entry));
        }
        return removed;
    });
}

std::expected<void, DatabaseError> MomentRemoval::restore(DatabaseManager& database,
                                                        const std::vector<RemovedMoment>& removed) {
    if (removed.empty()) return {};
    return database.transaction(kRestoreOperation, [&](sqlite3* db) -> std::expected<void, DatabaseError> {
        for (const auto& entry : removed) {
            // The moment's row goes in first: the UPDATE below needs a row to match, and the
            // layers and dependent rows refer to its id.
            Statement st(db, SQLiteRow::insertMomentSQL());
            if (!st.ok()) return prepareFailure(db);
            // The moment comes back as it was, its own modification time included.
            SQLiteRow::bindMoment(entry.moment, st, entry.moment.modifiedAt.value_or(entry.moment.createdAt));
            if (st.step() != SQLITE_DONE) {
                reportRemovalFailure(kRestoreOperation, db);
                return executionFailure(db);
            }
            // The bind loop reads indexes 0 to 2, so an entry with any other number of values
            // skips this step.
            if (entry.rowRest.size() == kRowRestColumns) {
                Statement rest(db, kRowRestUpdate);
                if (!rest.ok()) {
                    reportRemovalFailure(kRestoreOperation, db);
                    return prepareFailure(db);
                }
                for (int c = 0; c < kRowRestColumns; ++c) bindValue(rest, c + 1, entry.rowRest[static_cast<size_t>(c)]);
                rest.bindText(kRowRestColumns + 1, entry.moment.id);
                if (rest.step() != SQLITE_DONE) {
                    reportRemovalFailure(kRestoreOperation, db);
                    return executionFailure(db);
                }
            }
            if (auto layers = DatabaseManager::insertLayers(entry.moment.layers, db); !layers) return layers;
            for (auto [table, rows] : {std::pair{&kPlayerLinks, &entry.playerLinks}, std::pair{&kNotes, &entry.notes},
                                       std::pair{&kCellColors, &entry.cellColors}})
                if (auto inserted = insertRows(db, *table, *rows); !inserted) {
                    reportRemovalFailure(kRestoreOperation, db);
                    return inserted;
                }
        }
        return {};
    });
}

std::expected<void, DatabaseError> MomentRemoval::setCategoryStates(DatabaseManager& database,
                                                                  const std::vector<MomentCategoryState>& states) {
    if (states.empty()) return {};
    return database.transaction(kCategoryOperation, [&](sqlite3* db) -> std::expected<void, DatabaseError> {
        // One prepared statement serves all the states. An id without a row is no failure: the
        // UPDATE changes nothing and still ends in SQLITE_DONE.
        Statement st(db, "UPDATE tags SET tag_category = ?, color = ?, modified_at = ? WHERE tag_id = ?");
        if (!st.ok()) return prepareFailure(db);
        // Read once, so all moments of one call share the same modification time.
        const int64_t now = nowStoredMilliseconds();
        for (const auto& state : states) {
            st.bindText(1, state.category);
            st.bindText(2, state.color);
            st.bindInt64(3, now);
            st.bindText(4, state.momentId);
            if (st.step() != SQLITE_DONE) {
                reportRemovalFailure(kCategoryOperation, db);
                return executionFailure(db);
            }
            // SQLite refuses new bindings on a stepped statement until it is reset. Clearing then
            // keeps a value, such as the last colour, from carrying over to the next state.
            st.reset();
            st.clearBindings();
        }
        return {};
    });
}

} // namespace vantorel
