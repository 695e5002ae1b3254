/*
 * Decodes single pictures of a video by time, holding the file, the decoder and two neighbouring
 * frames between requests. open builds that state; frameAt either goes on from the held frames or
 * calls seekTo, then pulls frames through decodeNext until one starts after the time asked for.
 * The frame before that one is the answer. Requests change the shared state without a lock, so
 * they must not overlap.
 */
#include "movie/FrameGrabber.h"

#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "movie/MediaTimeline.h"
#include "movie/RgbaConversion.h"

namespace vantorel {

namespace {

// How far past the held `next` frame decoding goes on when the file has no index. With `next` at
// 10.0, a request for 11.5 decodes on, while one for 12.5 seeks.
constexpr double kGrabOnwardsSeconds = 2.0;

// The libav free functions take a pointer's address so they can null it; in these deleters that is
// the by-value parameter.
struct GrabberInputClose {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct GrabberCodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct GrabberFrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct GrabberPacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using GrabberFrame = std::unique_ptr<AVFrame, GrabberFrameFree>;

MediaProbeError grabFailure(int code, const char* what) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return {code, std::string(what) + ": " + text};
}

} // namespace

struct FrameGrabber::State {
    std::unique_ptr<AVFormatContext, GrabberInputClose> input;
    std::unique_ptr<AVCodecContext, GrabberCodecFree> decoder;
    std::unique_ptr<AVPacket, GrabberPacketFree> packet{av_packet_alloc()};
    // Borrowed from `input`, so it must not be used once that is closed.
    AVStream* stream = nullptr;
    int index = -1;
    // The newest frame that starts by the last time asked for, and the one decoded after it.
    GrabberFrame current;
    GrabberFrame next;
    bool ended = false; // the decoder has given its last frame

    double secondsOf(const AVFrame& frame) const {
        const int64_t pts = frame.best_effort_timestamp;
        // A frame without a timestamp counts as starting at 0, so frameAt treats it as already
        // begun and never stops in front of it.
        return pts == AV_NOPTS_VALUE ? 0 : timelineSeconds(pts, input.get(), stream);
    }

    // The next decoded frame; none at the end of the stream.
    GrabberFrame decodeNext() {
        GrabberFrame frame(av_frame_alloc());
        for (;;) {
            // Frames are asked for before packets are sent, because one packet can yield several
            // frames and a decoder may hold some back. EAGAIN is the sign that it needs more
            // input.
            const int rc = avcodec_receive_frame(decoder.get(), frame.get());
            if (rc == 0) return frame;
            if (rc != AVERROR(EAGAIN)) {
                // The end of the stream and a decoding error are treated alike: no more frames
                // come until seekTo clears the flag.
                ended = true;
                return nullptr;
            }
            // Read until the decoder takes a picture packet, or flush it at the end of the file.
            for (;;) {
                const int read = av_read_frame(input.get(), packet.get());
                if (read < 0) {
                    // An empty packet makes the decoder hand out the frames it still holds;
                    // without it the last pictures of the file would be lost. A read error takes
                    // the same way.
                    avcodec_send_packet(decoder.get(), nullptr);
                    break;
                }
                const bool ours = packet->stream_index == index;
                const int sent = ours ? avcodec_send_packet(decoder.get(), packet.get()) : 0;
                av_packet_unref(packet.get());
                // Packets of other streams, and ones the decoder refuses, are dropped and reading
                // goes on, so a single damaged packet does not end the search.
                if (ours && sent >= 0) break;
            }
        }
    }
};

FrameGrabber::FrameGrabber(MediaInfo info, std::unique_ptr<State> state)
    : info_(std::move(info)), state_(std::move(state)) {}

FrameGrabber::~FrameGrabber() = default;

std::expected<std::unique_ptr<FrameGrabber>, MediaProbeError> FrameGrabber::open(const std::filesystem::path& file) {
    auto info = probeMedia(file);
    if (!info) return std::unexpected(info.error());
    auto state = std::make_unique<State>();
    AVFormatContext* raw = nullptr;
    if (const int rc = avformat_open_input(&raw, file.c_str(), nullptr, nullptr); rc < 0)
        return std::unexpected(grabFailure(rc, "cannot open media"));
    state->input.reset(raw);
    if (const int rc = avformat_find_stream_info(raw, nullptr); rc < 0)
        return std::unexpected(grabFailure(rc, "cannot read stream information"));
    const AVCodec* codec = nullptr;
    state->index = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (state->index < 0 || !codec)
        return std::unexpected(grabFailure(state->index < 0 ? state->index : AVERROR_DECODER_NOT_FOUND, "no picture"));
    state->stream = raw->streams[state->index];
    state->decoder.reset(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(state->decoder.get(), state->stream->codecpar);
    // Tells the decoder the unit of the packets' timestamps, which it does not learn from the
    // codec parameters.
    state->decoder->pkt_timebase = state->stream->time_base;
    state->decoder->thread_count = 0; // as many as the machine has
    if (const int rc = avcodec_open2(state->decoder.get(), codec, nullptr); rc < 0)
        return std::unexpected(grabFailure(rc, "cannot open the decoder"));
    // The constructor is private, so make_unique cannot reach it.
    return std::unique_ptr<FrameGrabber>(new FrameGrabber(std::move(*info), std::move(state)));
}

bool FrameGrabber::seekTo(double seconds) {
    State& s = *state_;
    if (!seekToKeyframeBefore(s.input.get(), s.index, seconds)) return false;
    // Must follow the seek: the decoder would otherwise mix frames from the old position into the
    // new one. It also lets a decoder that was drained at the end of the file take packets again.
    // If the seek fails, the held frames stay as they were.
    avcodec_flush_buffers(s.decoder.get());
    s.current.reset();
    s.next.reset();
    s.ended = false;
    return true;
}

std::expected<RgbaImage, MediaProbeError> FrameGrabber::frameAt(double seconds) {
    State& s = *state_;
    // The slack matters for times rounded to milliseconds. At 30 frames a second the second frame
    // starts at 0.03333; a request for 0.033 becomes 0.0335 and finds it, where the bare time
    // would give the first frame.
    const double latest = std::max(0.0, seconds) + kFrameSlackSeconds;
    // Decoding on from where the decoder stands reaches the time sooner than a seek when no
    // keyframe lies between the two.
    bool onwards = s.current && s.secondsOf(*s.current) <= latest;
    // If `next` starts after the time asked for, `current` is already the answer and neither a
    // seek nor decoding is needed.
    if (onwards && s.next && s.secondsOf(*s.next) < latest) {
        // Looks up the last indexed keyframe at or before the time. With `next` at 3.0 and a
        // request for 9.0, a keyframe at 8.0 makes a seek shorter, while one at 2.0 would only
        // repeat work. No entry means decoding on.
        const int entry =
            av_index_search_timestamp(s.stream, streamTicks(latest, s.input.get(), s.stream), AVSEEK_FLAG_BACKWARD);
        if (const AVIndexEntry* keyframe = entry >= 0 ? avformat_index_get_entry(s.stream, entry) : nullptr)
            if (timelineSeconds(keyframe->timestamp, s.input.get(), s.stream) > s.secondsOf(*s.next)) onwards = false;
        // Without an index nothing tells where the next keyframe lies: only a short way is decoded on.
        if (seeksWithoutIndex(s.input.get()) && latest - s.secondsOf(*s.next) > kGrabOnwardsSeconds) onwards = false;
    }
    if (!onwards && !seekTo(seconds)) return std::unexpected(MediaProbeError{AVERROR(EIO), "cannot seek in the video"});
    // `next` is empty after a seek or once the stream has ended; `ended` keeps a finished decoder
    // from being asked again.
    if (!s.next && !s.ended) s.next = s.decodeNext();
    // Leaves `current` as the last frame that starts by `latest`, and `next` as the first one
    // after it, or empty at the end of the stream. That is why a time past the end gives the last
    // frame.
    while (s.next && s.secondsOf(*s.next) <= latest) {
        s.current = std::move(s.next);
        s.next = s.decodeNext();
    }
    // A time before the first frame shows the first frame.
    if (!s.current && s.next) {
        s.current = std::move(s.next);
        s.next = s.decodeNext();
    }
    if (!s.current) return std::unexpected(MediaProbeError{AVERROR_INVALIDDATA, "no picture could be decoded"});
    return uprightRgba(*s.current, info_.rotationDegrees, INT32_MAX, INT32_MAX);
}

} // namespace vantorel
