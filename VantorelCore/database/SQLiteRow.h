#pragma once

#include <array>
#include <string>
#include <string_view>

#include "records/Moment.h"
#include "support/Date.h"

namespace vantorel {

class Statement;

// The one mapping between a `Moment` and its `tags` row. The column order is the contract: the
// decoder reads by position and the binder writes by position.
struct SQLiteRow {
    static constexpr std::array<std::string_view, 13> momentColumns = {
        "tag_id",     "game_id",    "tag_category", "start_timestamp_ms", "end_timestamp_ms",
        "duration_ms", "notes",     "created_at",   "modified_at",        "is_starred",
        "color",      "moment_button_id", "star_color"};

    // "tag_id, game_id, …", each column prefixed with `alias` + "." when an alias is given.
    static std::string momentColumnList(std::string_view alias = {});
    // A statement just stepped onto a row whose columns 0 to 12 are `momentColumns`; layers stay empty.
    static Moment moment(const Statement& row);
    // "INSERT INTO tags (<the 13 columns>) VALUES (?, …)".
    static std::string insertMomentSQL();
    // Binds a whole moment to a statement from `insertMomentSQL`; `modifiedAt` replaces the moment's own.
    static void bindMoment(const Moment& moment, Statement& statement, Date modifiedAt);
};

} // namespace vantorel
