#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "records/Player.h"
#include "records/PlayerInfo.h"

struct sqlite3;

namespace vantorel {

// The players linked to moments, and their records from the teams database.
struct MomentPlayerLinks {
    // On the queue: the player ids linked to the moment, in the order SQLite yields them.
    static std::vector<std::string> linkedPlayerIds(sqlite3* db, const std::string& momentId);
    // The roster by player id, the first of repeated ids winning; it points into `roster`.
    using RosterById = std::unordered_map<std::string_view, const PlayerInfo*>;
    static RosterById index(const std::vector<PlayerInfo>& roster);
    // A `Player` for each id found in the roster (exact text match), in id order.
    static std::vector<Player> resolvePlayers(const std::vector<std::string>& ids, const std::vector<PlayerInfo>& roster);
    static std::vector<Player> resolvePlayers(const std::vector<std::string>& ids, const RosterById& roster);
};

} // namespace vantorel
