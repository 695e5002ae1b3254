/*
 * Pure calculations behind the drawing surface: converting between view pixels and the fixed 1920
 * by 1080 space, stepping between keyframes, naming the cached still picture, choosing the pointer
 * and measuring drag previews. Each function works from its arguments alone and keeps no state, so
 * the results can be checked without a widget.
 */
#include "screens/annotation/AnnotationCanvasRules.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace vantorel::AnnotationCanvasRules {

QPointF toDrawingSpace(QPointF view, QSizeF canvas) {
    // Written as a negated test so that a NaN size is turned away along with zero and negative
    // ones before the division. On a 960 by 540 canvas, view point (480, 270) becomes (960, 540).
    if (!(canvas.width() > 0) || !(canvas.height() > 0)) return {};
    return {view.x() * kSpaceWidth / canvas.width(), view.y() * kSpaceHeight / canvas.height()};
}

QPointF toView(QPointF drawing, QSizeF canvas) {
    return {drawing.x() * canvas.width() / kSpaceWidth, drawing.y() * canvas.height() / kSpaceHeight};
}

std::optional<double> keyframeStep(const std::vector<double>& times, double nowMs, double toleranceMs, bool forward) {
    if (forward) {
        for (double t : times)
            if (t > nowMs + toleranceMs) return t;
        return std::nullopt;
    }
    for (auto it = times.rbegin(); it != times.rend(); ++it)
        if (*it < nowMs - toleranceMs) return *it;
    return std::nullopt;
}

std::string staticIdentity(int redrawTrigger, size_t drawingCount, size_t visibleCount,
                           const std::optional<std::string>& selectedId, int64_t currentTimeMs,
                           std::optional<int64_t> holdElapsedMs, QSizeF size) {
    // Time counts in steps of 33 ms, so 0 to 32 share one name and 33 starts the next. A missing
    // hold is written as -1.
    return fmt::format("{}_{}_{}_{}_{}_{}_{}x{}", redrawTrigger, drawingCount, visibleCount,
                       selectedId ? *selectedId : std::string("none"), currentTimeMs / 33,
                       holdElapsedMs ? *holdElapsedMs : -1, size.width(), size.height());
}

Pointer pointerFor(const PointerInputs& in) {
    if (in.pullingOutline) return Pointer::closedHand;
    if (in.hovering && in.onOutlineDot) return Pointer::openHand;
    if (in.drawingTool) return Pointer::crosshair;
    if (in.dragging) return Pointer::closedHand;
    if (!in.hovering) return Pointer::standard;
    return in.overDrawing ? Pointer::openHand : Pointer::standard;
}

std::vector<QLineF> rulerPreviewTicks(QPointF start, QPointF end) {
    const double d = std::hypot(end.x() - start.x(), end.y() - start.y());
    const double across = std::atan2(end.y() - start.y(), end.x() - start.x()) + M_PI / 2;
    const QPointF side(std::cos(across), std::sin(across));
    std::vector<QLineF> ticks;
    const int last = static_cast<int>(std::floor(d / kRulerTickSpacing));
    for (int i = 0; i <= last; ++i) {
        // A drag of 120 gives ticks at 0, 50 and 100. With no length the loop still runs once, and
        // this test avoids dividing by zero.
        const QPointF at = d > 0 ? start + (i * kRulerTickSpacing / d) * (end - start) : start;
        const double half = i % 5 == 0 ? 8 : 4;
        ticks.emplace_back(at - side * half, at + side * half);
    }
    return ticks;
}

double dragPreviewRadius(AnnotationToolType tool, double distance) {
    switch (tool) {
    case AnnotationToolType::spotlight:
    case AnnotationToolType::magnifier: return std::max(distance, 50.0);
    case AnnotationToolType::playerIcon: return std::max(distance, 75.0);
    default: return distance;
    }
}

} // namespace vantorel::AnnotationCanvasRules
