#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace vantorel {

// The start and length in ms of one displayed video frame.
struct MeasuredFrame {
    int64_t startMs = 0;
    double durationMs = 0;
    bool operator==(const MeasuredFrame&) const = default;
};

// What the player knows of the video it shows: the probed frame rate, the joined pieces of an
// EDL (each piece's start on the joined time line and its length), and the shown frame's own
// timestamp and duration as the decoder reports them.
struct VideoTrackTiming {
    struct Segment {
        double targetStartMs = 0;
        double durationMs = 0;
    };
    bool hasVideo = true;
    double nominalFrameRate = 0;
    bool joined = false; // an EDL of pieces
    std::vector<Segment> segments;
    std::optional<double> shownFramePtsMs;
    std::optional<double> shownFrameDurationMs;
};

// The frame shown at `timeSeconds` (not finite counts as 0); `fallbackRate` when the video
// gives none (at least 1 frame per second). None without a video track.
std::optional<MeasuredFrame> videoFrameTiming(double timeSeconds, const VideoTrackTiming& track, double fallbackRate);

} // namespace vantorel
