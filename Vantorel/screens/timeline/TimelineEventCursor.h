#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "records/Clip.h"
#include "records/Moment.h"

namespace vantorel {

// The moments and unclaimed clips of a game as one list to step through, wrapping at both ends.
// Pure.
namespace TimelineEventCursor {

struct Event {
    int64_t startMs = 0;
    std::optional<int64_t> endMs;
    std::optional<std::string> momentId;
    std::optional<std::string> clipId;

    // The moment id, else the clip id, else "start-end" (-1 without an end).
    std::string id() const;
    bool operator==(const Event&) const = default;
};

// One event per moment (of `row` when given), and without a row one per clip no moment claims;
// stably by start.
std::vector<Event> events(const std::vector<Moment>& moments, const std::vector<Clip>& clips,
                          const std::optional<std::string>& row);
// The first event of a selected moment, else the current clip's event.
std::optional<Event> current(const std::vector<Event>& events, const std::set<std::string>& selected,
                             const std::optional<std::string>& currentClipId);
// The neighbour of `from` (wrapping); without `from` the first, or the last going backward.
std::optional<Event> step(const std::vector<Event>& events, const std::optional<Event>& from, bool backward);

} // namespace TimelineEventCursor

} // namespace vantorel
