/*
 * Works out what a playlist row or merged-list entry shows. A row resolves its title, bounds,
 * player and notes by asking the playlist's override first and then the clip, and derives its shot
 * texts from the layers. The totals add up these effective bounds, while PlaylistItemKind picks
 * between a clip row and a custom item and passes each question on to the one it holds. Nothing is
 * cached, so a changed override shows at the next call.
 */
#include "records/PlaylistClipWithMetadata.h"

#include <array>
#include <limits>

#include "records/Localized.h"
#include "records/MinutesSeconds.h"
#include "records/TimeFormat.h"
#include "support/Uuid.h"

namespace vantorel {

namespace {

constexpr std::array<std::string_view, 3> kPointTypes = {"1-Point", "2-Point", "3-Point"};
constexpr std::array<std::string_view, 2> kShotResults = {"Made", "Missed"};
constexpr std::array<std::string_view, 3> kShotOutcomes = {"Made", "Missed", "Turnover"};
// Twelve minutes, 720,000 ms.
constexpr int64_t kQuarterMs = 12 * 60 * 1000;

template <size_t N>
bool isOneOf(std::string_view text, const std::array<std::string_view, N>& set) {
    for (const auto s : set) {
        if (s == text) return true;
    }
    return false;
}

// The first layer whose type, or else whose value, is one of `set`: the matching text.
template <size_t N>
std::optional<std::string> firstMatching(const std::vector<Layer>& layers, const std::array<std::string_view, N>& set) {
    // Layer order decides, not the order of the set: layers valued "Missed" and then "Made" give
    // "Missed". Matching is exact, including case.
    for (const auto& layer : layers) {
        if (isOneOf(layer.layerType, set)) return layer.layerType;
        if (layer.value && isOneOf(*layer.value, set)) return *layer.value;
    }
    return std::nullopt;
}

} // namespace

std::string PlaylistClipWithMetadata::displayTitle() const {
    if (override && override->customTitle) return *override->customTitle;
    return clip.title;
}

// Each bound falls back on its own. A clip from 10,000 to 20,000 ms with only a trim start of
// 12,000 plays from 12,000 to 20,000. The two bounds are not checked against each other.
int64_t PlaylistClipWithMetadata::effectiveStartMs() const {
    return override && override->trimStartMs ? *override->trimStartMs : clip.startTimeMs;
}

int64_t PlaylistClipWithMetadata::effectiveEndMs() const {
    return override && override->trimEndMs ? *override->trimEndMs : clip.endTimeMs;
}

int64_t PlaylistClipWithMetadata::effectiveDurationMs() const {
    int64_t difference = 0;
    // The builtin returns true when the difference does not fit. That takes bounds of opposite
    // sign, so comparing them tells which limit to saturate to: an end of INT64_MAX and a start of
    // -1 give the maximum.
    if (!__builtin_sub_overflow(effectiveEndMs(), effectiveStartMs(), &difference)) return difference;
    return effectiveEndMs() > effectiveStartMs() ? std::numeric_limits<int64_t>::max()
                                                 : std::numeric_limits<int64_t>::min();
}

std::string PlaylistClipWithMetadata::formattedDuration() const { return TimeFormat::clock(effectiveDurationMs()); }

std::string PlaylistClipWithMetadata::shotSummary() const {
    if (layers.empty()) return "Shot";
    // Points and result are searched separately and may come from different layers: one valued
    // "3-Point" and another "Made" give "3-Point Made". A turnover is not among the results here,
    // so on its own it leaves "Shot".
    const std::string points = firstMatching(layers, kPointTypes).value_or("Shot");
    const auto result = firstMatching(layers, kShotResults);
    return result ? points + " " + *result : points;
}

std::string PlaylistClipWithMetadata::playersLabel() const {
    if (override && override->playerId) {
        // An override id that matches none of the row's players falls through to the full list.
        for (const auto& player : players) {
            if (idsEqual(player.id, *override->playerId)) return player.name;
        }
    }
    if (players.empty()) return "\u2014";
    std::string label;
    for (size_t i = 0; i < players.size(); ++i) {
        if (i) label += ", ";
        label += players[i].name;
    }
    return label;
}

std::string PlaylistClipWithMetadata::quarterLabel() const {
    return quarter ? "Q" + std::to_string(*quarter) : std::string("\u2014");
}

std::optional<Moment> PlaylistClipWithMetadata::resolvedMoment() const {
    // A joined moment is returned unchanged; the override's title goes only into the moment made
    // from the clip.
    if (moment) return moment;
    return clip.syntheticMoment(override ? override->customTitle : std::nullopt);
}

const std::string& PlaylistClipWithMetadata::resolvedNotes() const {
    // Static because the method returns a reference; a local string would be gone by the time the
    // caller read it.
    static const std::string none;
    if (override && override->notesOverride) return *override->notesOverride;
    // The clip's notes are a plain string, so empty counts as missing here, unlike the override's
    // optional notes above.
    if (!clip.notes.empty()) return clip.notes;
    if (moment && moment->notes) return *moment->notes;
    return none;
}

std::optional<std::string> PlaylistClipWithMetadata::outcomeOf(const std::vector<Layer>& layers) {
    return firstMatching(layers, kShotOutcomes);
}

int64_t PlaylistClipWithMetadata::quarterOf(int64_t startMs) {
    // Upper limits are exclusive: 719,999 ms is quarter 1 and 720,000 ms is quarter 2. Negative
    // starts count as 1, and everything from 2,160,000 ms on as 4.
    if (startMs < kQuarterMs) return 1;
    if (startMs < 2 * kQuarterMs) return 2;
    if (startMs < 3 * kQuarterMs) return 3;
    return 4;
}

double totalDurationSeconds(const std::vector<PlaylistClipWithMetadata>& rows) {
    double total = 0;
    // Bounds become doubles before the subtraction, so extreme values cannot overflow an integer.
    // A row that ends before it starts lowers the total.
    for (const auto& row : rows)
        total += (static_cast<double>(row.effectiveEndMs()) - static_cast<double>(row.effectiveStartMs())) / 1000.0;
    return total;
}

std::string formattedTotalDuration(const std::vector<PlaylistClipWithMetadata>& rows) {
    return minutesSecondsText(totalDurationSeconds(rows));
}

// The variant holds one of two kinds, so customItem() is dereferenced without a check once
// clipRow() is null. The methods below rely on the same rule.
std::string PlaylistItemKind::id() const {
    if (const auto* row = clipRow()) return "clip-" + row->clip.id;
    return "custom-" + customItem()->id;
}

std::string PlaylistItemKind::title(std::string_view locale) const {
    if (const auto* row = clipRow()) return row->displayTitle();
    const auto* item = customItem();
    // Only custom items fall back to their type's label; a clip with an empty title keeps it.
    if (!item->title.empty()) return item->title;
    return Localized::string(labelKey(item->itemType), locale);
}

std::string PlaylistItemKind::title() const { return title(Localized::currentLocale()); }

std::string PlaylistItemKind::slideTitle(std::string_view locale) {
    return Localized::string(labelKey(PlaylistItemType::slide), locale);
}

double PlaylistItemKind::durationSeconds() const {
    // Ignores the override's trims, so it can differ from the row's own formattedDuration(), which
    // uses the effective bounds.
    if (const auto* row = clipRow()) return row->clip.duration();
    return customItem()->durationSeconds;
}

std::string PlaylistItemKind::formattedDuration() const { return minutesSecondsText(durationSeconds()); }

std::string PlaylistItemKind::badge() const {
    if (isClip()) return "CLIP";
    return customItem()->itemType == PlaylistItemType::slide ? "SLIDE" : "VIDEO";
}

} // namespace vantorel
