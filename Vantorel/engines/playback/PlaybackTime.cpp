/*
 * Stateless arithmetic for clip playback: the window a cut selects, where to stop, progress, speed
 * and timecode. Values are in seconds unless a name says milliseconds. clipEndBoundary() and
 * clampedClipEnd() take the same inputs but differ near the item's end, where the first gives no
 * stop and the second a point just before the end.
 */
#include "engines/playback/PlaybackTime.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "records/TimeFormat.h"
#include "records/TimeMath.h"

namespace vantorel {

namespace {
constexpr double kTailMargin = 0.1; // a clip ending this close to the item's end runs to the end
}

CutWindow applyCut(const PlaybackCut& cut, std::optional<double> measuredSeconds) {
    CutWindow window;
    if (cut.from) {
        // A starting point wins over a trim if both are set. NaN and negative values become 0, and
        // the window's end stays infinite.
        window.start = std::isnan(cut.from->seconds) ? 0 : std::max(cut.from->seconds, 0.0);
        return window;
    }
    if (!cut.trim) return window;
    const auto& trim = *cut.trim;
    // A measured length above zero takes precedence over the recorded one.
    const double length = measuredSeconds && *measuredSeconds > 0 ? *measuredSeconds : trim.recordedSeconds;
    const auto [startMs, endMs] = MediaPlaybackWindow::clampedRange(trim.startMs, trim.endMs, length);
    window.start = static_cast<double>(startMs) / 1000.0;
    window.end = static_cast<double>(endMs) / 1000.0;
    // Playback is told to stop only if the trim itself names an end; a trim with just a start runs
    // to the natural end, whatever window.end holds.
    if (trim.endMs && std::isfinite(window.end) && window.end > 0) window.forwardEnd = window.end;
    if (trim.startMs) window.inMs = roundedMilliseconds(window.start);
    if (trim.endMs) window.outMs = roundedMilliseconds(window.end);
    return window;
}

std::optional<double> clipEndBoundary(double start, double end, std::optional<double> limit) {
    // The negated comparison also catches NaN. Without a usable limit, the end is passed back
    // unchanged.
    if (!limit || !(*limit > 0) || !std::isfinite(*limit)) return end;
    if (start >= *limit) return std::nullopt;
    // With a limit of 10, an end of 9.95 gives none because it lies past 9.9, while 9.8 is
    // returned as it is.
    if (end >= *limit - kTailMargin) return std::nullopt;
    return end;
}

std::optional<double> clampedClipEnd(double start, double end, std::optional<double> limit) {
    if (!limit || !(*limit > 0) || !std::isfinite(*limit)) return end;
    if (start >= *limit) return std::nullopt;
    const double tail = *limit - kTailMargin;
    // With a limit of 10, an end of 9.95 is moved to 9.9. If the start is 9.93, that point would
    // lie before it, so the end stays 9.95.
    if (end >= tail && tail > start) return tail;
    return std::min(end, *limit);
}

double playedFraction(double time, double start, double end) {
    const double span = end - start;
    if (!(span > 0) || !std::isfinite(span) || !std::isfinite(time)) return 0;
    // For a clip from 2 to 10, time 5 gives 0.375; times outside the clip give 0 or 1.
    return std::clamp((time - start) / span, 0.0, 1.0);
}

double clampedPlayerRate(double rate) {
    if (!std::isfinite(rate)) return 1.0;
    return std::min(std::max(rate, 0.25), 8.0);
}

std::string timecodeText(int64_t milliseconds, double framesPerSecond) {
    const int64_t ms = std::max<int64_t>(0, milliseconds);
    const double fps = framesPerSecond > 0 && std::isfinite(framesPerSecond) ? framesPerSecond : 30;
    // The frame a time falls in, counted from the half millisecond the time was rounded by: frame 4
    // of 30 starts at 133.33 ms, which arrives here as 133 and would read as frame 3.
    const int64_t frames = std::min(static_cast<int64_t>((static_cast<double>(ms % 1000) + 0.5) * fps / 1000.0),
                                    static_cast<int64_t>(std::ceil(fps)) - 1);
    // 3725133 ms at 30 frames per second reads "01:02:05:04".
    return fmt::format("{:02}:{:02}:{:02}:{:02}", ms / 3'600'000, ms / 1000 % 3600 / 60, ms / 1000 % 60, frames);
}

} // namespace vantorel
