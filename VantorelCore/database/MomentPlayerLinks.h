#pragma once

#include <string>
#include <vector>

#include "records/Player.h"
#include "records/PlayerInfo.h"

struct sqlite3;

namespace vantorel {

// The players linked to moments, and their records from the teams database.
struct MomentPlayerLinks {
    // On the queue: the player ids linked to the moment, in the order SQLite yields them.
    static std::vector<std::string> linkedPlayerIds(sqlite3* db, const std::string& momentId);
    // A `Player` for each id found in the roster (exact text match), in id order.
    static std::vector<Player> resolvePlayers(const std::vector<std::string>& ids, const std::vector<PlayerInfo>& roster);
};

} // namespace vantorel
