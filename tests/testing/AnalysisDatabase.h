#pragma once

#include <filesystem>
#include <string>

#include "database/DatabaseManager.h"
#include "support/Date.h"

namespace vantorel::test {

// An analysis database as creating an analysis makes it, closed again: opening refuses an empty
// file, so fixtures start from this.
inline void makeAnalysisDatabase(const std::filesystem::path& path) {
    DatabaseManager::queue().sync([&] {
        (void)DatabaseManager::openProjectConnectionInternal(path.string(), DatabaseManager::OpenMode::create);
        DatabaseManager::closeConnectionInternal(path.string());
    });
}

// Closes the queue's connection to the database at `path`, as the application does when it leaves it.
inline void closeDatabase(const std::filesystem::path& path) {
    DatabaseManager::queue().sync([&] { DatabaseManager::closeConnectionInternal(path.string()); });
}

// A leased analysis database holding one project and one game of it.
struct AnalysisGame {
    DatabaseManager database;
    std::string projectId;
    std::string gameId;
};

// The analysis most fixtures start from, made at `path`. Throws when a step fails, which fails the
// test that asked for it.
inline AnalysisGame makeAnalysisGame(const std::filesystem::path& path, const std::string& project = "Review",
                                     const std::string& sport = "basketball", const std::string& game = "Game",
                                     Date gameDate = Date::now()) {
    makeAnalysisDatabase(path);
    DatabaseManager database = DatabaseManager::leasing(path.string()).value();
    std::string projectId = database.createProject(project, sport, std::nullopt).value();
    std::string gameId = database.createGame(projectId, game, 0, gameDate, GameVideoMode::angles).value();
    return {std::move(database), std::move(projectId), std::move(gameId)};
}

} // namespace vantorel::test
