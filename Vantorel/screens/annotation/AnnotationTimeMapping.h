#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QString>

namespace vantorel {

class Annotation;

// Time to position inside the bar area of the annotation timeline; no clamping either way.
struct AnnotationTimeMapping {
    static constexpr double kSmallestClipMs = 1000;
    static constexpr double kSmallestZoomMs = 2000;
    static constexpr double kTickRoom = 40;

    double windowStartMs = 0;
    double windowDurationMs = 1; // at least 1
    double width = 1;            // at least 1

    double x(double ms) const { return (ms - windowStartMs) / windowDurationMs * width; }
    double ms(double x) const { return x / width * windowDurationMs + windowStartMs; }
    std::vector<double> rulerTicks() const;
    bool shows(double ms) const { return ms >= windowStartMs && ms <= windowStartMs + windowDurationMs; }

    // Where a bar from `startMs` to `endMs` stands: left edge and width; none when it lies
    // wholly outside the window.
    struct BarFrame {
        double x = 0;
        double width = 0;
    };
    std::optional<BarFrame> barFrame(double startMs, double endMs) const;

    // The span shown: the whole clip (at least a second) or the zoomed span within it.
    static double visibleSpan(double clipDurationMs, std::optional<double> zoomedVisibleMs);
    // The window around `nowMs`: it pages by whole spans and never runs past the clip's end.
    static AnnotationTimeMapping window(double nowMs, double clipDurationMs, std::optional<double> zoomedVisibleMs,
                                        double barAreaWidth);
    static double zoomedIn(double visibleMs);
    // None: back to the whole clip.
    static std::optional<double> zoomedOut(double visibleMs, double clipDurationMs);

    bool operator==(const AnnotationTimeMapping&) const = default;
};

// "1:05" for 65 000 ms.
std::string timelineClockLabel(double ms);
// "45s", "1m30s", "2m".
std::string timelineSpanLabel(double ms);
// "2s" for whole seconds, else "2.5s"; also the hold's length wherever a hold is shown.
std::string formatHoldSeconds(int64_t ms);

// The hover sentence of a drawing's bar: how long it shows, and whether the video stops for it.
QString timelineDurationSentence(const Annotation& drawing, bool animatingKeyframes);
// Where "play from just before" starts for a drawing starting at `startMs`.
constexpr int64_t kPreviewLeadMs = 1500;
inline double previewStartMs(int64_t startMs) { return static_cast<double>(std::max<int64_t>(0, startMs - kPreviewLeadMs)); }

// What a press on a timeline bar takes, and what a drag of it writes.
struct TimelineBarDrag {
    enum class Mode { leftEdge, rightEdge, body, keyframe, none };
    static constexpr double kKeyframeGrab = 12;
    static constexpr double kEdgeOutside = 9;

    Mode mode = Mode::none;
    double atMs = 0; // grabbedAtMs (edges), grabMs (body) or originalMs (keyframe)

    // `keyframeTimes` ascending; `endMs` the end for display; `canGrabEnd` false for a drawing
    // that runs until ended.
    static TimelineBarDrag at(double pressX, const AnnotationTimeMapping& mapping, double startMs, double endMs,
                              bool canGrabEnd, const std::vector<double>& keyframeTimes);

    // The change one pointer position makes.
    struct Change {
        enum class Kind { none, setRange, shift, moveKeyframe } kind = Kind::none;
        int64_t startMs = 0, endMs = 0; // setRange
        double byMs = 0;                // shift
        double fromMs = 0, toMs = 0;    // moveKeyframe
    };
    struct Origin {
        double startMs = 0, endMs = 0;
    };
    Change apply(double pointerMs, Origin origin, int64_t startMs, int64_t endMs, double clipDurationMs,
                 double frameMs) const;

    bool operator==(const TimelineBarDrag&) const = default;
};

} // namespace vantorel
