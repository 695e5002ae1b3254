/*
 * Puts a PlaylistManager over a real project on disk, so that tests exercise actual SQLite files
 * and not fakes. SetUp builds in dependency order, from project to database to game to manager,
 * and TearDown lets go in the opposite order. The row helpers go through DatabaseManager and
 * unwrap its results, while execute and count open the same file separately.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "database/DatabaseManager.h"
#include "engines/playlist/PlaylistManager.h"
#include "project/ProjectManager.h"
#include "testing/RawSql.h"
#include "testing/TempDir.h"

namespace vantorel::test {

// A real analysis made by the project manager in a temporary folder, one game, and the window's
// playlist manager over its database. The database is closed and drained before the folder goes.
struct PlaylistFixture : ::testing::Test {
    // Declared first so that it is destroyed last, after the members that hold paths or open files
    // inside it.
    TempDir root;
    std::filesystem::path container = root / "Support" / "Vantorel";
    ProjectManager projects{root / "Support", container};
    ProjectBundle bundle;
    std::unique_ptr<DatabaseManager> database;
    std::unique_ptr<PlaylistManager> manager;
    std::string gameId;

    void SetUp() override {
        auto made = projects.createProject("Playlists", "Basketball", std::nullopt);
        // A fatal failure leaves SetUp here, before the result is dereferenced, and the test body
        // is then skipped.
        ASSERT_TRUE(made.has_value()) << made.error().what();
        bundle = *made;
        database = std::make_unique<DatabaseManager>(bundle.databasePath.string());
        gameId = database->createGame(bundle.projectId, "Game 1", 0, Date::now(), GameVideoMode::angles).value();
        manager = std::make_unique<PlaylistManager>(*database);
        manager->setBundle(bundle);
    }
    void TearDown() override {
        // The manager was built on a reference to the database, so it has to go first.
        manager.reset();
        database.reset();
        for (const auto& path : projects.registeredDatabasePaths())
            DatabaseManager::queue().sync([&] { DatabaseManager::closeConnectionInternal(path.string()); });
        DatabaseManager::queue().sync([] {});
    }

    // A refused insert makes value() throw, which fails the test at the point of arrangement.
    Moment moment(const std::string& id, int64_t startMs, int64_t endMs, const std::string& category = "Offense") {
        return database->createTag(id, gameId, category, startMs, endMs, std::nullopt, std::nullopt).value();
    }
    Playlist playlist(const std::string& name) {
        return database->createPlaylist(bundle.projectId, name, PlaylistPurpose::teaching, PlaylistType::reference,
                                        std::nullopt, std::nullopt, {})
            .value();
    }
    // Reads the playlist afresh from the database; an unknown id records a failure and yields an
    // empty playlist, so the test carries on.
    Playlist stored(const std::string& playlistId) {
        for (auto& p : database->getPlaylists(bundle.projectId))
            if (p.id == playlistId) return p;
        ADD_FAILURE() << "no playlist " << playlistId;
        return {};
    }
    // Runs SQL on the analysis file through a connection of its own (to arrange failures).
    void execute(const std::string& sql) { EXPECT_EQ(test::executeRawSql(bundle.databasePath, sql), ""); }
    // Gives -1 when the query produces no row, for instance for a missing table, so that a failed
    // query can't pass for an empty table.
    int64_t count(const std::string& table) {
        sqlite3* db = nullptr;
        sqlite3_open(bundle.databasePath.c_str(), &db);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, ("SELECT count(*) FROM " + table).c_str(), -1, &st, nullptr);
        const int64_t n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        sqlite3_close(db);
        return n;
    }
};

} // namespace vantorel::test
