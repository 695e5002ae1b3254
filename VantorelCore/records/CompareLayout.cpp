/*
 * Computes sizes, texts and scrubber positions for comparing two clips, on screen and in
 * projection. Both arrangement functions choose stacking through isStacked and fit 16:9 pictures
 * into the space given. Progress for one side and for the linked pair goes through progressOver;
 * compareKnobX and compareLaneSpan turn fractions into positions, and compareScrubFraction turns a
 * position back into a fraction.
 */
#include "records/CompareLayout.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace vantorel {

namespace {

constexpr double kMinimumSideWidth = 220;
constexpr double kCardGap = 10;
constexpr double kLinkedBarHeight = 58;  // the linked bar and its gap
constexpr double kLinkedChrome = 34;     // a linked card's header
constexpr double kUnlinkedChrome = 78;   // a card's header and its own transport row
constexpr double kProjectedGap = 6;
constexpr double kNearTheEnd = 0.1;      // a scrubber this close to the end shows full

bool isStacked(double width, double height, CompareLayout layout) {
    switch (layout) {
    case CompareLayout::stacked: return true;
    case CompareLayout::sideBySide: return false;
    case CompareLayout::automatic: break;
    }
    // Automatic stacks once the height passes nine tenths of the width: above 900 for a width of
    // 1000.
    return height > 0.9 * width;
}

double fraction01(double value) { return std::clamp(value, 0.0, 1.0); }

CompareProgress progressOver(double lower, double upper, double time) {
    CompareProgress result;
    result.length = upper - lower;
    // For 10 to 20, time 15 gives 0.5 and 19.95 already gives 1.0, while elapsed stays at 9.95.
    // The max keeps a span shorter than 0.1 from showing full before its lower bound.
    if (std::isfinite(time) && result.length > 0)
        result.progress = time >= std::max(lower, upper - kNearTheEnd) ? 1.0 : fraction01((time - lower) / result.length);
    if (std::isfinite(time)) result.elapsed = std::clamp(time - lower, 0.0, std::max(result.length, 0.0));
    return result;
}

} // namespace

// The spellings must match those in compareLayoutFromString, or a written layout can't be read
// back.
std::string toString(CompareLayout layout) {
    switch (layout) {
    case CompareLayout::automatic: return "auto";
    case CompareLayout::sideBySide: return "sideBySide";
    case CompareLayout::stacked: return "stacked";
    }
    return "auto";
}

std::optional<CompareLayout> compareLayoutFromString(std::string_view text) {
    if (text == "auto") return CompareLayout::automatic;
    if (text == "sideBySide") return CompareLayout::sideBySide;
    if (text == "stacked") return CompareLayout::stacked;
    return std::nullopt;
}

CompareArrangement compareScreenArrangement(double width, double height, CompareLayout layout, bool linked) {
    CompareArrangement result;
    result.stacked = isStacked(width, height, layout);
    const double usable = linked ? height - kLinkedBarHeight : height;
    const double available = result.stacked ? width : (width - kCardGap) / 2;
    const double sideHeight = result.stacked ? (usable - kCardGap) / 2 : usable;
    // The chrome comes off before the 16:9 width is taken: linked at 1210 × 362, 362 - 58 - 34 =
    // 270 gives 480, which fits the 600 available.
    const double picture = (sideHeight - (linked ? kLinkedChrome : kUnlinkedChrome)) * 16 / 9;
    // The minimum is applied last, so in a narrow space a side can be wider than what is
    // available.
    result.sideWidth = std::max(kMinimumSideWidth, std::min(picture, available));
    return result;
}

ProjectedArrangement compareProjectionArrangement(double width, double height, CompareLayout layout) {
    ProjectedArrangement result;
    result.stacked = isStacked(width, height, layout);
    const double available = result.stacked ? width : (width - kProjectedGap) / 2;
    const double sideHeight = result.stacked ? (height - kProjectedGap) / 2 : height;
    result.sideWidth = std::max(kMinimumSideWidth, std::min(sideHeight * 16 / 9, available));
    // Derived from the final width, so the side stays 16:9 even when the minimum widened it.
    result.sideHeight = result.sideWidth * 9 / 16;
    return result;
}

std::string compareTimeText(double seconds) {
    if (!std::isfinite(seconds)) return "0:00.0";
    // Tenths are cut, not rounded: 75.38 becomes 753 tenths and reads 1:15.3.
    const auto tenths = static_cast<long long>(std::floor(std::max(seconds, 0.0) * 10));
    return fmt::format("{}:{:02}.{}", tenths / 600, tenths / 10 - 60 * (tenths / 600), tenths % 10);
}

std::optional<long long> compareOffsetTenths(const CompareClock& clock) {
    if (!clock.anchors || clock.anchors->size() < 2 || clock.ranges.size() < 2) return std::nullopt;
    const auto& a = *clock.anchors;
    // Each anchor counts from its own clip's start: anchors 2 and 5 seconds in give 3 seconds, or
    // 30 tenths, positive when the second is further in.
    const double offset = (a[1] - clock.ranges[1].lowerBound) - (a[0] - clock.ranges[0].lowerBound);
    // Rounded on the decimal the user reads: 0.05 s shows as 0.1 s although it is stored a hair below.
    const auto tenths = std::llround(std::round(offset * 1e6) / 1e5);
    if (tenths == 0) return std::nullopt;
    return tenths;
}

CompareProgress compareSideProgress(double lower, double upper, double time) {
    return progressOver(lower, std::max(upper, lower), time);
}

std::optional<CompareLinkedValues> compareLinkedValues(const CompareClock& clock, const std::vector<double>& sideTimes) {
    const auto span = clock.sharedRange();
    if (!span) return std::nullopt;
    CompareLinkedValues values;
    values.start = span->lowerBound;
    values.end = std::max(span->upperBound, values.start);
    // sharedTime gives none when the number of side times differs from the clock's ranges; now
    // then stands at the start.
    values.now = clock.sharedTime(sideTimes).value_or(values.start);
    values.progress = progressOver(values.start, values.end, values.now);
    const double length = values.end - values.start;
    if (length > 0)
        for (size_t i = 0; i < clock.ranges.size() && i < clock.anchors->size(); ++i) {
            // Lanes are fractions of the whole span: over -5 to 15, a side covering -2 to 8 gets
            // 0.15 to 0.65.
            const double anchor = (*clock.anchors)[i];
            values.lanes.push_back({(clock.ranges[i].lowerBound - anchor - values.start) / length,
                                    (clock.ranges[i].upperBound - anchor - values.start) / length});
        }
    return values;
}

double compareKnobX(double progress, double width) {
    constexpr double kKnob = 12;
    // The knob's left edge, centred on the progress point but held inside the bar's right end: at
    // width 200, 0.5 gives 94 and 1.0 gives 188.
    return std::min(width - kKnob, std::max(0.0, progress * width - kKnob / 2));
}

std::pair<double, double> compareLaneSpan(const ClosedRange& lane, double width) {
    const double lower = fraction01(lane.lowerBound);
    const double upper = fraction01(lane.upperBound);
    // At least 2 wide, so that a very short lane still shows.
    return {lower * width, std::max(2.0, (upper - lower) * width)};
}

// The floor of 1 avoids dividing by zero when the bar has no width.
double compareScrubFraction(double x, double width) { return fraction01(x / std::max(width, 1.0)); }

} // namespace vantorel
