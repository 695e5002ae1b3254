#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

enum class MediaStreamKind { video, audio, subtitle, data, other };

struct MediaStreamInfo {
    int index = 0;
    MediaStreamKind kind = MediaStreamKind::other;
    std::string codecName;
};

// What a media file holds, as its container describes it.
struct MediaInfo {
    double durationSeconds = 0; // 0 when the container does not say
    std::vector<MediaStreamInfo> streams;
    bool hasVideo = false;
    bool hasAudio = false;
    double frameRate = 0; // of the first video stream; 0 when unknown
    int width = 0;        // coded size of the first video stream, before rotation
    int height = 0;
    int rotationDegrees = 0; // clockwise, one of 0, 90, 180, 270
    std::string videoCodec;  // FFmpeg's name of the first video stream's codec ("h264", "hevc" …)

    // The size as shown, with rotation applied.
    int displayWidth() const { return rotationDegrees % 180 == 0 ? width : height; }
    int displayHeight() const { return rotationDegrees % 180 == 0 ? height : width; }
};

struct MediaProbeError {
    int code = 0;        // FFmpeg's AVERROR
    std::string message; // English, names no path
};

// Pictures larger than this on a side are refused by the probes: no decoder frame of ours holds them.
inline constexpr int kLargestPictureSide = 8192;

// Reads a file's header with libavformat. Only a regular file is opened (a pipe would block). Blocks on disk: call it off the main thread for
// anything but small local files.
std::expected<MediaInfo, MediaProbeError> probeMedia(const std::filesystem::path& path);

// The same as far as a file's length and kinds of streams go, read from the container's header
// alone when it states them (MP4, QuickTime, Matroska): no frame is decoded, so it costs a
// fraction of `probeMedia`. Other containers are probed in full.
std::expected<MediaInfo, MediaProbeError> probeMediaLength(const std::filesystem::path& path);

// Where the pictures of a file's first video stream fall on the timeline its players show (0 at
// the container's start). The frame on screen at a time is the last one that starts by then,
// with half a millisecond of slack so that a time in whole milliseconds names its frame.
struct VideoFrameTiming {
    double firstFrameSeconds = 0; // when the first picture starts
    double timelineStartSeconds = 0; // where the timeline's 0 lies on the file's own clock
    double frameRate = 0;         // nominal, frames per second; 0 when unknown
    bool variableRate = false;    // the pictures are not evenly spaced: only frameTimes places them
    std::vector<double> frameTimes; // every picture's start, ascending; empty unless read
    // How far before a target a player must seek so that it lands on a keyframe before it; 0 for
    // containers with an index, which land there by themselves.
    double seekMarginSeconds = 0;

    // The frame on screen at `seconds` (the first one before it starts); -1 when nothing places it.
    int64_t frameAt(double seconds) const;
    // When frame `index` starts; frames past the last read one are placed at the nominal rate.
    double frameStart(int64_t index) const;
    bool placesFrames() const { return !frameTimes.empty() || frameRate > 0; }
};

// The timing of a file's pictures from its header (and, for containers without an index, its
// first keyframes); with `everyFrame`, every picture's own time too, which reads every packet of
// the picture (not decoding them). Blocks on disk: call it off the main thread.
std::expected<VideoFrameTiming, MediaProbeError> readFrameTiming(const std::filesystem::path& path, bool everyFrame);

// Whole milliseconds of a file's length, truncated; 0 when it is unreadable, empty or not finite.
int64_t videoDurationMs(const std::filesystem::path& path);

} // namespace vantorel
