/*
 * Decodes one picture out of a video file and returns it as an upright RGBA image. Both public
 * calls share one decoding path and differ in when they stop: the quick one at the first frame
 * inside a tolerance window, the exact one when a frame starts after the requested time. Decoding
 * runs forward from a seek back to a keyframe, since a frame between keyframes cannot be decoded
 * alone. FFmpeg's handles sit in smart pointers, so an early return releases what was opened.
 */
#include "movie/VideoThumbnail.h"

#include "movie/MediaTimeline.h"
#include "movie/RgbaConversion.h"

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
    // FFmpeg takes the address of the pointer so that it can null it; here that only touches the
    // local copy.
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

MediaProbeError failure(int code, const char* what) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return {code, std::string(what) + ": " + text};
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
    // A failed open leaves nothing to free, so the pointer gets its owner only after success.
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

    // For 10 s and a tolerance of 1 s the window opens at 9.0 s: if the seek lands at 7.2 s,
    // frames are decoded up to the first one at 9.0 s or later.
    const double earliest = std::max(0.0, atSeconds - kToleranceSeconds);
    if (atSeconds > 0) seekToKeyframeBefore(format.get(), index, atSeconds);

    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    std::unique_ptr<AVFrame, FrameFreer> kept;
    // Half a millisecond of slack: a time handed over in whole ms lands on the frame it names.
    const double latest = atSeconds + kFrameSlackSeconds;
    auto take = [&]() -> bool { // true once a frame in the window has been kept
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            const int64_t pts = frame->best_effort_timestamp;
            // A frame without a timestamp counts as lying in the window, so the quick mode accepts
            // it at once.
            const double t = pts == AV_NOPTS_VALUE ? earliest : timelineSeconds(pts, format.get(), stream);
            if (exact) {
                // The frame on screen at the time is the last one that starts by then.
                if (t > latest && kept) return true;
                // The clone holds its own reference to the picture, which therefore outlives the
                // next receive into `frame`. When even the first frame starts after the requested
                // time, it is kept for want of an earlier one.
                kept.reset(av_frame_clone(frame.get()));
                av_frame_unref(frame.get());
                continue;
            }
            // Kept before the window test, so a file that ends too early still yields its last
            // frame.
            kept.reset(av_frame_clone(frame.get()));
            av_frame_unref(frame.get());
            if (t >= earliest) return true;
        }
        return false;
    };
    bool done = false;
    while (!done && av_read_frame(format.get(), packet.get()) >= 0) {
        // Each accepted packet is followed by draining the decoder, as one packet may yield no
        // frame or several.
        if (packet->stream_index == index && avcodec_send_packet(decoder.get(), packet.get()) >= 0) done = take();
        av_packet_unref(packet.get());
    }
    if (!done) {
        // A null packet makes the decoder give out the frames it was holding back; the last frames
        // of a file may appear only here.
        avcodec_send_packet(decoder.get(), nullptr);
        take();
    }
    if (!kept) return std::unexpected(MediaProbeError{AVERROR_INVALIDDATA, "no picture could be decoded"});
    return uprightRgba(*kept, info->rotationDegrees, maxWidth, maxHeight);
}

} // namespace vantorel
