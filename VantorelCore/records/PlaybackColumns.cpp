/*
 * Builds and edits the ordered column list of a table, finding columns by their text key. Layer
 * groups and custom columns share one prefixed kind of key, so a custom column named like a group
 * is the same column. The order and the set of hidden keys are separate: hiding a column leaves it
 * in the order, and visible combines the two. The functions work on lists the caller passes in.
 */
#include "records/PlaybackColumns.h"

#include <algorithm>
#include <unordered_set>

#include "records/PlaybackRows.h"

namespace vantorel {

namespace {

struct Widths {
    double width, minWidth, maxWidth;
};

Widths widthsOf(std::string_view key) {
    if (key == "starred") return {36, 30, 50};
    if (key == "moment") return {120, 60, 10000};
    if (key == "originalMomentNum") return {130, 80, 10000};
    if (key == "startTime") return {90, 50, 10000};
    if (key == "duration") return {70, 40, 10000};
    if (key == "player") return {120, 60, 10000};
    if (key == "notes") return {200, 100, 10000};
    if (key == "actions") return {60, 40, 100};
    return {130, 60, 10000}; // a layer group or custom column
}

std::vector<CustomColumn> bySortOrder(std::vector<CustomColumn> columns) {
    // The sort is stable, so columns with equal sortOrder keep their given order. It works on a
    // copy and leaves the caller's list alone.
    std::stable_sort(columns.begin(), columns.end(),
                     [](const CustomColumn& a, const CustomColumn& b) { return a.sortOrder < b.sortOrder; });
    return columns;
}

// Returns -1 when the key is absent; callers must test for that before casting to an unsigned
// index.
ptrdiff_t indexOf(const std::vector<TableColumnDef>& order, std::string_view key) {
    const auto it = std::find_if(order.begin(), order.end(), [&](const TableColumnDef& c) { return c.id == key; });
    return it == order.end() ? -1 : it - order.begin();
}

// The result is a view into the given text, and is empty when the text holds nothing but white
// space.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\n\r\v\f");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\n\r\v\f");
    return text.substr(first, last - first + 1);
}

// Where a shown-again column goes: right after the first column of the first kind found, else
// first; notes before actions, actions and layers as the table keeps them.
size_t reinsertionIndex(const std::vector<TableColumnDef>& order, std::string_view key) {
    const auto after = [&](std::initializer_list<std::string_view> kinds) -> size_t {
        // The loop runs over the kinds, not the columns, so preference beats position. Showing
        // "player" again in the order moment, startTime, notes finds no duration, then startTime
        // at 1, and answers 2.
        for (std::string_view kind : kinds)
            if (const auto at = indexOf(order, kind); at >= 0) return static_cast<size_t>(at) + 1;
        return 0;
    };
    if (key == "starred") return 0;
    if (key == "moment") return after({"starred"});
    if (key == "originalMomentNum") return after({"moment"});
    if (key == "startTime") return after({"originalMomentNum", "moment"});
    if (key == "duration") return after({"startTime", "moment"});
    if (key == "player") return after({"duration", "startTime"});
    if (key == "notes") {
        const auto at = indexOf(order, "actions");
        return at >= 0 ? static_cast<size_t>(at) : order.size();
    }
    if (key == "actions") return order.size();
    // Any other key is taken as a layer column and gets the index of notes, which pushes notes one
    // place to the right.
    const auto notes = indexOf(order, "notes");
    return notes >= 0 ? static_cast<size_t>(notes) : order.size();
}

} // namespace

std::string PlaybackColumns::layerKey(std::string_view name) { return std::string(kLayerPrefix) + std::string(name); }

// A key without the prefix belongs to a fixed column and has no layer name.
std::optional<std::string> PlaybackColumns::layerName(std::string_view key) {
    if (!key.starts_with(kLayerPrefix)) return std::nullopt;
    return std::string(key.substr(kLayerPrefix.size()));
}

TableColumnDef PlaybackColumns::make(std::string_view key) {
    const Widths w = widthsOf(key);
    return {std::string(key), w.width, w.minWidth, w.maxWidth};
}

std::vector<TableColumnDef> PlaybackColumns::defaults(const std::vector<std::string>& layerGroups,
                                                      const std::vector<CustomColumn>& customColumns) {
    std::vector<TableColumnDef> order;
    // "starred" is not among the defaults, though widthsOf and reinsertionIndex both know its key.
    for (const char* key : {"moment", "originalMomentNum", "startTime", "duration", "player"})
        order.push_back(make(key));
    for (const std::string& group : layerGroups) order.push_back(make(layerKey(group)));
    for (const CustomColumn& column : bySortOrder(customColumns))
        if (std::find(layerGroups.begin(), layerGroups.end(), column.name) == layerGroups.end())
            order.push_back(make(layerKey(column.name)));
    order.push_back(make("notes"));
    order.push_back(make("actions"));
    return order;
}

// Only adds columns: one whose group or custom column is gone stays in the order. The result tells
// whether the order changed.
bool PlaybackColumns::syncLayerColumns(std::vector<TableColumnDef>& order, const std::vector<std::string>& layerGroups,
                                       const std::vector<CustomColumn>& customColumns) {
    std::unordered_set<std::string> present;
    for (const TableColumnDef& column : order)
        if (auto name = layerName(column.id)) present.insert(std::move(*name));
    std::vector<std::string> missing;
    const auto want = [&](const std::string& name) {
        // Checks the names already collected as well as those present, so a name that is both a
        // group and a custom column is added once.
        if (!present.contains(name) && std::find(missing.begin(), missing.end(), name) == missing.end())
            missing.push_back(name);
    };
    for (const std::string& group : layerGroups) want(group);
    for (const CustomColumn& column : customColumns) want(column.name);
    if (missing.empty()) return false;
    sortCanonically(missing);
    const auto notes = indexOf(order, "notes");
    // The index moves on with each insertion, so the new columns keep their sorted order. With
    // notes at 5 and A and B missing, A lands at 5, B at 6 and notes ends at 7.
    size_t at = notes >= 0 ? static_cast<size_t>(notes) : order.size();
    for (const std::string& name : missing) order.insert(order.begin() + static_cast<ptrdiff_t>(at++), make(layerKey(name)));
    return true;
}

// Gives the names in the order defaults uses: layer groups as passed, then custom columns by sort
// order. Checking against the growing list also drops custom columns that repeat each other.
std::vector<std::string> PlaybackColumns::layerColumnNames(const std::vector<std::string>& layerGroups,
                                                           const std::vector<CustomColumn>& customColumns) {
    std::vector<std::string> names = layerGroups;
    for (const CustomColumn& column : bySortOrder(customColumns))
        if (std::find(names.begin(), names.end(), column.name) == names.end()) names.push_back(column.name);
    return names;
}

// Does not look for an existing column of this name, so the caller must rule out a repeat.
void PlaybackColumns::insertLayerColumn(std::vector<TableColumnDef>& order, std::string_view name) {
    const auto notes = indexOf(order, "notes");
    const auto at = notes >= 0 ? order.begin() + notes : order.end();
    order.insert(at, make(layerKey(name)));
}

std::string PlaybackColumns::newColumnName(std::string_view typed, const std::vector<CustomColumn>& customColumns,
                                           const std::vector<std::string>& layerGroups) {
    // A typed name is used after trimming, without comparing it with the names in use; only
    // generated names are checked.
    if (const auto name = trimmed(typed); !name.empty()) return std::string(name);
    const auto taken = [&](const std::string& name) {
        return std::any_of(customColumns.begin(), customColumns.end(),
                           [&](const CustomColumn& c) { return c.name == name; }) ||
               std::find(layerGroups.begin(), layerGroups.end(), name) != layerGroups.end();
    };
    // Takes the lowest free number: with "Column 1" and "Column 3" in use the answer is "Column
    // 2". The loop ends because the lists of names are finite.
    for (size_t n = 1;; ++n) {
        std::string name = "Column " + std::to_string(n);
        if (!taken(name)) return name;
    }
}

void PlaybackColumns::toggleVisibility(std::vector<TableColumnDef>& order, std::set<std::string>& hidden,
                                       std::string_view key) {
    const std::string k(key);
    // Hiding only records the key, so the column's place and width remain in the order.
    if (!hidden.contains(k)) {
        hidden.insert(k);
        return;
    }
    hidden.erase(k);
    // A column still in the order reappears where it was, with its width. Only one that is absent
    // needs a new place, and it starts with the standard width.
    if (indexOf(order, key) >= 0) return;
    const size_t at = reinsertionIndex(order, key);
    order.insert(order.begin() + static_cast<ptrdiff_t>(at), make(key));
}

std::vector<VisibleTableColumn> PlaybackColumns::visible(const std::vector<TableColumnDef>& order,
                                                         const std::set<std::string>& hidden) {
    std::vector<VisibleTableColumn> shown;
    // The stored index is the position in the full order, not among the shown columns: with the
    // second of three columns hidden, the indexes are 0 and 2.
    for (size_t i = 0; i < order.size(); ++i)
        if (!hidden.contains(order[i].id)) shown.push_back({i, order[i]});
    return shown;
}

double PlaybackColumns::width(const std::vector<TableColumnDef>& order, std::string_view key) {
    const auto at = indexOf(order, key);
    return at >= 0 ? order[static_cast<size_t>(at)].width : kUnknownWidth;
}

// The width is stored as given, without applying the column's minimum and maximum, and an unknown
// key changes nothing.
void PlaybackColumns::setWidth(std::vector<TableColumnDef>& order, std::string_view key, double width) {
    if (const auto at = indexOf(order, key); at >= 0) order[static_cast<size_t>(at)].width = width;
}

// The fixed columns in their default order, without layer columns. The list is built on the first
// call and lives until the program ends, so callers may keep the reference.
const std::vector<std::string>& PlaybackColumns::baseKeys() {
    static const std::vector<std::string> keys{"moment", "originalMomentNum", "startTime", "duration",
                                               "player", "notes",             "actions"};
    return keys;
}

} // namespace vantorel
