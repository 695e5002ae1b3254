#pragma once

#include "records/TimeRange.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vantorel {

// The shared clock of two clips compared side by side. Linked, shared time 0 is where every side
// is at its anchor, and each side shows its anchor plus the shared time, held within its clip.
// Times are seconds of media time.
struct CompareClock {
    // What one side does at a shared time: play from `from` after waiting `after`, or hold still.
    struct Start {
        enum class Kind { play, hold } kind = Kind::play;
        double from = 0;  // play: media time to play from; hold: the still picture's time
        double after = 0; // play only

        static Start play(double from, double after) { return {Kind::play, from, after}; }
        static Start hold(double at) { return {Kind::hold, at, 0}; }
        bool operator==(const Start&) const = default;
    };

    std::vector<ClosedRange> ranges;
    std::optional<std::vector<double>> anchors;

    CompareClock(ClosedRange first, ClosedRange second) : ranges{first, second} {}

    bool isLinked() const { return anchors.has_value(); }
    // Each anchor is clamped into its side's range; anchors beyond the sides are dropped.
    void link(const std::vector<double>& newAnchors);
    void unlink() { anchors.reset(); }

    std::optional<ClosedRange> sharedRange() const;
    std::optional<std::vector<double>> mediaTimes(double sharedTime) const;
    std::optional<std::vector<Start>> starts(double sharedTime) const;
    // The side strictly inside its clip decides; else the earliest (all sides not started) or
    // the latest shared time.
    std::optional<double> sharedTime(const std::vector<double>& mediaTimes) const;
    std::optional<double> step(double from, int64_t count, double length) const;

    bool operator==(const CompareClock&) const = default;

private:
    size_t sideCount() const;
};

} // namespace vantorel
