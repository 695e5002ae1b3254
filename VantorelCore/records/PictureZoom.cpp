/*
 * Keeps a picture's scale and pan consistent while it is pinched and dragged. The pan is an offset
 * from the view's centre, and each change of a magnified picture ends in clamp, so the picture's
 * edges never come inside the view.
 */
#include "records/PictureZoom.h"

#include <algorithm>

namespace vantorel {

bool PictureZoom::pinch(double magnification, double x, double y, double w, double h) {
    const double next = std::clamp(scale * (1 + magnification), kMinScale, kMaxScale);
    if (next == scale) return false;
    const double wx = x - w / 2;
    const double wy = y - h / 2;
    const double old = scale;
    scale = next;
    if (next <= 1) {
        panX = panY = 0;
        return true;
    }
    // Finds the picture point under the pointer at the old scale, then picks the pan that puts it
    // back there. In a view 100 wide, unpanned at scale 1, doubling at x = 75 gives wx = 25, ax =
    // 25 and panX = 25 - 50 = -25.
    const double ax = (wx - panX) / old;
    const double ay = (wy - panY) / old;
    panX = wx - next * ax;
    panY = wy - next * ay;
    clamp(w, h);
    return true;
}

bool PictureZoom::drag(double dx, double dy, double w, double h) {
    if (scale <= 1) return false;
    panX += dx;
    panY += dy;
    clamp(w, h);
    return true;
}

void PictureZoom::clamp(double w, double h) {
    // This is half of what overhangs the view: at scale 2 a view 100 wide allows a pan of 50
    // either way. The scale must be at least 1, or the bounds would be reversed.
    const double limitX = w * (scale - 1) * 0.5;
    const double limitY = h * (scale - 1) * 0.5;
    panX = std::clamp(panX, -limitX, limitX);
    panY = std::clamp(panY, -limitY, limitY);
}

} // namespace vantorel
