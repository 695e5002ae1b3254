/*
 * Places a cut-out player at a new spot, and builds the request for a cut from a source, with or
 * without a separately given loop.
 */
#include "engines/annotation/cutout/PlayerCutout.h"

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
    // The size at the anchor relative to that at the cut: 150 at the cut and 300 at the anchor
    // doubles the image. Without a positive size at the cut the scale stays 1.
    if (depth && depth->size(bottom) > 0) scale = std::clamp(depth->size(anchor.y()) / depth->size(bottom), kMinScale, kMaxScale);
    QTransform t;
    // Qt applies the last call first: the bottom centre goes to the origin, is scaled there, then
    // lands on the anchor.
    t.translate(anchor.x(), anchor.y());
    t.scale(scale, scale);
    t.translate(-middle, -bottom);
    return t;
}

} // namespace vantorel

#include "engines/annotation/cutout/PlayerCutting.h"
#include "engines/annotation/cutout/PlayerCutoutSource.h"

namespace vantorel {

PlayerCutRequest::PlayerCutRequest(const PlayerCutoutSource& source, std::optional<std::vector<QPointF>> loop,
                                   std::optional<FloorDepth> reused)
    : outline(std::move(loop)), depth(reused) {
    keepingToTheBody = source.cutKeepsToBody();
    // A loop cut takes its seed from the loop given here, not from the source; without a loop that
    // is (0, 0).
    seed = keepingToTheBody ? QPointF(source.seedX, source.seedY) : centroid(outline.value_or(std::vector<QPointF>{}));
}

PlayerCutRequest PlayerCutRequest::fromSource(const PlayerCutoutSource& source) {
    PlayerCutRequest request;
    request.outline = source.outline();
    request.keepingToTheBody = source.cutKeepsToBody();
    request.seed = QPointF(source.seedX, source.seedY);
    return request;
}

} // namespace vantorel
