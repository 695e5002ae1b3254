/*
 * Checks how projects, games and videos are created, listed, summarised and refused. Each test
 * opens a fresh project file in a temporary directory, fills it through the helpers project, game
 * and video, and reads it back through the manager. Where a test needs a value the helpers cannot
 * set, such as a NULL or an exact modification time, it changes the file with raw SQL. The
 * connection is closed on the manager's queue before the directory goes away.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DatabaseTestSupport.h"
#include "database/StoredTime.h"
#include "testing/TempDir.h"

using namespace vantorel;
using namespace vantorel::test;
using testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

class ProjectsTest : public testing::Test {
protected:
    void SetUp() override { printedBy([&] { db_.emplace(openProject(file_)); }); }
    // The connection is looked up by its path and closed on the manager's queue. This runs before
    // the members are destroyed, so the file is no longer open when dir_ is.
    void TearDown() override {
        DatabaseManager::queue().sync([&] { DatabaseManager::closeConnectionInternal(file_.string()); });
    }
    // A refused creation makes value() throw, so the test fails here and does not go on with an
    // empty id. The game and video helpers work the same way.
    std::string project(const std::string& name = "Team", std::optional<std::string> season = "2026") {
        std::string id;
        printedBy([&] { id = db_->createProject(name, "basketball", season).value(); });
        return id;
    }
    std::string game(const std::string& projectId, int64_t displayOrder = 0, Date date = Date::fromUnixSeconds(0)) {
        std::string id;
        printedBy([&] { id = db_->createGame(projectId, "Game", displayOrder, date, GameVideoMode::angles).value(); });
        return id;
    }
    std::string video(const std::string& gameId, int64_t durationMs, std::optional<int64_t> sequence = std::nullopt,
                      std::optional<std::string> thumbnail = std::nullopt) {
        std::string id;
        printedBy([&] {
            id = db_->saveVideo(gameId, "videos/v.mp4", "baseline", durationMs, 29.97, 1920, 1080, "h264", thumbnail,
                                sequence)
                     .value();
        });
        return id;
    }

    // Must stay declared before file_, whose initialiser uses it.
    TempDir dir_;
    fs::path file_ = dir_ / "project.db";
    std::optional<DatabaseManager> db_;
};

} // namespace

TEST_F(ProjectsTest, ProjectsListNewestFirstAndReadNullsAsDefaults) {
    const std::string older = project("Older");
    const std::string newer = project("Newer");
    // The times are set by hand because two projects created in quick succession could share one.
    // The newer row also loses its sport and season, to show how NULLs read.
    execute(file_, "UPDATE projects SET modified_at = 1000 WHERE project_id = '" + older + "';"
                   "UPDATE projects SET modified_at = 2000, sport = NULL, season = NULL WHERE project_id = '" +
                       newer + "'");
    auto projects = db_->getAllProjects().value();
    ASSERT_EQ(projects.size(), 2u);
    EXPECT_EQ(projects[0].id, newer);
    // A NULL sport reads as "basketball", whereas a NULL season stays absent.
    EXPECT_EQ(projects[0].sport, "basketball");
    EXPECT_EQ(projects[0].season, std::nullopt);
    EXPECT_EQ(projects[0].modifiedAt, dateFromStoredMilliseconds(2000));
    EXPECT_EQ(db_->getProject(newer)->sport, "basketball");

    // Touching stamps the current time, far above the 2000 of the other project, so this one moves
    // to the front.
    ASSERT_TRUE(db_->touchProject(older));
    EXPECT_EQ(db_->getAllProjects().value()[0].id, older);
    // An absent season overwrites the stored "2026"; it does not mean "leave unchanged".
    ASSERT_TRUE(db_->updateProject(older, "Renamed", "basketball", std::nullopt));
    EXPECT_EQ(db_->getProject(older)->name, "Renamed");
    EXPECT_EQ(db_->getProject(older)->season, std::nullopt);
    EXPECT_EQ(db_->getProject("missing"), std::nullopt);
}

TEST_F(ProjectsTest, ANameAndPresentSeasonAreUnique) {
    project("Team", "2026");
    EXPECT_TRUE(db_->projectExists("Team", "2026"));
    // Uniqueness covers the pair of name and season, as the two columns in the error show.
    const auto duplicate = db_->createProject("Team", "basketball", "2026");
    ASSERT_FALSE(duplicate.has_value());
    EXPECT_EQ(duplicate.error(),
              DatabaseError::executionFailed("createProject: UNIQUE constraint failed: projects.name, projects.season"));
    // SQLite treats NULLs as distinct in a UNIQUE constraint, so projects without a season may
    // share a name.
    project("Team", std::nullopt);
    project("Team", std::nullopt);
    // Two such projects exist, yet the answer is false: without a season there is no clash to
    // report.
    EXPECT_FALSE(db_->projectExists("Team", std::nullopt));
}

TEST_F(ProjectsTest, DurationTextShowsTheLongestVideo) {
    // Minutes are rounded down and hours appear from 3'600'000 on: 5'430'000 ms is 1 h 30 min 30 s
    // and reads "1h 30m". Zero is a case of its own, "0h 0m", while 59'999 gives "0m".
    struct Case {
        int64_t longestMs;
        const char* text;
    } cases[] = {{0, "0h 0m"},        {59'999, "0m"},         {60'000, "1m"},        {119'999, "1m"},
                 {3'599'999, "59m"},  {3'600'000, "1h 0m"},  {5'430'000, "1h 30m"}, {36'000'000, "10h 0m"}};
    for (const auto& c : cases) {
        // The duration serves as the name because name and season must be unique within the file.
        const std::string projectId = project(std::to_string(c.longestMs));
        const std::string gameId = game(projectId);
        // The shorter video shows that lengths are not added up: for 3'600'000 the sum would be
        // 5'400'000 and read "1h 30m" instead of "1h 0m".
        video(gameId, c.longestMs / 2);
        video(gameId, c.longestMs);
        EXPECT_EQ(db_->getProjectDurationText(projectId), c.text) << c.longestMs;
    }
    // This is an id no project has; it reads like a project without footage.
    EXPECT_EQ(db_->getProjectDurationText("no videos"), "0h 0m");
}

TEST_F(ProjectsTest, GamesReadBackEveryFieldInDisplayOrder) {
    const std::string projectId = project();
    // The fraction .1239 s is cut, not rounded, to 123 ms when stored.
    const Date date = Date::fromUnixSeconds(1'700'000'000.1239);
    // Created first but with display order 99, so it must move to the end. The other two share
    // order 1, and the one with the earlier date, also created first, leads.
    const std::string last = game(projectId, 99, Date::fromUnixSeconds(0));
    const std::string late = game(projectId, 1, Date::fromUnixSeconds(2000));
    const std::string early = game(projectId, 1, date);
    // Puts unusual values in the rows. Only the lower-case 'sequential' is recognised, and
    // 'Sequential' falls back to angles. A home flag of 2 reads as false, and a score of 0 must
    // stay 0 and not turn into an absent one.
    execute(file_, "UPDATE games SET video_mode = 'sequential', is_home_game = 2, final_score_us = 0 WHERE game_id = '" +
                       early + "'; UPDATE games SET video_mode = 'Sequential' WHERE game_id = '" + late + "'");

    const auto games = db_->getGames(projectId).value();
    ASSERT_EQ(games.size(), 3u);
    EXPECT_EQ(games[0].id, late);
    EXPECT_EQ(games[1].id, early);
    EXPECT_EQ(games[2].id, last);
    const Game& g = games[1];
    EXPECT_EQ(g.projectId, projectId);
    EXPECT_EQ(g.name, "Game");
    EXPECT_EQ(g.gameDate, dateFromStoredMilliseconds(1'700'000'000'123));
    EXPECT_EQ(g.gameType, "regular_season");
    EXPECT_EQ(g.videoMode, GameVideoMode::sequential);
    EXPECT_EQ(games[0].videoMode, GameVideoMode::angles);
    EXPECT_FALSE(g.isHomeGame);
    EXPECT_TRUE(games[0].isHomeGame);
    EXPECT_EQ(g.finalScoreUs, 0);
    EXPECT_EQ(g.finalScoreOpponent, std::nullopt);
    EXPECT_EQ(g.attendance, std::nullopt);
    EXPECT_EQ(db_->getGame(early), g);
    EXPECT_EQ(db_->getGame("missing"), std::nullopt);
    EXPECT_TRUE(db_->getFirstGameId(projectId).has_value());
}

TEST_F(ProjectsTest, ValuesOutsideTheirColumnsRangeAreRefusedNotWrapped) {
    const std::string projectId = project();
    // 2^32 would become 0 if cut to 32 bits, a perfectly ordinary display order, so the range has
    // to be checked before the value is bound.
    const auto tooFar = db_->createGame(projectId, "Game", int64_t{1} << 32, Date::now(), GameVideoMode::angles);
    ASSERT_FALSE(tooFar.has_value());
    EXPECT_EQ(tooFar.error(), DatabaseError::executionFailed("createGame: display order 4294967296 is outside the "
                                                             "32-bit range"));
    const std::string gameId = game(projectId);
    // 3 * 2^31 is 6442450944; its low 32 bits would read as the negative height -2147483648.
    EXPECT_FALSE(db_->saveVideo(gameId, "v.mp4", "baseline", 1, 30, 1920, int64_t{3} << 31, "h264", std::nullopt,
                                std::nullopt));
    // The sum of 1 is the valid game alone: neither refused call left a row.
    EXPECT_EQ(queryInteger(file_, "SELECT count(*) FROM games") + queryInteger(file_, "SELECT count(*) FROM videos"), 1);

    EventRecorder recorder;
    const auto orphan =
        db_->saveVideo("no-game", "v.mp4", "baseline", 1, 30, 1, 1, "h264", std::nullopt, std::nullopt);
    ASSERT_FALSE(orphan.has_value());
    EXPECT_EQ(orphan.error(), DatabaseError::executionFailed("saveVideo: FOREIGN KEY constraint failed"));
    EXPECT_TRUE(recorder.contains(": FOREIGN KEY constraint failed"));
}

TEST_F(ProjectsTest, VideosListUnsequencedFirstThenByPosition) {
    const std::string projectId = project();
    const std::string first = game(projectId);
    const std::string second = game(projectId, 1);
    // Created in the order two, zero, loose, the reverse of the expected list, so creation order
    // cannot pass for sorting.
    const std::string two = video(first, 10, 1, "thumbs/two.jpg");
    const std::string zero = video(second, 10, 0, "thumbs/zero.jpg");
    const std::string loose = video(first, 10);
    std::vector<std::string> order;
    printedBy([&] {
        const auto videos = db_->getVideos(projectId).value();
        for (const auto& v : videos) order.push_back(v.videoId);
    });
    // The video without a position comes first. The rest follow by position across games, so zero
    // from the second game stands before two from the first.
    EXPECT_EQ(order, (std::vector<std::string>{loose, zero, two}));
    // The thumbnail does not follow that list: loose has none, and the first game's picture is
    // chosen over that of zero.
    EXPECT_EQ(db_->getProjectThumbnailPath(projectId), "thumbs/two.jpg");
    int64_t count = 0;
    const std::string printed = printedBy([&] { count = db_->getVideoCount(projectId); });
    EXPECT_EQ(count, 3);
    EXPECT_THAT(printed, HasSubstr("✅ DatabaseManager.getVideoCount: Returned count: 3"));
    const auto info = db_->getVideosForGame(first).value();
    ASSERT_EQ(info.size(), 2u);
    EXPECT_EQ(info[0].sequenceOrder, std::nullopt);
    EXPECT_EQ(info[1].width, 1920);
    EXPECT_DOUBLE_EQ(info[1].frameRate, 29.97);
}
