/*
 * Checks the mapping between a Moment and its row in the tags table, in both directions. write
 * binds a moment to the shared insert statement, and read selects the shared column list and
 * decodes the row. Both run on the file's connection. The tests compare a full moment, one with
 * most fields absent, and rows holding odd or NULL values.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "DatabaseTestSupport.h"
#include "database/SQLiteRow.h"
#include "database/StoredTime.h"
#include "testing/TempDir.h"

using namespace vantorel;
using namespace vantorel::test;
namespace fs = std::filesystem;

namespace {

class SQLiteRowTest : public testing::Test {
protected:
    void SetUp() override {
        printedBy([&] { openProject(file_); });
        // The project and the game come first because a tag refers to its game and a game to its
        // project.
        execute(file_, "INSERT INTO projects (project_id, name, created_at, modified_at) VALUES ('P', 'T', 0, 0);"
                       "INSERT INTO games (game_id, project_id, game_date, created_at, modified_at) "
                       "VALUES ('G', 'P', 0, 0, 0)");
    }
    void TearDown() override {
        DatabaseManager::queue().sync([&] { DatabaseManager::closeConnectionInternal(file_.string()); });
    }
    // The column list and the decoder belong together: moment reads columns by position, so the
    // select must use exactly this list. An unknown id gives no moment.
    std::optional<Moment> read(const std::string& id) {
        return onConnection(file_, [&](sqlite3* db) -> std::optional<Moment> {
            Statement st(db, "SELECT " + SQLiteRow::momentColumnList("t") + " FROM tags t WHERE t.tag_id = ?");
            st.bindText(1, id);
            if (st.step() != SQLITE_ROW) return std::nullopt;
            return SQLiteRow::moment(st);
        });
    }
    // The modification time is passed separately and takes the place of the one inside the moment.
    // The result is true only when the insert ran to its end.
    bool write(const Moment& moment, Date modifiedAt) {
        return onConnection(file_, [&](sqlite3* db) {
            Statement st(db, SQLiteRow::insertMomentSQL());
            SQLiteRow::bindMoment(moment, st, modifiedAt);
            return st.step() == SQLITE_DONE;
        });
    }

    TempDir dir_;
    fs::path file_ = dir_ / "project.db";
};

} // namespace

TEST_F(SQLiteRowTest, AMomentSurvivesTheRowToMillisecondPrecision) {
    Moment moment;
    moment.id = "M";
    moment.gameId = "G";
    moment.momentCategory = "Pick and Roll";
    moment.color = "ff5252";
    moment.startTimestampMs = 1500;
    moment.endTimestampMs = 4500;
    moment.durationMs = 3000;
    moment.notes = "weak side";
    moment.createdAt = Date::fromUnixSeconds(1'700'000'000.0129);
    // This time must not reach the row; the one given to write is expected instead.
    moment.modifiedAt = Date::fromUnixSeconds(1);
    moment.isStarred = true;
    moment.starColor = "00ff00";
    moment.momentButtonId = "BTN";
    // Layers are not part of the tags row, so they are cleared from the expected moment below.
    moment.layers.push_back(Layer{"L", "M", "Shot", std::nullopt, std::nullopt, Date()});
    const Date modified = Date::fromUnixSeconds(1'700'000'100.9999);
    ASSERT_TRUE(write(moment, modified));
    const auto back = read("M");
    ASSERT_TRUE(back.has_value());
    Moment expected = moment;
    expected.layers.clear();
    // Fractions are cut to milliseconds, not rounded: .0129 s gives 012, and .9999 s gives 999
    // without carrying into the next second.
    expected.createdAt = dateFromStoredMilliseconds(1'700'000'000'012);
    expected.modifiedAt = dateFromStoredMilliseconds(1'700'000'100'999);
    EXPECT_EQ(*back, expected);

    Moment open;
    open.id = "OPEN";
    open.gameId = "G";
    open.momentCategory = "Offense";
    open.startTimestampMs = 7;
    ASSERT_TRUE(write(open, Date::now()));
    // Absent fields must be stored as NULL, not as 0 or empty text, so this looks at the columns
    // directly.
    EXPECT_EQ(queryInteger(file_, "SELECT count(*) FROM tags WHERE tag_id = 'OPEN' AND end_timestamp_ms IS NULL AND "
                                  "duration_ms IS NULL AND notes IS NULL AND color IS NULL"),
              1);
}

TEST_F(SQLiteRowTest, StoredOddValuesDecodeToTheirDefaults) {
    execute(file_, "INSERT INTO tags (tag_id, game_id, tag_category, start_timestamp_ms, created_at, is_starred) "
                   "VALUES ('TWO', 'G', 'Offense', 0, 123, 2)");
    const auto two = read("TWO");
    ASSERT_TRUE(two.has_value());
    // Any non-zero star flag such as 2 counts as set, and the 123 stored as creation time is
    // milliseconds, or 0.123 s.
    EXPECT_TRUE(two->isStarred);
    EXPECT_EQ(two->createdAt, Date::fromUnixSeconds(0.123));
    EXPECT_EQ(two->modifiedAt, std::nullopt);

    const auto decoded = onConnection(file_, [](sqlite3* db) {
        // A made-up row with an id and otherwise NULLs tests the decoder beyond what the table's
        // own constraints would allow.
        Statement st(db, "SELECT 'X', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL");
        // Columns can be read only after a step has produced the row.
        st.step();
        return SQLiteRow::moment(st);
    });
    EXPECT_EQ(decoded.gameId, "");
    EXPECT_EQ(decoded.momentCategory, "");
    EXPECT_FALSE(decoded.isStarred);
    EXPECT_EQ(decoded.endTimestampMs, std::nullopt);
    // Pins the exact text because values are bound by position: moving a column here without
    // changing bindMoment would store values under the wrong names.
    EXPECT_EQ(SQLiteRow::insertMomentSQL(),
              "INSERT INTO tags (tag_id, game_id, tag_category, start_timestamp_ms, end_timestamp_ms, duration_ms, "
              "notes, created_at, modified_at, is_starred, color, moment_button_id, star_color) VALUES (?, ?, ?, ?, "
              "?, ?, ?, ?, ?, ?, ?, ?, ?)");
}
