#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "records/Layer.h"
#include "records/Moment.h"
#include "records/Player.h"
#include "records/PlayerInfo.h"

struct sqlite3;

namespace vantorel {

class Statement;

// Reads the layers and linked players of moments for the playlist and player statements. On the
// queue only.
struct MomentRowReader {
    // The moment's layers, oldest first; empty when the statement cannot run.
    static std::vector<Layer> layers(sqlite3* db, const std::string& momentId);
    // The layers of every moment of the game by moment id, oldest first.
    static std::unordered_map<std::string, std::vector<Layer>> layersOfGame(sqlite3* db, const std::string& gameId);

    // The player ids linked to the moment, in the order SQLite yields them.
    static std::vector<std::string> linkedPlayerIds(sqlite3* db, const std::string& momentId);
    // A `Player` for each id found in the roster (exact text match), in id order.
    static std::vector<Player> resolvePlayers(const std::vector<std::string>& ids, const std::vector<PlayerInfo>& roster);
};

} // namespace vantorel
