#pragma once

// Where a file's pictures fall on the timeline its players show. That timeline starts at the
// container's start time, not at the stream's first timestamp (a camcorder's MPEG-TS clock starts
// at about 1.4 s, its sound a little before its picture), and the frame on screen at a time is the
// last one that starts by then. Everything that turns a time into a stream position goes through
// here, so the player, the thumbnails, extraction and every export agree on the frame.

#include <cstdint>

extern "C" {
#include <libavformat/avformat.h>
}

namespace vantorel {

// Frames within half a millisecond of a time count as starting by it: stored times are whole ms.
inline constexpr double kFrameSlackSeconds = 0.0005;

// The timeline's 0 in `stream`'s own ticks. A container that starts before 0 (sound whose
// encoder delay is cut away, as in WebM) keeps its own 0, as players keep it.
inline int64_t timelineOrigin(const AVFormatContext* format, const AVStream* stream) {
    if (format && format->start_time != AV_NOPTS_VALUE)
        return format->start_time <= 0 ? 0 : av_rescale_q(format->start_time, AV_TIME_BASE_Q, stream->time_base);
    return stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
}

// A timestamp of `stream` as seconds on the timeline.
inline double timelineSeconds(int64_t timestamp, const AVFormatContext* format, const AVStream* stream) {
    return static_cast<double>(timestamp - timelineOrigin(format, stream)) * av_q2d(stream->time_base);
}

// Seconds on the timeline as a timestamp of `stream`, rounded to the nearest tick.
int64_t streamTicks(double seconds, const AVFormatContext* format, const AVStream* stream);

// Containers without an index (MPEG transport and program streams) are sought by a search on
// timestamps that lands anywhere, often after the target's keyframe: reading on from there gives
// a picture only from the next keyframe.
bool seeksWithoutIndex(const AVFormatContext* format);

// Places `format` so that reading on gives `stream`'s keyframe at or before `seconds` (on the
// timeline) and every packet after it; the start of the file for a time before the first
// keyframe. Containers without an index are sought earlier and earlier until the first keyframe
// read lies by the target. False when the container cannot seek at all.
bool seekToKeyframeBefore(AVFormatContext* format, int streamIndex, double seconds);

} // namespace vantorel
