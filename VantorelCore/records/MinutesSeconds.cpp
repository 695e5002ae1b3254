#include "records/MinutesSeconds.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace vantorel {

std::string minutesSecondsText(int64_t wholeSeconds) {
    const int64_t minutes = wholeSeconds / 60;
    const int64_t seconds = wholeSeconds % 60;
    // A negative remainder keeps its sign, as "%02d" of a negative number would show it.
    return fmt::format("{}:{:02}", minutes, seconds);
}

std::string minutesSecondsText(double seconds) {
    if (!std::isfinite(seconds)) return minutesSecondsText(int64_t{0});
    const double whole = std::trunc(seconds);
    constexpr double kLimit = 9.2e18;
    if (whole >= kLimit) return minutesSecondsText(std::numeric_limits<int64_t>::max());
    if (whole <= -kLimit) return minutesSecondsText(std::numeric_limits<int64_t>::min() + 1);
    return minutesSecondsText(static_cast<int64_t>(whole));
}

} // namespace vantorel
