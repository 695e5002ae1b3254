/*
 * Does the player's arithmetic: clock texts, playback speed, frame steps and the mapping between
 * times and progress, over the whole video or a clip. Everything is computed from the arguments,
 * with no state kept between calls. Clip bounds are in seconds and either side may be absent;
 * millisecond input is converted on the way in, and trimming works in whole milliseconds so that
 * its limits compare exactly.
 */
#include "records/PlayerTimes.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "records/VideoGeometry.h"

namespace vantorel {

namespace {

constexpr double kDefaultFrameRate = 30;
constexpr double kRateStretch = 0.583;
constexpr double kSilentAboveRate = 2.5;
constexpr int64_t kShortestClipMs = 1000;

// Whole seconds of a finite, non-negative time; huge values are held within 64 bits.
int64_t wholeSeconds(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return 0;
    return static_cast<int64_t>(std::min(seconds, 9e18));
}

} // namespace

// Keeps the direction in the sign and moves at least one frame: -0.1 s at 30 gives -3, and 0 s
// gives 1.
int64_t VideoTransportKeys::frameCount(double seconds, double frameRate) {
    const double rate = frameRate > 0 ? frameRate : kDefaultFrameRate;
    double n = std::round(std::abs(seconds) * rate);
    if (!(n >= 1)) n = 1; // NaN too
    // Capped below the 64-bit limit, as casting a larger double is undefined.
    const int64_t frames = static_cast<int64_t>(std::min(n, 9e18));
    return seconds < 0 ? -frames : frames;
}

std::string playerTimeText(std::optional<double> seconds) {
    if (!seconds || !std::isfinite(*seconds)) return "00:00";
    const int64_t s = wholeSeconds(*seconds);
    const int64_t minutes = (s % 3600) / 60;
    // Hours appear only from 3600 s on: 3725 gives "1:02:05".
    if (s < 3600) return fmt::format("{:02d}:{:02d}", minutes, s % 60);
    return fmt::format("{}:{:02d}:{:02d}", s / 3600, minutes, s % 60);
}

std::string markClockText(double seconds) {
    const int64_t s = wholeSeconds(seconds);
    return fmt::format("{:02d}:{:02d}:{:02d}", s / 3600, (s % 3600) / 60, s % 60);
}

std::string spanText(double seconds) {
    // Above -1 the whole seconds are 0, so the sign is dropped rather than showing "-0:00".
    const bool negative = std::isfinite(seconds) && seconds <= -1;
    const int64_t s = wholeSeconds(std::abs(seconds));
    return fmt::format("{}{}:{:02d}", negative ? "-" : "", s / 60, s % 60);
}

double mappedPlayerRate(double speed) { return speed <= 1 ? speed : 1 + (speed - 1) * kRateStretch; }

bool speedKeepsSound(double speed) { return mappedPlayerRate(speed) <= kSilentAboveRate; }

double clampedChosenSpeed(double speed) {
    // NaN would pass through the clamp unchanged.
    if (std::isnan(speed)) return 1;
    return std::clamp(speed, kLowestChosenSpeed, kHighestChosenSpeed);
}

ClipBounds clipBoundsFrom(std::optional<int64_t> startMs, std::optional<int64_t> endMs) {
    // Equal or reversed bounds drop both sides; a single bound is kept.
    if (startMs && endMs && *startMs >= *endMs) return {};
    ClipBounds bounds;
    if (startMs) bounds.start = static_cast<double>(*startMs) / 1000.0;
    if (endMs) bounds.end = static_cast<double>(*endMs) / 1000.0;
    return bounds;
}

double playedProgress(double current, double duration) { return duration > 0 ? current / duration : 0; }

double clipProgress(double current, double duration, const ClipBounds& bounds) {
    if (!bounds.start || !bounds.end) return playedProgress(current, duration);
    const double span = *bounds.end - *bounds.start;
    if (!(span > 0) || *bounds.start < 0) return 0;
    const double p = std::min((current - *bounds.start) / span, 1.0);
    // The comparison is false for NaN too, which therefore gives 0.
    return p >= 0 ? p : 0;
}

std::optional<double> clipLength(const ClipBounds& bounds) {
    if (!bounds.start || !bounds.end || !(*bounds.start < *bounds.end)) return std::nullopt;
    return *bounds.end - *bounds.start;
}

// Moves one edge and leaves the other fixed. With 2000 to 5000 ms, moving the start by 2500 stops
// at 4000, a second before the end.
std::optional<ClipMs> adjustedClip(const ClipBounds& bounds, double duration, bool movingStart, int64_t deltaMs) {
    int64_t s = bounds.start ? millisecondsFromSeconds(*bounds.start) : 0;
    int64_t e = millisecondsFromSeconds(bounds.end.value_or(duration));
    const int64_t m = millisecondsFromSeconds(std::max(duration, 1.0));
    if (s >= e) return std::nullopt;
    if (movingStart) {
        s = std::max<int64_t>(0, s + deltaMs);
        if (s >= e - kShortestClipMs) s = std::max<int64_t>(0, e - kShortestClipMs);
    } else {
        e = std::min(e + deltaMs, m);
        // The video's end wins over the one-second minimum, so a clip starting near it can be
        // shorter.
        if (s + kShortestClipMs >= e) e = std::min(s + kShortestClipMs, m);
    }
    if (s >= e) return std::nullopt;
    return ClipMs{s, e};
}

double skipTarget(double current, double by, double duration, const ClipBounds& bounds, bool respectClip) {
    double target = current + by;
    if (respectClip) {
        if (bounds.start && target < *bounds.start) target = *bounds.start;
        if (bounds.end && target > *bounds.end) target = *bounds.end;
    }
    // Applied after the clip bounds, so the video's own range has the last word.
    if (target < 0) target = 0;
    if (target > duration) target = duration;
    return target;
}

double timeForProgress(double fraction, double duration, const ClipBounds& bounds, bool respectClip) {
    const double f = std::max(fraction, 0.0);
    // Without two ordered bounds the fraction covers the whole duration; with 10 to 20 s, 0.5
    // gives 15.
    if (respectClip && bounds.start && bounds.end && *bounds.start < *bounds.end)
        return *bounds.start + (*bounds.end - *bounds.start) * f;
    return duration * f;
}

} // namespace vantorel
