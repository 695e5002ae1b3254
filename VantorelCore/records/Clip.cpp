/*
 * Derives a clip's length and time labels, builds a moment from a clip, and converts clips to and
 * from JSON. Times are kept as whole milliseconds and turned into seconds only for display or
 * duration. The moment is a new record that copies the clip's game and time range; it is returned,
 * not stored, and the clip stays unchanged.
 */
#include "records/Clip.h"

#include <nlohmann/json.hpp>

#include "records/MinutesSeconds.h"
#include "records/Moment.h"
#include "records/RecordJson.h"
#include "support/Uuid.h"

namespace vantorel {

// Fractions are kept: 1000 to 3500 gives 2.5. An end before the start gives a negative length, as
// nothing here orders the two.
double Clip::duration() const {
    // In double: the int64 difference of extreme stored values would overflow.
    return (static_cast<double>(endTimeMs) - static_cast<double>(startTimeMs)) / 1000.0;
}

std::string Clip::formattedStart() const {
    const int64_t minutes = startTimeMs / 60000;
    // Integer division drops the milliseconds: 125400 gives 2 minutes and 5 seconds, and 125 is
    // passed on.
    const int64_t seconds = startTimeMs / 1000 - minutes * 60;
    return minutesSecondsText(minutes * 60 + seconds);
}

std::string Clip::formattedDuration() const { return minutesSecondsText(duration()); }

std::optional<Moment> Clip::syntheticMoment(const std::optional<std::string>& category) const {
    // A given category replaces the title even when it is empty, so an empty category yields no
    // moment rather than falling back to the title.
    const std::string& name = category ? *category : title;
    if (name.empty()) return std::nullopt;
    Moment m;
    // A fresh id on each call: two moments made from the same clip differ in id, and neither
    // carries the clip's own.
    m.id = newUuidString();
    m.gameId = gameId;
    m.momentCategory = name;
    m.startTimestampMs = startTimeMs;
    m.endTimestampMs = endTimeMs;
    m.createdAt = Date::now();
    return m;
}

void to_json(nlohmann::json& j, const Clip& c) {
    j = nlohmann::json::object();
    j["id"] = c.id;
    j["gameId"] = c.gameId;
    j["startTimeMs"] = c.startTimeMs;
    j["endTimeMs"] = c.endTimeMs;
    j["title"] = c.title;
    j["notes"] = c.notes;
    j["tags"] = c.tags;
    recordjson::put(j, "thumbnailPath", c.thumbnailPath);
    j["createdAt"] = c.createdAt;
    recordjson::put(j, "modifiedAt", c.modifiedAt);
    j["isStarred"] = c.isStarred;
}

void from_json(const nlohmann::json& j, Clip& out) {
    using recordjson::required;
    // Filled completely before out is touched, so an exception while reading keeps the caller's
    // clip intact.
    Clip c;
    c.id = required<std::string>(j, "id");
    c.gameId = required<std::string>(j, "gameId");
    c.startTimeMs = required<int64_t>(j, "startTimeMs");
    c.endTimeMs = required<int64_t>(j, "endTimeMs");
    c.title = required<std::string>(j, "title");
    c.notes = required<std::string>(j, "notes");
    c.tags = required<std::vector<std::string>>(j, "tags");
    c.thumbnailPath = recordjson::optional<std::string>(j, "thumbnailPath");
    c.createdAt = required<Date>(j, "createdAt");
    c.modifiedAt = recordjson::optional<Date>(j, "modifiedAt");
    c.isStarred = required<bool>(j, "isStarred");
    out = std::move(c);
}

} // namespace vantorel
