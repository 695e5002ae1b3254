#include "engines/annotation/VideoFrameTiming.h"

#include <algorithm>
#include <cmath>

namespace vantorel {

namespace {

// Frame times are products of a frame length that has no exact double: 2000 ms at 30 frames a
// second divides to 59.999…, and frame 60 times 33.3… is 2000.000…2. Without the allowance a time
// on a frame's start would name the frame before, and a start would gain a millisecond. Players
// also give times rounded to the microsecond, so the frame count allows a thousandth of a frame.
constexpr double kFrameAllowance = 1e-3;
constexpr double kMsAllowance = 1e-6;

double floorFrames(double frames) { return std::floor(frames + kFrameAllowance); }

} // namespace

std::optional<MeasuredFrame> videoFrameTiming(double timeSeconds, const VideoTrackTiming& track, double fallbackRate) {
    if (!track.hasVideo) return std::nullopt;
    const double rate = track.nominalFrameRate > 0 ? track.nominalFrameRate : std::max(fallbackRate, 1.0);
    const double frame = 1000 / rate;
    const double ms = std::isfinite(timeSeconds) ? timeSeconds * 1000 : 0;
    const auto start = [](double value) { return static_cast<int64_t>(std::ceil(value - kMsAllowance)); };

    if (track.joined) {
        for (const auto& segment : track.segments) {
            if (!(segment.durationMs > 0)) continue;
            if (ms >= segment.targetStartMs && ms < segment.targetStartMs + segment.durationMs) {
                const double g = segment.targetStartMs;
                return MeasuredFrame{start(floorFrames((ms - g) / frame) * frame + g), frame};
            }
        }
        return MeasuredFrame{start(floorFrames(ms / frame) * frame), frame};
    }
    if (track.shownFramePtsMs) {
        const double duration = track.shownFrameDurationMs.value_or(0);
        return MeasuredFrame{start(*track.shownFramePtsMs), duration > 0 ? duration : frame};
    }
    return MeasuredFrame{start(floorFrames(ms / frame) * frame), frame};
}

} // namespace vantorel
