#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vantorel {

// A whole-number value (already rounded or floored) held within 64 bits; NaN gives 0, so that no
// conversion is undefined.
inline int64_t heldInInt64(double whole) {
    if (std::isnan(whole)) return 0;
    if (whole >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (whole <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(whole);
}

// A real number rounded to a whole number with halves away from zero, held within 64 bits.
inline int64_t roundedToInt64(double value) { return heldInInt64(std::round(value)); }

// Seconds as whole milliseconds, halves away from zero, within ±9e18; a time that is not finite
// (or overflows to infinity once in milliseconds) gives 0, as the truncating form does.
inline int64_t roundedMilliseconds(double seconds) {
    const double ms = seconds * 1000.0;
    if (!std::isfinite(ms)) return 0;
    constexpr double kBound = 9e18;
    return static_cast<int64_t>(std::clamp(std::round(ms), -kBound, kBound));
}

// The largest whole number not above a value, held within 64 bits (NaN gives 0).
inline int64_t flooredToInt64(double value) { return heldInInt64(std::floor(value)); }

} // namespace vantorel
