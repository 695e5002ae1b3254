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

// Whole milliseconds of a file's length, truncated; 0 when it is unreadable, empty or not finite.
int64_t videoDurationMs(const std::filesystem::path& path);

} // namespace vantorel
