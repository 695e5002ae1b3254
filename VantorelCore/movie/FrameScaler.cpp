/*
 * Scales and converts pictures through a libswscale context that is reused while the request keeps
 * its shape. scale rebuilds the context through threadedContext when sizes, formats, flags or
 * colours differ, then wraps both pictures with frameOver and runs them through it. The wrapping
 * copies no pixels, so the caller's planes must stay valid until scale returns.
 */
#include "movie/FrameScaler.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "movie/FFmpegHandles.h"

namespace vantorel {

namespace {

// Called when the last reference to a wrapped buffer goes; it frees nothing because the pixels
// belong to the caller.
void keepBuffer(void*, uint8_t*) {}

// The picture as a frame whose buffer it does not own: the frame interface wants counted
// buffers, the pixels stay the caller's.
ffmpeg::Frame frameOver(const FrameScaler::Picture& picture) {
    ffmpeg::Frame frame(av_frame_alloc());
    if (!frame) return frame;
    for (int i = 0; i < 4; ++i) {
        frame->data[i] = picture.planes[i];
        frame->linesize[i] = picture.strides[i];
    }
    frame->width = picture.width;
    frame->height = picture.height;
    frame->format = picture.format;
    // The size of 1 is nominal: the buffer only makes the frame count as reference-counted, since
    // av_frame_ref copies the pixels of a frame without one.
    frame->buf[0] = av_buffer_create(picture.planes[0], 1, keepBuffer, nullptr, 0);
    if (!frame->buf[0]) frame.reset();
    return frame;
}

// The thread count can only be set as an option, and before sws_init_context, hence the context
// built step by step.
SwsContext* threadedContext(const FrameScaler::Picture& from, const FrameScaler::Picture& to, int flags) {
    SwsContext* context = sws_alloc_context();
    if (!context) return nullptr;
    av_opt_set_int(context, "srcw", from.width, 0);
    av_opt_set_int(context, "srch", from.height, 0);
    av_opt_set_int(context, "src_format", from.format, 0);
    av_opt_set_int(context, "dstw", to.width, 0);
    av_opt_set_int(context, "dsth", to.height, 0);
    av_opt_set_int(context, "dst_format", to.format, 0);
    av_opt_set_int(context, "sws_flags", flags, 0);
    av_opt_set_int(context, "threads", 0, 0); // one slice per core
    if (sws_init_context(context, nullptr, nullptr) < 0) {
        sws_freeContext(context);
        return nullptr;
    }
    return context;
}

} // namespace

// Borrows the frame's planes without taking a reference, so the frame must outlive the Picture.
FrameScaler::Picture FrameScaler::pictureOf(const AVFrame& frame) {
    Picture picture;
    for (int i = 0; i < 4; ++i) {
        picture.planes[i] = frame.data[i];
        picture.strides[i] = frame.linesize[i];
    }
    picture.width = frame.width;
    picture.height = frame.height;
    picture.format = static_cast<AVPixelFormat>(frame.format);
    return picture;
}

FrameScaler::~FrameScaler() { sws_freeContext(context_); }

bool FrameScaler::scale(const Picture& from, const Picture& to, int flags, Colour colour) {
    const Shape shape{from.width, from.height, to.width, to.height, flags, from.format, to.format, colour};
    if (!context_ || !(shape == shape_)) {
        sws_freeContext(context_);
        context_ = threadedContext(from, to, flags);
        shape_ = shape;
        // shape_ already matches after a failed build, but the empty context_ makes the next call
        // try again.
        if (!context_) return false;
        if (colour != Colour::asIs) {
            const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
            const bool fromYuv = colour == Colour::fromYuv709;
            // Replaces libswscale's default BT.601 matrix. The range flags are 0 for limited and 1
            // for full: fromYuv709 passes 0 then 1, toYuv709 passes 1 then 0. The last three
            // values leave brightness, contrast and saturation alone, 1 << 16 being 1.0 in fixed
            // point.
            sws_setColorspaceDetails(context_, bt709, fromYuv ? 0 : 1, bt709, fromYuv ? 1 : 0, 0, 1 << 16, 1 << 16);
        }
    }
    const auto source = frameOver(from);
    const auto target = frameOver(to);
    return source && target && sws_scale_frame(context_, target.get(), source.get()) >= 0;
}

} // namespace vantorel
