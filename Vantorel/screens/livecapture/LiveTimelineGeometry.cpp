/*
 * Turns recorded times into horizontal positions and groups moments into rows. Nothing is stored
 * between calls, so painting and hit testing agree when given the same inputs.
 */
#include "screens/livecapture/LiveTimelineGeometry.h"

#include <algorithm>

namespace vantorel {

LiveTimelineGeometry::Bar LiveTimelineGeometry::bar(const Moment& moment, int64_t nowMs, double spanSeconds,
                                                    double width) {
    // From 2000 to 5000 ms in a 60 s span 600 wide, x is 20 and the width 30. Very short moments
    // are widened to kMinBarWidth.
    const double s = static_cast<double>(moment.startTimestampMs);
    const double e = static_cast<double>(moment.endTimestampMs.value_or(nowMs));
    const double x = (s / 1000) / spanSeconds * width;
    const double w = ((e - s) / 1000) / spanSeconds * width;
    return {x, std::max(w, kMinBarWidth)};
}

double LiveTimelineGeometry::tickInterval(double visible) {
    if (visible > 300) return 60;
    if (visible > 120) return 30;
    if (visible > 30) return 10;
    if (visible > 5) return 5;
    return 1;
}

std::vector<LiveTimelineGeometry::Tick> LiveTimelineGeometry::ticks(double spanSeconds, double width, double viewport,
                                                                    double contentWidth) {
    // For a span of 59 s with 600 visible of 600, the step is 10 s and the last regular tick is 50
    // s.
    const double visible = viewport / std::max(contentWidth, 1.0) * spanSeconds;
    const double interval = tickInterval(visible);
    const auto count = static_cast<int64_t>(spanSeconds / interval);
    std::vector<Tick> out;
    for (int64_t i = 0; i <= count; ++i)
        out.push_back({static_cast<double>(i) * interval / spanSeconds * width + 20,
                       static_cast<int64_t>(static_cast<double>(i) * interval * 1000)});
    const double last = static_cast<double>(count) * interval / spanSeconds * width;
    // Here 600 - 508 leaves more than 60, so a closing tick shows 59 s at x = 580.
    if (width - last > 60) out.push_back({width - 20, static_cast<int64_t>(spanSeconds * 1000)});
    return out;
}

std::vector<std::pair<std::string, std::vector<Moment>>> LiveTimelineGeometry::rows(const std::vector<Moment>& moments) {
    std::map<std::string, std::vector<Moment>> grouped;
    for (const auto& m : moments) grouped[m.momentCategory].push_back(m);
    return {grouped.begin(), grouped.end()};
}

} // namespace vantorel
