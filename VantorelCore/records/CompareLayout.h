#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/CompareClock.h"

namespace vantorel {

// How the two sides of a compare are arranged; `automatic` stacks them in a tall area.
enum class CompareLayout { automatic, sideBySide, stacked };
std::string toString(CompareLayout layout); // "auto", "sideBySide", "stacked"
std::optional<CompareLayout> compareLayoutFromString(std::string_view text);

// Where the compare screen puts its two cards in a sides area of width × height points.
struct CompareArrangement {
    bool stacked = false;
    double sideWidth = 0; // never below 220
};
CompareArrangement compareScreenArrangement(double width, double height, CompareLayout layout, bool linked);

// The same for the audience display, which shows pictures only.
struct ProjectedArrangement {
    bool stacked = false;
    double sideWidth = 0;
    double sideHeight = 0;
};
ProjectedArrangement compareProjectionArrangement(double width, double height, CompareLayout layout);

// "m:ss.t": minutes, seconds and tenths, truncated; "0:00.0" for negative or not finite times.
std::string compareTimeText(double seconds);

// How much further into its clip side B was than side A when they were linked, in tenths
// rounded half away from zero (15 for 1.46 s); none when unlinked or when it rounds to zero.
std::optional<long long> compareOffsetTenths(const CompareClock& clock);

// A side's own transport: the fill of its scrubber and the time into its clip.
struct CompareProgress {
    double progress = 0;
    double elapsed = 0;
    double length = 0;
};
CompareProgress compareSideProgress(double lower, double upper, double time);

// The linked bar: the shared timeline from `start` to `end`, where it stands and where each
// side's clip lies on it (fractions of its length). None while unlinked.
struct CompareLinkedValues {
    double start = 0;
    double end = 0;
    double now = 0;
    CompareProgress progress;
    std::vector<ClosedRange> lanes;
};
std::optional<CompareLinkedValues> compareLinkedValues(const CompareClock& clock, const std::vector<double>& sideTimes);

// A scrubber of `width` points: the knob's left edge, a lane's left edge and width, and the
// fraction under a pointer.
double compareKnobX(double progress, double width);
std::pair<double, double> compareLaneSpan(const ClosedRange& lane, double width);
double compareScrubFraction(double x, double width);

} // namespace vantorel
