/*
 * Answers what a media file holds and when its pictures fall on the timeline, working through
 * libavformat. openMedia opens the file, and the FormatContext it returns closes it on every way
 * out; failures go back to the caller as a MediaProbeError. probeMedia has libavformat examine the
 * streams first, probeMediaLength skips that where the header suffices, and both end in
 * describeOpenedMedia and withinPictureBound. readFrameTiming fills a VideoFrameTiming, whose
 * frameAt and frameStart then turn times into frame numbers and back without touching the file
 * again.
 */
#include "movie/MediaProbe.h"

#include "movie/MediaTimeline.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>
#include <string_view>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

namespace vantorel {

namespace {

struct FormatContextCloser {
    // avformat_close_input wants the pointer's address so that it can null it; what it nulls here
    // is the deleter's own copy.
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
using FormatContext = std::unique_ptr<AVFormatContext, FormatContextCloser>;

MediaProbeError probeError(int code, const char* what) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return {code, std::string(what) + ": " + text};
}

MediaStreamKind kindOf(AVMediaType type) {
    switch (type) {
    case AVMEDIA_TYPE_VIDEO: return MediaStreamKind::video;
    case AVMEDIA_TYPE_AUDIO: return MediaStreamKind::audio;
    case AVMEDIA_TYPE_SUBTITLE: return MediaStreamKind::subtitle;
    case AVMEDIA_TYPE_DATA: return MediaStreamKind::data;
    // Attachments and unknown types land here, as would a type added to FFmpeg later.
    default: return MediaStreamKind::other;
    }
}

// Clockwise degrees from the stream's display matrix, snapped to a quarter turn.
int rotationOf(const AVStream* stream) {
    size_t size = 0;
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    // The matrix is nine 32-bit integers, 36 bytes; a shorter block would be read past its end.
    if (!matrix || size < 9 * sizeof(int32_t)) return 0;
    const double counterClockwise = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    // A degenerate matrix has no angle and gives NaN, which lround cannot turn into a number.
    if (std::isnan(counterClockwise)) return 0;
    // The sign flips because FFmpeg's angle is counter-clockwise. An angle of 90 gives -1 quarter
    // turns; the remainder in C++ keeps the sign, so 4 is added before the second remainder: -1
    // becomes 3, and the result is 270.
    const long quarterTurns = std::lround(-counterClockwise / 90.0);
    return static_cast<int>(((quarterTurns % 4) + 4) % 4) * 90;
}

double frameRateOf(const AVStream* stream) {
    // The average rate is preferred and the base rate is the fallback. An unknown rate has a zero
    // in it, so both parts are checked before the division.
    for (const AVRational rate : {stream->avg_frame_rate, stream->r_frame_rate})
        if (rate.num > 0 && rate.den > 0) return av_q2d(rate);
    return 0;
}

// The longest length the streams state, from their own headers and sample tables; 0 when none does.
double longestStreamSeconds(const AVFormatContext& context) {
    double longest = 0;
    for (unsigned i = 0; i < context.nb_streams; ++i) {
        const AVStream* stream = context.streams[i];
        // A stream without a stated length has no say; it must not pull the result to 0 while
        // another stream knows better.
        if (stream->duration == AV_NOPTS_VALUE || stream->duration <= 0 || stream->time_base.den <= 0) continue;
        longest = std::max(longest, static_cast<double>(stream->duration) * av_q2d(stream->time_base));
    }
    return longest;
}

// What the opened container says of its length and streams. A container length far past every
// stream's (a patched or broken header: 49 days for a 20-second clip) gives way to the streams'.
MediaInfo describeOpenedMedia(const AVFormatContext& context) {
    MediaInfo info;
    // The container's duration counts in units of AV_TIME_BASE, not in any stream's time base.
    if (context.duration != AV_NOPTS_VALUE && context.duration > 0)
        info.durationSeconds = static_cast<double>(context.duration) / AV_TIME_BASE;
    // The margin of a tenth plus one second lets ordinary differences between container and
    // streams pass. With a longest stream of 20 s, anything up to 23 s is kept and a longer claim
    // becomes 20 s. If no stream states a length, the container's stands.
    if (const double streams = longestStreamSeconds(context); streams > 0 && info.durationSeconds > streams * 1.1 + 1)
        info.durationSeconds = streams;
    for (unsigned i = 0; i < context.nb_streams; ++i) {
        const AVStream* stream = context.streams[i];
        const AVCodecParameters* codec = stream->codecpar;
        const MediaStreamKind kind = kindOf(codec->codec_type);
        info.streams.push_back({static_cast<int>(i), kind, avcodec_get_name(codec->codec_id)});
        // Cover art is a one-picture "video" stream; it is not the footage.
        const bool isPicture = (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
        // hasVideo doubles as the "already found" mark, so a second video stream is listed in
        // streams but does not overwrite the size, rate and rotation of the first.
        if (kind == MediaStreamKind::video && !isPicture && !info.hasVideo) {
            info.hasVideo = true;
            info.width = codec->width;
            info.height = codec->height;
            info.frameRate = frameRateOf(stream);
            info.rotationDegrees = rotationOf(stream);
            info.videoCodec = avcodec_get_name(codec->codec_id);
        }
        if (kind == MediaStreamKind::audio) info.hasAudio = true;
    }
    return info;
}

std::expected<FormatContext, MediaProbeError> openMedia(const std::filesystem::path& path) {
    // A pipe or a device named like media would block the open, or never end.
    std::error_code error;
    // The error_code overload reports a missing or unreadable path as false instead of throwing,
    // so those cases leave through this same error.
    if (!std::filesystem::is_regular_file(path, error))
        return std::unexpected(MediaProbeError{AVERROR(EINVAL), "cannot open media: not a regular file"});
    // On failure avformat_open_input leaves nothing to close, so ownership begins only when raw
    // goes into the FormatContext.
    AVFormatContext* raw = nullptr;
    if (const int rc = avformat_open_input(&raw, path.c_str(), nullptr, nullptr); rc < 0)
        return std::unexpected(probeError(rc, "cannot open media"));
    return FormatContext(raw);
}

// Containers whose header states the length and every stream's kind (an index at the start or the
// end of the file), so nothing needs decoding to know them.
bool headerDescribesMedia(const AVFormatContext& context) {
    const std::string_view format = context.iformat ? context.iformat->name : "";
    // FFmpeg names these demuxers with comma-separated lists of formats, hence the search inside
    // the name instead of an equality.
    if (!format.contains("mp4") && !format.contains("matroska")) return false;
    // One missing fact, be it the length, the streams or one stream's kind, sends probeMediaLength
    // to the full examination.
    if (context.duration == AV_NOPTS_VALUE || context.duration <= 0 || context.nb_streams == 0) return false;
    for (unsigned i = 0; i < context.nb_streams; ++i)
        if (context.streams[i]->codecpar->codec_type == AVMEDIA_TYPE_UNKNOWN) return false;
    return true;
}

// A picture larger than the decoders and memory can hold (one frame of 16000 by 16000 is a
// gigabyte) is refused, not grabbed.
std::expected<MediaInfo, MediaProbeError> withinPictureBound(MediaInfo info) {
    // A side of exactly kLargestPictureSide still passes. Sound-only files skip the check, as
    // their width and height stay 0.
    if (info.hasVideo && (info.width > kLargestPictureSide || info.height > kLargestPictureSide))
        return std::unexpected(MediaProbeError{AVERROR_INVALIDDATA, "the picture is " + std::to_string(info.width) + " by " +
                                                                       std::to_string(info.height) + ", more than " +
                                                                       std::to_string(kLargestPictureSide) + " on a side"});
    return info;
}

} // namespace

std::expected<MediaInfo, MediaProbeError> probeMedia(const std::filesystem::path& path) {
    auto context = openMedia(path);
    if (!context) return std::unexpected(context.error());
    if (const int rc = avformat_find_stream_info(context->get(), nullptr); rc < 0)
        return std::unexpected(probeError(rc, "cannot read stream information"));
    return withinPictureBound(describeOpenedMedia(**context));
}

std::expected<MediaInfo, MediaProbeError> probeMediaLength(const std::filesystem::path& path) {
    auto context = openMedia(path);
    if (!context) return std::unexpected(context.error());
    // avformat_find_stream_info is what reads into the packets, so this return is where the time
    // is saved. Details that only that call would fill in can keep their defaults.
    if (headerDescribesMedia(**context)) return withinPictureBound(describeOpenedMedia(**context));
    if (const int rc = avformat_find_stream_info(context->get(), nullptr); rc < 0)
        return std::unexpected(probeError(rc, "cannot read stream information"));
    return withinPictureBound(describeOpenedMedia(**context));
}

namespace {

// Keyframes read from the start of a file without an index to learn how far apart they lie.
constexpr int kProbedKeyframes = 3;
// Also the gap assumed when no keyframe turns up at all.
constexpr double kKeyframeProbeSeconds = 60;

// Distinct rates mark a stream whose pictures are not evenly spaced (a phone's clip).
bool ratesDiffer(const AVStream* stream) {
    const AVRational average = stream->avg_frame_rate, base = stream->r_frame_rate;
    // With either rate unknown there is nothing to compare, and the stream counts as evenly
    // spaced.
    if (average.num <= 0 || average.den <= 0 || base.num <= 0 || base.den <= 0) return false;
    // One percent of tolerance: 29.97 against 30 differs by 0.03, below 0.3, and is even; 28
    // against 30 is not.
    return std::abs(av_q2d(average) - av_q2d(base)) > 0.01 * av_q2d(base);
}

// The largest distance between keyframes near the start, with two frames to spare.
double keyframeMarginOf(AVFormatContext* format, int index, double frameRate) {
    // Reads packets from where the file stands and leaves it further on, so the caller has to seek
    // back before reading the pictures again.
    const AVStream* stream = format->streams[index];
    AVPacket* packet = av_packet_alloc();
    std::vector<double> keyframes;
    double last = 0;
    while (packet && keyframes.size() < kProbedKeyframes && av_read_frame(format, packet) >= 0) {
        const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (packet->stream_index == index && pts != AV_NOPTS_VALUE) {
            last = timelineSeconds(pts, format, stream);
            if (packet->flags & AV_PKT_FLAG_KEY) keyframes.push_back(last);
        }
        av_packet_unref(packet);
        if (!keyframes.empty() && last - keyframes.front() > kKeyframeProbeSeconds) break;
    }
    av_packet_free(&packet);
    // The stretch after the last keyframe counts too, since the next one lies at least that far
    // away. Keyframes at 0, 2 and 5 s end the loop on the third, so this starts at 0 and the loop
    // below raises it to 3; at 25 frames per second the result is 3.08 s.
    double gap = keyframes.empty() ? kKeyframeProbeSeconds : last - keyframes.back();
    for (size_t i = 1; i < keyframes.size(); ++i) gap = std::max(gap, keyframes[i] - keyframes[i - 1]);
    return gap + (frameRate > 0 ? 2 / frameRate : 0.1);
}

} // namespace

int64_t VideoFrameTiming::frameAt(double seconds) const {
    if (!frameTimes.empty()) {
        // upper_bound finds the first picture that starts after the time, so the one before it is
        // on screen. A time ahead of the first picture would give -1 and is raised to 0.
        const auto after = std::upper_bound(frameTimes.begin(), frameTimes.end(), seconds + kFrameSlackSeconds);
        return std::max<int64_t>(0, after - frameTimes.begin() - 1);
    }
    // Written as a negation so that a NaN rate is refused as well.
    if (!(frameRate > 0)) return -1;
    // At 30 frames per second frame 1 starts at 33.33 ms. Asked for 0.033 s, the slack makes it
    // 0.0335, times 30 is 1.005, and the floor is 1; without the slack it would be frame 0.
    return std::max<int64_t>(0, static_cast<int64_t>(std::floor((seconds + kFrameSlackSeconds - firstFrameSeconds) * frameRate)));
}

double VideoFrameTiming::frameStart(int64_t index) const {
    index = std::max<int64_t>(0, index);
    if (!frameTimes.empty()) {
        const auto count = static_cast<int64_t>(frameTimes.size());
        if (index < count) return frameTimes[size_t(index)];
        // With 100 times read, index 100 lies one nominal frame after the last. Without a rate,
        // later indexes stay on the last picture's start.
        return frameRate > 0 ? frameTimes.back() + double(index - count + 1) / frameRate : frameTimes.back();
    }
    return frameRate > 0 ? firstFrameSeconds + double(index) / frameRate : firstFrameSeconds;
}

std::expected<VideoFrameTiming, MediaProbeError> readFrameTiming(const std::filesystem::path& path, bool everyFrame) {
    auto context = openMedia(path);
    if (!context) return std::unexpected(context.error());
    AVFormatContext* format = context->get();
    // The container's start time, which places the timeline, is known only from the streams.
    if (const int rc = avformat_find_stream_info(format, nullptr); rc < 0)
        return std::unexpected(probeError(rc, "cannot read stream information"));
    // A file without video gives a negative AVERROR here, which becomes the error's code.
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) return std::unexpected(probeError(index, "no picture"));
    const AVStream* stream = format->streams[index];
    VideoFrameTiming timing;
    timing.frameRate = frameRateOf(stream);
    timing.variableRate = ratesDiffer(stream);
    timing.timelineStartSeconds = static_cast<double>(timelineOrigin(format, stream)) * av_q2d(stream->time_base);
    // The start is measured from the timeline's origin: a container starting at 1.4 s with a
    // picture at 1.5 s gives 0.1.
    if (stream->start_time != AV_NOPTS_VALUE)
        timing.firstFrameSeconds = std::max(0.0, timelineSeconds(stream->start_time, format, stream));
    if (seeksWithoutIndex(format)) {
        timing.seekMarginSeconds = keyframeMarginOf(format, index, timing.frameRate);
        // The keyframe probe has used up packets; without going back to byte 0 the full read below
        // would miss the first pictures.
        av_seek_frame(format, -1, 0, AVSEEK_FLAG_BYTE);
    }
    if (!everyFrame) return timing;
    // Packets of the other streams are of no use here, and a demuxer that honours discard spares
    // the work of delivering them. The stream check in the loop stays for those that do not.
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (int(i) != index) format->streams[i]->discard = AVDISCARD_ALL;
    AVPacket* packet = av_packet_alloc();
    while (packet && av_read_frame(format, packet) >= 0) {
        const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (packet->stream_index == index && pts != AV_NOPTS_VALUE)
            timing.frameTimes.push_back(timelineSeconds(pts, format, stream));
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    // Packets come in decoding order, where a picture can precede one that is shown earlier.
    // frameAt searches by halving and needs ascending times, and an index has to stand for one
    // distinct time, so repeats go.
    std::ranges::sort(timing.frameTimes);
    const auto [first, last] = std::ranges::unique(timing.frameTimes);
    timing.frameTimes.erase(first, last);
    if (!timing.frameTimes.empty()) timing.firstFrameSeconds = timing.frameTimes.front();
    return timing;
}

int64_t videoDurationMs(const std::filesystem::path& path) {
    const auto info = probeMedia(path);
    if (!info || !std::isfinite(info->durationSeconds) || info->durationSeconds <= 0) return 0;
    // The cap keeps the value below the largest int64_t, about 9.22e18, beyond which the
    // conversion is undefined. 1.2345 s becomes 1234.
    const double ms = std::min(info->durationSeconds * 1000.0, 9e18);
    return static_cast<int64_t>(ms);
}

} // namespace vantorel
