/*
 * Loads the layers and linked players that belong to moments but sit outside their `tags` rows.
 * Layers come either for one moment or for a whole game in a single query, and both paths decode
 * through layerFromRow. Players take two steps: linkedPlayerIds reads the ids from the database,
 * then resolvePlayers matches them in memory against a roster the caller passes in.
 */
#include "database/MomentRowReader.h"

#include <cctype>

#include <sqlite3.h>

#include "database/Statement.h"
#include "database/StoredTime.h"
#include "support/Uuid.h"

namespace vantorel {

namespace {

// Reads by position, so both layer queries below must select the same six columns in this order.
Layer layerFromRow(const Statement& st) {
    Layer layer;
    layer.id = st.text(0);
    layer.momentId = st.text(1);
    layer.layerType = st.text(2);
    layer.timestampMs = st.optionalInt64(3);
    layer.value = st.optionalText(4);
    layer.createdAt = dateFromStoredMilliseconds(st.int64(5));
    return layer;
}

// Ids that are not UUID text get a fresh one, so a row still has an identity of the expected form.
std::string playerIdentity(const std::string& id) {
    if (!isUuidString(id)) return newUuidString();
    std::string upper = id;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

} // namespace

// An empty list stands both for a moment without links and for a statement that could not be
// prepared.
std::vector<std::string> MomentRowReader::linkedPlayerIds(sqlite3* db, const std::string& momentId) {
    std::vector<std::string> ids;
    Statement st(db, "SELECT player_id FROM moment_players WHERE moment_id = ?");
    if (!st.ok()) return ids;
    st.bindText(1, momentId);
    while (st.step() == SQLITE_ROW) ids.push_back(st.text(0));
    return ids;
}

std::vector<Player> MomentRowReader::resolvePlayers(const std::vector<std::string>& ids,
                                                    const std::vector<PlayerInfo>& roster) {
    std::unordered_map<std::string_view, const PlayerInfo*> byId;
    // try_emplace leaves an existing entry alone, so the first of repeated roster ids wins. The
    // map only borrows from `roster`; the players built below are copies.
    for (const auto& info : roster) byId.try_emplace(info.id, &info);
    std::vector<Player> players;
    for (const auto& id : ids) {
        const auto found = byId.find(id);
        if (found == byId.end()) continue;
        const PlayerInfo& info = *found->second;
        Player player;
        player.id = playerIdentity(info.id);
        player.name = info.name;
        player.number = info.jerseyNumber;
        player.position = info.position ? info.position->code : std::string();
        player.notes = info.notes.value_or("");
        players.push_back(std::move(player));
    }
    return players;
}

std::vector<Layer> MomentRowReader::layers(sqlite3* db, const std::string& momentId) {
    std::vector<Layer> layers;
    Statement st(db, "SELECT label_id, tag_id, label_type, timestamp_ms, value, created_at FROM labels "
                     "WHERE tag_id = ? ORDER BY created_at ASC");
    if (!st.ok()) return layers;
    st.bindText(1, momentId);
    while (st.step() == SQLITE_ROW) layers.push_back(layerFromRow(st));
    return layers;
}

std::unordered_map<std::string, std::vector<Layer>> MomentRowReader::layersOfGame(sqlite3* db,
                                                                                  const std::string& gameId) {
    std::unordered_map<std::string, std::vector<Layer>> byMoment;
    // `labels` is joined to `tags` to filter by game. Both tables have tag_id and created_at, so
    // the columns need their `l.` prefix. A moment without layers yields no row and gets no entry
    // in the map.
    Statement st(db, "SELECT l.label_id, l.tag_id, l.label_type, l.timestamp_ms, l.value, l.created_at FROM labels l "
                     "INNER JOIN tags t ON t.tag_id = l.tag_id WHERE t.game_id = ? ORDER BY l.tag_id, l.created_at");
    if (!st.ok()) return byMoment;
    st.bindText(1, gameId);
    while (st.step() == SQLITE_ROW) {
        Layer layer = layerFromRow(st);
        // The key is looked up before push_back moves the layer, so momentId is still intact here.
        byMoment[layer.momentId].push_back(std::move(layer));
    }
    return byMoment;
}

} // namespace vantorel
