/*
 * Checks two ways to read a game's video rows from a project database: through a DatabaseManager
 * the caller already holds, and through the file's path alone. Both tests write rows with
 * saveVideo first, then compare fields of what comes back. Either way, an unknown game id gives an
 * empty list, not a failure.
 */
#include <gtest/gtest.h>

#include "database/DatabaseManager.h"
#include "engines/playback/ProjectVideoRead.h"
#include "engines/playback/ProjectVideoSource.h"
#include "testing/AnalysisDatabase.h"
#include "testing/TempDir.h"

using namespace vantorel;

TEST(ProjectVideoSource, ReadsAGamesVideoRowsFromTheProjectDatabase) {
    test::TempDir folder;
    const test::ContainerScope container(folder / "container");
    const std::string path = (folder / "Game.vantorel" / "project.db").string();
    std::filesystem::create_directories(folder / "Game.vantorel");
    DatabaseManager database(path);
    ASSERT_TRUE(database.openProjectConnection(path, DatabaseManager::OpenMode::create).has_value());
    const auto project = database.createProject("Team", "basketball", std::nullopt);
    ASSERT_TRUE(project.has_value());
    const auto game = database.createGame(*project, "Game 1", 0, Date::now(), GameVideoMode::sequential);
    ASSERT_TRUE(game.has_value());
    // The rows go in against their order: b.mp4 first with sequence 1, then a.mp4 with sequence 0.
    // Insertion order would put b.mp4 at index 0, so the checks below fail if rows come back as
    // they were written.
    ASSERT_TRUE(database.saveVideo(*game, "videos/b.mp4", "main", 5'000, 25, 320, 180, "h264", std::nullopt, 1));
    ASSERT_TRUE(database.saveVideo(*game, "videos/a.mp4", "main", 10'000, 25, 320, 180, "h264", std::nullopt, 0));

    const auto videos = projectVideoSource(database)(*game);
    ASSERT_EQ(videos.size(), 2u);
    EXPECT_EQ(videos[0].filePath, "videos/a.mp4");
    EXPECT_EQ(videos[0].sequenceOrder, 0);
    EXPECT_EQ(videos[1].durationMs, 5'000);
    EXPECT_EQ(videos[1].width, 320);
    EXPECT_TRUE(projectVideoSource(database)("no such game").empty());
    database.closeConnection(path);
}

// A worker's read: an instance of its own bound to the file the window holds open.
TEST(ProjectVideoSource, ReadsAGamesVideoRowsThroughTheFilesPath) {
    test::TempDir folder;
    const test::ContainerScope container(folder / "container");
    const auto path = folder / "project.db";
    auto game = test::makeAnalysisGame(path);
    ASSERT_TRUE(game.database.saveVideo(game.gameId, "videos/side.mp4", "side", 8'000, 30, 640, 360, "h264",
                                        std::nullopt, 0));

    // game.database is still open here, so the row has to be visible to a second reader of the
    // same file.
    const auto videos = readProjectVideos(path.string(), game.gameId);
    ASSERT_EQ(videos.size(), 1u);
    EXPECT_EQ(videos[0].filePath, "videos/side.mp4");
    EXPECT_EQ(videos[0].cameraAngle, "side");
    EXPECT_EQ(videos[0].durationMs, 8'000);
    EXPECT_TRUE(readProjectVideos(path.string(), "no such game").empty());
}
