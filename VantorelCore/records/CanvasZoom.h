#pragma once

#include "records/CanvasGeometry.h"

namespace vantorel {

// Zoom range and steps of a button canvas.
struct CanvasZoom {
    static constexpr double minimum = 0.3;
    static constexpr double maximum = 1.5;
    static constexpr double step = 0.1;
    static constexpr double defaultZoom = 0.75;

    // One step up, capped at the maximum; not rounded to the step.
    static double zoomIn(double zoom);
    // One step down, floored at the minimum; not rounded to the step.
    static double zoomOut(double zoom);
    // The scroll offset that keeps canvas point `point` in place when zoom changes.
    static CanvasPoint anchoredOffset(CanvasPoint offset, CanvasPoint point, double fromZoom, double toZoom);
};

} // namespace vantorel
