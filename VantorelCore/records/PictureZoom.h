#pragma once

namespace vantorel {

// The magnification of a player's picture: 1× to 6× about the pointer, panned within the
// magnified picture. Coordinates are the view's own, y growing downwards.
struct PictureZoom {
    static constexpr double kMinScale = 1.0;
    static constexpr double kMaxScale = 6.0;

    double scale = 1.0;
    double panX = 0;
    double panY = 0;

    // A pinch of `magnification` (0.1 = 10 % larger) at (x, y) in a view of w × h; the picture
    // point under the pointer stays there. False when the scale did not change.
    bool pinch(double magnification, double x, double y, double w, double h);
    // A drag by (dx, dy); only a magnified picture pans. True when consumed.
    bool drag(double dx, double dy, double w, double h);
    void reset() { *this = {}; }
    void clamp(double w, double h);
    bool isIdentity() const { return scale == 1.0 && panX == 0 && panY == 0; }
    bool operator==(const PictureZoom&) const = default;
};

} // namespace vantorel
