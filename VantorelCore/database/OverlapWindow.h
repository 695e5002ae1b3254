#pragma once

#include <cstdint>
#include <string>

struct sqlite3;

namespace vantorel {

// Where the moments overlapping a range can start. A moment that overlaps a range from `start`
// starts no earlier than `start` minus the longest finished moment of its game, so a lookup reads
// that stretch of the (game, start) index instead of every earlier moment of the game.
struct OverlapWindow {
    // On the queue: the game's longest end minus start among finished moments, 0 when none is
    // longer; one step of the length index.
    static int64_t longestMomentMs(sqlite3* db, const std::string& gameId);
    // The earliest start of a finished moment that can reach `startMs`, clamped to the 64-bit range.
    static int64_t earliestStart(int64_t startMs, int64_t longestMs);
};

} // namespace vantorel
