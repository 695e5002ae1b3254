/*
 * Steps a canvas zoom within its limits and shifts the scroll offset to match a zoom change.
 */
#include "records/CanvasZoom.h"

#include <algorithm>

namespace vantorel {

// From 1.45 one step would give 1.55, so the result is 1.5.
double CanvasZoom::zoomIn(double zoom) { return std::min(zoom + step, maximum); }

double CanvasZoom::zoomOut(double zoom) { return std::max(zoom - step, minimum); }

// A point shows at point * zoom - offset, so the offset must grow by point * zoom change. With
// offset 10, point 100 and zoom 0.5 to 1.0 it becomes 60, and the point stays at 40.
CanvasPoint CanvasZoom::anchoredOffset(CanvasPoint offset, CanvasPoint point, double fromZoom, double toZoom) {
    return {offset.x + point.x * (toZoom - fromZoom), offset.y + point.y * (toZoom - fromZoom)};
}

} // namespace vantorel
