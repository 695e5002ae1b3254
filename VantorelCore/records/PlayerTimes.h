#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vantorel {

struct VideoTransportKeys {
    // Whole frames of a time step: |seconds| × rate (30 when the rate is not positive) to the
    // nearest, halves away from zero, at least one, with the step's sign.
    static int64_t frameCount(double seconds, double frameRate);
};

// A player's time display: "%02d:%02d" below an hour, "%d:%02d:%02d" from an hour on; a time
// that is not finite reads "00:00" and a negative one 00:00.
std::string playerTimeText(std::optional<double> seconds);

// "%02d:%02d:%02d" of the whole seconds (truncated), hours uncapped; quick-clip titles and marks.
std::string markClockText(double seconds);

// "%d:%02d" of whole minutes and seconds (truncated), minutes uncapped; a negative span reads
// with a leading minus.
std::string spanText(double seconds);

// The rate a chosen speed plays at: the speed up to 1, then 1 + (speed − 1) × 0.583.
double mappedPlayerRate(double speed);
// Whether a chosen speed still plays its sound (mapped rate at most 2.5).
bool speedKeepsSound(double speed);
inline constexpr double kLowestChosenSpeed = 0.25;
inline constexpr double kHighestChosenSpeed = 8.0;
double clampedChosenSpeed(double speed);

// A clip range as a player holds it: either bound may be missing.
struct ClipBounds {
    std::optional<double> start; // seconds
    std::optional<double> end;
};

// The bounds of a configured clip: a start not before its end sets neither.
ClipBounds clipBoundsFrom(std::optional<int64_t> startMs, std::optional<int64_t> endMs);

// The fraction of the whole video played; 0 without a duration.
double playedProgress(double current, double duration);
// The fraction of the clip played, clamped to 0 … 1; the whole video's without both bounds.
double clipProgress(double current, double duration, const ClipBounds& bounds);
// The clip's length; none unless both bounds are set and the start lies before the end.
std::optional<double> clipLength(const ClipBounds& bounds);

// Moves one clip boundary by `deltaMs`, keeping at least a second between the two and the end
// within the video; none when nothing can move.
struct ClipMs {
    int64_t start = 0;
    int64_t end = 0;
    bool operator==(const ClipMs&) const = default;
};
std::optional<ClipMs> adjustedClip(const ClipBounds& bounds, double duration, bool movingStart, int64_t deltaMs);

// Where a relative skip lands: within the clip when it keeps to it, then within 0 … duration.
double skipTarget(double current, double by, double duration, const ClipBounds& bounds, bool respectClip);

// The time of a timeline fraction: within the clip when it keeps to one, else of the duration.
double timeForProgress(double fraction, double duration, const ClipBounds& bounds, bool respectClip);

} // namespace vantorel
