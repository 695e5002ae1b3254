#pragma once

#include <cstdint>
#include <optional>

namespace vantorel {

// The span of a moment widened by its button's lead and lag seconds and kept inside the media.
struct MomentLeadLagOffsets {
    struct Window {
        int64_t startMs = 0;
        int64_t endMs = 0;
        bool operator==(const Window&) const = default;
    };

    // The widened span, or none when it is empty. A lead or lag that is absent or not positive
    // counts as 0; the end is capped at the media length (none: unbounded), then the start
    // floored at 0. Sums that would overflow saturate.
    static std::optional<Window> window(int64_t startMs, int64_t endMs, std::optional<int64_t> leadSeconds,
                                        std::optional<int64_t> lagSeconds, std::optional<int64_t> durationMs);
    // The widened span, or the given one unchanged when the widened span is empty.
    static Window applied(int64_t startMs, int64_t endMs, std::optional<int64_t> leadSeconds,
                          std::optional<int64_t> lagSeconds, std::optional<int64_t> durationMs);
};

} // namespace vantorel
