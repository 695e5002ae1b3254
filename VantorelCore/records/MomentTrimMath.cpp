/*
 * Computes new edges for a moment being trimmed or nudged, and finds the moment that best fits a
 * clip. nearestEdge can supply the edge that trim and extend move; both leave the other edge as it
 * was and use saturating helpers. bestMatch goes through its candidates in up to three passes,
 * from the strictest rule to the loosest.
 */
#include "records/MomentTrimMath.h"

#include <algorithm>
#include <limits>

namespace vantorel {

namespace {

// Arithmetic on stored times that holds at the 64-bit limits instead of overflowing.
int64_t add(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

int64_t subtract(int64_t a, int64_t b) {
    int64_t difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

// Subtracting as unsigned gives the exact gap even between the two 64-bit limits, where a signed
// difference would overflow.
uint64_t distance(int64_t a, int64_t b) {
    return a >= b ? static_cast<uint64_t>(a) - static_cast<uint64_t>(b) : static_cast<uint64_t>(b) - static_cast<uint64_t>(a);
}

} // namespace

MomentTimeEdge MomentTrimMath::nearestEdge(int64_t startMs, int64_t endMs, int64_t playheadMs) {
    return distance(playheadMs, endMs) < distance(playheadMs, startMs) ? MomentTimeEdge::end : MomentTimeEdge::start;
}

std::optional<std::pair<int64_t, int64_t>> MomentTrimMath::trim(MomentTimeEdge edge, int64_t startMs, int64_t endMs,
                                                                int64_t playheadMs) {
    int64_t start = startMs;
    int64_t end = endMs;
    if (edge == MomentTimeEdge::end)
        end = std::max(playheadMs, add(startMs, minimumLengthMs));
    else
        start = std::max<int64_t>(std::min(playheadMs, subtract(endMs, minimumLengthMs)), 0);
    // The floor at 0 takes precedence over the minimum length: an end of 60 gives a start of 0 and
    // a 60 ms span, and an end of 0 gives nothing.
    if (start >= end) return std::nullopt;
    return std::pair{start, end};
}

std::pair<int64_t, int64_t> MomentTrimMath::extend(MomentTimeEdge edge, int64_t startMs, int64_t endMs, int64_t byMs) {
    // A negative amount shrinks the span, down to the minimum length: 1000 to 2000 with -5000 on
    // the end gives 1100.
    if (edge == MomentTimeEdge::end) return {startMs, std::max(add(endMs, byMs), add(startMs, minimumLengthMs))};
    return {std::max<int64_t>(std::min(subtract(startMs, byMs), subtract(endMs, minimumLengthMs)), 0), endMs};
}

std::pair<int64_t, bool> MomentTrimMath::clampedEnd(int64_t startMs, int64_t endMs) {
    if (endMs >= startMs) return {endMs, false};
    return {startMs, true};
}

std::optional<std::string> MomentForClip::bestMatch(int64_t startMs, int64_t endMs,
                                                    const std::vector<Candidate>& candidates) {
    for (const auto& c : candidates) {
        if (c.startMs == startMs && c.endMs && *c.endMs == endMs) return c.id;
    }
    // A candidate without an end that shares the clip's start wins over every bounded one that is
    // not exact, however close.
    for (const auto& c : candidates) {
        if (c.startMs == startMs && !c.endMs) return c.id;
    }
    const Candidate* best = nullptr;
    uint64_t bestDistance = 0;
    for (const auto& c : candidates) {
        if (!c.endMs) continue;
        const bool containsClip = c.startMs <= startMs && *c.endMs >= endMs;
        const bool insideClip = c.startMs >= startMs && *c.endMs <= endMs;
        uint64_t d = 0;
        if (containsClip)
            d = distance(startMs, c.startMs) + distance(*c.endMs, endMs);
        else if (insideClip)
            d = distance(c.startMs, startMs) + distance(endMs, *c.endMs);
        else
            continue;
        // The slack limit binds only moments inside the clip. For a clip from 10000 to 80000, a
        // moment from 20000 to 75000 has d = 15000 and stays eligible; a containing moment
        // qualifies at any distance.
        if (!containsClip && d > static_cast<uint64_t>(containedSlackLimitMs)) continue;
        if (!best || d < bestDistance) {
            best = &c;
            bestDistance = d;
        }
    }
    if (!best) return std::nullopt;
    return best->id;
}

} // namespace vantorel
