#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// One possession the analysis engine found, ready to become a moment with its layers.
struct PossessionSegment {
    struct Event {
        std::string type;
        std::optional<std::string> value;
        int64_t atMs = 0;
        bool operator==(const Event&) const = default;
    };
    int64_t startMs = 0;
    int64_t endMs = 0;
    std::string side; // "L" (offense) or "R" (defense)
    std::optional<std::string> note;
    std::vector<Event> events;
    bool operator==(const PossessionSegment&) const = default;
};

namespace PossessionCsv {

inline constexpr const char* longPossessionNote =
    "\u26a0\ufe0f Longer than a shot clock allows \u2014 likely merged possessions, check the boundaries";
inline constexpr const char* resultLayer = "Result (AI)";
inline constexpr const char* reboundLayer = "Off. Rebound (AI)";

// The engine's possessions CSV: a header naming start_s, end_s and side (others optional), then
// one row per possession; rows that cannot be read are skipped. Times must be finite and not
// negative. Empty when the text has no usable header.
std::vector<PossessionSegment> read(std::string_view text);

// A decimal number of the whole text: finite and not negative, else none.
std::optional<double> seconds(std::string_view text);
// An optional sign and decimal digits only.
std::optional<int64_t> integer(std::string_view text);
// Seconds × 1000 truncated toward zero, clamped to ±9 × 10^18; 0 for a value that is not finite.
int64_t milliseconds(double seconds);
// The lines of a text split at every newline (LF, CR, CR LF, VT, FF, NEL, LS, PS), empty ones dropped.
std::vector<std::string_view> lines(std::string_view text);

} // namespace PossessionCsv
} // namespace vantorel
