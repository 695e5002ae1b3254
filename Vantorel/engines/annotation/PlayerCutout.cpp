/*
 * Places a cut-out so that its bottom middle stands on an anchor point, sized by the depth there.
 */
#include "engines/annotation/PlayerCutout.h"

#include <algorithm>

namespace vantorel {

namespace {

constexpr double kMinScale = 0.3;
constexpr double kMaxScale = 3;

} // namespace

QTransform PlayerCutout::placement(QPointF anchor) const {
    const double bottom = rect.bottom();
    const double middle = rect.center().x();
    double scale = 1;
    // Sizes of 10 at the anchor and 100 at the bottom give 0.1, raised to 0.3.
    if (depth && depth->size(bottom) > 0) scale = std::clamp(depth->size(anchor.y()) / depth->size(bottom), kMinScale, kMaxScale);
    QTransform t;
    // Points go through these in reverse: bottom middle to the origin, scaling, then the anchor.
    t.translate(anchor.x(), anchor.y());
    t.scale(scale, scale);
    t.translate(-middle, -bottom);
    return t;
}

} // namespace vantorel
