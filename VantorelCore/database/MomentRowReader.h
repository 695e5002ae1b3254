#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "records/Layer.h"
#include "records/Moment.h"
#include "records/Player.h"
#include "records/PlayerInfo.h"

struct sqlite3;

namespace vantorel {

class Statement;

// Reads moments and their layers for the playlist and player statements. On the queue only.
struct MomentRowReader {
    // The shared moment column list, in the order `moment` reads it.
    static constexpr std::string_view kColumns =
        "tag_id, game_id, tag_category, start_timestamp_ms, end_timestamp_ms, duration_ms, notes, created_at, "
        "modified_at, is_starred, color, moment_button_id, star_color";
    // The same list with every column prefixed "t.".
    static std::string prefixedColumns(std::string_view prefix);

    // A moment from a row whose first 13 columns are `kColumns`; its layers are empty.
    static Moment moment(const Statement& row, int firstColumn = 0);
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
