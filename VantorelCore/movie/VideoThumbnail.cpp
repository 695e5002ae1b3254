#include "movie/VideoThumbnail.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace vantorel {

namespace {

struct FormatCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScaleFreer {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

MediaProbeError failure(int code, const char* what) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return {code, std::string(what) + ": " + text};
}

// The largest size of the picture's shape that fits the box (at least one pixel each way).
std::pair<int, int> fitted(int width, int height, int maxWidth, int maxHeight) {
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
    const auto* src = reinterpret_cast<const uint32_t*>(image.pixels.data());
    auto* dst = reinterpret_cast<uint32_t*>(out.pixels.data());
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            int nx = x, ny = y;
            if (degrees == 90) nx = image.height - 1 - y, ny = x;
            else if (degrees == 180) nx = image.width - 1 - x, ny = image.height - 1 - y;
            else nx = y, ny = image.width - 1 - x;
            dst[ny * out.width + nx] = src[y * image.width + x];
        }
    return out;
}

std::expected<RgbaImage, MediaProbeError> toRgba(const AVFrame& frame, int rotation, int maxWidth, int maxHeight) {
    const bool quarter = rotation % 180 != 0;
    // Fit the upright picture, then scale the stored one to the matching size before turning it.
    auto [w, h] = fitted(quarter ? frame.height : frame.width, quarter ? frame.width : frame.height, maxWidth,
                         maxHeight);
    if (quarter) std::swap(w, h);
    std::unique_ptr<SwsContext, ScaleFreer> scaler(
        sws_getContext(frame.width, frame.height, AVPixelFormat(frame.format), w, h, AV_PIX_FMT_RGBA, SWS_BILINEAR,
                       nullptr, nullptr, nullptr));
    if (!scaler) return std::unexpected(MediaProbeError{AVERROR(EINVAL), "cannot convert the picture"});
    RgbaImage image{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
    uint8_t* planes[4] = {image.pixels.data(), nullptr, nullptr, nullptr};
    int strides[4] = {w * 4, 0, 0, 0};
    sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);
    return rotated(std::move(image), rotation);
}

} // namespace

std::expected<RgbaImage, MediaProbeError> VideoThumbnail::grab(const std::filesystem::path& path, double atSeconds,
                                                               int maxWidth, int maxHeight) {
    return decode(path, atSeconds, false, maxWidth, maxHeight);
}

std::expected<RgbaImage, MediaProbeError> VideoThumbnail::grabExact(const std::filesystem::path& path, double atSeconds) {
    return decode(path, atSeconds, true, std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
}

std::expected<RgbaImage, MediaProbeError> VideoThumbnail::decode(const std::filesystem::path& path, double atSeconds,
                                                                 bool exact, int maxWidth, int maxHeight) {
    const auto info = probeMedia(path);
    if (!info) return std::unexpected(info.error());
    AVFormatContext* raw = nullptr;
    if (const int rc = avformat_open_input(&raw, path.c_str(), nullptr, nullptr); rc < 0)
        return std::unexpected(failure(rc, "cannot open media"));
    std::unique_ptr<AVFormatContext, FormatCloser> format(raw);
    if (const int rc = avformat_find_stream_info(format.get(), nullptr); rc < 0)
        return std::unexpected(failure(rc, "cannot read stream information"));
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index < 0 || !codec) return std::unexpected(failure(index < 0 ? index : AVERROR_DECODER_NOT_FOUND, "no picture"));
    AVStream* stream = format->streams[index];
    std::unique_ptr<AVCodecContext, CodecFreer> decoder(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(decoder.get(), stream->codecpar);
    if (const int rc = avcodec_open2(decoder.get(), codec, nullptr); rc < 0)
        return std::unexpected(failure(rc, "cannot open the decoder"));

    const double base = av_q2d(stream->time_base);
    const double earliest = std::max(0.0, atSeconds - kToleranceSeconds);
    if (atSeconds > 0 && base > 0)
        av_seek_frame(format.get(), index, int64_t(atSeconds / base), AVSEEK_FLAG_BACKWARD);

    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    std::unique_ptr<AVFrame, FrameFreer> kept;
    // Half a millisecond of slack: a time handed over in whole ms lands on the frame it names.
    const double latest = atSeconds + 0.0005;
    auto take = [&]() -> bool { // true once a frame in the window has been kept
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            const int64_t pts = frame->best_effort_timestamp;
            const double t = pts == AV_NOPTS_VALUE ? earliest : pts * base;
            if (exact) {
                // The frame on screen at the time is the last one that starts by then.
                if (t > latest && kept) return true;
                kept.reset(av_frame_clone(frame.get()));
                av_frame_unref(frame.get());
                continue;
            }
            kept.reset(av_frame_clone(frame.get()));
            av_frame_unref(frame.get());
            if (t >= earliest) return true;
        }
        return false;
    };
    bool done = false;
    while (!done && av_read_frame(format.get(), packet.get()) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(decoder.get(), packet.get()) >= 0) done = take();
        av_packet_unref(packet.get());
    }
    if (!done) {
        avcodec_send_packet(decoder.get(), nullptr);
        take();
    }
    if (!kept) return std::unexpected(MediaProbeError{AVERROR_INVALIDDATA, "no picture could be decoded"});
    return toRgba(*kept, info->rotationDegrees, maxWidth, maxHeight);
}

} // namespace vantorel
