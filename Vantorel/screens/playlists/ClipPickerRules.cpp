/*
 * Holds the clip pickers' decisions as free functions over plain values: which rows a query
 * leaves, what ticking does and how counts and totals read. Rows are named by position or id, so
 * callers keep the clips and the ticked set, and a tick survives a search that hides its row.
 * Totals are summed in milliseconds and end in one formatter, minutesSeconds. FilterChoices
 * gathers the filter sheet's state and turns it into a PlaylistFilters value.
 */
#include "screens/playlists/ClipPickerRules.h"

#include <cmath>
#include <numeric>

#include <fmt/format.h>

#include "screens/playlists/PlaylistScreenRules.h"
#include "services/AppLanguage.h"

namespace vantorel::ClipPickerRules {

namespace {
// Just below the int64_t maximum of about 9.22e18, so a double clamped to it can be cast; casting
// one out of range is undefined.
constexpr double kLargestMs = 9e18;
} // namespace

QString clipCountText(int64_t count, bool selected) {
    const char* key = count == 1 ? (selected ? "%lld clip selected" : "%lld clip")
                                 : (selected ? "%lld clips selected" : "%lld clips");
    return AppLanguage::string(key, std::nullopt, {static_cast<long long>(count)});
}

// Case is folded on both sides, so "GOAL" finds "Goal"; an empty query keeps every row.
std::vector<size_t> filtered(const std::vector<ClipPickerRow>& rows, const QString& query) {
    std::vector<size_t> shown;
    shown.reserve(rows.size());
    const QString lowered = query.toLower();
    for (size_t i = 0; i < rows.size(); ++i)
        if (lowered.isEmpty() || QString::fromStdString(rows[i].searchText).toLower().contains(lowered))
            shown.push_back(i);
    return shown;
}

bool allSelected(const std::vector<std::string>& listed, const std::set<std::string>& selected) {
    if (listed.empty()) return false;
    return std::ranges::all_of(listed, [&](const std::string& id) { return selected.contains(id); });
}

// With A and B listed and A and C ticked, a first call gives A, B, C and a second leaves C.
void toggleAll(const std::vector<std::string>& listed, std::set<std::string>& selected) {
    if (allSelected(listed, selected)) {
        for (const auto& id : listed) selected.erase(id);
    } else {
        selected.insert(listed.begin(), listed.end());
    }
}

// erase returns how many ids it removed, so 0 means the id was not ticked and has to go in.
void toggle(const std::string& id, std::set<std::string>& selected) {
    if (!selected.erase(id)) selected.insert(id);
}

std::vector<size_t> chosen(const std::vector<std::string>& ids, const std::set<std::string>& selected) {
    std::vector<size_t> out;
    for (size_t i = 0; i < ids.size(); ++i)
        if (selected.contains(ids[i])) out.push_back(i);
    return out;
}

ClipPickerRow describe(const PlaylistClipWithMetadata& entry) {
    ClipPickerRow row;
    row.title = entry.displayTitle();
    if (entry.moment) row.subtitle = entry.moment->momentCategory;
    row.isStarred = entry.clip.isStarred;
    row.durationText = PlaylistScreenRules::clockText(entry.effectiveDurationMs());
    row.searchText = row.title + " " + entry.resolvedNotes();
    return row;
}

std::string tagLine(const Clip& clip) {
    std::string line;
    for (const auto& tag : clip.tags) {
        if (!line.empty()) line += " \u00b7 ";
        line += tag;
    }
    return line;
}

// Minutes are not split into hours: 3,661,000 ms gives 61 minutes and 3661 - 3660 = 1 second, so
// "61:01".
std::string minutesSeconds(int64_t totalMs) {
    const int64_t minutes = totalMs / 60000;
    const int64_t seconds = totalMs / 1000 - minutes * 60;
    return fmt::format("{}:{:02}", minutes, seconds);
}

std::string totalDurationText(const std::vector<Clip>& clips) {
    int64_t total = 0;
    for (const Clip& clip : clips) total += clip.endTimeMs - clip.startTimeMs;
    return minutesSeconds(total);
}

std::string exportDurationText(const std::vector<PlaylistClipWithMetadata>& entries,
                               const std::vector<PlaylistCustomItem>& items) {
    int64_t total = 0;
    for (const auto& entry : entries) total += entry.effectiveDurationMs();
    for (const auto& item : items) {
        const double ms = item.durationSeconds * 1000.0;
        // A NaN or infinite duration is left out of the sum, since neither can be cast to an
        // integer.
        if (std::isfinite(ms)) total += static_cast<int64_t>(std::clamp(ms, -kLargestMs, kLargestMs));
    }
    return minutesSeconds(total);
}

int FilterChoices::activeCount() const {
    return int(!categories.empty()) + int(!layers.empty()) + int(!quarters.empty()) + int(!outcomes.empty()) +
           int(!playerIds.empty()) + int(useDuration);
}

// From the default 0 to 60, a minimum of 75 lifts the maximum to 75 as well.
void FilterChoices::setMinDuration(double seconds) {
    minDuration = seconds;
    if (minDuration > maxDuration) maxDuration = minDuration;
}

void FilterChoices::setMaxDuration(double seconds) {
    maxDuration = seconds;
    if (maxDuration < minDuration) minDuration = maxDuration;
}

void FilterChoices::clear() { *this = FilterChoices{}; }

PlaylistFilters FilterChoices::filters(const std::vector<PlaylistFilterPlayer>& players) const {
    // A set hands its values over sorted, whatever order they were ticked in; an empty one becomes
    // nullopt, which leaves the group unset.
    const auto listOf = [](const std::set<std::string>& values) {
        return values.empty() ? std::nullopt : std::optional(std::vector<std::string>(values.begin(), values.end()));
    };
    PlaylistFilters out;
    if (!playerIds.empty()) out.playerIds = PlaylistFilterPlayer::choices(playerIds, players);
    out.momentCategories = listOf(categories);
    out.layerTypes = listOf(layers);
    if (!quarters.empty()) out.quarters = std::vector<int64_t>(quarters.begin(), quarters.end());
    out.outcomes = listOf(outcomes);
    // The bounds keep their values while the switch is off but do not reach the filters.
    if (useDuration) {
        out.minDuration = minDuration;
        out.maxDuration = maxDuration;
    }
    return out;
}

std::string playerChipTitle(const PlaylistFilterPlayer& player) {
    return player.number ? "#" + std::to_string(*player.number) + " " + player.name : player.name;
}

} // namespace vantorel::ClipPickerRules
