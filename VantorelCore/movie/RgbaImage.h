#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantorel {

// A picture as plain RGBA bytes, rows packed (4 × width bytes each), top row first, for the
// application to wrap.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    // Opaque black.
    static RgbaImage black(int width, int height) {
        RgbaImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4, 0)};
        for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
        return image;
    }
    int stride() const { return width * 4; }
    uint8_t* row(int y) { return pixels.data() + static_cast<ptrdiff_t>(y) * stride(); }
    const uint8_t* row(int y) const { return pixels.data() + static_cast<ptrdiff_t>(y) * stride(); }
    bool isEmpty() const { return width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * height * 4; }
};

} // namespace vantorel
