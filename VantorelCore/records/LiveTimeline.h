#pragma once

#include <cstdint>
#include <optional>

namespace vantorel {

// Lays the pictures and sound of a recording made of successive parts, each captured against
// its own clock, onto one continuous time line. Picture times only move forward; sound is kept in
// step by inserting silence or dropping frames. Times are seconds, sound amounts whole frames.
struct LiveTimeline {
    static constexpr double soundTolerance = 0.01;

    struct Part {
        double origin = 0; // capture clock time at which the part began
        double start = 0;  // where it begins on the time line
        std::optional<double> lastPicture;
        bool operator==(const Part&) const = default;
    };

    struct SoundPlacement {
        int64_t dropFrames = 0;
        int64_t silenceFrames = 0;
        double start = 0;
        bool operator==(const SoundPlacement&) const = default;
    };

    double pictureEnd = 0;
    double soundEnd = 0;
    std::optional<Part> part;
    std::optional<double> soundCursor;

    LiveTimeline() = default;
    LiveTimeline(double pictureEnd, double soundEnd) : pictureEnd(pictureEnd), soundEnd(soundEnd) {}
    void reset(double pictureEnd, double soundEnd);

    bool isInPart() const { return part.has_value(); }
    // Opens a part (replacing one that was open) and returns where it starts on the time line.
    double beginPart(double captureTime);
    // The time line position of a frame, or nothing when it must be dropped.
    std::optional<double> placePicture(double captureTime);
    std::optional<double> pictureTime(double captureTime) const;
    // Nothing when the whole buffer must be dropped.
    std::optional<SoundPlacement> placeSound(int64_t frames, double captureTime, double rate) const;
    void commitSound(const SoundPlacement& placement, int64_t frames, double rate);

    bool operator==(const LiveTimeline&) const = default;
};

} // namespace vantorel
