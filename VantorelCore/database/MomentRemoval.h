#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "database/DatabaseError.h"
#include "records/Moment.h"

namespace vantorel {

// One stored column value, kept exactly as SQLite held it.
using StoredValue = std::variant<std::monostate, int64_t, double, std::string>;

// Everything that leaves the store with a deleted moment, so that putting it back restores the
// moment whole: its row and layers, its player links, its notes and its cell colours.
struct RemovedMoment {
    Moment moment;
    // The row's columns a Moment does not carry (its own player and court position), as stored.
    std::vector<StoredValue> rowRest;
    std::vector<std::vector<StoredValue>> playerLinks; // moment_players rows
    std::vector<std::vector<StoredValue>> notes;       // notes rows
    std::vector<std::vector<StoredValue>> cellColors;  // cell_text_colors rows
};

// A moment's category and colour, as a recategorisation found them.
struct MomentCategoryState {
    std::string momentId;
    std::string category;
    std::optional<std::string> color;
    bool operator==(const MomentCategoryState&) const = default;
};

class DatabaseManager;

// Whole-moment removal and restore, and recategorisation that can be put back; each call is one
// transaction on the database's queue, all or nothing.
struct MomentRemoval {
    // Deletes the moments with their layers, player links, notes and cell colours, answering what
    // was removed (ids without a row are left out).
    static std::expected<std::vector<RemovedMoment>, DatabaseError> remove(DatabaseManager& database,
                                                                          const std::vector<std::string>& ids);
    // Puts removed moments back exactly as they were.
    static std::expected<void, DatabaseError> restore(DatabaseManager& database,
                                                      const std::vector<RemovedMoment>& removed);
    // Writes each moment's category and colour.
    static std::expected<void, DatabaseError> setCategoryStates(DatabaseManager& database,
                                                                const std::vector<MomentCategoryState>& states);
};

} // namespace vantorel
