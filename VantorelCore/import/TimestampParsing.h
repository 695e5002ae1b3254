#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vantorel {

// The notations other tools write event times in.
enum class TimestampFormat { seconds, milliseconds, mmss, hhmmss, hhmmssmm };

// Reads the times of analysis files. Nothing fails: an unreadable value is 0 ms, and a value past
// the 64-bit range saturates instead of overflowing.
namespace TimestampParsing {

TimestampFormat detectFormat(std::string_view text);
int64_t milliseconds(std::string_view text, TimestampFormat format);
// The whole text as a C-locale number; a lone decimal comma ("12,5") reads as a point.
std::optional<double> decimalValue(std::string_view text);
// "30.5" → {30, 500}; "30,25" → {30, 250}; the fraction is cut to three digits.
std::pair<int64_t, int64_t> secondsAndMilliseconds(std::string_view part);

// value × factor truncated toward zero and held inside int64; 0 for a value that is not finite.
int64_t saturatedMilliseconds(double value, double factor);
// strtod in the C locale whatever the process's LC_NUMERIC (Qt takes the user's on Linux, where a
// French one reads 12.5 as 12 and stops at the point).
double cLocaleStrtod(const char* text, char** end);
// Whitespace and line breaks trimmed from both ends.
std::string_view trimmed(std::string_view text);

} // namespace TimestampParsing
} // namespace vantorel
