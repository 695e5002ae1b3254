#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QString>

#include "records/Moment.h"
#include "records/PlayerInfo.h"
#include "state/MomentsTableData.h"

namespace vantorel {

// The moments table's rules that need no widget: column keys, sorting by header, times as the
// cells write them, text colours made legible on either theme, which cells edit, which players a
// team offers, and where a row scrolls to.

// True when the range holds the value (after the projection).
template <typename Range, typename Value, typename Projection = std::identity>
bool holds(const Range& range, const Value& value, Projection projection = {}) {
    return std::ranges::find(range, value, projection) != std::ranges::end(range);
}

// ---- Column keys ("moment", "startTime", ..., "layer:" + a layer type) ----
inline constexpr std::string_view kLayerColumnPrefix = "layer:";
bool isLayerColumnKey(std::string_view key);
std::string layerColumnKey(std::string_view layerType);
std::string layerTypeOfKey(std::string_view key); // empty for a built-in column

// The sort key a header sorts by; none for the star, player and actions columns.
std::optional<PlaybackTableColumn> sortColumnForKey(std::string_view key);
// The key a column's sort mode is kept under ("momentName", "notes", "layer_" + type); none for
// columns without a mode.
std::optional<std::string> sortModeKeyForColumn(std::string_view key);
// A header click: new keys go first ascending, a secondary key becomes first ascending, the first
// flips to descending and then leaves the stack.
void clickSortStack(std::vector<MomentsTableData::SortKey>& stack, const PlaybackTableColumn& column);

// The default columns: actions 60 wide within 40…100, the rest up to 10000.
std::vector<TableColumnDef> defaultTableColumns();
// A new layer or custom column's definition.
TableColumnDef layerColumnDef(std::string_view layerType);

// ---- Times ----
// Seconds as "m:ss", truncated; negative, infinite or NaN reads "0:00".
std::string clockText(double seconds);

// A moment's numbered label for other screens; none without a moment or a number for it.
struct MomentNumberBadge {
    std::string text;
    std::string colorHex;
    bool operator==(const MomentNumberBadge&) const = default;

    static std::optional<MomentNumberBadge> make(const Moment* moment,
                                                 const std::unordered_map<std::string, int>& numbers);
};

// ---- Colours ----
struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
    bool operator==(const Rgba&) const = default;
};
std::optional<Rgba> rgbaFromHex(std::string_view hex);
std::string hexOf(const Rgba& colour); // for tests: six lower-case digits, components rounded
// A user-chosen text colour made legible: on the light theme bright colours darken to
// luminance 0.4, on the dark theme dark colours lighten toward luminance 0.66.
Rgba contrastAdjusted(const Rgba& colour, bool isLightMode);

// "tableTextColorMode": "white" or "black" give every cell one colour; anything else none.
inline constexpr const char* kTableTextColorModeKey = "tableTextColorMode";
inline constexpr const char* kTableWrapsTextKey = "momentsTableWrapsText";
std::optional<Rgba> modeTextColor(std::string_view storedMode, bool isLightMode);

struct NamedColor {
    const char* name;
    const char* hex;
};
// The swatches of "Column Text Color", in menu order (the popped-out table leaves out Black).
const std::vector<NamedColor>& columnTextColorPalette();

// ---- Editing ----
// The layer and notes columns that are not hidden, as indices into `columns`.
std::vector<int> editableColumns(const std::vector<TableColumnDef>& columns, const std::set<std::string>& hidden);
// The next (or previous) editable column after `from`; none at either end (no wrap).
std::optional<int> adjacentEditableColumn(const std::vector<TableColumnDef>& columns,
                                          const std::set<std::string>& hidden, int from, bool backward);

// ---- Players ----
// What the add menu of a moment's players offers for a team: the team's players not yet linked,
// in roster order, or the one message shown instead.
struct PlayerOffer {
    std::vector<PlayerInfo> players;
    std::optional<std::string> message; // "Select a team first", "No players in this team", "All players already linked"
};
PlayerOffer offeredPlayers(const std::optional<std::string>& teamId, const std::vector<PlayerInfo>& players,
                           const std::vector<PlayerInfo>& linked);

// ---- Columns ----
// A column dragged over another takes its place; the ones between shift by one.
template <typename T, typename Id>
bool moveOnto(std::vector<T>& items, const Id& dragged, const Id& target, Id T::*id) {
    if (dragged == target) return false;
    const auto from = std::ranges::find(items, dragged, id);
    const auto to = std::ranges::find(items, target, id);
    if (from == items.end() || to == items.end()) return false;
    T moving = *from;
    const auto toIndex = to - items.begin();
    items.erase(from);
    items.insert(items.begin() + toIndex, std::move(moving));
    return true;
}
// A column width during a resize drag: within the bounds, the maximum winning.
double resizedColumnWidth(double startWidth, double translation, double minWidth, double maxWidth);

// ---- Confirmations ----
// Texts of a confirmation, already in the chosen language.
struct ConfirmationText {
    QString title;
    QString message;
    QString confirm;
};

// ---- Rows ----
// Keyboard reveal: the vertical anchor (fraction of the height) that brings a partly hidden row
// into view, 55 below the top or 30 above the bottom; none when the row is visible.
std::optional<double> revealAnchorY(double rowMinY, double rowMaxY, double height);
inline constexpr double kPinnedHeaderHeight = 50;

} // namespace vantorel
