#pragma once

#include <expected>
#include <filesystem>
#include <memory>

#include "movie/MediaProbe.h"
#include "movie/VideoThumbnail.h"

namespace vantorel {

// Exact frames of one video file, full size and upright. The file stays open between requests:
// a later time within reach of the frames already decoded is decoded onwards, anything else is
// found from the keyframe before it. One thread at a time; blocks on disk and decoding.
class FrameGrabber {
public:
    static std::expected<std::unique_ptr<FrameGrabber>, MediaProbeError> open(const std::filesystem::path& file);
    ~FrameGrabber();
    FrameGrabber(const FrameGrabber&) = delete;
    FrameGrabber& operator=(const FrameGrabber&) = delete;

    // The frame on screen at `seconds`: the last one that starts by then (half a millisecond of
    // slack, so a time in whole milliseconds lands on the frame it names); the last frame for a
    // time past it.
    std::expected<RgbaImage, MediaProbeError> frameAt(double seconds);

    double durationSeconds() const { return info_.durationSeconds; }
    const MediaInfo& info() const { return info_; }

private:
    struct State;
    FrameGrabber(MediaInfo info, std::unique_ptr<State> state);
    bool seekTo(double seconds);

    MediaInfo info_;
    std::unique_ptr<State> state_;
};

} // namespace vantorel
