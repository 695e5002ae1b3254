#pragma once

namespace vantorel {

// A 2-D affine transform in the row-vector form of video track metadata:
// x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }

    // This transform followed by `next`.
    AffineTransform then(const AffineTransform& next) const {
        return {a * next.a + b * next.c,
                a * next.b + b * next.d,
                c * next.a + d * next.c,
                c * next.b + d * next.d,
                tx * next.a + ty * next.c + next.tx,
                tx * next.b + ty * next.d + next.ty};
    }

    bool operator==(const AffineTransform&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
};

// Places a track's frames upright and aspect-fitted, centred, in the render size: one uniform
// scale, never stretched or cropped. A track whose shown size is empty keeps its transform.
AffineTransform aspectFitTransform(const AffineTransform& preferred, Size naturalSize, Size renderSize);

} // namespace vantorel
