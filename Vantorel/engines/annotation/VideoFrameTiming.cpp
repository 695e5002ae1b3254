#include "engines/annotation/VideoFrameTiming.h"

#include <algorithm>
#include <cmath>

namespace vantorel {

std::optional<MeasuredFrame> videoFrameTiming(double timeSeconds, const VideoTrackTiming& track, double fallbackRate) {
    if (!track.hasVideo) return std::nullopt;
    const double rate = track.nominalFrameRate > 0 ? track.nominalFrameRate : std::max(fallbackRate, 1.0);
    const double frame = 1000 / rate;
    const double ms = std::isfinite(timeSeconds) ? timeSeconds * 1000 : 0;
    const auto start = [](double value) { return static_cast<int64_t>(std::ceil(value)); };

    if (track.joined) {
        for (const auto& segment : track.segments) {
            if (!(segment.durationMs > 0)) continue;
            if (ms >= segment.targetStartMs && ms < segment.targetStartMs + segment.durationMs) {
                const double g = segment.targetStartMs;
                return MeasuredFrame{start(std::floor((ms - g) / frame) * frame + g), frame};
            }
        }
        return MeasuredFrame{start(std::floor(ms / frame) * frame), frame};
    }
    if (track.shownFramePtsMs) {
        const double duration = track.shownFrameDurationMs.value_or(0);
        return MeasuredFrame{start(*track.shownFramePtsMs), duration > 0 ? duration : frame};
    }
    return MeasuredFrame{start(std::floor(ms / frame) * frame), frame};
}

} // namespace vantorel
