/*
 * Pure decisions about which pick loads, where a clip ends and which row comes next; they touch no
 * player, and the queue's two optionals are the only state kept between calls.
 */
#include "screens/playlists/PlaylistClipTiming.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vantorel::PlaylistClipTiming {

bool PickQueue::arrive(uint64_t pick) {
    if (!loading_) {
        loading_ = pick;
        return true;
    }
    waiting_ = pick;
    return false;
}

std::optional<uint64_t> PickQueue::landed(uint64_t pick) {
    if (loading_ != pick) return std::nullopt;
    // The waiting pick becomes the loading one in the same step, so a pick arriving next still has
    // to wait.
    loading_ = std::exchange(waiting_, std::nullopt);
    return loading_;
}

std::optional<double> clampedEnd(double start, double end, double duration) {
    if (!std::isfinite(duration) || duration <= 0) return end;
    if (start >= duration) return std::nullopt;
    const double lastUsable = duration - kFootageEndMargin;
    // With 10 s of footage, ends of 9.95 and 12 both become 9.9. A clip that starts at 9.95 has no
    // room for the margin, so its end is limited to 10 instead.
    if (end >= lastUsable && lastUsable > start) return lastUsable;
    return std::min(end, duration);
}

bool landsInClip(double time, double start, double end) { return time >= start - 0.5 && time < end - 0.05; }

bool resumesInPlace(int64_t positionMs, int64_t startMs, int64_t endMs, double duration) {
    int64_t end = endMs;
    if (std::isfinite(duration) && duration > 0 && duration * 1000.0 > static_cast<double>(startMs))
        end = std::min<int64_t>(end, std::llround(duration * 1000.0));
    return positionMs < end - 200 && positionMs >= startMs;
}

std::optional<int64_t> neighbourIndex(int64_t index, int64_t count, std::optional<PresentationStep> step) {
    if (!step) return std::nullopt;
    if (*step == PresentationStep::forward) {
        if (index >= count - 1) return std::nullopt;
        return index + 1;
    }
    if (index <= 0) return std::nullopt;
    return index - 1;
}

} // namespace vantorel::PlaylistClipTiming
