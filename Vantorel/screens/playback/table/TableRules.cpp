/*
 * Stateless rules behind the moments table. A column key is the common currency: the key functions
 * turn it into a sort key or a sort-mode key, the default definitions are built from it, and the
 * editing functions test it to find the cells that take text. Colours go from hex text to
 * fractions between 0 and 1, are adjusted for the theme and can be written back as hex. The caller
 * passes in what a function needs and gets a new value back, except that a header click edits the
 * caller's sort stack in place.
 */
#include "screens/playback/table/TableRules.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <fmt/format.h>

#include "records/MomentLanes.h"

namespace vantorel {

namespace {

using Kind = PlaybackTableColumn::Kind;

constexpr double kDefaultMaxWidth = 10000;

} // namespace

bool isLayerColumnKey(std::string_view key) { return key.starts_with(kLayerColumnPrefix); }

// The prefix keeps a layer named "notes" ("layer:notes") apart from the built-in notes column.
std::string layerColumnKey(std::string_view layerType) {
    return std::string(kLayerColumnPrefix) + std::string(layerType);
}

std::string layerTypeOfKey(std::string_view key) {
    // Without the prefix test, substr would cut six characters off a built-in key. The bare key
    // "layer:" also gives an empty type, so test with isLayerColumnKey rather than for an empty
    // result.
    return isLayerColumnKey(key) ? std::string(key.substr(kLayerColumnPrefix.size())) : std::string();
}

std::optional<PlaybackTableColumn> sortColumnForKey(std::string_view key) {
    if (isLayerColumnKey(key)) return PlaybackTableColumn{Kind::layerType, layerTypeOfKey(key)};
    if (key == "moment") return PlaybackTableColumn::of(Kind::momentName);
    if (key == "originalMomentNum") return PlaybackTableColumn::of(Kind::originalMomentNum);
    if (key == "startTime") return PlaybackTableColumn::of(Kind::startTime);
    if (key == "duration") return PlaybackTableColumn::of(Kind::duration);
    if (key == "notes") return PlaybackTableColumn::of(Kind::notes);
    return std::nullopt;
}

std::optional<std::string> sortModeKeyForColumn(std::string_view key) {
    // The mode key joins with an underscore where the column key has a colon: "layer:Shot" gives
    // "layer_Shot".
    if (isLayerColumnKey(key)) return "layer_" + layerTypeOfKey(key);
    if (key == "moment") return std::string("momentName");
    if (key == "notes") return std::string("notes");
    return std::nullopt;
}

// From [A ascending, B descending], clicks on B give [B ascending, A ascending], then [B
// descending, A ascending], then [A ascending]. The column must not refer to an element of the
// stack, because erase and insert move the elements while it is still needed.
void clickSortStack(std::vector<MomentsTableData::SortKey>& stack, const PlaybackTableColumn& column) {
    const auto it = std::ranges::find(stack, column, &MomentsTableData::SortKey::first);
    if (it == stack.end()) {
        stack.insert(stack.begin(), {column, true});
    } else if (it != stack.begin()) {
        stack.erase(it);
        stack.insert(stack.begin(), {column, true});
    } else if (it->second) {
        it->second = false;
    } else {
        stack.erase(it);
    }
}

std::vector<TableColumnDef> defaultTableColumns() {
    // The numbers are the starting width, the minimum and the maximum.
    return {
        {"starred", 30, 30, kDefaultMaxWidth},        {"moment", 150, 80, kDefaultMaxWidth},
        {"originalMomentNum", 120, 70, kDefaultMaxWidth}, {"startTime", 80, 60, kDefaultMaxWidth},
        {"duration", 70, 55, kDefaultMaxWidth},       {"player", 140, 80, kDefaultMaxWidth},
        {"notes", 220, 80, kDefaultMaxWidth},         {"actions", 60, 40, 100},
    };
}

TableColumnDef layerColumnDef(std::string_view layerType) {
    return {layerColumnKey(layerType), 130, 60, kDefaultMaxWidth};
}

std::string clockText(double seconds) {
    // This test must come before the cast, since converting NaN or infinity to an integer is
    // undefined. Minutes do not roll over into hours: 125.9 gives "2:05" and 3725 gives "62:05".
    if (!std::isfinite(seconds) || seconds < 0) return "0:00";
    const auto whole = static_cast<long long>(seconds);
    return fmt::format("{}:{:02}", whole / 60, whole % 60);
}

std::optional<MomentNumberBadge> MomentNumberBadge::make(const Moment* moment,
                                                         const std::unordered_map<std::string, int>& numbers) {
    if (moment == nullptr) return std::nullopt;
    const auto it = numbers.find(moment->id);
    if (it == numbers.end()) return std::nullopt;
    return MomentNumberBadge{MomentNumbering::label(moment->momentCategory, it->second),
                             moment->color.value_or("2979ff")};
}

// Punctuation and spaces are dropped first, so "#FF5252" and "ff5252" read alike. A fourth pair is
// the alpha; with six digits it stays 255. Three-digit shorthand is refused.
std::optional<Rgba> rgbaFromHex(std::string_view hex) {
    std::string digits;
    for (char c : hex)
        if (std::isalnum(static_cast<unsigned char>(c))) digits += c;
    if (digits.size() != 6 && digits.size() != 8) return std::nullopt;
    unsigned value[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < digits.size() / 2; ++i) {
        const std::string pair = digits.substr(i * 2, 2);
        char* end = nullptr;
        const unsigned long v = std::strtoul(pair.c_str(), &end, 16);
        // The filter above lets through letters beyond f. strtoul stops at those, so a pair such
        // as "1g" ends early and rejects the whole text.
        if (end != pair.c_str() + 2) return std::nullopt;
        value[i] = static_cast<unsigned>(v);
    }
    return Rgba{value[0] / 255.0, value[1] / 255.0, value[2] / 255.0, value[3] / 255.0};
}

std::string hexOf(const Rgba& colour) {
    // Clamping first keeps each component to two digits; 0.5 becomes 128, written "80". Alpha is
    // dropped.
    auto byte = [](double c) { return static_cast<int>(std::lround(std::clamp(c, 0.0, 1.0) * 255)); };
    return fmt::format("{:02x}{:02x}{:02x}", byte(colour.r), byte(colour.g), byte(colour.b));
}

Rgba contrastAdjusted(const Rgba& colour, bool isLightMode) {
    double r = colour.r, g = colour.g, b = colour.b;
    const double luminance = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    if (isLightMode) {
        if (luminance > 0.45) {
            // One factor for all three components keeps their proportions. White has luminance 1,
            // so it becomes grey 0.4; colours at or below 0.45 stay as they are.
            const double m = 0.4 / std::max(luminance, 0.001);
            r *= m, g *= m, b *= m;
        }
    } else if (luminance < 0.5) {
        // Mixing toward white by t moves the luminance L to L + (1 - L) * t, and this t makes that
        // 0.66. Black gets t = 0.66. For components within 0 to 1 the cap of 0.85 is not reached.
        const double t = std::min((0.66 - luminance) / std::max(1 - luminance, 0.001), 0.85);
        r += (1 - r) * t, g += (1 - g) * t, b += (1 - b) * t;
    }
    // NaN fails every comparison, so clamping alone would not remove it.
    auto clamp = [](double c) { return std::isnan(c) ? 0.0 : std::clamp(c, 0.0, 1.0); };
    return {clamp(r), clamp(g), clamp(b), colour.a};
}

std::optional<Rgba> modeTextColor(std::string_view storedMode, bool isLightMode) {
    // The mode colour is adjusted too: "white" on the light theme comes out as grey 0.4, and
    // "black" on the dark theme as grey 0.66.
    if (storedMode == "white") return contrastAdjusted({1, 1, 1, 1}, isLightMode);
    if (storedMode == "black") return contrastAdjusted({0, 0, 0, 1}, isLightMode);
    return std::nullopt;
}

const std::vector<NamedColor>& columnTextColorPalette() {
    static const std::vector<NamedColor> palette = {
        {"Red", "ff5252"},  {"Orange", "ff9800"}, {"Yellow", "ffd700"}, {"Green", "4caf50"},
        {"Blue", "2979ff"}, {"Purple", "9c27b0"}, {"White", "ffffff"},  {"Black", "000000"},
    };
    return palette;
}

std::vector<int> editableColumns(const std::vector<TableColumnDef>& columns, const std::set<std::string>& hidden) {
    std::vector<int> editable;
    // Indices count hidden columns as well, so they stay valid for the full column list.
    for (size_t i = 0; i < columns.size(); ++i) {
        const std::string& key = columns[i].id;
        if (hidden.contains(key)) continue;
        if (isLayerColumnKey(key) || key == "notes") editable.push_back(static_cast<int>(i));
    }
    return editable;
}

std::optional<int> adjacentEditableColumn(const std::vector<TableColumnDef>& columns,
                                          const std::set<std::string>& hidden, int from, bool backward) {
    // The indices ascend, so the first match in the walking direction is the nearest. With {2, 6,
    // 8} and from = 6, forward gives 8 and backward 2. The starting column need not be editable
    // itself.
    const auto editable = editableColumns(columns, hidden);
    if (backward) {
        for (auto it = editable.rbegin(); it != editable.rend(); ++it)
            if (*it < from) return *it;
    } else {
        for (int index : editable)
            if (index > from) return index;
    }
    return std::nullopt;
}

PlayerOffer offeredPlayers(const std::optional<std::string>& teamId, const std::vector<PlayerInfo>& players,
                           const std::vector<PlayerInfo>& linked) {
    if (!teamId) return {{}, "Select a team first"};
    std::vector<PlayerInfo> team;
    for (const PlayerInfo& player : players)
        if (player.teamId == *teamId) team.push_back(player);
    // Checked before the links, so an empty team is not reported as one whose players are all
    // linked.
    if (team.empty()) return {{}, "No players in this team"};
    std::unordered_set<std::string> linkedIds;
    for (const PlayerInfo& player : linked) linkedIds.insert(player.id);
    PlayerOffer offer;
    // Moving is fine here because team holds copies; the caller's roster stays intact.
    for (PlayerInfo& player : team)
        if (!linkedIds.contains(player.id)) offer.players.push_back(std::move(player));
    if (offer.players.empty()) offer.message = "All players already linked";
    return offer;
}

std::optional<double> revealAnchorY(double rowMinY, double rowMaxY, double height) {
    // Avoids dividing by zero before the view has a height.
    if (height <= 0) return 0.5;
    // The top is tested first, so a row too tall for the view shows its start. With height 400, a
    // row starting at 20 gives 55 / 400 = 0.1375, and one starting lower but ending at 390 gives
    // 370 / 400 = 0.925.
    if (rowMinY < kPinnedHeaderHeight) return 55.0 / height;
    if (rowMaxY > height - 25) return (height - 30) / height;
    return std::nullopt;
}

double resizedColumnWidth(double startWidth, double translation, double minWidth, double maxWidth) {
    // A 60 wide column limited to 40 and 100 and dragged by 80 stops at 100.
    return std::min(maxWidth, std::max(minWidth, startWidth + translation));
}

} // namespace vantorel
