#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "records/Layer.h"
#include "records/Moment.h"
#include "support/Date.h"

namespace vantorel {

class Statement;

// The one column list of `tags` that every moment query selects and the moment insert writes.
// The decoder reads by position and the binder writes by position, so all three follow it.
struct MomentRow {
    static constexpr std::array<std::string_view, 13> kColumns = {
        "tag_id",     "game_id",     "tag_category", "start_timestamp_ms", "end_timestamp_ms",
        "duration_ms", "notes",      "created_at",   "modified_at",        "is_starred",
        "color",      "moment_button_id", "star_color"};

    // The list joined with ", ", each column preceded by `prefix` ("t.").
    static std::string columnList(std::string_view prefix = {});
    // "INSERT INTO tags (<list>) VALUES (?, … ?)" with 13 placeholders.
    static std::string insertSQL();

    // Columns 0 to 12 of a statement stepped onto a row; `layers` is left empty.
    static Moment decode(const Statement& st);
    // Binds a whole moment to a statement prepared from insertSQL(); `modifiedAt` replaces the
    // record's own.
    static void bind(const Moment& moment, Statement& st, Date modifiedAt);
};

// The six `labels` columns in the order every layer query selects them.
struct LayerRow {
    static constexpr std::string_view kColumns = "label_id, tag_id, label_type, timestamp_ms, value, created_at";
    static Layer decode(const Statement& st, int first = 0);
};

using LayersByMoment = std::unordered_map<std::string, std::vector<Layer>>;

} // namespace vantorel
