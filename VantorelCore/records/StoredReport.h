#pragma once

#include <cstdint>
#include <string>

namespace vantorel {

// The analysis report kept for a selection of games, and when it was written.
struct StoredReport {
    std::string markdown;
    int64_t generatedAtMs = 0;
    bool operator==(const StoredReport&) const = default;
};

} // namespace vantorel
