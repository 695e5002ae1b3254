/*
 * Turns two chosen clips into the two sides of a compare. Moments, playlist rows and playbook
 * clips each have a builder that maps them to CompareSource values and hands the list to one
 * shared check, which refuses the whole set unless it is a pair of long enough clips. Moments and
 * playlist rows keep their own start and end times and leave fileURL unset; playbook clips get
 * times counted from the start of their extracted file.
 */
#include "records/CompareSource.h"

#include <cmath>
#include <filesystem>

#include <fmt/format.h>

#include "records/MomentLanes.h"
#include "records/TimeFormat.h"

namespace vantorel {

namespace {

constexpr int64_t kShortestMs = 50; // a clip must be longer than this to be compared
constexpr const char* kDefaultBadgeColour = "2979ff";

// The comparison is strict: 50 ms is refused, 51 ms passes. An end before the start gives a
// negative length and is refused too.
bool longEnough(const CompareSource& source) { return source.endMs - source.startMs > kShortestMs; }

// All or nothing: one short side drops both, so callers never have to handle a lone source.
std::optional<std::vector<CompareSource>> pair(std::vector<CompareSource> made) {
    if (made.size() != 2 || !longEnough(made[0]) || !longEnough(made[1])) return std::nullopt;
    return made;
}

// A moment whose id is missing from `numbers` gets no badge, and the builders then show a plain
// title instead.
std::optional<CompareSource::Badge> numberBadge(const Moment& moment, const CompareSource::Numbers& numbers) {
    const auto it = numbers.find(moment.id);
    if (it == numbers.end()) return std::nullopt;
    return CompareSource::Badge{MomentNumbering::label(moment.momentCategory, it->second),
                                moment.color.value_or(kDefaultBadgeColour)};
}

} // namespace

// Truncates, so 125.9 gives "2:05", and minutes don't carry into hours, so 3725 gives "62:05". The
// finite check has to come before the cast, because converting NaN or infinity to an integer is
// undefined.
std::string compareLengthText(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return "0:00";
    const auto whole = static_cast<long long>(seconds);
    return fmt::format("{}:{:02}", whole / 60, whole % 60);
}

// Running moments are skipped before the count is checked, so three moments with one still running
// make a valid pair.
std::optional<std::vector<CompareSource>> CompareSource::sources(const std::vector<Moment>& moments,
                                                                 const std::string& gameId,
                                                                 const std::optional<std::string>& gameName,
                                                                 const Numbers& numbers, int angle) {
    std::vector<CompareSource> made;
    for (const Moment& moment : moments) {
        if (!moment.endTimestampMs) continue; // still running: nothing to play yet
        CompareSource source;
        source.badge = numberBadge(moment, numbers);
        source.title = source.badge ? "" : moment.momentCategory;
        const int64_t end = *moment.endTimestampMs;
        // Halves away from zero.
        const double length = std::round(static_cast<double>(end - moment.startTimestampMs) / 1000.0);
        // The length is already rounded here, so 1500 ms shows as "0:02"; the other builders pass
        // the fraction on and show "0:01".
        source.detail = TimeFormat::clock(moment.startTimestampMs) + " \u00B7 " + compareLengthText(length);
        source.id = moment.id;
        source.gameId = gameId;
        source.gameName = gameName;
        source.startMs = moment.startTimestampMs;
        source.endMs = end;
        source.angle = angle;
        made.push_back(std::move(source));
    }
    return pair(std::move(made));
}

std::optional<std::vector<CompareSource>> CompareSource::sources(
    const std::vector<PlaylistClipWithMetadata>& rows, const std::unordered_map<std::string, std::string>& gameNames,
    const Numbers& numbers, int angle) {
    std::vector<CompareSource> made;
    for (const PlaylistClipWithMetadata& row : rows) {
        CompareSource source;
        if (row.moment) source.badge = numberBadge(*row.moment, numbers);
        const auto& override = row.override;
        const std::string shown = override && override->customTitle ? *override->customTitle : row.clip.title;
        // Needs the badge set first: a title that merely repeats the moment's category is dropped
        // when the badge shows it.
        source.title = source.badge && row.moment && shown == row.moment->momentCategory ? "" : shown;
        source.startMs = override && override->trimStartMs ? *override->trimStartMs : row.clip.startTimeMs;
        source.endMs = override && override->trimEndMs ? *override->trimEndMs : row.clip.endTimeMs;
        source.detail = compareLengthText(static_cast<double>(source.endMs - source.startMs) / 1000.0);
        source.id = row.clip.id;
        source.gameId = row.clip.gameId;
        if (const auto name = gameNames.find(row.clip.gameId); name != gameNames.end()) source.gameName = name->second;
        source.angle = angle;
        made.push_back(std::move(source));
    }
    return pair(std::move(made));
}

std::optional<CompareSource> CompareSource::source(const PlaybookClip& clip, const ClipMedia& media) {
    const auto file = media ? media(clip) : std::nullopt;
    if (!file) return std::nullopt;
    CompareSource source;
    // The extracted file starts at the clip's start.
    const int64_t length = clip.endTimeMs - clip.startTimeMs;
    // Trims are in game time, so the clip's start is subtracted; the start is then held at 0 or
    // above and the end at the file's length or below. A clip from 60000 to 75000 trimmed to 62000
    // and 80000 plays from 2000 to min(15000, 20000) = 15000, shown as "0:13".
    source.startMs = clip.trimStartMs ? std::max<int64_t>(0, *clip.trimStartMs - clip.startTimeMs) : 0;
    source.endMs = clip.trimEndMs ? std::min(length, *clip.trimEndMs - clip.startTimeMs) : length;
    if (clip.momentCategory && clip.momentNumber)
        source.badge = Badge{MomentNumbering::label(*clip.momentCategory, *clip.momentNumber),
                             clip.momentColorHex.value_or(kDefaultBadgeColour)};
    source.title = source.badge && clip.title == clip.momentCategory ? "" : clip.title;
    source.detail = compareLengthText(static_cast<double>(source.endMs - source.startMs) / 1000.0);
    source.id = clip.id ? *clip.id : std::filesystem::path(*file).filename().string();
    source.gameId = clip.gameId;
    source.gameName = clip.gameName;
    source.angle = 0;
    source.fileURL = *file;
    return source;
}

std::optional<std::vector<CompareSource>> CompareSource::sources(const std::vector<PlaybookClip>& clips,
                                                                 const ClipMedia& media) {
    // Checked first so that no file is looked up for a wrong number of clips.
    if (clips.size() != 2) return std::nullopt;
    std::vector<CompareSource> made;
    for (const PlaybookClip& clip : clips) {
        auto source = CompareSource::source(clip, media);
        if (!source) return std::nullopt;
        made.push_back(std::move(*source));
    }
    return pair(std::move(made));
}

} // namespace vantorel
