/*
 * Checks edits and deletions of games, videos and projects against one small analysis loaded as
 * raw SQL. The fixture builds a new project file for each test, the edits go through db_, and the
 * results are mostly read back with plain SQL on the same connection. Project Q with its game G3
 * is the neighbour that changes to P must leave alone.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DatabaseTestSupport.h"
#include "testing/TempDir.h"

using namespace vantorel;
using namespace vantorel::test;
using testing::ElementsAre;
namespace fs = std::filesystem;

namespace {

// Two games of project P: G1 with videos, a moment and everything that hangs on them; G2 plain.
constexpr const char* kAnalysis = R"sql(
INSERT INTO projects (project_id, name, created_at, modified_at) VALUES ('P', 'Team', 0, 0), ('Q', 'Other', 0, 0);
INSERT INTO games (game_id, project_id, game_date, created_at, modified_at) VALUES
    ('G1', 'P', 0, 0, 0), ('G2', 'P', 0, 0, 0), ('G3', 'Q', 0, 0, 0);
INSERT INTO videos (video_id, game_id, file_path, camera_angle, duration_ms, frame_rate, resolution_width,
    resolution_height, codec, import_date, sequence_order) VALUES
    ('A', 'G1', 'a', 'baseline', 1, 30, 1, 1, 'h264', 1, 0),
    ('B', 'G1', 'b', 'baseline', 1, 30, 1, 1, 'h264', 2, 1),
    ('C', 'G1', 'c', 'baseline', 1, 30, 1, 1, 'h264', 3, NULL),
    ('D', 'G2', 'd', 'baseline', 1, 30, 1, 1, 'h264', 4, NULL);
INSERT INTO annotations (annotation_id, project_id, video_id, angle_id, annotation_type, annotation_data,
    start_time_ms, end_time_ms, color, stroke_width, opacity, created_at) VALUES
    ('AN', 'P', 'A', 'baseline', 'arrow', '{}', 0, 1, '#fff', 2, 1, 0);
INSERT INTO tags (tag_id, game_id, tag_category, start_timestamp_ms, created_at) VALUES ('T', 'G1', 'Offense', 0, 0);
INSERT INTO labels (label_id, tag_id, label_type, created_at) VALUES ('L', 'T', 'Shot', 0);
INSERT INTO notes (note_id, moment_id, game_id, content, attached_to, created_at) VALUES
    ('N1', 'T', 'G1', 'x', '[]', 0), ('N2', NULL, 'G1', 'y', '[]', 0);
INSERT INTO moment_players (moment_id, player_id, created_at) VALUES ('T', 'PLAYER', 0);
INSERT INTO clips (clip_id, game_id, start_time_ms, end_time_ms, title, created_at) VALUES
    ('K1', 'G1', 0, 1, 'one', 0), ('K2', 'G2', 0, 1, 'two', 0), ('K3', 'G3', 0, 1, 'three', 0);
INSERT INTO clip_players (clip_id, player_id, created_at) VALUES ('K1', 'PLAYER', 0);
INSERT INTO possessions (possession_id, game_id, team_type, start_time_ms, period, start_trigger, created_at) VALUES
    ('PO', 'G1', 'offense', 0, 1, 'gameStart', 0);
INSERT INTO custom_columns (column_id, game_id, column_name, created_at) VALUES ('CC', 'G1', 'Grade', 0);
INSERT INTO game_clock_events (event_id, game_id, video_ms, kind, created_at) VALUES ('E', 'G1', 0, 'start', 0);
INSERT INTO playlists (playlist_id, project_id, name, purpose, clip_ids, created_at, modified_at) VALUES
    ('PL', 'P', 'Film', 'teach', '["K1","K2"]', 0, 5), ('PLQ', 'Q', 'Film', 'teach', '["K1","K3"]', 0, 5),
    ('PLX', 'P', 'Odd', 'teach', 'not json', 0, 5);
INSERT INTO playlist_clip_overrides (id, playlist_id, clip_id, created_at, embedded_media_path) VALUES
    ('O1', 'PL', 'K1', 0, NULL), ('O2', 'PL', 'K1-media', 0, 'media/x.mp4'), ('O3', 'PL', 'K2', 0, NULL);
)sql";

class GamesTest : public testing::Test {
protected:
    void SetUp() override {
        // The project has to be created first, because the SQL below fills tables that the schema
        // and the migrations make.
        printedBy([&] { db_.emplace(openProject(file_)); });
        execute(file_, kAnalysis);
    }
    void TearDown() override {
        // Runs before the members are destroyed, so the connection is closed while the folder
        // still exists.
        DatabaseManager::queue().sync([&] { DatabaseManager::closeConnectionInternal(file_.string()); });
    }
    // The argument is pasted after FROM, so it may be a bare table name or a name with a
    // condition, such as "videos WHERE game_id = 'G1'".
    int64_t count(const std::string& sql) { return queryInteger(file_, "SELECT count(*) FROM " + sql); }
    // Writes each video as its id and its order number, or "-" where it has none, in reading
    // order. The seeded G1 gives C-, A0, B1: the video without a number is read first.
    std::vector<std::string> sequence(const std::string& gameId) {
        std::vector<std::string> out;
        const auto videos = db_->getVideosForGame(gameId).value();
        for (const auto& v : videos)
            out.push_back(v.videoId + (v.sequenceOrder ? std::to_string(*v.sequenceOrder) : "-"));
        return out;
    }

    TempDir dir_;
    // Built from dir_, so dir_ has to be declared before it.
    fs::path file_ = dir_ / "project.db";
    std::optional<DatabaseManager> db_;
};

} // namespace

TEST_F(GamesTest, MergingAndSplittingRenumberAGamesVideos) {
    EXPECT_THAT(sequence("G1"), ElementsAre("C-", "A0", "B1"));
    // Merging numbers the videos in the order in which they are read at that moment, so C, which
    // had no number, becomes 0 and the others move up by one.
    ASSERT_TRUE(db_->setVideoArrangement("G1", true));
    EXPECT_THAT(sequence("G1"), ElementsAre("C0", "A1", "B2"));
    EXPECT_TRUE(db_->hasVideoSequence("G1"));

    // G2 has the single video D and is refused, while a game id without videos is accepted below
    // as nothing to do.
    const auto lone = db_->setVideoArrangement("G2", true);
    EXPECT_EQ(lone.error(), DatabaseError::executionFailed("A merged timeline needs at least two videos; this game has 1."));
    EXPECT_TRUE(db_->setVideoArrangement("no videos", true));

    // Taking A out of C0, A1, B2 closes the gap, so B moves from 2 to 1.
    printedBy([&] { ASSERT_TRUE(db_->deleteVideo("A", "G1")); });
    EXPECT_THAT(sequence("G1"), ElementsAre("C0", "B1"));
    EXPECT_EQ(count("annotations"), 0) << "drawings on a deleted video go with it";
    // One video is left and makes no sequence, so B loses its number and does not become 0.
    printedBy([&] { ASSERT_TRUE(db_->deleteVideo("C", "G1")); });
    EXPECT_THAT(sequence("G1"), ElementsAre("B-"));

    // The ids may come from different games: B of G1 and D of G2 are numbered together. Splitting
    // G1 then clears B.
    ASSERT_TRUE(db_->setVideoSequenceOrder({"B", "D"}));
    ASSERT_TRUE(db_->setVideoArrangement("G1", false));
    EXPECT_THAT(sequence("G1"), ElementsAre("B-"));
    EXPECT_TRUE(db_->setVideoSequenceOrder({}));
    DatabaseManager nowhere("");
    // An empty list succeeds even without a database, so it is answered before a connection is
    // needed.
    EXPECT_TRUE(nowhere.clearVideoSequenceOrder({}));
}

TEST_F(GamesTest, SequenceNumberingIsAllOrNothing) {
    // The trigger lets C be numbered and stops at B. ABORT undoes only the statement it
    // interrupts, so if the rows are updated one by one, C returns to having no number only when
    // the whole change is rolled back.
    execute(file_, "CREATE TRIGGER pin_b BEFORE UPDATE OF sequence_order ON videos WHEN old.video_id = 'B' "
                   "BEGIN SELECT RAISE(ABORT, 'B is pinned'); END;");
    const auto refused = db_->setVideoSequenceOrder({"C", "B", "A"});
    EXPECT_EQ(refused.error(), DatabaseError::executionFailed("B is pinned"));
    EXPECT_THAT(sequence("G1"), ElementsAre("C-", "A0", "B1"));
}

TEST_F(GamesTest, SingleEditsChangeOnlyTheirColumns) {
    std::string printed = printedBy([&] {
        ASSERT_TRUE(db_->renameGame("G2", "Finals"));
        // Renaming a game that does not exist counts as success, but the line about a rename must
        // not be printed for it.
        ASSERT_TRUE(db_->renameGame("missing", "Nobody"));
        ASSERT_TRUE(db_->setVideoCameraAngle("A", "sideline"));
        ASSERT_TRUE(db_->moveVideo("A", "G2"));
        ASSERT_TRUE(db_->setGameVideoMode("G2", GameVideoMode::sequential));
    });
    EXPECT_THAT(printed, testing::HasSubstr("✅ Renamed game G2\n"));
    EXPECT_THAT(printed, testing::Not(testing::HasSubstr("Renamed game missing"))); // left as it was
    EXPECT_THAT(printed, testing::HasSubstr("✅ Updated video A game to: G2\n"));
    const auto game = db_->getGame("G2");
    ASSERT_TRUE(game.has_value());
    EXPECT_EQ(game->name, "Finals");
    // The seeded modified_at is 0, so a later time shows that the edits stamped the game.
    EXPECT_GT(game->modifiedAt, Date::fromUnixSeconds(0));
    EXPECT_EQ(game->videoMode, GameVideoMode::sequential);
    EXPECT_EQ(count("annotations WHERE video_id = 'A'"), 1) << "moving keeps the drawings";
    // A keeps its number 0 when it moves to G2 and so is read after D, which has none.
    EXPECT_THAT(sequence("G2"), ElementsAre("D-", "A0"));
}

TEST_F(GamesTest, DeletingAGameTakesEverythingThatHangsOnItAndPrunesPlaylists) {
    ASSERT_TRUE(db_->deleteGame("G1"));
    // Bare names stand where the seed has rows of G1 alone. Videos and clips also exist for other
    // games and need the condition.
    for (const char* table : {"videos WHERE game_id = 'G1'", "tags", "labels", "notes", "moment_players",
                              "clips WHERE game_id = 'G1'", "clip_players", "possessions", "custom_columns",
                              "game_clock_events", "annotations"})
        EXPECT_EQ(count(table), 0) << table;
    // PL loses K1 and keeps K2. PLQ belongs to project Q and still names K1, and the text of PLX
    // cannot be parsed, so both stay as they were.
    EXPECT_EQ(queryStrings(file_, "SELECT clip_ids FROM playlists ORDER BY playlist_id"),
              (std::vector<std::string>{"[\"K2\"]", "[\"K1\",\"K3\"]", "not json"}))
        << "only the project's own readable playlists are pruned";
    EXPECT_EQ(queryInteger(file_, "SELECT modified_at > 5 FROM playlists WHERE playlist_id = 'PL'"), 1);
    // O1 goes because it names K1 exactly. O2 names "K1-media", a different clip id, and O3 names
    // K2, so a match on the beginning of the id would remove too much.
    EXPECT_EQ(queryStrings(file_, "SELECT id FROM playlist_clip_overrides ORDER BY id"),
              (std::vector<std::string>{"O2", "O3"}));
    EXPECT_EQ(count("games"), 2);
    // Deleting an unknown game is a success that changes nothing.
    EXPECT_TRUE(db_->deleteGame("no such game"));
}

TEST_F(GamesTest, DeletingAProjectRemovesItsGamesAndRows) {
    printedBy([&] { ASSERT_TRUE(db_->deleteProject("P")); });
    EXPECT_EQ(count("projects"), 1);
    EXPECT_EQ(queryStrings(file_, "SELECT game_id FROM games"), std::vector<std::string>{"G3"});
    // PL and PLX go with their project, even though the clip list of PLX cannot be read; PLQ
    // remains.
    EXPECT_EQ(count("playlists"), 1);
    EXPECT_EQ(count("clips"), 1);

    // deleteProjectRows works on a handle passed in by the caller, so the queue job and the
    // transaction are provided here. Its second argument is empty although Q still owns G3, and
    // the zero below shows that G3 and its clip go all the same.
    const auto emptyList = DatabaseManager::queue().sync([&] {
        sqlite3* db = DatabaseManager::openConnection(file_.string());
        return DatabaseManager::inTransaction(db, "analysis package rows", [](sqlite3* db) {
            return DatabaseManager::deleteProjectRows("Q", {}, db);
        });
    });
    EXPECT_TRUE(emptyList);
    EXPECT_EQ(count("projects") + count("games") + count("clips"), 0);

    EventRecorder recorder;
    DatabaseManager nowhere("");
    EXPECT_EQ(nowhere.deleteProject("P").error(), DatabaseError::noDatabase());
    // Deleting a project begins by reading its games, so a missing database is reported under
    // getGames.
    EXPECT_TRUE(recorder.contains("No database connection for getGames"));
}
