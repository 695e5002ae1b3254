#pragma once

#include <array>
#include <optional>
#include <string>

namespace vantorel {

// The numbers behind the transport bars; pure.
namespace TransportMath {

// The rates every speed chooser offers, top to bottom.
inline constexpr std::array<float, 10> kSpeeds = {0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 3.0f, 4.0f, 6.0f, 8.0f};

// "speaker.slash.fill" when muted, else by volume: below 0.01, 0.33, 0.66 and above.
const char* volumeIconName(bool isMuted, double volume);
// The whole percentage, truncated: 0.999 gives 99.
int volumePercent(double volume);

// x / width within 0 … 1; 0 when the width is not positive or the result is not a number.
double fraction(double x, double width);
// The scrub bar's progress: the drag while one runs, else current / duration within 0 … 1.
double scrubProgress(double current, double duration, std::optional<double> dragging);
// The current time, held at the duration once past it.
double displayedCurrentTime(double current, double duration);
// Where a mark sits on a track `width` wide: width × mark / max(1, duration).
double markerX(double markSeconds, double width, double duration);
// The time bar of one player's range: the span, the progress (the last tenth counts as the end)
// and the elapsed seconds.
struct RangeProgress {
    double span = 0;
    double progress = 0;
    double elapsed = 0;
};
RangeProgress rangeProgress(double current, double start, double end);
// The seek target of a fraction of a range.
double rangeSeekTarget(double fraction, double start, double end);
// "62:05": minutes and seconds, negative as 0, fractions dropped.
std::string minutesSeconds(double seconds);

} // namespace TransportMath

} // namespace vantorel
