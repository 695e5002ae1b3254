/*
 * Works out which stretch of a growing recording to replay, and which of its segments hold that
 * stretch. The range functions clamp a requested window to times from 0 on; cut then walks the
 * segment durations and converts recording times to times within the joined segments.
 */
#include "records/LiveReplayWindow.h"

#include <algorithm>

namespace vantorel {

namespace {
// Negative and NaN become 0.
double nonNegative(double value) { return value > 0 ? value : 0; }
} // namespace

ClosedRange LiveReplayWindow::range(double length, double duration) {
    const double end = nonNegative(duration);
    // Length 20 of 12 recorded seconds gives 0 to 12; a negative or NaN length gives an empty
    // range at the end.
    const double start = length >= 0 ? nonNegative(end - length) : end;
    return {start, end};
}

ClosedRange LiveReplayWindow::range(double length, double end, double upperBound) {
    const double start = nonNegative(length >= 0 ? end - length : end);
    return ClosedRange::make(start, upperBound);
}

std::optional<LiveReplayWindow::Cut> LiveReplayWindow::cut(const std::vector<double>& durations, double from,
                                                           double to) {
    size_t first = 0;
    double firstStart = 0;
    double position = 0;
    for (; first < durations.size(); ++first) {
        const double end = position + durations[first];
        // A segment ending exactly at `from` adds nothing and is passed over.
        if (durations[first] > 0 && end > from) break;
        position = end;
    }
    if (first == durations.size()) return std::nullopt;
    firstStart = position;

    size_t last = first;
    double taken = 0;
    for (size_t i = first; i < durations.size(); ++i) {
        last = i;
        taken += durations[i];
        if (firstStart + taken >= to) break;
    }
    // Durations {4, 4, 4} cut from 5 to 9 give segments 1 up to but excluding 3, startInClip 1 and
    // endInClip 5. A `to` beyond the last segment is capped at the joined length.
    Cut cut;
    cut.segments = {first, last + 1};
    cut.startInClip = nonNegative(from - firstStart);
    cut.endInClip = std::min(nonNegative(to - firstStart), taken);
    return cut;
}

} // namespace vantorel
