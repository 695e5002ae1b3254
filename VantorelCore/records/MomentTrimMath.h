#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantorel {

enum class MomentTimeEdge { start, end };

// Trimming a moment to the playhead and nudging its edges, never below a minimum length where
// the rules allow it. Times are milliseconds.
struct MomentTrimMath {
    static constexpr int64_t minimumLengthMs = 100;

    // `end` only when the playhead is strictly nearer the end.
    static MomentTimeEdge nearestEdge(int64_t startMs, int64_t endMs, int64_t playheadMs);
    // Nothing when the result would be empty.
    static std::optional<std::pair<int64_t, int64_t>> trim(MomentTimeEdge edge, int64_t startMs, int64_t endMs,
                                                           int64_t playheadMs);
    // A positive amount moves the edge outward.
    static std::pair<int64_t, int64_t> extend(MomentTimeEdge edge, int64_t startMs, int64_t endMs, int64_t byMs);
    // The larger of start and end, and whether the end lay before the start.
    static std::pair<int64_t, bool> clampedEnd(int64_t startMs, int64_t endMs);
};

// Traces a clip back to the moment it was made from.
struct MomentForClip {
    static constexpr int64_t containedSlackLimitMs = 60'000;

    struct Candidate {
        std::string id;
        int64_t startMs = 0;
        std::optional<int64_t> endMs;
    };

    // An exact match, else a running moment starting with the clip, else the nearest moment that
    // contains the clip or lies inside it within the slack limit; first listed wins ties.
    static std::optional<std::string> bestMatch(int64_t startMs, int64_t endMs, const std::vector<Candidate>& candidates);
};

} // namespace vantorel
