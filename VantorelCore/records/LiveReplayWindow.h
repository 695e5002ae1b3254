#pragma once

#include "records/TimeRange.h"

#include <array>
#include <optional>
#include <vector>

namespace vantorel {

// Replaying the last seconds of a recording that is still running. Times are seconds.
struct LiveReplayWindow {
    static constexpr std::array<double, 3> lengths = {10, 20, 30};
    static constexpr double defaultLength = 20;

    // Which of the recording's segments to join, and where the window lies in the joined piece.
    struct Cut {
        IndexRange segments;
        double startInClip = 0; // from the start of the first joined segment
        double endInClip = 0;
        bool operator==(const Cut&) const = default;
    };

    // The last `length` seconds of `duration` recorded so far.
    static ClosedRange range(double length, double duration);
    // From `length` before `end` through `upperBound`; an upper bound below the start is raised
    // to the start.
    static ClosedRange range(double length, double end, double upperBound);
    // Nothing when no segment of positive length ends after `from`.
    static std::optional<Cut> cut(const std::vector<double>& durations, double from, double to);
};

} // namespace vantorel
