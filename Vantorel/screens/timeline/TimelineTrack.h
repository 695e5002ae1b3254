#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QColor>

namespace vantorel {

// One bar of the timeline: a finished moment laid in a lane of its row.
struct TimelineSegment {
    uint64_t id = 0; // fresh at every reload; identifies the bar among views, never stored
    double startTime = 0; // seconds
    double endTime = 0;
    QColor color;
    std::optional<std::string> momentId;
    std::optional<std::string> momentName;
    int lane = 0;

    // A new bar id, unique within the process.
    static uint64_t nextId();
};

// One row of the timeline: the bars of one moment category, by start.
struct TimelineTrack {
    std::string name;
    std::vector<TimelineSegment> segments;
    int maxLane = 0;
};

} // namespace vantorel
