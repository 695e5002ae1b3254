/*
 * Opens a database for the length of one call and reads the rows before it closes again.
 */
#include "engines/playback/ProjectVideoRead.h"

#include "database/DatabaseManager.h"
#include "engines/playback/ProjectVideoSource.h"

namespace vantorel {

std::vector<FootageVideo> readProjectVideos(const std::string& databasePath, const std::string& gameId) {
    DatabaseManager database(databasePath);
    return projectVideoSource(database)(gameId);
}

} // namespace vantorel
