/*
 * Widens a moment's span by optional lead and lag seconds and clips it to the media, saturating at
 * the 64-bit limits. window turns the seconds into milliseconds, moves both edges outward, then
 * bounds them; applied calls it and substitutes the input span when nothing is left. No state is
 * kept between calls.
 */
#include "records/MomentLeadLagOffsets.h"

#include <algorithm>
#include <limits>

namespace vantorel {

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

int64_t positiveMilliseconds(std::optional<int64_t> seconds) {
    if (!seconds || *seconds <= 0) return 0;
    int64_t ms = 0;
    return __builtin_mul_overflow(*seconds, int64_t{1000}, &ms) ? kMax : ms;
}

int64_t saturatingAdd(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? kMax : kMin;
}

int64_t saturatingSubtract(int64_t a, int64_t b) {
    int64_t difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    // Overflow needs a nonzero b, and subtracting a positive one can only run off the low end, so
    // its sign picks the limit.
    return b > 0 ? kMin : kMax;
}

} // namespace

std::optional<MomentLeadLagOffsets::Window> MomentLeadLagOffsets::window(int64_t startMs, int64_t endMs,
                                                                         std::optional<int64_t> leadSeconds,
                                                                         std::optional<int64_t> lagSeconds,
                                                                         std::optional<int64_t> durationMs) {
    int64_t start = saturatingSubtract(startMs, positiveMilliseconds(leadSeconds));
    int64_t end = saturatingAdd(endMs, positiveMilliseconds(lagSeconds));
    if (durationMs) end = std::min(end, *durationMs);
    start = std::max<int64_t>(start, 0);
    // For 5000 to 8000 with lead 10 and lag 2, the start goes to -5000, then 0, and the end to
    // 10000; a duration of 9000 gives {0, 9000}, a duration of 0 gives nothing.
    if (start >= end) return std::nullopt;
    return Window{start, end};
}

MomentLeadLagOffsets::Window MomentLeadLagOffsets::applied(int64_t startMs, int64_t endMs,
                                                           std::optional<int64_t> leadSeconds,
                                                           std::optional<int64_t> lagSeconds,
                                                           std::optional<int64_t> durationMs) {
    // The fallback is the raw input, neither floored at 0 nor capped at the duration.
    return window(startMs, endMs, leadSeconds, lagSeconds, durationMs).value_or(Window{startMs, endMs});
}

} // namespace vantorel
