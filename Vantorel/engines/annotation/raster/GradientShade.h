#pragma once

#include <algorithm>
#include <limits>
#include <utility>

#include "engines/annotation/raster/CoverageFill.h"

namespace vantorel {

// The raster engine's gradient arithmetic: a colour table of this many entries, positions in
// fixed point of this many bits while they stay below the limit.
constexpr int kStopTable = 1024;
constexpr int kFixedBits = 8;
constexpr int kFixedSize = 1 << kFixedBits;
constexpr int kFixedMax = std::numeric_limits<int>::max() >> (kFixedBits + 1);
// The raster engine fetches a row's pixels this many at a time, starting its stepping afresh.
constexpr int kRowBuffer = 1024;

inline int tableIndex(int fixed) { return std::clamp((fixed + kFixedSize / 2) >> kFixedBits, 0, kStopTable - 1); }

// Worked out where a shape's rows are put down, once a row.
[[gnu::always_inline]] inline std::pair<int, int> LinearGradientShade::stepping(int y) const {
    // The raster engine works the row out from its first pixel and steps along it.
    double t = m21_ * (y + qreal(0.5)) + m11_ * (0 + qreal(0.5)) + dx_;
    const double ry = m22_ * (y + qreal(0.5)) + m12_ * (0 + qreal(0.5)) + dy_;
    t = ldx_ * t + ldy_ * ry + off_;
    t *= (kStopTable - 1);
    return {int(t * kFixedSize), step_};
}

[[gnu::always_inline]] inline std::pair<int, int> LinearGradientShade::along(int x, int y) const {
    if (flat_) return {0, 0};
    if (vertical_) return {rowStep_ * y + rowOffset_, 0};
    const auto [start, step] = stepping(y);
    return {start + x * step, step};
}

} // namespace vantorel
