#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace vantorel {

// How one file is cut for a plain player: a trimmed clip window, or a starting point.
struct PlaybackCut {
    struct Trim {
        std::optional<int64_t> startMs;
        std::optional<int64_t> endMs;
        double recordedSeconds = 0;
    };
    struct From {
        double seconds = 0;
    };
    std::optional<Trim> trim;
    std::optional<From> from;
};

struct CutWindow {
    double start = 0;
    double end = std::numeric_limits<double>::infinity();
    std::optional<int64_t> inMs;
    std::optional<int64_t> outMs;
    std::optional<double> forwardEnd; // where playback stops; none plays to the natural end
};

// The part of the file a cut selects, with the measured length when known.
CutWindow applyCut(const PlaybackCut& cut, std::optional<double> measuredSeconds);

// Where a clip's player should stop; none when it can simply run to the item's end.
std::optional<double> clipEndBoundary(double start, double end, std::optional<double> limit);
// Where to place a clip's end observer.
std::optional<double> clampedClipEnd(double start, double end, std::optional<double> limit);

// 0 … 1 through a clip; 0 for an empty or unknown clip.
double playedFraction(double time, double start, double end);

// A user's speed for one player: 0.25 … 8, 1 when not finite.
double clampedPlayerRate(double rate);
// Sound is silenced above this speed.
inline constexpr double kSilentAboveRate = 2.5;

// "HH:MM:SS:FF" with frames at the footage's own rate (30 when unknown); negative counts as 0.
std::string timecodeText(int64_t milliseconds, double framesPerSecond = 30);

// A generation counter with which asynchronous loads drop stale results.
struct LatestPick {
    uint64_t latest = 0;
    uint64_t next() { return ++latest; }
    bool isCurrent(uint64_t token) const { return token == latest; }
};

} // namespace vantorel
