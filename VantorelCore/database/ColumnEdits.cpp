/*
 * Removes, puts back and renames what one column of a game's table shows. A column's cells are not
 * stored under the column: they are layers found by its name, and cell colours hang on a key made
 * from that name. Each edit is a lambda run by the database's transaction call, and a failed step
 * leaves it by returning its error. The removing edits read everything they will delete first and
 * return it as a snapshot, which the restoring edit writes back.
 */
#include <sqlite3.h>

#include "database/ColumnEdits.h"
#include "database/ConsoleLine.h"
#include "database/DatabaseManager.h"
#include "database/LayerRow.h"
#include "database/StorageFailure.h"
#include "database/StoredTime.h"
#include "records/MomentPreview.h"

namespace vantorel {

namespace {

// Colour rows refer to a column only through this text, so deleting and renaming must build it
// alike: "Result" gives "layer:Result".
std::string columnKeyOf(const std::string& name) {
    return "layer:" + name;
}

// The layers a column of this name shows among the game's moments: the group rule of the table
// (a typed column shows valued layers of its type, "Ungrouped" value-less layers of any type).
std::expected<std::vector<Layer>, DatabaseError> shownLayers(sqlite3* db, const std::string& columnName,
                                                             const std::string& gameId) {
    const bool ungrouped = columnName == kLayerUngroupedName;
    // Every selected column qualified with the labels alias.
    std::string qualified;
    // Both joined tables have a tag_id, and a bare name found in both would be ambiguous to
    // SQLite. The list is cut at ", " exactly, so "a, b" becomes "l.a, l.b" while "a,b" would
    // leave b unqualified. The column order stays that of kColumns.
    for (std::string_view rest = LayerRow::kColumns;;) {
        const auto comma = rest.find(", ");
        qualified += "l." + std::string(rest.substr(0, comma));
        if (comma == std::string_view::npos) break;
        qualified += ", ";
        rest.remove_prefix(comma + 2);
    }
    // NULL and the empty string both count as no value, so a layer falls under its type or under
    // the ungrouped column, never both. Rowid order gives the snapshot a stable sequence.
    const std::string sql = " FROM labels l JOIN tags t ON l.tag_id = t.tag_id WHERE t.game_id = ?1 AND " +
                            (ungrouped ? std::string("(l.value IS NULL OR l.value = '')")
                                       : std::string("l.label_type = ?2 AND l.value IS NOT NULL AND l.value <> ''")) +
                            " ORDER BY l.rowid";
    Statement st(db, "SELECT " + qualified + sql);
    if (!st.ok()) return prepareFailure(db);
    st.bindText(1, gameId);
    // The ungrouped form of the query has no ?2, so there is nothing to bind.
    if (!ungrouped) st.bindText(2, columnName);
    std::vector<Layer> layers;
    int rc;
    while ((rc = st.step()) == SQLITE_ROW)
        layers.push_back(LayerRow::decode(st));
    // The loop also ends on an error; without this test a partly read list would pass as complete
    // and the edit would work on only some of the layers.
    if (rc != SQLITE_DONE) return executionFailure(db);
    return layers;
}

// Deletes by the ids already read instead of repeating the query's condition, so what goes is what
// the snapshot holds. An empty list succeeds and deletes nothing.
std::expected<void, DatabaseError> deleteLayersById(sqlite3* db, const std::vector<Layer>& layers) {
    Statement st(db, "DELETE FROM labels WHERE label_id = ?");
    if (!st.ok()) return prepareFailure(db);
    for (const Layer& layer : layers) {
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so this
        // must come before the bind.
        st.reset();
        st.clearBindings();
        st.bindText(1, layer.id);
        if (st.step() != SQLITE_DONE) return executionFailure(db);
    }
    return {};
}

// Binds every value as text, the first to parameter 1, since SQLite counts parameters from 1. A
// statement that touches no row still succeeds.
std::expected<void, DatabaseError> runBound(sqlite3* db, std::string_view sql, const std::vector<std::string>& values) {
    Statement st(db, sql);
    if (!st.ok()) return prepareFailure(db);
    for (size_t i = 0; i < values.size(); ++i)
        st.bindText(static_cast<int>(i) + 1, values[i]);
    if (st.step() != SQLITE_DONE) return executionFailure(db);
    return {};
}

} // namespace

namespace ColumnEdits {

std::expected<ColumnSnapshot, DatabaseError> clearColumnCells(DatabaseManager& database, const std::string& columnName,
                                                              const std::string& gameId) {
    return database.transaction("clear column", [&](sqlite3* c) -> std::expected<ColumnSnapshot, DatabaseError> {
        auto layers = shownLayers(c, columnName, gameId);
        if (!layers) return std::unexpected(layers.error());
        if (auto deleted = deleteLayersById(c, *layers); !deleted) return std::unexpected(deleted.error());
        printConsoleLine("✅ Cleared a column's data in game " + gameId);
        // The layers are moved out only now because the delete above still needed them. The
        // column's row and cell colours were not touched, so the snapshot carries neither.
        return ColumnSnapshot{columnKeyOf(columnName), std::nullopt, std::move(*layers), {}};
    });
}

std::expected<ColumnSnapshot, DatabaseError> deleteCustomColumn(DatabaseManager& database, const std::string& columnId,
                                                                const std::string& gameId) {
    return database.transaction("delete column", [&](sqlite3* c) -> std::expected<ColumnSnapshot, DatabaseError> {
        ColumnSnapshot snapshot;
        {
            // Id and game must both match, so the id of another game's column ends as not found.
            Statement st(c, "SELECT column_id, game_id, column_name, color_hex, sort_order, created_at "
                            "FROM custom_columns WHERE column_id = ? AND game_id = ?");
            if (!st.ok()) return prepareFailure(c);
            st.bindText(1, columnId);
            st.bindText(2, gameId);
            if (st.step() != SQLITE_ROW)
                return std::unexpected(DatabaseError::executionFailed("Custom column not found"));
            snapshot.column = CustomColumn{st.text(0), st.text(1),  st.text(2),
                                           st.text(3), st.int64(4), dateFromStoredMilliseconds(st.int64(5))};
        }
        // The name comes from the stored row, not the caller, and both the layer search and the
        // colour key depend on it; the row has to be read first.
        snapshot.columnKey = columnKeyOf(snapshot.column->name);
        auto layers = shownLayers(c, snapshot.column->name, gameId);
        if (!layers) return std::unexpected(layers.error());
        snapshot.layers = std::move(*layers);
        {
            // Columns of the same name in two games share one key, so the join to tags is what
            // keeps the other game's colours out.
            Statement st(c, "SELECT c.id, c.tag_id, c.color_hex FROM cell_text_colors c JOIN tags t "
                            "ON c.tag_id = t.tag_id WHERE t.game_id = ? AND c.column_key = ? ORDER BY c.rowid");
            if (!st.ok()) return prepareFailure(c);
            st.bindText(1, gameId);
            st.bindText(2, snapshot.columnKey);
            int rc;
            while ((rc = st.step()) == SQLITE_ROW)
                snapshot.cellColors.push_back({st.text(0), st.text(1), st.text(2)});
            if (rc != SQLITE_DONE) return executionFailure(c);
        }
        // From here on rows are deleted; everything the snapshot needs has been read by now.
        if (auto deleted = deleteLayersById(c, snapshot.layers); !deleted) return std::unexpected(deleted.error());
        for (const auto& colour : snapshot.cellColors)
            if (auto gone = runBound(c, "DELETE FROM cell_text_colors WHERE id = ?", {colour.id}); !gone)
                return std::unexpected(gone.error());
        if (auto gone = runBound(c, "DELETE FROM custom_columns WHERE column_id = ?", {columnId}); !gone)
            return std::unexpected(gone.error());
        printConsoleLine("✅ Deleted a custom column");
        return snapshot;
    });
}

std::expected<void, DatabaseError> restore(DatabaseManager& database, const ColumnSnapshot& snapshot) {
    return database.transaction("restore column", [&](sqlite3* c) -> std::expected<void, DatabaseError> {
        // A snapshot from clearing cells has no column and no colours, so for it only the layer
        // insert below has work to do.
        if (const auto& column = snapshot.column) {
            Statement st(c, "INSERT INTO custom_columns (column_id, game_id, column_name, color_hex, sort_order, "
                            "created_at) VALUES (?, ?, ?, ?, ?, ?)");
            if (!st.ok()) return prepareFailure(c);
            st.bindText(1, column->id);
            st.bindText(2, column->gameId);
            st.bindText(3, column->name);
            st.bindText(4, column->colorHex);
            st.bindInt64(5, column->sortOrder);
            // Turns the time back into the stored integer that deleteCustomColumn converted when
            // it read the row.
            st.bindInt64(6, storedMilliseconds(column->createdAt));
            if (st.step() != SQLITE_DONE) return executionFailure(c);
        }
        if (auto inserted = DatabaseManager::insertLayers(snapshot.layers, c); !inserted) return inserted;
        // The key is kept once on the snapshot, not in each colour, so it is added again here.
        for (const auto& colour : snapshot.cellColors)
            if (auto put = runBound(c,
                                    "INSERT INTO cell_text_colors (id, tag_id, column_key, color_hex) "
                                    "VALUES (?, ?, ?, ?)",
                                    {colour.id, colour.momentId, snapshot.columnKey, colour.colorHex});
                !put)
                return put;
        return {};
    });
}

// Reads the old name, refuses a name in use, then updates the column row, the layers and the
// colour keys. The old name must be read before the first update, because the other two find their
// rows by it.
std::expected<void, DatabaseError> renameCustomColumn(DatabaseManager& database, const std::string& columnId,
                                                      const std::string& to, const std::string& gameId) {
    return database.transaction("rename column", [&](sqlite3* db) -> std::expected<void, DatabaseError> {
        std::string oldName;
        {
            Statement st(db, "SELECT column_name FROM custom_columns WHERE column_id = ? AND game_id = ?");
            if (!st.ok()) return prepareFailure(db);
            st.bindText(1, columnId);
            st.bindText(2, gameId);
            if (st.step() != SQLITE_ROW)
                return std::unexpected(DatabaseError::executionFailed("Custom column not found"));
            oldName = st.text(0);
        }
        // This has to precede the check below: the column's own layers already bear the name and
        // would make it look taken.
        if (to == oldName) return {};
        {
            // The column's cells are the layers of its name, so a name already in use would merge them.
            Statement st(db, "SELECT 1 FROM custom_columns WHERE game_id = ?1 AND column_name = ?2 AND column_id <> ?3 "
                             "UNION ALL SELECT 1 FROM labels l JOIN tags t ON l.tag_id = t.tag_id "
                             "WHERE t.game_id = ?1 AND l.label_type = ?2 LIMIT 1");
            // The first half leaves out the column itself through ?3. The second counts layers of
            // that type with or without a value, as the update further down moves both kinds.
            if (!st.ok()) return prepareFailure(db);
            st.bindText(1, gameId);
            st.bindText(2, to);
            st.bindText(3, columnId);
            const int rc = st.step();
            if (rc == SQLITE_ROW)
                return std::unexpected(DatabaseError::executionFailed("A column or layer named \"" + to +
                                                                      "\" already exists in this game"));
            if (rc != SQLITE_DONE) return executionFailure(db);
        }
        {
            sqlite3* c = db;
            if (auto renamed =
                    runBound(c, "UPDATE custom_columns SET column_name = ? WHERE column_id = ?", {to, columnId});
                !renamed)
                return renamed;
            // Wider than what the column shows: layers of the old type without a value are renamed
            // too. The subquery keeps other games' layers as they are.
            if (auto moved = runBound(c,
                                      "UPDATE labels SET label_type = ? WHERE label_type = ? AND tag_id IN "
                                      "(SELECT tag_id FROM tags WHERE game_id = ?)",
                                      {to, oldName, gameId});
                !moved)
                return moved;
            // The name check above does not look at colours, so rows may already exist under the
            // new key. Where one breaks a uniqueness rule, OR REPLACE drops it in favour of the
            // renamed row instead of failing the edit.
            if (auto carried = runBound(c,
                                        "UPDATE OR REPLACE cell_text_colors SET column_key = ? WHERE column_key = ? "
                                        "AND tag_id IN (SELECT tag_id FROM tags WHERE game_id = ?)",
                                        {columnKeyOf(to), columnKeyOf(oldName), gameId});
                !carried)
                return carried;
            printConsoleLine("✅ Renamed a custom column");
            return {};
        }
    });
}

} // namespace ColumnEdits

} // namespace vantorel
