#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace vantorel {

// A real number rounded to a whole number with halves away from zero, held within 64 bits
// (NaN gives 0) so that no conversion is undefined.
inline int64_t roundedToInt64(double value) {
    if (std::isnan(value)) return 0;
    const double rounded = std::round(value);
    if (rounded >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (rounded <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(rounded);
}

// Seconds as whole milliseconds, halves away from zero.
inline int64_t roundedMilliseconds(double seconds) { return roundedToInt64(seconds * 1000.0); }

// The largest whole number not above a value, held within 64 bits (NaN gives 0).
inline int64_t flooredToInt64(double value) {
    if (std::isnan(value)) return 0;
    const double floored = std::floor(value);
    if (floored >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (floored <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(floored);
}

} // namespace vantorel
