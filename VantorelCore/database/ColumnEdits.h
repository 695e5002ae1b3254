#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "database/DatabaseError.h"

#include "records/CustomColumn.h"
#include "records/Layer.h"

namespace vantorel {

// What clearing or deleting one column of a game's moments table took away, as stored, so that an
// undo puts back exactly that: the layers the column showed, the cell colours under its key and,
// for a deleted custom column, its own row.
struct ColumnSnapshot {
    struct CellColor {
        std::string id;
        std::string momentId;
        std::string colorHex;
        bool operator==(const CellColor&) const = default;
    };

    std::string columnKey;                  // "layer:" + the column's name
    std::optional<CustomColumn> column;     // set when the column itself went
    std::vector<Layer> layers;
    std::vector<CellColor> cellColors;      // only when the column itself went
};

class DatabaseManager;

// The moments table's column edits, each one transaction on the database's queue.
namespace ColumnEdits {

// Deletes exactly the layers a column shows in the game: those whose group is the name (a typed
// column shows its valued layers; "Ungrouped" the value-less layers of every type).
std::expected<ColumnSnapshot, DatabaseError> clearColumnCells(DatabaseManager& database, const std::string& columnName,
                                                              const std::string& gameId);
// Deletes a custom column with what it shows and its cell colours in the game.
std::expected<ColumnSnapshot, DatabaseError> deleteCustomColumn(DatabaseManager& database, const std::string& columnId,
                                                                const std::string& gameId);
// Puts back what a clear or delete took, ids and all.
std::expected<void, DatabaseError> restore(DatabaseManager& database, const ColumnSnapshot& snapshot);
// Renames a custom column, its layers in the game and its cell colours' key.
std::expected<void, DatabaseError> renameCustomColumn(DatabaseManager& database, const std::string& columnId,
                                                      const std::string& to, const std::string& gameId);

} // namespace ColumnEdits

} // namespace vantorel
