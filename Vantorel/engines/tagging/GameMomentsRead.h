#pragma once

#include <expected>
#include <string>
#include <vector>

#include "engines/videoimport/GameStore.h"
#include "records/Moment.h"

namespace vantorel {

// What the timeline shows of a game: its moments, its footage and the project's row order, read
// through a connection bound to the database file alone, so that the read runs off the main thread.
struct GameMomentsRead {
    std::expected<std::vector<GameStore::VideoInfo>, DatabaseError> videos;
    std::vector<Moment> moments;          // database order
    std::vector<std::string> rowOrder;    // the project's saved timeline row order

    static GameMomentsRead read(const std::string& databasePath, const std::string& gameId,
                                const std::string& projectId);
};

} // namespace vantorel
