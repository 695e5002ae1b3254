#pragma once

#include <cstdint>

namespace vantorel {

// What one add of a clip to a playlist came to.
enum class PlaylistAddOutcome { added, alreadyExists, failed };

// The tally of a batch of adds.
struct PlaylistAddCounts {
    int64_t added = 0;
    int64_t alreadyThere = 0;
    int64_t failed = 0;

    static PlaylistAddCounts of(PlaylistAddOutcome outcome) {
        switch (outcome) {
        case PlaylistAddOutcome::added: return {1, 0, 0};
        case PlaylistAddOutcome::alreadyExists: return {0, 1, 0};
        case PlaylistAddOutcome::failed: break;
        }
        return {0, 0, 1};
    }
    PlaylistAddCounts& operator+=(const PlaylistAddCounts& other) {
        added += other.added;
        alreadyThere += other.alreadyThere;
        failed += other.failed;
        return *this;
    }
    bool operator==(const PlaylistAddCounts&) const = default;
};

} // namespace vantorel
