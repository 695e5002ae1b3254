/*
 * Notices when a room's players are replaced and tells the owner which new player stands at the
 * shown one's position. follow() records the player list and compares it on each playersChanged;
 * replacement() makes the choice without touching any state.
 */
#include "screens/video/RoomFollower.h"

#include <algorithm>

#include "engines/playback/SyncedVideoPlayerManager.h"

namespace vantorel {

namespace {

std::vector<AnglePlayer*> playersOf(const SyncedVideoPlayerManager& room) {
    std::vector<AnglePlayer*> players;
    for (int i = 0; i < room.playerCount(); ++i) players.push_back(room.player(i));
    return players;
}

} // namespace

void RoomFollower::follow(SyncedVideoPlayerManager& room, std::function<AnglePlayer*()> showing,
                          std::function<void(AnglePlayer*)> onMove) {
    // One room is watched at a time, so following another ends the earlier watch.
    disconnect(watch_);
    lastSeen_ = playersOf(room);
    QPointer<SyncedVideoPlayerManager> weakRoom(&room);
    watch_ = connect(&room, &SyncedVideoPlayerManager::playersChanged, this, [this, weakRoom, showing, onMove] {
        if (!weakRoom) return;
        // Copied because lastSeen_ is overwritten before the comparison.
        const std::vector<AnglePlayer*> previous = lastSeen_;
        const std::vector<AnglePlayer*> now = playersOf(*weakRoom);
        // An emptied room is compared with the last real one when it fills again.
        if (!now.empty()) lastSeen_ = now;
        if (AnglePlayer* next = replacement(showing ? showing() : nullptr, previous, now, weakRoom->unplayableAngles()))
            if (onMove) onMove(next);
    });
}

// Players are compared by address and not dereferenced. With previous {A, B, C}, B shown and
// players now {D, E, F}, position 1 is passed on and E is chosen if playableAngleIndex() keeps it.
// A player still in the room needs no replacement.
AnglePlayer* RoomFollower::replacement(AnglePlayer* shown, const std::vector<AnglePlayer*>& previous,
                                       const std::vector<AnglePlayer*>& players, const std::set<int>& unplayable) {
    if (!shown || previous.empty()) return nullptr;
    const auto at = std::ranges::find(previous, shown);
    if (at == previous.end() || std::ranges::find(players, shown) != players.end()) return nullptr;
    const int index = static_cast<int>(at - previous.begin());
    const auto chosen =
        SyncedVideoPlayerManager::playableAngleIndex(index, static_cast<int>(players.size()), unplayable);
    return chosen ? players[static_cast<size_t>(*chosen)] : nullptr;
}

} // namespace vantorel
