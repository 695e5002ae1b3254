#pragma once

#include <cstdint>
#include <optional>

namespace vantorel {

// The direction a presentation move travels; loads that are not presentation moves have none.
enum class PresentationStep { forward, backward };

// When a playlist clip starts, ends and gives way, apart from the players so that tests drive it.
namespace PlaylistClipTiming {

// The last stretch of footage a clip never runs into: the player stops there rather than at the
// very end, where it would leave its picture behind.
inline constexpr double kFootageEndMargin = 0.1;
// How long a presentation rests on an ended clip or video before it goes on.
inline constexpr double kAdvanceDelaySeconds = 0.5;

// Picks in a burst: a pick that finds no load running loads at once; one that comes while a load
// runs waits for it to land, and a newer pick replaces the one waiting. The newest pick thus loads
// as soon as the players are free, with no wait of its own, and the picks between never load.
class PickQueue {
public:
    // Pick number `pick` came: true when it loads now, false when it waits.
    bool arrive(uint64_t pick);
    // The load of `pick` landed or gave up: the waiting pick, which loads now, if there is one. A
    // pick that is not the one loading (told twice, or never started) changes nothing.
    std::optional<uint64_t> landed(uint64_t pick);
    std::optional<uint64_t> loading() const { return loading_; }

private:
    std::optional<uint64_t> loading_;
    std::optional<uint64_t> waiting_;
};

// The clip's end kept inside footage `duration` seconds long: none when the clip starts at or
// past its end; the footage's end less the margin when the clip ends within it. A duration that
// is not a positive number leaves the end as it is.
std::optional<double> clampedEnd(double start, double end, double duration);

// Whether a player position lies inside the clip, for the first time that counts: a position
// left from the previous clip, or a seek that has not landed, never ends the new one.
bool landsInClip(double time, double start, double end);

// Play on a paused clip: resume where it stands unless it stands before the start or within
// 200 ms of the end (then it replays from the start). The end is the clip's, limited to the
// footage's `duration` when that is known and lies after the start.
bool resumesInPlace(int64_t positionMs, int64_t startMs, int64_t endMs, double duration);

// The row next to `index` among `count` rows in the direction of travel; none at either end and
// without a direction.
std::optional<int64_t> neighbourIndex(int64_t index, int64_t count, std::optional<PresentationStep> step);

} // namespace PlaylistClipTiming
} // namespace vantorel
