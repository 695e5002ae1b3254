#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "records/MediaTime.h"
#include "support/Date.h"

namespace vantorel {

struct Moment;

// A span of one game's video kept for playlists, exports and the clip player.
struct Clip {
    std::string id;
    std::string gameId;
    int64_t startTimeMs = 0;
    int64_t endTimeMs = 0;
    std::string title;
    std::string notes;
    std::vector<std::string> tags;
    std::optional<std::string> thumbnailPath;
    Date createdAt;
    std::optional<Date> modifiedAt;
    bool isStarred = false;

    // Length in seconds, end minus start.
    double duration() const;
    // Start and end as media times over a timescale of 1000 (one unit is a millisecond).
    MediaTime startTime() const { return {startTimeMs, 1000}; }
    MediaTime endTime() const { return {endTimeMs, 1000}; }
    // "m:ss" of the start and of the length, milliseconds dropped.
    std::string formattedStart() const;
    std::string formattedDuration() const;

    // A moment made up for a clip that has none, with a new id each call: the category is the
    // given one or the title; none when that is empty.
    std::optional<Moment> syntheticMoment(const std::optional<std::string>& category = std::nullopt) const;
};

void to_json(nlohmann::json& j, const Clip& clip);
void from_json(const nlohmann::json& j, Clip& clip);

} // namespace vantorel
