#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QPointF>
#include <QSizeF>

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

} // namespace AnnotationCanvasRules
} // namespace vantorel
