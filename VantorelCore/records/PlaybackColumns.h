#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "records/CustomColumn.h"

namespace vantorel {

// One column of the moments table. `id` is its key: "moment", "originalMomentNum", "startTime",
// "duration", "player", "notes", "actions", "starred", or "layer:" and a layer group or custom
// column name.
struct TableColumnDef {
    std::string id;
    double width = 0;
    double minWidth = 0;
    double maxWidth = 0;
    bool operator==(const TableColumnDef&) const = default;
};

// A shown column with its place among all columns (hidden ones counted).
struct VisibleTableColumn {
    size_t index = 0;
    TableColumnDef def;
};

// The column list of the playback screen's table, kept in memory per window: the default set,
// layer columns kept in step with the data, custom columns, hiding and widths.
struct PlaybackColumns {
    static constexpr std::string_view kLayerPrefix = "layer:";
    static constexpr double kUnknownWidth = 100;
    static constexpr const char* kNewColumnColorHex = "9a9a9a";

    static std::string layerKey(std::string_view name);
    // The layer name of a "layer:" key.
    static std::optional<std::string> layerName(std::string_view key);
    // A column of that key with its kind's widths.
    static TableColumnDef make(std::string_view key);

    // moment, number, start, duration, player, the layer groups, the custom columns not among
    // them (by sort order), notes, actions.
    static std::vector<TableColumnDef> defaults(const std::vector<std::string>& layerGroups,
                                                const std::vector<CustomColumn>& customColumns);
    // Inserts the missing layer columns, sorted, before notes (else at the end); true when any.
    static bool syncLayerColumns(std::vector<TableColumnDef>& order, const std::vector<std::string>& layerGroups,
                                 const std::vector<CustomColumn>& customColumns);
    // The layer groups, then the custom column names (by sort order) not among them.
    static std::vector<std::string> layerColumnNames(const std::vector<std::string>& layerGroups,
                                                     const std::vector<CustomColumn>& customColumns);
    // A layer column before the first notes column, else at the end.
    static void insertLayerColumn(std::vector<TableColumnDef>& order, std::string_view name);
    // The name a new custom column gets: the trimmed text, or else the first "Column N" that no
    // custom column or layer group carries yet.
    static std::string newColumnName(std::string_view typed, const std::vector<CustomColumn>& customColumns,
                                     const std::vector<std::string>& layerGroups);

    // Hides a shown column; shows a hidden one, putting a dropped one back at its kind's place.
    static void toggleVisibility(std::vector<TableColumnDef>& order, std::set<std::string>& hidden,
                                 std::string_view key);
    static std::vector<VisibleTableColumn> visible(const std::vector<TableColumnDef>& order,
                                                   const std::set<std::string>& hidden);
    static double width(const std::vector<TableColumnDef>& order, std::string_view key);
    static void setWidth(std::vector<TableColumnDef>& order, std::string_view key, double width);

    // The seven base columns the configuration lists, in its order.
    static const std::vector<std::string>& baseKeys();
};

} // namespace vantorel
