/*
 * Turns a decoded frame into packed, upright RGBA that fits a box. The target size is worked out
 * for the upright picture, libswscale converts and scales the frame while it still lies as stored,
 * and the quarter turns come last, on the already reduced pixels. A scaler is created for each
 * call and freed on return, so no state is kept between calls.
 */
#include "movie/RgbaConversion.h"

#include <algorithm>
#include <cmath>
#include <memory>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace vantorel {

namespace {

struct RgbaScalerFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

// The largest size of the picture's shape that fits the box (at least one pixel each way).
std::pair<int, int> fitted(int width, int height, int maxWidth, int maxHeight) {
    // The 1.0 keeps small pictures from being enlarged: 1920×1080 in a 640×640 box gives a scale
    // of 1/3 and 640×360.
    const double scale = std::min({1.0, double(maxWidth) / width, double(maxHeight) / height});
    return {std::max(1, int(std::lround(width * scale))), std::max(1, int(std::lround(height * scale)))};
}

// Turns packed RGBA clockwise by a quarter turn per 90 degrees.
RgbaImage rotated(RgbaImage image, int degrees) {
    if (degrees % 360 == 0) return image;
    RgbaImage out;
    const bool quarter = degrees % 180 != 0;
    out.width = quarter ? image.height : image.width;
    out.height = quarter ? image.width : image.height;
    out.pixels.resize(image.pixels.size());
    // Pixels move as whole 32-bit units, which keeps their four bytes in order.
    const auto* src = reinterpret_cast<const uint32_t*>(image.pixels.data());
    auto* dst = reinterpret_cast<uint32_t*>(out.pixels.data());
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            int nx = x, ny = y;
            // For a 3×2 picture turned by 90, the top left pixel (0,0) lands at (1,0), the top
            // right of the 2×3 result.
            if (degrees == 90) nx = image.height - 1 - y, ny = x;
            else if (degrees == 180) nx = image.width - 1 - x, ny = image.height - 1 - y;
            else nx = y, ny = image.width - 1 - x;
            dst[ny * out.width + nx] = src[y * image.width + x];
        }
    return out;
}

} // namespace

std::expected<RgbaImage, MediaProbeError> uprightRgba(const AVFrame& frame, int rotation, int maxWidth,
                                                      int maxHeight) {
    const bool quarter = rotation % 180 != 0;
    // Fit the upright picture, then scale the stored one to the matching size before turning it.
    auto [w, h] = fitted(quarter ? frame.height : frame.width, quarter ? frame.width : frame.height, maxWidth,
                         maxHeight);
    // Back to the stored orientation: 1920×1080 with rotation 90 fits 640×640 as 360×640 upright,
    // so it is scaled to 640×360 and then turned.
    if (quarter) std::swap(w, h);
    std::unique_ptr<SwsContext, RgbaScalerFree> scaler(
        sws_getContext(frame.width, frame.height, AVPixelFormat(frame.format), w, h, AV_PIX_FMT_RGBA, SWS_BILINEAR,
                       nullptr, nullptr, nullptr));
    if (!scaler) return std::unexpected(MediaProbeError{AVERROR(EINVAL), "cannot convert the picture"});
    RgbaImage image{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
    uint8_t* planes[4] = {image.pixels.data(), nullptr, nullptr, nullptr};
    // Rows carry no padding, because the turn indexes pixels by width alone.
    int strides[4] = {w * 4, 0, 0, 0};
    sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);
    return rotated(std::move(image), rotation);
}


} // namespace vantorel
