#pragma once

#include <cmath>
#include <cstddef>

namespace vantorel {

// A closed range of seconds. `make` raises an upper bound below the lower one to the lower one,
// so a range is never inverted.
struct ClosedRange {
    double lowerBound = 0;
    double upperBound = 0;

    static ClosedRange make(double lower, double upper) { return {lower, upper < lower ? lower : upper}; }
    bool operator==(const ClosedRange&) const = default;
};

// A value held inside a range: at or below the lower bound gives the lower bound, otherwise the
// smaller of the value and the upper bound. NaN gives the lower bound.
inline double clamped(double value, const ClosedRange& range) {
    if (std::isnan(value) || value <= range.lowerBound) return range.lowerBound;
    return value < range.upperBound ? value : range.upperBound;
}

// A half-open range of indices [lowerBound, upperBound).
struct IndexRange {
    size_t lowerBound = 0;
    size_t upperBound = 0;
    size_t count() const { return upperBound - lowerBound; }
    bool operator==(const IndexRange&) const = default;
};

} // namespace vantorel
