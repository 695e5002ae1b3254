#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace vantorel {

// Places imported events end to end on one timeline, the first at 0.
struct ClipTimeline {
    // Every event gets its duration's span after the previous one; only startMs and endMs change.
    // An event without a duration (the list is shorter) gets a length of 0, so no event is lost;
    // surplus durations are ignored. Sums saturate at the 64-bit limits.
    template <typename Event>
    static std::vector<Event> sequence(std::vector<Event> events, const std::vector<int64_t>& durationsMs) {
        int64_t offset = 0;
        for (size_t i = 0; i < events.size(); ++i) {
            const int64_t duration = i < durationsMs.size() ? durationsMs[i] : 0;
            events[i].startMs = offset;
            events[i].endMs = saturatingAdd(offset, duration);
            offset = events[i].endMs;
        }
        return events;
    }

    static int64_t totalMs(const std::vector<int64_t>& durationsMs) {
        int64_t total = 0;
        for (const auto duration : durationsMs) total = saturatingAdd(total, duration);
        return total;
    }

private:
    static int64_t saturatingAdd(int64_t a, int64_t b) {
        int64_t sum = 0;
        if (!__builtin_add_overflow(a, b, &sum)) return sum;
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
};

} // namespace vantorel
