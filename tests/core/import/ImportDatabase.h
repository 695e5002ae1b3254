/*
 * Gives each import test a real project database holding one game, and a roster kept in plain
 * vectors. The fixture's members build the bundle folder first, SetUp then creates the project and
 * game and keeps their ids, and tests look at the result through count and execute. Both of these
 * run their SQL on DatabaseManager's queue, over the connection for the same path the manager
 * uses. TearDown has to let go of the manager before the temporary folder goes away.
 */
#pragma once

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "database/DatabaseManager.h"
#include "database/SQLiteQuery.h"
#include "import/AnalysisRoster.h"
#include "support/Date.h"
#include "testing/TempDir.h"

namespace vantorel::test {

// A project database with one game in a temporary bundle folder; removed, queue drained, after
// each test.
class ImportDatabase : public testing::Test {
protected:
    void SetUp() override {
        // Set before the manager is constructed. A failed ASSERT in here makes gtest skip the test
        // body, so tests can rely on both ids.
        DatabaseManager::setContainerDirectory(programTempDir());
        db.emplace(path.string());
        ASSERT_TRUE(db->openProjectConnection(path.string(), DatabaseManager::OpenMode::create));
        auto project = db->createProject("Team", "Basketball", std::nullopt);
        ASSERT_TRUE(project);
        projectId = *project;
        auto game = db->createGame(projectId, "Game", 0, Date::now(), GameVideoMode::angles);
        ASSERT_TRUE(game);
        gameId = *game;
    }
    void TearDown() override {
        // The folder is a member and outlives TearDown, so closing the manager and then waiting on
        // the queue keeps queued work from running against a removed folder.
        db.reset();
        DatabaseManager::queue().sync([] {});
    }
    // Gives -1 when the query yields no integer, so a failed query can't pass for a count of 0.
    int64_t count(const std::string& sql) {
        return DatabaseManager::queue().sync(
            [&] { return SQLiteQuery::integer(DatabaseManager::openConnection(path.string()), sql).value_or(-1); });
    }
    void execute(const std::string& sql) {
        DatabaseManager::queue().sync([&] { sqlite3_exec(DatabaseManager::openConnection(path.string()), sql.c_str(), nullptr, nullptr, nullptr); });
    }

    // Order matters from here: bundle is built from dir, and path's initializer creates bundle and
    // its videos folder before SetUp opens the database.
    TempDir dir;
    std::filesystem::path bundle = dir / "Team.vantorel";
    std::filesystem::path path = [this] {
        std::filesystem::create_directories(bundle / "videos");
        return bundle / "project.db";
    }();
    // Optional so that TearDown can destroy the manager ahead of the other members.
    std::optional<DatabaseManager> db;
    std::string projectId, gameId;
};

// A roster held in memory: the teams subsystem's own store is not part of this program.
class MemoryRoster : public AnalysisRoster {
public:
    // Public, so a test can fill the roster beforehand and look at it afterwards.
    std::vector<Team> teamList;
    std::vector<SportType> types;
    std::vector<PlayerInfo> playerList;

    std::vector<Team> teams() override { return teamList; }
    std::vector<SportType> sportTypes() override { return types; }
    std::vector<PlayerInfo> players(const std::string& teamId) override {
        std::vector<PlayerInfo> out;
        std::copy_if(playerList.begin(), playerList.end(), std::back_inserter(out),
                     [&](const PlayerInfo& p) { return p.teamId == teamId; });
        return out;
    }
    // Appends without looking for an equal id, so adding a team twice lists it twice.
    bool createTeam(const Team& team) override {
        teamList.push_back(team);
        return true;
    }
    bool createPlayer(const std::string& id, const std::string& teamId, const std::string& name, int64_t jersey) override {
        PlayerInfo p;
        p.id = id;
        p.teamId = teamId;
        p.name = name;
        p.jerseyNumber = jersey;
        playerList.push_back(p);
        return true;
    }
    void removeTeam(const std::string& id) override {
        // The team's players stay in playerList; they are removed one by one through removePlayer.
        std::erase_if(teamList, [&](const Team& t) { return t.id == id; });
    }
    void removePlayer(const std::string& id) override {
        std::erase_if(playerList, [&](const PlayerInfo& p) { return p.id == id; });
    }
};

} // namespace vantorel::test
