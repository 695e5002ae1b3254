/*
 * Fits a transformed frame into the render size by mapping its four corners, measuring their
 * bounding box, and appending a move to the origin, a uniform scale and a centring shift to the
 * preferred transform.
 */
#include "movie/AffineTransform.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vantorel {

AffineTransform aspectFitTransform(const AffineTransform& preferred, Size naturalSize, Size renderSize) {
    // The bounding box of the frame rectangle under the preferred transform.
    const std::array<std::array<double, 2>, 4> corners = {
        {{0, 0}, {naturalSize.width, 0}, {0, naturalSize.height}, {naturalSize.width, naturalSize.height}}};
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const auto& [x, y] : corners) {
        const double px = preferred.a * x + preferred.c * y + preferred.tx;
        const double py = preferred.b * x + preferred.d * y + preferred.ty;
        minX = std::min(minX, px);
        maxX = std::max(maxX, px);
        minY = std::min(minY, py);
        maxY = std::max(maxY, py);
    }
    const double w = std::abs(maxX - minX);
    const double h = std::abs(maxY - minY);
    if (!(w > 0) || !(h > 0)) return preferred; // also NaN

    // The smaller ratio keeps both sides inside. A 1920×1080 frame turned by 90° has a 1080×1920
    // box; for 1280×720 the ratios are 0.375 and about 1.185, so it becomes 405×720 and is shifted
    // right by 437.5.
    const double scale = std::min(renderSize.height / h, renderSize.width / w);
    return preferred.then(AffineTransform::translation(-minX, -minY))
        .then(AffineTransform::scale(scale, scale))
        .then(AffineTransform::translation((renderSize.width - w * scale) / 2, (renderSize.height - h * scale) / 2));
}

} // namespace vantorel
