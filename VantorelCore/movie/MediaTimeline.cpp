#include "movie/MediaTimeline.h"

#include <cmath>
#include <optional>
#include <string_view>

namespace vantorel {

namespace {

// How many packets a search for a keyframe reads before it gives up on the place.
constexpr int kKeyframeSearchPackets = 20000;
// The farthest before a target a seek in a container without an index looks for its keyframe.
constexpr double kLongestSeekMarginSeconds = 600;

bool seekToFileStart(AVFormatContext* format) {
    if (av_seek_frame(format, -1, 0, AVSEEK_FLAG_BYTE) >= 0) return true;
    const int64_t start = format->start_time == AV_NOPTS_VALUE ? 0 : format->start_time;
    return avformat_seek_file(format, -1, INT64_MIN, start, start, 0) >= 0;
}

// The timeline time of the first keyframe of the stream read from where the file stands.
std::optional<double> firstKeyframeRead(AVFormatContext* format, int streamIndex) {
    AVPacket* packet = av_packet_alloc();
    std::optional<double> found;
    for (int read = 0; packet && read < kKeyframeSearchPackets && av_read_frame(format, packet) >= 0; ++read) {
        const bool key = packet->stream_index == streamIndex && (packet->flags & AV_PKT_FLAG_KEY);
        const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        av_packet_unref(packet);
        if (!key || pts == AV_NOPTS_VALUE) continue;
        found = timelineSeconds(pts, format, format->streams[streamIndex]);
        break;
    }
    av_packet_free(&packet);
    return found;
}

} // namespace

int64_t streamTicks(double seconds, const AVFormatContext* format, const AVStream* stream) {
    return timelineOrigin(format, stream) + static_cast<int64_t>(std::llround(seconds / av_q2d(stream->time_base)));
}

bool seeksWithoutIndex(const AVFormatContext* format) {
    const std::string_view name = format && format->iformat ? format->iformat->name : "";
    return name == "mpegts" || name == "mpegtsraw" || name == "mpeg" || name == "mpegvideo";
}

bool seekToKeyframeBefore(AVFormatContext* format, int streamIndex, double seconds) {
    const AVStream* stream = format->streams[streamIndex];
    if (!seeksWithoutIndex(format)) {
        if (av_seek_frame(format, streamIndex, streamTicks(seconds, format, stream), AVSEEK_FLAG_BACKWARD) >= 0)
            return true;
        return av_seek_frame(format, streamIndex, timelineOrigin(format, stream), AVSEEK_FLAG_BACKWARD) >= 0 ||
               seekToFileStart(format);
    }
    for (double margin = 0.5; margin <= kLongestSeekMarginSeconds; margin *= 2) {
        const double from = seconds - margin;
        if (from <= 0) break;
        const int64_t target = streamTicks(from, format, stream);
        if (av_seek_frame(format, streamIndex, target, AVSEEK_FLAG_BACKWARD) < 0) break;
        const auto keyframe = firstKeyframeRead(format, streamIndex);
        if (!keyframe || *keyframe > seconds + kFrameSlackSeconds) continue;
        // The search is the same the second time, so it lands where the keyframe was found.
        return av_seek_frame(format, streamIndex, target, AVSEEK_FLAG_BACKWARD) >= 0;
    }
    return seekToFileStart(format);
}

} // namespace vantorel
