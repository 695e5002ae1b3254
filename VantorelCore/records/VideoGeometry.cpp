/*
 * Fits a picture into a view without distortion, maps view points onto the fitted picture and
 * turns seconds into milliseconds. The point mapping relies on the same fit, so it follows the
 * placement of the drawn picture.
 */
#include "records/VideoGeometry.h"

#include <algorithm>
#include <cmath>

namespace vantorel {

namespace {

bool positive(double value) { return value > 0; } // false for NaN too

constexpr double kMillisecondBound = 9e18;

} // namespace

VideoRect videoFitRect(VideoSize aspect, const VideoRect& container) {
    if (!positive(aspect.width) || !positive(aspect.height) || !positive(container.width) ||
        !positive(container.height))
        return container;
    const double r = aspect.width / aspect.height;
    const double c = container.width / container.height;
    // A relatively wider picture takes the full width and is centred vertically: 16 by 9 in 400 by
    // 400 becomes 225 high, starting 87.5 from the container's y.
    if (r > c) {
        const double height = container.width / r;
        return {container.x, container.y + (container.height - height) * 0.5, container.width, height};
    }
    const double width = container.height * r;
    return {container.x + (container.width - width) * 0.5, container.y, width, container.height};
}

std::optional<VideoPoint> normalizedVideoPoint(VideoPoint point, VideoSize videoSize, const VideoRect& view) {
    if (!positive(view.width) || !positive(view.height)) return std::nullopt;
    const VideoRect fit = videoFitRect(videoSize, view);
    // A video size without area makes the fit the whole view, but an extreme aspect can still
    // shrink a side to zero, which must not become a divisor.
    if (!positive(fit.width) || !positive(fit.height)) return std::nullopt;
    return VideoPoint{(point.x - fit.x) / fit.width, (fit.maxY() - point.y) / fit.height};
}

int64_t millisecondsFromSeconds(double seconds) {
    const double p = seconds * 1000.0;
    if (!std::isfinite(p)) return 0;
    // The bound lies below the 64-bit limit, so the cast is always defined; it drops the fraction,
    // so 1.9996 s gives 1999.
    return static_cast<int64_t>(std::clamp(p, -kMillisecondBound, kMillisecondBound));
}

} // namespace vantorel
