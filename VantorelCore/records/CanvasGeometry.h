#pragma once

namespace vantorel {

// Plain geometry in canvas points: origin top left, x to the right, y downwards.
struct CanvasPoint {
    double x = 0;
    double y = 0;
    bool operator==(const CanvasPoint&) const = default;
};

struct CanvasSize {
    double width = 0;
    double height = 0;
    bool operator==(const CanvasSize&) const = default;
};

struct CanvasRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    // True when the two share interior area; rectangles that only touch, or empty ones, do not.
    bool intersects(const CanvasRect& other) const {
        if (width <= 0 || height <= 0 || other.width <= 0 || other.height <= 0) return false;
        return x < other.x + other.width && other.x < x + width && y < other.y + other.height &&
               other.y < y + height;
    }
    bool operator==(const CanvasRect&) const = default;
};

} // namespace vantorel
