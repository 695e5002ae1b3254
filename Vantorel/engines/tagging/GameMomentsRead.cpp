/*
 * Opens its own connection for one read and closes it on return. A failure to read the videos
 * stays in their result and does not stop the moments and row order being read.
 */
#include "engines/tagging/GameMomentsRead.h"

#include "database/DatabaseManager.h"
#include "engines/tagging/MomentStore.h"

namespace vantorel {

GameMomentsRead GameMomentsRead::read(const std::string& databasePath, const std::string& gameId,
                                      const std::string& projectId) {
    DatabaseManager database(databasePath);
    GameMomentsRead read;
    read.videos = GameStore(&database).getVideosForGame(gameId);
    const MomentStore moments(&database);
    read.moments = moments.getMoments(gameId);
    read.rowOrder = moments.timelineRowOrder(projectId);
    return read;
}

} // namespace vantorel
