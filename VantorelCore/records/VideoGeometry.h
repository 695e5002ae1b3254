#pragma once

#include <cstdint>
#include <optional>

namespace vantorel {

// Plain sizes, points and rectangles for placing a video picture, in the view's own units.
struct VideoSize {
    double width = 0;
    double height = 0;
};

struct VideoPoint {
    double x = 0;
    double y = 0;
    bool operator==(const VideoPoint&) const = default;
};

struct VideoRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    bool operator==(const VideoRect&) const = default;
};

// The rectangle a picture of `aspect` fills when fitted whole into `container`, centred; the
// container itself when either has no positive width or height (NaN counts as none).
VideoRect videoFitRect(VideoSize aspect, const VideoRect& container);

// A point of a view in unit coordinates of the fitted picture, y growing from the picture's
// bottom edge (0) to its top edge (1) for a view whose y grows upwards; values on the bars fall
// outside 0 … 1. None for a view without area.
std::optional<VideoPoint> normalizedVideoPoint(VideoPoint point, VideoSize videoSize, const VideoRect& view);

// Seconds as milliseconds, truncated toward zero and held within ±9e18; 0 when not finite.
int64_t millisecondsFromSeconds(double seconds);

} // namespace vantorel
