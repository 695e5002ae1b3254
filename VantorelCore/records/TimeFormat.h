#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vantorel {

// The clock text of a time: "01:05" below an hour, "1:02:03" from an hour on; negative is 0.
struct TimeFormat {
    // Seconds as `clock(TimeFormat::Seconds{s})` takes them, so that a plain number is never
    // read as seconds where milliseconds were meant.
    struct Seconds {
        double value = 0;
    };
    static std::string clock(int64_t ms);
    // Whole milliseconds below the seconds; not finite gives "00:00", and seconds beyond the 64-bit
    // millisecond range read as that range's end.
    static std::string clock(Seconds seconds);
};

// Minutes (not wrapped at 60) and seconds, as the assistant writes times: "62:05".
struct VideoTimecode {
    static std::string formatMinutesSeconds(int64_t ms);
};

// The playback rates the transport offers.
struct PlaybackSpeed {
    static constexpr float minimum = 0.25f;
    static constexpr float maximum = 8.0f;
    static constexpr float step = 0.25f;
    static constexpr std::array<float, 5> presets = {0.5f, 0.75f, 1.0f, 1.5f, 2.0f};

    static float faster(float rate);
    static float slower(float rate);
    // A preset stays; anything else is 1.
    static float normalized(float rate);
    // "0.75×", "1×", "0,5×" with a decimal comma.
    static std::string label(float rate, std::string_view locale);
    static std::string label(float rate);
};

struct PlaybackMath {
    // time / duration held within 0 … 1; nothing for a duration that is not positive or a value
    // that is not finite.
    static std::optional<double> fraction(double time, double duration);
    // The value held within lower … upper; lower when anything is not finite or lower > upper.
    static double clamp(double value, double lower, double upper);
};

// The part of a media file that plays, in milliseconds, from optional trims and its length.
struct MediaPlaybackWindow {
    static std::pair<int64_t, int64_t> clampedRange(std::optional<int64_t> startMs, std::optional<int64_t> endMs,
                                                    double durationSeconds);
};

// Text that shrinks to fit its space shrinks at most this much.
struct TextFit {
    static constexpr double minimumScaleFactor = 0.5;
};

} // namespace vantorel
