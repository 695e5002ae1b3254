#pragma once

#include <string>
#include <string_view>

namespace vantorel {

// A span of time as the heatmap sheet states it: hours and minutes from an hour up, else minutes
// and seconds, leading zero units dropped, in the locale's narrow units ("1h 5m", "3m 12s",
// "45s"); a negative span counts as 0. Empty when the locale cannot format it.
std::string abbreviatedDuration(double seconds, std::string_view locale);

} // namespace vantorel
