#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QLineF>
#include <QPointF>
#include <QSizeF>

#include "engines/annotation/AnnotationToolType.h"

namespace vantorel {

// The rules of the drawing surface that need no widget: the drawing space and the keys.
namespace AnnotationCanvasRules {

constexpr double kSpaceWidth = 1920;
constexpr double kSpaceHeight = 1080;
constexpr double kDragThreshold = 3;    // a select press becomes a drag beyond this
constexpr double kStrokeMoveStep = 3;   // a pen point further than this counts as movement
constexpr int kHoldStillMs = 1000;      // holding still this long asks for shape recognition
constexpr int kRecognitionPoints = 5;   // fewest points a stroke needs to be recognised
constexpr double kOutlinePullClick = 6; // a shorter outline pull is a click

// A view point in drawing space; (0, 0) on a canvas with no area.
QPointF toDrawingSpace(QPointF view, QSizeF canvas);
QPointF toView(QPointF drawing, QSizeF canvas);

// The keyframe time "]" (forward) or "[" jumps to from `nowMs`, times ascending; none when no
// keyframe lies beyond the tolerance.
std::optional<double> keyframeStep(const std::vector<double>& times, double nowMs, double toleranceMs, bool forward);

// The text that names the static layer's picture; the picture is drawn anew when it changes.
std::string staticIdentity(int redrawTrigger, size_t drawingCount, size_t visibleCount,
                           const std::optional<std::string>& selectedId, int64_t currentTimeMs,
                           std::optional<int64_t> holdElapsedMs, QSizeF size);

// The pointer over a drawing surface, the first rule that applies.
enum class Pointer { standard, crosshair, openHand, closedHand };
struct PointerInputs {
    bool pullingOutline = false;
    bool hovering = false;     // the pointer is over the surface
    bool onOutlineDot = false; // the hover point lies on a pullable outline dot
    bool drawingTool = false;  // a tool other than select is chosen
    bool dragging = false;     // a drawing is being dragged
    bool overDrawing = false;  // a drawing of the surface lies under the hover point
};
Pointer pointerFor(const PointerInputs& in);

// The rubber band of a one-drag tool from `start` to `end`, in drawing space.
constexpr double kRulerTickSpacing = 50;
// The ticks across a ruler being dragged: one every 50 from its start, every fifth (the first
// among them) reaching 8 to each side, the others 4.
std::vector<QLineF> rulerPreviewTicks(QPointF start, QPointF end);
// The radius a drag of `distance` shows for a round tool: at least 50 for the spotlight and the
// magnifier, at least 75 for the player icon's marker (half its box), exactly the drag otherwise.
double dragPreviewRadius(AnnotationToolType tool, double distance);

} // namespace AnnotationCanvasRules
} // namespace vantorel
