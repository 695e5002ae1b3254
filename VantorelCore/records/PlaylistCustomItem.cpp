/*
 * Stores the slides and videos placed between a playlist's clips and works out how long they play.
 * The trims and the full duration are kept as given; playbackWindow() combines them on each call,
 * and the effective duration is derived from that window. The JSON converters write the stored
 * members only, so neither derived value can go stale in a saved record.
 */
#include "records/PlaylistCustomItem.h"

#include <nlohmann/json.hpp>

#include "records/EnumText.h"
#include "records/MinutesSeconds.h"
#include "records/RecordJson.h"
#include "records/TimeFormat.h"

namespace vantorel {

namespace {

using namespace std::string_view_literals;

// These texts are the stored form, used for both writing and reading, so changing one would leave
// existing records with a text the table lacks.
constexpr std::pair<PlaylistItemType, std::string_view> kItemTypeNames[] = {{PlaylistItemType::slide, "slide"sv},
                                                                        {PlaylistItemType::video, "video"sv}};

} // namespace

std::string toString(PlaylistItemType type) { return enumtext::toRaw<PlaylistItemType>(kItemTypeNames, type); }
std::string labelKey(PlaylistItemType type) {
    return type == PlaylistItemType::slide ? "playlist.item.slide" : "playlist.item.video";
}
void to_json(nlohmann::json& j, PlaylistItemType type) { j = toString(type); }
void from_json(const nlohmann::json& j, PlaylistItemType& type) {
    type = enumtext::fromJson<PlaylistItemType>(kItemTypeNames, j);
}

std::pair<int64_t, int64_t> PlaylistCustomItem::playbackWindow() const {
    // The trims are in milliseconds and the duration in seconds. The returned pair is start and
    // end in milliseconds, as the division in effectiveDurationSeconds() shows.
    return MediaPlaybackWindow::clampedRange(trimStartMs, trimEndMs, durationSeconds);
}

double PlaylistCustomItem::effectiveDurationSeconds() const {
    const auto [start, end] = playbackWindow();
    // A window from 1,500 to 4,000 ms gives 2.5 seconds; dividing as double keeps the fraction.
    return (static_cast<double>(end) - static_cast<double>(start)) / 1000.0;
}

// Uses the full duration, so trimming an item does not change this text.
std::string PlaylistCustomItem::formattedDuration() const { return minutesSecondsText(durationSeconds); }

void to_json(nlohmann::json& j, const PlaylistCustomItem& i) {
    using recordjson::put;
    j = nlohmann::json::object();
    j["id"] = i.id;
    j["playlistId"] = i.playlistId;
    j["itemType"] = i.itemType;
    j["title"] = i.title;
    put(j, "notes", i.notes);
    put(j, "mediaPath", i.mediaPath);
    put(j, "mediaThumbnailPath", i.mediaThumbnailPath);
    j["durationSeconds"] = i.durationSeconds;
    j["displayOrder"] = i.displayOrder;
    put(j, "trimStartMs", i.trimStartMs);
    put(j, "trimEndMs", i.trimEndMs);
    j["createdAt"] = i.createdAt;
    put(j, "modifiedAt", i.modifiedAt);
}

// The title must be present but may be empty, which means the type's label is shown. Media paths
// are optional, so an item without media can be read.
void from_json(const nlohmann::json& j, PlaylistCustomItem& out) {
    using recordjson::optional;
    using recordjson::required;
    PlaylistCustomItem i;
    i.id = required<std::string>(j, "id");
    i.playlistId = required<std::string>(j, "playlistId");
    i.itemType = required<PlaylistItemType>(j, "itemType");
    i.title = required<std::string>(j, "title");
    i.notes = optional<std::string>(j, "notes");
    i.mediaPath = optional<std::string>(j, "mediaPath");
    i.mediaThumbnailPath = optional<std::string>(j, "mediaThumbnailPath");
    i.durationSeconds = required<double>(j, "durationSeconds");
    i.displayOrder = required<int64_t>(j, "displayOrder");
    i.trimStartMs = optional<int64_t>(j, "trimStartMs");
    i.trimEndMs = optional<int64_t>(j, "trimEndMs");
    i.createdAt = required<Date>(j, "createdAt");
    i.modifiedAt = optional<Date>(j, "modifiedAt");
    // Moved out only once every member has been read, so a throwing read leaves the caller's item
    // untouched.
    out = std::move(i);
}

} // namespace vantorel
