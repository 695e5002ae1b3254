/*
 * Passes each request about games, their videos and the stored report to the database and returns
 * its answer as it came, errors included. No call tests the pointer, so the store's bool
 * conversion must be checked first where the database may be absent.
 */
#include "engines/videoimport/GameStore.h"

#include "database/DatabaseManager.h"

namespace vantorel {

std::expected<std::vector<Game>, DatabaseError> GameStore::getGames(const std::string& projectId) const {
    return database_->getGames(projectId);
}

std::optional<Game> GameStore::getGame(const std::string& gameId) const {
    return database_->getGame(gameId);
}

std::expected<std::vector<GameStore::VideoInfo>, DatabaseError>
GameStore::getVideosForGame(const std::string& gameId) const {
    return database_->getVideosForGame(gameId);
}

std::expected<std::string, DatabaseError> GameStore::createGame(const std::string& projectId, const std::string& name,
                                                                int64_t displayOrder, Date gameDate,
                                                                GameVideoMode videoMode) const {
    return database_->createGame(projectId, name, displayOrder, gameDate, videoMode);
}

// Goes to the database alone. VoiceNoteFiles::deleteGame wraps the same database call and also
// removes voice files that the deletion leaves unused.
std::expected<void, DatabaseError> GameStore::deleteGame(const std::string& gameId) const {
    return database_->deleteGame(gameId);
}

std::optional<GameStore::StoredReport> GameStore::getAnalysisReport(const std::string& projectId,
                                                                    const std::vector<std::string>& gameIds) const {
    return database_->getAnalysisReport(projectId, gameIds);
}

} // namespace vantorel
