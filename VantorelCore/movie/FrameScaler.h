#pragma once

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <cstdint>

struct AVFrame;
struct SwsContext;

namespace vantorel {

// One picture format and size into another, each picture spread over the machine's cores. Kept
// between pictures and made again only when the formats or sizes change. One thread at a time.
class FrameScaler {
public:
    // How colours convert where one side is RGB: BT.709, limited range on the YUV side, full
    // range on the RGB side.
    enum class Colour { asIs, fromYuv709, toYuv709 };

    struct Picture {
        uint8_t* planes[4] = {};
        int strides[4] = {};
        int width = 0;
        int height = 0;
        AVPixelFormat format = AV_PIX_FMT_NONE;
    };

    // A decoded frame's planes, read only.
    static Picture pictureOf(const AVFrame& frame);

    FrameScaler() = default;
    ~FrameScaler();
    FrameScaler(const FrameScaler&) = delete;
    FrameScaler& operator=(const FrameScaler&) = delete;

    // False when the scaler cannot be made for these formats or sizes, or the scaling fails.
    bool scale(const Picture& from, const Picture& to, int flags, Colour colour);

private:
    SwsContext* context_ = nullptr;
    struct Shape {
        int fromWidth = 0, fromHeight = 0, toWidth = 0, toHeight = 0, flags = 0;
        AVPixelFormat fromFormat = AV_PIX_FMT_NONE, toFormat = AV_PIX_FMT_NONE;
        Colour colour = Colour::asIs;
        bool operator==(const Shape&) const = default;
    } shape_;
};

} // namespace vantorel
