#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "records/Moment.h"

namespace vantorel {

// The maths of the live timeline: positions are fractions of the take's length D (at least one
// second), so bars move left and narrow as the take grows unless the zoom widens the content.
struct LiveTimelineGeometry {
    static constexpr double kMinBarWidth = 3;

    struct Bar {
        double x = 0;
        double width = 0;
        bool operator==(const Bar&) const = default;
    };
    struct Tick {
        double x = 0;
        int64_t ms = 0;
        bool operator==(const Tick&) const = default;
    };

    static double span(double recordedSeconds) { return recordedSeconds > 1 ? recordedSeconds : 1; }
    static double zoomFactor(double zoom) { return 1 + 9 * zoom; }
    // A running moment ends at the live edge (`nowMs`).
    static Bar bar(const Moment& moment, int64_t nowMs, double spanSeconds, double width);
    static double tickInterval(double visibleSeconds);
    // The ruler's ticks for `width` of drawing over `spanSeconds`, `viewport` of it visible at `contentWidth`.
    static std::vector<Tick> ticks(double spanSeconds, double width, double viewport, double contentWidth);
    // One row per category, in ascending text order (capitals first); moments in list order.
    static std::vector<std::pair<std::string, std::vector<Moment>>> rows(const std::vector<Moment>& moments);
};

} // namespace vantorel
