#pragma once

#include <cstdint>
#include <string>

namespace vantorel {

// "%d:%02d" of whole seconds: minutes as many digits as they need (never rolled into hours),
// seconds at least two digits. Truncation toward zero, as the callers cut their durations.
std::string minutesSecondsText(int64_t wholeSeconds);
// The same for a duration in seconds, cut toward zero; not-finite values count as 0 and values
// beyond the 64-bit range saturate.
std::string minutesSecondsText(double seconds);

} // namespace vantorel
