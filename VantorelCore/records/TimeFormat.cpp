/*
 * Formats times and playback rates as text, and holds rates, fractions and trim ranges within
 * their limits. Out-of-range input is mostly clamped or replaced by a default; only the playback
 * fraction can come back empty.
 */
#include "records/TimeFormat.h"

#include "records/Localized.h"
#include "records/TimeMath.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace vantorel {

namespace {
constexpr int64_t kHourMs = 3'600'000;
}

// Partial seconds are dropped: 3,599,999 ms gives "59:59", and 3,723,000 ms gives "1:02:03".
std::string TimeFormat::clock(int64_t ms) {
    const int64_t m = std::max<int64_t>(ms, 0);
    const int64_t s = m / 1000;
    const int64_t minutes = (s % 3600) / 60;
    const int64_t seconds = s % 60;
    if (ms < kHourMs) return fmt::format("{:02}:{:02}", minutes, seconds);
    return fmt::format("{}:{:02}:{:02}", m / kHourMs, minutes, seconds);
}

std::string TimeFormat::clock(Seconds seconds) {
    // Tested before the clamp and the conversion, so NaN and infinities do not reach them.
    if (!std::isfinite(seconds.value)) return clock(int64_t{0});
    return clock(flooredToInt64(std::max(seconds.value, 0.0) * 1000.0));
}

std::string VideoTimecode::formatMinutesSeconds(int64_t ms) {
    const int64_t m = std::max<int64_t>(ms, 0);
    // Minutes carry no hours: 3,725,000 ms gives "62:05".
    return fmt::format("{}:{:02}", m / 60'000, (m / 1000) % 60);
}

float PlaybackSpeed::faster(float rate) { return std::min(rate + step, maximum); }
float PlaybackSpeed::slower(float rate) { return std::max(rate - step, minimum); }

float PlaybackSpeed::normalized(float rate) {
    // Exact float comparison works because the presets are exactly representable in binary. A rate
    // between them, such as 1.25, becomes 1.
    return std::find(presets.begin(), presets.end(), rate) != presets.end() ? rate : 1.0f;
}

std::string PlaybackSpeed::label(float rate, std::string_view locale) {
    return Localized::decimal(static_cast<double>(rate), locale, 0, 2) + "\u00D7";
}

std::string PlaybackSpeed::label(float rate) { return label(rate, Localized::currentLocale()); }

std::optional<double> PlaybackMath::fraction(double time, double duration) {
    // Ruling out a zero duration here also keeps the division below defined.
    if (!std::isfinite(time) || !std::isfinite(duration) || duration <= 0) return std::nullopt;
    return std::clamp(time / duration, 0.0, 1.0);
}

double PlaybackMath::clamp(double value, double lower, double upper) {
    // std::clamp is undefined when lower exceeds upper, so that case must return first.
    if (!std::isfinite(value) || !std::isfinite(lower) || !std::isfinite(upper) || lower > upper) return lower;
    return std::clamp(value, lower, upper);
}

std::pair<int64_t, int64_t> MediaPlaybackWindow::clampedRange(std::optional<int64_t> startMs,
                                                              std::optional<int64_t> endMs, double durationSeconds) {
    const int64_t duration = std::max<int64_t>(roundedToInt64(durationSeconds * 1000.0), 0);
    const int64_t start = startMs ? std::clamp<int64_t>(*startMs, 0, duration) : 0;
    // Not raised to 0: a negative end falls at or below start and is handled by the next test.
    const int64_t end = endMs ? std::min(*endMs, duration) : duration;
    // Trims that leave nothing select the whole file: 8,000 to 3,000 ms in a 10 s file gives 0 to
    // 10,000. A start at or past the file's end does the same.
    if (start >= end) return {0, duration};
    return {start, end};
}

} // namespace vantorel
