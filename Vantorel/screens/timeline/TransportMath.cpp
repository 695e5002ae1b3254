/*
 * Turns player times, volumes and bar positions into the icons, fractions, offsets and texts the
 * transport shows, and a bar fraction back into a seek time. No function keeps state, so the order
 * of calls is free. rangeProgress and rangeSeekTarget both read an end before the start as an
 * empty range at the start.
 */
#include "screens/timeline/TransportMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vantorel::TransportMath {

const char* volumeIconName(bool isMuted, double volume) {
    if (isMuted) return "speaker.slash.fill";
    if (volume < 0.01) return "speaker.fill";
    if (volume < 0.33) return "speaker.wave.1.fill";
    if (volume < 0.66) return "speaker.wave.2.fill";
    return "speaker.wave.3.fill";
}

int volumePercent(double volume) {
    const double percent = volume * 100;
    // The clamp keeps the value inside int, where the cast is defined. Truncation shows binary
    // rounding too: 0.29 * 100 is just under 29 and gives 28.
    return std::isfinite(percent) ? static_cast<int>(std::clamp(percent, -1e9, 1e9)) : 0;
}

double fraction(double x, double width) {
    // Written as a negation so that a NaN width also ends here.
    if (!(width > 0)) return 0;
    const double f = x / width;
    return std::isnan(f) ? 0 : std::clamp(f, 0.0, 1.0);
}

double scrubProgress(double current, double duration, std::optional<double> dragging) {
    if (dragging) return *dragging;
    if (!(std::isfinite(duration) && duration > 0 && std::isfinite(current))) return 0;
    const double p = current / duration;
    return p < 0 ? 0 : std::min(p, 1.0);
}

double displayedCurrentTime(double current, double duration) {
    if (std::isfinite(duration) && duration > 0 && current > duration) return duration;
    return current;
}

double markerX(double markSeconds, double width, double duration) {
    const double d = std::isfinite(duration) ? duration : 0;
    return width * markSeconds / std::max(1.0, d);
}

RangeProgress rangeProgress(double current, double start, double end) {
    RangeProgress r;
    const double effectiveEnd = std::max(start, end);
    r.span = effectiveEnd - start;
    // From 10 to 20, a current of 15 gives 0.5 and 19.95 gives 1. In a range shorter than 0.1 the
    // threshold is the start itself.
    if (!std::isfinite(current) || !(r.span > 0)) r.progress = 0;
    else if (current >= std::max(start, effectiveEnd - 0.1)) r.progress = 1;
    else r.progress = std::clamp((current - start) / r.span, 0.0, 1.0);
    r.elapsed = std::isfinite(current) ? std::clamp(current - start, 0.0, std::max(0.0, r.span)) : 0;
    return r;
}

double rangeSeekTarget(double f, double start, double end) {
    const double clamped = std::isfinite(f) ? std::clamp(f, 0.0, 1.0) : 0;
    return start + (std::max(start, end) - start) * clamped;
}

std::string minutesSeconds(double seconds) {
    const double s = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 9e15) : 0;
    const auto whole = static_cast<long long>(s);
    char text[40];
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    return text;
}

} // namespace vantorel::TransportMath
