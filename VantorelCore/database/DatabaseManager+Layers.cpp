/*
 * Reads a game's layers and player links grouped by moment, and writes given moments, layers and
 * links back as rows. Reading joins labels or moment_players to tags, because the game id is held
 * there. The insert helpers open no transaction themselves: restoreMoment and restoreLayers supply
 * one, so that a set goes in as a whole. Helpers that take a connection assert that they already
 * run on the database queue.
 */
#include <sqlite3.h>

#include <cassert>

#include "database/DatabaseManager.h"
#include "database/SQLiteRow.h"
#include "database/StorageFailure.h"
#include "database/StoredTime.h"

namespace vantorel {

LayersByMoment DatabaseManager::getLayersForGame(const std::string& gameId) {
    return queue().sync([&]() -> LayersByMoment {
        sqlite3* db = connection();
        if (db == nullptr) return {};
        return layersByMomentForGame(db, gameId);
    });
}

LayersByMoment DatabaseManager::layersByMomentForGame(sqlite3* db, const std::string& gameId) {
    assert(queue().isCurrent());
    // Sorting by moment and then by created_at puts each moment's layers oldest first in its
    // vector. LayerRow::decode gets the whole row, so this column list and what it reads must be
    // changed together.
    Statement st(db, "SELECT l.label_id, l.tag_id, l.label_type, l.timestamp_ms, l.value, l.created_at "
                     "FROM labels l INNER JOIN tags t ON l.tag_id = t.tag_id "
                     "WHERE t.game_id = ? ORDER BY l.tag_id, l.created_at ASC");
    if (!st.ok()) return {};
    st.bindText(1, gameId);
    LayersByMoment layers;
    while (st.step() == SQLITE_ROW) {
        // A layer without an id or a moment could be neither addressed nor grouped.
        if (st.isNull(0) || st.isNull(1)) continue;
        Layer layer = LayerRow::decode(st);
        // momentId picks the vector first; the layer's contents are moved out only inside
        // push_back.
        layers[layer.momentId].push_back(std::move(layer));
    }
    return layers;
}

DatabaseManager::PlayersByMoment DatabaseManager::getMomentPlayers(const std::string& gameId) {
    return queue().sync([&]() -> PlayersByMoment {
        sqlite3* db = connection();
        if (db == nullptr) return {};
        Statement st(db, "SELECT mp.moment_id, mp.player_id FROM moment_players mp "
                         "INNER JOIN tags t ON mp.moment_id = t.tag_id WHERE t.game_id = ?");
        if (!st.ok()) return {};
        st.bindText(1, gameId);
        // Moments without players get no entry, and with no ORDER BY the order of players within a
        // moment is not fixed.
        PlayersByMoment players;
        while (st.step() == SQLITE_ROW) {
            if (st.isNull(0) || st.isNull(1)) continue;
            players[st.text(0)].push_back(st.text(1));
        }
        return players;
    });
}

std::expected<void, DatabaseError> DatabaseManager::restoreMoment(const Moment& moment,
                                                                  const std::vector<Layer>& layers,
                                                                  const std::vector<std::string>& playerIds) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        // The moment row goes in first because the layers and player links refer to it by id.
        // Layers use their own momentId, while the player links take moment.id.
        return inTransaction(db, "restore moment", [&](sqlite3* c) -> std::expected<void, DatabaseError> {
            Statement st(c, SQLiteRow::insertMomentSQL());
            if (!st.ok()) return prepareFailure(c);
            SQLiteRow::bindMoment(moment, st, Date::now());
            if (st.step() != SQLITE_DONE) return executionFailure(c);
            if (auto inserted = insertLayers(layers, c); !inserted) return inserted;
            return insertMomentPlayers(playerIds, moment.id, c);
        });
    });
}

std::expected<void, DatabaseError> DatabaseManager::restoreLayers(const std::vector<Layer>& layers) {
    if (layers.empty()) return {};
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        return inTransaction(db, "restore layers", [&](sqlite3* c) { return insertLayers(layers, c); });
    });
}

std::expected<void, DatabaseError> DatabaseManager::insertLayers(const std::vector<Layer>& layers, sqlite3* db) {
    assert(queue().isCurrent());
    for (const auto& layer : layers) {
        // A plain INSERT, so a row that breaks a constraint ends the loop with an error instead of
        // replacing what is stored.
        Statement st(db, "INSERT INTO labels (label_id, tag_id, label_type, timestamp_ms, value, created_at) "
                         "VALUES (?, ?, ?, ?, ?, ?)");
        if (!st.ok()) return prepareFailure(db);
        st.bindText(1, layer.id);
        st.bindText(2, layer.momentId);
        st.bindText(3, layer.layerType);
        st.bindInt64(4, layer.timestampMs);
        st.bindText(5, layer.value);
        // Keeps the layer's own creation time, on which the order in layersByMomentForGame rests;
        // player links get the current time instead.
        st.bindInt64(6, storedMilliseconds(layer.createdAt));
        if (st.step() != SQLITE_DONE) return executionFailure(db);
    }
    return {};
}

std::expected<void, DatabaseError> DatabaseManager::insertMomentPlayers(const std::vector<std::string>& playerIds,
                                                                        const std::string& momentId, sqlite3* db) {
    assert(queue().isCurrent());
    for (const auto& playerId : playerIds) {
        Statement st(db, "INSERT INTO moment_players (moment_id, player_id, created_at) VALUES (?, ?, ?)");
        if (!st.ok()) return prepareFailure(db);
        st.bindText(1, momentId);
        st.bindText(2, playerId);
        st.bindInt64(3, nowStoredMilliseconds());
        if (st.step() != SQLITE_DONE) return executionFailure(db);
    }
    return {};
}

} // namespace vantorel
