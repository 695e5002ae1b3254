#pragma once

#include <cmath>
#include <cstdint>
#include <numeric>

#include "records/MediaTime.h"

namespace vantorel {

// Exact sums and differences of media times: the result takes the least common timescale, so
// 1/30 + 1/1000 stays exact instead of drifting.
inline MediaTime mediaTimeAdd(MediaTime a, MediaTime b) {
    if (a.timescale == b.timescale) return {a.value + b.value, a.timescale};
    const int64_t scale = std::lcm<int64_t>(a.timescale, b.timescale);
    return {a.value * (scale / a.timescale) + b.value * (scale / b.timescale), static_cast<int32_t>(scale)};
}
inline MediaTime mediaTimeSubtract(MediaTime a, MediaTime b) { return mediaTimeAdd(a, {-b.value, b.timescale}); }
inline MediaTime mediaTimeFromMs(int64_t ms) { return {ms, 1000}; }
// The nearest time of `timescale` to `seconds` (halves away from zero).
inline MediaTime mediaTimeFromSeconds(double seconds, int32_t timescale) {
    return {static_cast<int64_t>(std::llround(seconds * timescale)), timescale};
}

struct MediaTimeRange {
    MediaTime start;
    MediaTime duration;
    MediaTime end() const { return mediaTimeAdd(start, duration); }
    bool operator==(const MediaTimeRange&) const = default;
};

} // namespace vantorel
