/*
 * Tests the schema migrations in two ways. Some tests open a full project, alter its tables or
 * delete rows from schema_migrations so that chosen migrations count as not yet run, and then
 * reopen the file and check the printed summary, the recorded events and the tables. Others run
 * the text of one migration in an in-memory database against small tables made by hand, which
 * shows its effect on data without the rest of the schema. The last test covers the copying of
 * blueprints from a project file into the global store, which also happens on opening.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "DatabaseTestSupport.h"
#include "database/MigrationCatalogue.h"
#include "database/SQLiteQuery.h"
#include "support/Uuid.h"
#include "testing/AnalysisDatabase.h"
#include "testing/TempDir.h"

using namespace vantorel;
using namespace vantorel::test;
using testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

// Closing first makes the next opening start afresh and go through the migrations again. The
// returned text is what that opening printed, which holds the summary line.
std::string reopen(const fs::path& path) {
    closeDatabase(path);
    return printedBy([&] { openProject(path, DatabaseManager::OpenMode::existing); });
}

// Each name is followed by a comma, so columns a and b give "a,b,", and a table that does not
// exist gives an empty string.
std::string joinedColumns(const fs::path& path, const std::string& table) {
    std::string all;
    for (const auto& column : columnsOf(path, table)) all += column + ",";
    return all;
}

// An unknown name marks the test as failed and returns empty text, so a renamed migration is
// reported here and not only through a puzzling result later.
std::string_view migrationText(std::string_view name) {
    for (const auto& migration : migrationsInOrder())
        if (migration.name == name) return migration.sql;
    ADD_FAILURE() << "no migration " << name;
    return {};
}

// A scratch in-memory database for running one migration's text against hand-made tables.
class Scratch {
public:
    // Each object has a database of its own, which vanishes when the connection is closed.
    Scratch() { sqlite3_open(":memory:", &db_); }
    ~Scratch() { sqlite3_close(db_); }
    void run(std::string_view sql) {
        auto done = Connection::execute(db_, sql);
        // ASSERT_TRUE leaves only run(), so the calling test goes on after a script that failed.
        ASSERT_TRUE(done.has_value()) << done.error();
    }
    std::vector<SQLiteQuery::Row> rows(std::string_view sql) { return SQLiteQuery::rows(db_, sql).value(); }

private:
    sqlite3* db_ = nullptr;
};

// Parents are inserted before their children so that the foreign keys hold. The moment T has no
// end time, which the index test below relies on.
constexpr const char* kSeedMoment =
    "INSERT INTO projects (project_id, name, created_at, modified_at) VALUES ('P', 'Team', 0, 0);"
    "INSERT INTO games (game_id, project_id, game_date, created_at, modified_at) VALUES ('G', 'P', 0, 0, 0);"
    "INSERT INTO tags (tag_id, game_id, tag_category, start_timestamp_ms, created_at) VALUES ('T', 'G', 'Offense', "
    "0, 0);";

} // namespace

TEST(Migrations, TheTagsMigrationIsRefusedWhileMomentsOrLayersOrLaterColumnsExistAndLaterOnesStillRun) {
    struct Case {
        // Run after the project is opened. The second seed switches foreign keys off because its
        // label points to a moment that does not exist, which leaves labels filled while tags
        // stays empty.
        const char* seed;
        const char* refusal;
    } cases[] = {
        {kSeedMoment, "Migration 'tags' REFUSED: it would drop 'tags', which still holds rows"},
        {"PRAGMA foreign_keys = OFF; INSERT INTO labels (label_id, tag_id, label_type, created_at) "
         "VALUES ('L', 'nowhere', 'Shot', 0); PRAGMA foreign_keys = ON;",
         "Migration 'tags' REFUSED: it would drop 'labels', which still holds rows"},
        // Empty, but newer than the migration makes them: recreating them would lose later columns.
        {"", "Migration 'tags' REFUSED: it would remove the column 'tags."},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const fs::path file = dir / "project.db";
        printedBy([&] { openProject(file); });
        execute(file, c.seed);
        // Without their rows in schema_migrations both migrations are tried again. The dropped
        // table gives the later one real work, so the test can tell that it ran after the refusal.
        execute(file, "DELETE FROM schema_migrations WHERE migration_name IN ('tags', 'timeline_row_order_20261013');"
                      "DROP TABLE timeline_row_order;");
        EventRecorder recorder;
        const std::string printed = reopen(file);
        EXPECT_TRUE(recorder.contains(c.refusal)) << c.refusal;
        // One applied is the timeline migration and one failed is the refused tags migration; with
        // the 55 skipped that makes 57.
        EXPECT_THAT(printed, HasSubstr("✅ Migrations completed: 1 applied, 55 skipped, 1 failed"));
        // Each seed that is not empty leaves one row, a moment or a label, and that row must
        // survive the refusal.
        EXPECT_EQ(queryInteger(file, "SELECT count(*) FROM tags") + queryInteger(file, "SELECT count(*) FROM labels"),
                  *c.seed == '\0' ? 0 : 1);
        // A column that is still present shows that the table was not dropped and built anew.
        EXPECT_THAT(joinedColumns(file, "tags"), HasSubstr("is_starred"));
        EXPECT_EQ(queryInteger(file, "SELECT count(*) FROM schema_migrations WHERE migration_name = "
                                     "'timeline_row_order_20261013'"),
                  1);
        // The table was dropped above, so finding its three columns means that the later migration
        // created it again.
        EXPECT_EQ(columnsOf(file, "timeline_row_order").size(), 3u);
        closeDatabase(file);
    }
}

TEST(Migrations, AMigrationThatFailsHalfwayIsRolledBackAndTriedAgainAtEachOpening) {
    TempDir dir;
    const fs::path file = dir / "project.db";
    printedBy([&] { openProject(file); });
    // With the table gone, the first statement of the migration can succeed, while court_x_ft is
    // still there and makes a later statement fail. This gives a failure with work already done.
    execute(file, "DROP TABLE game_clock_events;"
                  "DELETE FROM schema_migrations WHERE migration_name = 'phase4_ipad_20261107';");
    // The failed migration must not be marked as applied, so the second opening has to meet the
    // same error again.
    for (int opening = 0; opening < 2; ++opening) {
        EventRecorder recorder;
        const std::string printed = reopen(file);
        EXPECT_TRUE(recorder.contains("Migration 'phase4_ipad_20261107' failed: duplicate column name: court_x_ft"));
        EXPECT_THAT(printed, HasSubstr("0 applied, 56 skipped, 1 failed"));
        // No columns means no table: a table left over from the half-finished run would show up
        // here.
        EXPECT_TRUE(columnsOf(file, "game_clock_events").empty()) << "its first statement was rolled back";
    }
    closeDatabase(file);
}

TEST(Migrations, TheMomentLengthIndexArrivesOnceAndEveryEarlierRowStays) {
    constexpr const char* kName = "moment_length_index_20261216";
    // Uses the name of the migration's index but covers only game_id, so the two can be told apart
    // by their SQL text.
    constexpr const char* kOwnIndex = "CREATE INDEX idx_tags_game_length ON tags(game_id)";
    // Deleting this row makes the next opening treat the migration as not yet run.
    const std::string forget = std::string("DELETE FROM schema_migrations WHERE migration_name = '") + kName + "';";
    struct Case {
        std::string file;
        // Runs last in the set-up, after the rows have been inserted, so the migration meets a
        // file that already holds data.
        std::string before; // turns the fresh file into the one the case is about
        // Compared as exact text with sqlite_master. In the third case the index that was there
        // first must be kept, although the migration is then marked as applied.
        std::string indexSql;
    } cases[] = {
        {"fresh", "", "CREATE INDEX idx_tags_game_length ON tags(game_id, (end_timestamp_ms - start_timestamp_ms))"},
        {"made before it", "DROP INDEX idx_tags_game_length;" + forget,
         "CREATE INDEX idx_tags_game_length ON tags(game_id, (end_timestamp_ms - start_timestamp_ms))"},
        {"with an index of that name", "DROP INDEX idx_tags_game_length;" + std::string(kOwnIndex) + ";" + forget,
         kOwnIndex},
    };
    // Folds the rows of four tables into one string for comparison. In SQLite, joining text with
    // NULL gives NULL, and group_concat skips NULLs, so without ifnull the moment T would drop out
    // unnoticed; with it, T appears as "T,0,-". The ORDER BY keeps the string independent of the
    // order in which rows are found.
    const std::string rows = "SELECT group_concat(row, ';') FROM ("
                             " SELECT tag_id || ',' || start_timestamp_ms || ',' || ifnull(end_timestamp_ms, '-') AS row"
                             " FROM tags UNION ALL SELECT label_id || ',' || tag_id FROM labels"
                             " UNION ALL SELECT clip_id || ',' || start_time_ms FROM clips"
                             " UNION ALL SELECT moment_id || ',' || player_id FROM moment_players ORDER BY 1)";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        const fs::path file = dir / "project.db";
        printedBy([&] { openProject(file); });
        execute(file, std::string(kSeedMoment) +
                          "INSERT INTO tags (tag_id, game_id, tag_category, start_timestamp_ms, end_timestamp_ms, "
                          "created_at) VALUES ('U', 'G', 'Defense', 100, 900, 0);"
                          "INSERT INTO labels (label_id, tag_id, label_type, created_at) VALUES ('L', 'U', 'Made', 0);"
                          "INSERT INTO moment_players (moment_id, player_id, created_at) VALUES ('U', 'P1', 0);"
                          "INSERT INTO clips (clip_id, game_id, start_time_ms, end_time_ms, title, created_at) "
                          "VALUES ('C', 'G', 100, 900, 'Clip', 0);" +
                          c.before);
        // Taken before the first reopening, so it shows the data as it was before the migration
        // ran.
        const std::string stored = queryStrings(file, rows).front();
        // In the two altered cases the first opening applies the migration and the second must
        // leave everything alone. In the fresh case neither has anything to do.
        for (int opening = 0; opening < 2; ++opening) {
            reopen(file);
            EXPECT_EQ(queryInteger(file, std::string("SELECT count(*) FROM schema_migrations WHERE migration_name = '") +
                                             kName + "'"),
                      1);
            EXPECT_EQ(queryStrings(file, "SELECT sql FROM sqlite_master WHERE name = 'idx_tags_game_length'"),
                      std::vector<std::string>{c.indexSql});
            EXPECT_EQ(queryStrings(file, rows).front(), stored);
        }
        closeDatabase(file);
    }
}

TEST(Migrations, AnOlderGamesTableWithVideoModeIsPreMarkedAndNeverUpdated) {
    TempDir dir;
    const fs::path file = dir / "project.db";
    printedBy([&] { openProject(file); });
    // The video has a sequence_order, so running the migration's update would turn the game into
    // 'sequential'. As the column video_mode already exists, the migration should be marked as
    // applied without being run, which is why 'angles' is expected below and all 57 count as
    // applied.
    execute(file, "INSERT INTO projects (project_id, name, created_at, modified_at) VALUES ('P', 'Team', 0, 0);"
                  "INSERT INTO games (game_id, project_id, game_date, created_at, modified_at) VALUES ('G', 'P', 0, 0, 0);"
                  "INSERT INTO videos (video_id, game_id, file_path, camera_angle, duration_ms, frame_rate, "
                  "resolution_width, resolution_height, codec, import_date, sequence_order) "
                  "VALUES ('V', 'G', 'a.mp4', 'baseline', 1, 30, 1, 1, 'h264', 0, 0);"
                  "DELETE FROM schema_migrations WHERE migration_name = 'game_video_mode_20260721';");
    const std::string printed = reopen(file);
    EXPECT_THAT(printed, HasSubstr("✅ Database schema up to date (57 migrations already applied)"));
    EXPECT_EQ(queryStrings(file, "SELECT video_mode FROM games"), std::vector<std::string>{"angles"});
    closeDatabase(file);
}

TEST(Migrations, VideoModeOfOlderGamesFollowsTheirSequencedVideos) {
    Scratch db;
    // One sequenced video is enough: A has a NULL and a 0 and becomes sequential. B has only a
    // NULL and C has no videos, so both become angles.
    db.run("CREATE TABLE games (game_id TEXT PRIMARY KEY);"
           "CREATE TABLE videos (video_id TEXT, game_id TEXT, sequence_order INTEGER);"
           "INSERT INTO games VALUES ('A'), ('B'), ('C');"
           "INSERT INTO videos VALUES ('1', 'A', NULL), ('2', 'A', 0), ('3', 'B', NULL);");
    db.run(migrationText("game_video_mode_20260721"));
    EXPECT_EQ(db.rows("SELECT group_concat(game_id || '=' || video_mode) FROM (SELECT * FROM games ORDER BY game_id)")
                  .front()
                  .front(),
              "A=sequential,B=angles,C=angles");
}

TEST(Migrations, PlaylistsAreNumberedNewestFirstWithinTheirProject) {
    Scratch db;
    // The number is the count of newer playlists in the same project. Both b and c were made at
    // 200 and have none newer, so they share 0, while a has two newer ones and gets 2. In project
    // Q, d starts again at 0.
    db.run("CREATE TABLE playlists (playlist_id TEXT, project_id TEXT, created_at INTEGER);"
           "INSERT INTO playlists VALUES ('a', 'P', 100), ('b', 'P', 200), ('c', 'P', 200), ('d', 'Q', 50);");
    db.run(migrationText("playlist_sort_order_20260808"));
    EXPECT_EQ(db.rows("SELECT group_concat(playlist_id || sort_order) FROM (SELECT * FROM playlists ORDER BY "
                      "playlist_id)")
                  .front()
                  .front(),
              "a2,b0,c0,d0");
}

TEST(Migrations, TheFirstAssistantEndMarkerIsCutFromAssistantMoments) {
    struct Case {
        const char* category;
        const char* notes;
        // nullopt stands for NULL, expected when only blanks are left around the marker. Otherwise
        // the marker goes together with the blanks and line breaks before it, while the text after
        // it keeps its leading space: "Set [ai end=1] pick" becomes "Set pick". A later marker
        // stays, as does one without its closing bracket or one in a category that is not the
        // assistant's.
        std::optional<std::string> expected;
    } cases[] = {
        {"AI Offense", "  [ai end=12.5]  \n", std::nullopt},
        {"AI Defense", "Drive left \n\r [ai end=3] then kick", "Drive left then kick"},
        {"AI Offense", "Set [ai end=1] pick [ai end=2] roll", "Set pick [ai end=2] roll"},
        {"AI Offense", "no closing [ai end=4", "no closing [ai end=4"},
        {"Offense", "Fast break [ai end=9]", "Fast break [ai end=9]"},
    };
    for (const auto& c : cases) {
        Scratch db;
        db.run("CREATE TABLE tags (tag_id TEXT, tag_category TEXT, notes TEXT, modified_at INTEGER)");
        // The texts are pasted into SQL literals, so a case must not contain a single quote.
        db.run(std::string("INSERT INTO tags VALUES ('T', '") + c.category + "', '" + c.notes + "', 7)");
        db.run(migrationText("ai_notes_suffix_removed_20261012"));
        const auto row = db.rows("SELECT notes, modified_at FROM tags").front();
        EXPECT_EQ(row[0], c.expected) << c.notes;
        // The cut must not count as an edit, so the modification time stays at 7 even where the
        // notes changed.
        EXPECT_EQ(row[1], "7");
    }
}

TEST(Migrations, GameReportsMoveToTheirProjectsAndConversationsAreDropped) {
    Scratch db;
    // The report for 'gone' has no row in games and so no project to move to; it is lost. G2 has
    // no report, and none may be made up for it.
    db.run("CREATE TABLE projects (project_id TEXT PRIMARY KEY);"
           "CREATE TABLE games (game_id TEXT PRIMARY KEY, project_id TEXT);"
           "CREATE TABLE game_reports (game_id TEXT PRIMARY KEY, markdown TEXT NOT NULL, generated_at INTEGER NOT NULL);"
           "CREATE TABLE chat_conversations (game_id TEXT PRIMARY KEY, conversation_id TEXT, created_at INTEGER);"
           "INSERT INTO projects VALUES ('P');"
           "INSERT INTO games VALUES ('G1', 'P'), ('G2', 'P');"
           "INSERT INTO game_reports VALUES ('G1', '# One', 5), ('gone', '# Lost', 6);"
           "INSERT INTO chat_conversations VALUES ('G1', 'C', 1);");
    db.run(migrationText("project_scoped_ai_20260909"));
    const auto reports = db.rows("SELECT project_id, games_key, markdown, generated_at FROM analysis_reports");
    ASSERT_EQ(reports.size(), 1u);
    // Rows come back as text, so the integer 5 is compared as "5". The old game id lives on as
    // games_key.
    EXPECT_EQ(reports[0], (SQLiteQuery::Row{"P", "G1", "# One", "5"}));
    // The new table exists but stays empty: the old conversation is not carried over.
    EXPECT_TRUE(db.rows("SELECT * FROM project_chat_conversations").empty());
    EXPECT_TRUE(db.rows("SELECT name FROM sqlite_master WHERE name IN ('game_reports', 'chat_conversations')").empty());
}

TEST(Migrations, MomentPlayersNameRosterPlayersOutsideTheProject) {
    TempDir dir;
    const fs::path file = dir / "project.db";
    printedBy([&] { openProject(file); });
    execute(file, kSeedMoment);
    // No roster row is created for this player. The insert must still succeed, so player_id cannot
    // be tied by a foreign key to a table in this file.
    execute(file, "INSERT INTO moment_players (moment_id, player_id, created_at) VALUES ('T', 'ROSTER-PLAYER', 0)");
    EXPECT_EQ(queryInteger(file, "SELECT count(*) FROM moment_players"), 1);
    closeDatabase(file);
}

TEST(Migrations, LegacyBlueprintsWithContentAreCopiedToTheGlobalStoreOncePerRun) {
    TempDir dir;
    const fs::path file = dir / "project.db";
    // The store lies in the test container and not in this test's own directory, so fresh ids keep
    // these rows apart from others in it.
    const std::string keep = newUuidString();
    const std::string empty = newUuidString();
    const std::string nulls = newUuidString();
    const std::string existing = newUuidString();
    const fs::path store = testContainer() / "blueprints.db";
    // The result is not needed, but the insert below needs a store with a blueprints table, and
    // this test does not create one itself.
    printedBy([] { (void)DatabaseManager::globalBlueprintStorePath(); });
    {
        sqlite3* global = nullptr;
        ASSERT_EQ(sqlite3_open(store.c_str(), &global), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(global,
                               ("INSERT INTO blueprints (blueprint_id, name, moments_json, layers_json, created_at) "
                                "VALUES ('" + existing + "', 'Global', '[]', '[]', 1)").c_str(),
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(global);
    }
    {
        sqlite3* project = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &project), SQLITE_OK);
        // Built by hand before the project is ever opened, as a file from an older layout. Only
        // 'Kept' should be copied, for its one layer. 'Empty' holds just blanks inside its
        // brackets and 'Nulls' holds JSON nulls, so neither has content. 'Local' has content, but
        // its id is already in the store and must not overwrite the row there.
        const std::string seed =
            "CREATE TABLE blueprints (blueprint_id TEXT PRIMARY KEY, name TEXT NOT NULL, moments_json TEXT NOT NULL, "
            "layers_json TEXT NOT NULL, created_at INTEGER NOT NULL, modified_at INTEGER, is_default INTEGER DEFAULT 0);"
            "INSERT INTO blueprints VALUES ('" + keep + "', 'Kept', '[]', ' [{\"name\": \"Shot\"}] ', 10, NULL, 1);"
            "INSERT INTO blueprints VALUES ('" + empty + "', 'Empty', '[]', '[ \n ]', 11, NULL, 0);"
            "INSERT INTO blueprints VALUES ('" + nulls + "', 'Nulls', 'null', ' null ', 12, NULL, 0);"
            "INSERT INTO blueprints VALUES ('" + existing + "', 'Local', '[1]', '[]', 13, 14, 0);";
        ASSERT_EQ(sqlite3_exec(project, seed.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(project);
    }
    EventRecorder recorder;
    printedBy([&] { openProject(file, DatabaseManager::OpenMode::existing); });
    EXPECT_TRUE(recorder.contains("Migrated 1 legacy blueprint(s) into the global store"));
    // Gives the row 'Empty' content and an id that the store does not know, so a second copying
    // would pick it up. The second statement finds the row by name because its id has just
    // changed.
    execute(file, "UPDATE blueprints SET blueprint_id = '" + newUuidString() + "' WHERE blueprint_id = '" + empty +
                      "'; UPDATE blueprints SET moments_json = '[2]' WHERE name = 'Empty'");
    reopen(file);
    closeDatabase(file);

    sqlite3* global = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &global), SQLITE_OK);
    const auto rows = SQLiteQuery::rows(global, "SELECT blueprint_id, name, is_default FROM blueprints WHERE "
                                                "blueprint_id IN (?1, ?2, ?3, ?4) ORDER BY created_at",
                                        {keep, empty, nulls, existing});
    sqlite3_close(global);
    ASSERT_TRUE(rows.has_value());
    // The row from the store keeps its name, and the copy arrives with is_default 0 although it
    // was 1 in the project.
    EXPECT_EQ(*rows, (std::vector<SQLiteQuery::Row>{{existing, "Global", "0"}, {keep, "Kept", "0"}}));
    int copyLines = 0;
    // The row changed above has an id outside the query, so a second copying would show only here,
    // as another message.
    for (const auto& message : recorder.messages()) copyLines += message.starts_with("Migrated ") ? 1 : 0;
    EXPECT_EQ(copyLines, 1) << "the second opening copied nothing and said nothing";
}
