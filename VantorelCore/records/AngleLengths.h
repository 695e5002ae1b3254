#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

// Camera angles of one game whose lengths differ by more than a tenth of the longest (at least
// two minutes) were probably not filmed together.
struct AngleLengthMismatch {
    int64_t shortestMs = 0;
    int64_t longestMs = 0;
    int64_t allowedMs = 0;
    bool operator==(const AngleLengthMismatch&) const = default;

    std::string lengthsDifferText(const std::string& locale) const;
    std::string advice(const std::string& locale) const;
};

struct AngleLengths {
    static constexpr int64_t kMinimumAllowedMs = 120'000;
    static constexpr double kAllowedFraction = 0.1;

    static int64_t allowedMs(int64_t longestMs);
    static std::optional<AngleLengthMismatch> mismatch(const std::vector<int64_t>& lengthsMs);
};

} // namespace vantorel
