#pragma once

#include <cstdint>

namespace vantorel {

// A media time as a rational number of seconds: `value` / `timescale`, as movie containers and
// encoders count (30 frames at a timescale of 30 is one second).
__extension__ typedef __int128 MediaTimeProduct; // a 64 × 32-bit product never overflows it

struct MediaTime {
    int64_t value = 0;
    int32_t timescale = 1;

    static constexpr MediaTime zero() { return {0, 1}; }
    constexpr double seconds() const { return timescale > 0 ? static_cast<double>(value) / timescale : 0.0; }
    // Equal when they name the same instant (1/2 equals 15/30).
    constexpr bool operator==(const MediaTime& other) const {
        return static_cast<MediaTimeProduct>(value) * other.timescale ==
               static_cast<MediaTimeProduct>(other.value) * timescale;
    }
};

} // namespace vantorel
