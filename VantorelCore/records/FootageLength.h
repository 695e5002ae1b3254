#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace vantorel {

// A game's footage length from its video rows (anything with `durationMs` and an optional
// `sequenceOrder`): a sequenced game's parts above 0 add up; otherwise the longest angle is the
// footage; 0 without videos.
template <class Video>
int64_t footageLengthMs(const std::vector<Video>& videos) {
    const bool sequential =
        std::any_of(videos.begin(), videos.end(), [](const Video& v) { return v.sequenceOrder.has_value(); });
    int64_t total = 0;
    if (sequential) {
        for (const Video& v : videos)
            // Stored durations come from other machines too; the sum saturates rather than overflow.
            if (v.sequenceOrder && v.durationMs > 0 && __builtin_add_overflow(total, v.durationMs, &total))
                return std::numeric_limits<int64_t>::max();
        return total;
    }
    for (const Video& v : videos) total = std::max<int64_t>(total, v.durationMs);
    return total;
}

} // namespace vantorel
