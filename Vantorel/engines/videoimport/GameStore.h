#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "database/DatabaseError.h"
#include "records/Game.h"
#include "records/StoredReport.h"
#include "records/VideoInfo.h"
#include "support/Date.h"

namespace vantorel {

class DatabaseManager;

// The way the screens read and write a project's games, their videos and the analysis report kept
// for them, so that they never reach the database; it keeps nothing but the database it was given,
// which may be none.
class GameStore {
public:
    using VideoInfo = vantorel::VideoInfo;
    using StoredReport = vantorel::StoredReport;

    explicit GameStore(DatabaseManager* database) : database_(database) {}
    explicit operator bool() const { return database_ != nullptr; }

    std::expected<std::vector<Game>, DatabaseError> getGames(const std::string& projectId) const;
    std::optional<Game> getGame(const std::string& gameId) const;
    std::expected<std::vector<VideoInfo>, DatabaseError> getVideosForGame(const std::string& gameId) const;
    std::expected<std::string, DatabaseError> createGame(const std::string& projectId, const std::string& name,
                                                         int64_t displayOrder, Date gameDate,
                                                         GameVideoMode videoMode) const;
    std::expected<void, DatabaseError> deleteGame(const std::string& gameId) const;
    std::optional<StoredReport> getAnalysisReport(const std::string& projectId,
                                                  const std::vector<std::string>& gameIds) const;

private:
    DatabaseManager* database_;
};

} // namespace vantorel
