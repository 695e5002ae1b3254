/*
 * Gives assistant tests an actual project and database on disk instead of mocks. SetUp creates the
 * project, opens its database file and points the static player hook at the fixture's roster; the
 * helpers then write games, moments, layers and notes through the same manager the tested code
 * reads from. Because the hook and the connections outlive a single object, TearDown has to undo
 * them before the next test.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "database/DatabaseManager.h"
#include "project/ProjectManager.h"
#include "testing/RawSql.h"
#include "testing/TempDir.h"

namespace vantorel::test {

// A real analysis in a temporary folder with helpers to tag its games: finished and running
// moments, layers, layer notes, player links and a roster in the teams database hook.
struct AssistantFactsFixture : ::testing::Test {
    // Declared first so the folder exists before the project manager takes its paths, and is
    // removed only after the members below are destroyed.
    TempDir root;
    ProjectManager projects{root / "Support", root / "Support" / "Vantorel"};
    ProjectBundle bundle;
    std::unique_ptr<DatabaseManager> database;
    std::vector<PlayerInfo> roster;
    // Goes up each time the hook is called, so a test can show that the roster was not read at
    // all.
    int rosterReads = 0;

    void SetUp() override {
        auto made = projects.createProject("Facts", "Basketball", std::nullopt);
        ASSERT_TRUE(made.has_value()) << made.error().what();
        bundle = *made;
        database = std::make_unique<DatabaseManager>(bundle.databasePath.string());
        DatabaseManager::teamPlayers = [this] {
            ++rosterReads;
            return roster;
        };
    }
    void TearDown() override {
        // The hook holds a pointer to this fixture and is static, so it has to be cleared while
        // the fixture still lives.
        DatabaseManager::teamPlayers = nullptr;
        database.reset();
        for (const auto& path : projects.registeredDatabasePaths())
            DatabaseManager::queue().sync([&] { DatabaseManager::closeConnectionInternal(path.string()); });
        DatabaseManager::queue().sync([] {});
    }

    // Day counts from 2026-01-01 00:00 UTC.
    std::string game(const std::string& name, int64_t order = 0, double day = 0) {
        // Fractions of a day work too: 1.5 adds 129,600 seconds.
        const auto date = Date::fromUnixSeconds(1'767'225'600.0 + day * 86'400.0);
        return database->createGame(bundle.projectId, name, order, date, GameVideoMode::angles).value();
    }
    Moment moment(const std::string& gameId, const std::string& id, const std::string& category, int64_t startMs,
                  int64_t endMs, std::optional<std::string> notes = std::nullopt) {
        return database->createTag(id, gameId, category, startMs, endMs, std::nullopt, notes).value();
    }
    Moment running(const std::string& gameId, const std::string& category, int64_t startMs) {
        return database->startMoment(gameId, category, std::nullopt, startMs, std::nullopt).value();
    }
    Layer layer(const std::string& momentId, const std::string& type, std::optional<std::string> value,
                std::optional<int64_t> at = std::nullopt) {
        return database->addLayer(momentId, type, value, at).value();
    }
    std::string layerNote(const std::string& gameId, const Layer& on, const std::string& text) {
        // The note is filed under the layer's moment, but its only attachment is the layer itself.
        return database->createNote(on.momentId, gameId, text, {{NoteAttachmentType::layer, on.id}}, std::nullopt)
            .value();
    }
    void link(const std::string& momentId, const std::string& playerId) {
        // A failed ASSERT here leaves only this helper; the calling test carries on with the
        // failure recorded.
        ASSERT_TRUE(database->addPlayerToMoment(momentId, playerId).has_value());
    }
    void rosterPlayer(const std::string& id, const std::string& name) {
        PlayerInfo player;
        player.id = id;
        player.name = name;
        roster.push_back(player);
    }
    // Runs SQL on the analysis file through a connection of its own.
    void execute(const std::string& sql) { EXPECT_EQ(test::executeRawSql(bundle.databasePath, sql), ""); }
};

} // namespace vantorel::test
