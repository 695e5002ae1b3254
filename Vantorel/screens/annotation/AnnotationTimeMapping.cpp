/*
 * Converts between clip time and horizontal position on the annotation timeline, and turns pointer
 * drags on a bar into edits. `window` chooses the page of time on show, and the mapping it returns
 * places ticks and bars through `x` and reads presses back through `ms`. A drag starts with `at`,
 * which records what was grabbed and a reference time; `apply` then works out the edit for a
 * pointer time. `apply` alters neither the drag nor the drawing: the caller gets a `Change` to
 * carry out. The remaining functions word times and durations for display.
 */
#include "screens/annotation/AnnotationTimeMapping.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engines/annotation/AnnotationHoldCue.h"
#include "engines/annotation/base/Annotation.h"
#include "services/AppLanguage.h"

namespace vantorel {

namespace {

// A clip length of zero or less sets no upper limit; negative times still become 0.
double clipLimited(double v, double clipMs) {
    v = std::max(v, 0.0);
    return clipMs > 0 ? std::min(v, clipMs) : v;
}

// Nearest whole frame, halves away from zero; nothing to snap to without a frame length.
double frameSnapped(double v, double frameMs) {
    return frameMs <= 0 ? v : std::round(v / frameMs) * frameMs;
}

} // namespace

// Takes the smallest step that divides the window into at most ten intervals: for 65 000 ms, 5000
// gives 13, so 10 000 is used. Windows over 6 000 000 ms keep the half-hour step.
std::vector<double> AnnotationTimeMapping::rulerTicks() const {
    static constexpr double kSteps[] = {1000, 2000, 5000, 10000, 15000, 30000, 60000, 120000, 300000, 600000};
    double step = 1800000;
    for (double s : kSteps)
        if (windowDurationMs / s <= 10) {
            step = s;
            break;
        }
    std::vector<double> ticks;
    const double end = windowStartMs + windowDurationMs;
    // Ticks stand on multiples of the step, not at the window's start: a window from 12 000 with a
    // step of 5000 begins at 15 000. A tick with less than `kTickRoom` to its right is dropped.
    for (double t = std::ceil(windowStartMs / step) * step; t <= end; t += step)
        if (x(t) + kTickRoom <= width) ticks.push_back(t);
    return ticks;
}

std::optional<AnnotationTimeMapping::BarFrame> AnnotationTimeMapping::barFrame(double startMs, double endMs) const {
    const double endX = x(endMs);
    if (endX < 0) return std::nullopt;
    const double startX = x(startMs);
    if (startX > width) return std::nullopt;
    const double left = std::clamp(startX, 0.0, width);
    // Short bars are widened to 14, then cut to the room left, so the order matters: a bar from 95
    // to 97 in a width of 100 grows to 14 and ends up 5 wide.
    double w = std::max(std::min(width, endX) - left, 14.0);
    w = std::min(w, width - left);
    return BarFrame{left, std::max(w, 0.0)};
}

double AnnotationTimeMapping::visibleSpan(double clipDurationMs, std::optional<double> zoomedVisibleMs) {
    const double full = clipDurationMs <= kSmallestClipMs ? kSmallestClipMs : clipDurationMs;
    return zoomedVisibleMs ? std::min(full, *zoomedVisibleMs) : full;
}

AnnotationTimeMapping AnnotationTimeMapping::window(double nowMs, double clipDurationMs,
                                                    std::optional<double> zoomedVisibleMs, double barAreaWidth) {
    const double span = std::max(1.0, visibleSpan(clipDurationMs, zoomedVisibleMs));
    double start = 0;
    if (clipDurationMs > span) {
        // With a 65 000 ms clip and a 20 000 ms span, 58 000 shows the page from 40 000. At 62 000
        // the page would start at 60 000, so it is pulled back to 45 000 to end with the clip.
        start = std::floor(nowMs / span) * span;
        start = std::max(std::min(start, clipDurationMs - span), 0.0);
    }
    return {start, span, std::max(barAreaWidth, 1.0)};
}

double AnnotationTimeMapping::zoomedIn(double visibleMs) { return std::max(kSmallestZoomMs, visibleMs * 0.5); }

std::optional<double> AnnotationTimeMapping::zoomedOut(double visibleMs, double clipDurationMs) {
    const double doubled = visibleMs * 2;
    if (doubled >= clipDurationMs) return std::nullopt;
    return doubled;
}

std::string timelineClockLabel(double ms) {
    // Truncates, so the clock doesn't reach a second early: 65 999 ms is still "1:05".
    const auto s = static_cast<int64_t>(std::trunc(ms / 1000));
    return fmt::format("{}:{:02}", s / 60, s % 60);
}

std::string timelineSpanLabel(double ms) {
    // Rounds before choosing the form, so 59 600 ms becomes "1m" and not "60s".
    const auto secs = static_cast<int64_t>(std::round(ms / 1000));
    if (secs < 60) return fmt::format("{}s", secs);
    if (secs % 60 == 0) return fmt::format("{}m", secs / 60);
    return fmt::format("{}m{}s", secs / 60, secs % 60);
}

std::string formatHoldSeconds(int64_t ms) {
    if (ms % 1000 == 0) return fmt::format("{}s", ms / 1000);
    return fmt::format("{:.1f}s", static_cast<double>(ms) / 1000.0);
}

QString timelineDurationSentence(const Annotation& a, bool animatingKeyframes) {
    // An end of 0 means the drawing has no end, so no length may be computed from it.
    QString sentence = a.endTimeMs == 0
                           ? AppLanguage::string("Stays on screen until you end it.")
                           : AppLanguage::string("On screen for %@.", std::nullopt, {formatHoldSeconds(a.endTimeMs - a.startTimeMs)});
    if (AnnotationHoldCue::holds(a, animatingKeyframes))
        return sentence + QLatin1Char(' ') +
               AppLanguage::string("The video also stops here for %@.", std::nullopt,
                                   {formatHoldSeconds(AnnotationHoldCue::holdDuration(a))});
    if (AnnotationHoldCue::pauseIsIgnored(a, animatingKeyframes))
        return sentence + QLatin1Char(' ') + AppLanguage::string("It's animated, so the video doesn't stop for it.");
    return sentence;
}

TimelineBarDrag TimelineBarDrag::at(double pressX, const AnnotationTimeMapping& m, double startMs, double endMs,
                                    bool canGrabEnd, const std::vector<double>& keyframeTimes) {
    // Keyframes are tested before edges and body, so they stay grabbable where they overlap. With
    // two in reach, the earlier in the list wins.
    for (double t : keyframeTimes)
        if (std::abs(m.x(t) - pressX) <= kKeyframeGrab) return {Mode::keyframe, t};
    const double pressMs = m.ms(pressX);
    const double startX = m.x(startMs), endX = m.x(endMs);
    const auto frame = m.barFrame(startMs, endMs);
    if (endX >= 0 && startX <= m.width) {
        const double left = frame ? frame->x : std::clamp(startX, 0.0, m.width);
        const double width = frame ? frame->width : 0;
        // The inner grab zone is at most a third of the bar, which leaves the middle for moving
        // it: a 14 wide bar gives about 4.7 at each end. An edge outside the window can't be
        // grabbed.
        const double edge = std::min(kEdgeOutside, width / 3);
        if (startX >= 0 && pressX >= left - kEdgeOutside && pressX <= left + edge) return {Mode::leftEdge, pressMs};
        if (canGrabEnd && endX <= m.width && pressX >= left + width - edge && pressX <= left + width + kEdgeOutside)
            return {Mode::rightEdge, pressMs};
    }
    // Body drags keep the distance from the bar's start to the press, unlike edge drags, which
    // keep the press time itself.
    return {Mode::body, pressMs - startMs};
}

TimelineBarDrag::Change TimelineBarDrag::apply(double pointerMs, Origin origin, int64_t startMs, int64_t endMs,
                                               double clipMs, double frameMs) const {
    Change c;
    const double p = clipLimited(frameSnapped(pointerMs, frameMs), clipMs);
    const auto limited = [&](double v) { return clipMs > 0 ? std::clamp(v, 0.0, clipMs) : std::max(v, 0.0); };
    switch (mode) {
    case Mode::leftEdge: {
        // Adds the pointer's travel since the press to the original start, so the edge doesn't
        // jump to the pointer. With origin 1000, press 1010, pointer 1260 and 40 ms frames, 1250
        // snaps to 1240.
        double newStart = clipLimited(frameSnapped(origin.startMs + pointerMs - atMs, frameMs), clipMs);
        // A drawing with an end keeps at least one frame of length. This limit can be negative
        // when the end lies within the first frame, hence the second limiting to 0 below.
        const double latest = endMs == 0 ? clipMs : static_cast<double>(endMs) - frameMs;
        newStart = std::min(newStart, latest);
        c.kind = Change::Kind::setRange;
        c.startMs = static_cast<int64_t>(std::llround(limited(newStart)));
        c.endMs = endMs;
        break;
    }
    case Mode::rightEdge: {
        double newEnd = clipLimited(frameSnapped(origin.endMs + pointerMs - atMs, frameMs), clipMs);
        if (newEnd <= static_cast<double>(startMs) + frameMs) newEnd = static_cast<double>(startMs) + frameMs;
        c.kind = Change::Kind::setRange;
        c.startMs = startMs;
        c.endMs = static_cast<int64_t>(std::llround(limited(newEnd)));
        break;
    }
    case Mode::body: {
        // The grab lies anywhere in a frame: the new start is put back onto a frame, or a hold
        // would stop between frames and the video would show the frame before the drawing.
        const double newStart = limited(frameSnapped(p - atMs, frameMs));
        // Stored starts are whole milliseconds while frames may not be: a start of 33 against a
        // frame at 33.33 must not count as a move. The second test prevents a zero shift when the
        // frame length is 0.
        if (std::abs(newStart - static_cast<double>(startMs)) >= frameMs * 0.5 &&
            newStart != static_cast<double>(startMs)) {
            c.kind = Change::Kind::shift;
            c.byMs = newStart - static_cast<double>(startMs);
        }
        break;
    }
    case Mode::keyframe:
        c.kind = Change::Kind::moveKeyframe;
        // The original time tells the caller which keyframe to move; the target is the snapped
        // pointer time, without the grab's offset.
        c.fromMs = atMs;
        c.toMs = p;
        break;
    case Mode::none: break;
    }
    return c;
}

} // namespace vantorel
