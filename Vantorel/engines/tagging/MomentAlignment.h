#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vantorel {

// How to shift moments so that a chosen one starts exactly at the playhead, refusing any shift
// that would push a moment outside the video. Pure.
struct MomentAlignment {
    struct Span {
        std::string id;
        int64_t startMs = 0;
        std::optional<int64_t> endMs;
    };

    enum class Mode { selected, fromThisMomentOn, all };
    enum class Refusal { beforeStart, pastEnd, noAnchor };

    struct Outcome {
        enum class Kind { shift, refused, alreadyAligned, noMoments };
        Kind kind = Kind::noMoments;
        std::vector<std::string> ids; // shift: the moments to move, by start
        int64_t byMs = 0;             // shift
        int64_t count = 0;            // refused: how many moments offend
        Refusal reason = Refusal::noAnchor;

        bool operator==(const Outcome&) const = default;
    };

    static Outcome plan(const std::vector<Span>& spans, Mode mode, const std::set<std::string>& chosenIds,
                        int64_t playheadMs, std::optional<int64_t> durationMs);

    // The size of a shift for messages: "1.5 s" below a minute, else "1:30" or "1:00:00".
    static std::string shiftText(int64_t shiftMs, const std::string& locale);
};

} // namespace vantorel
