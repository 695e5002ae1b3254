/*
 * Covers bulk edits on moments and the settings kept around them: moving times, setting
 * categories, custom columns, cell colours and the order of timeline rows. Moves follow a read,
 * shift and write path, in which momentTimes gives values that are shifted in memory and handed to
 * setMomentTimes. Several tests plant an unknown id or a trigger that refuses a row, to tell calls
 * that skip such an entry from calls that must undo the whole batch.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "StorageFixture.h"

using namespace vantorel;
using namespace vantorel::test;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

class MomentTableStorage : public StorageTest {
protected:
    // A missing timestamp is written as NULL, which makes an untimed layer. Creation time is 0 for
    // each layer, so tests that compare several layers sort them by id in their own query.
    void layer(const std::string& id, const std::string& moment, const std::string& type,
               std::optional<int64_t> timestamp = std::nullopt) {
        execute(file_, "INSERT INTO labels (label_id, tag_id, label_type, timestamp_ms, created_at) VALUES ('" + id +
                           "', '" + moment + "', '" + type + "', " + (timestamp ? std::to_string(*timestamp) : "NULL") +
                           ", 0)");
    }
    // Passes on what f returns while dropping the text it prints. The result type must be
    // default-constructible and assignable, because the value is created first and filled inside
    // the callback.
    template <typename F>
    auto quiet(F&& f) {
        decltype(f()) result{};
        printedBy([&] { result = f(); });
        return result;
    }
};

} // namespace

TEST(MomentTimes, ShiftingMovesEveryTimeAndBackAgain) {
    const MomentTimes times{"M", 1000, 2000, {{"L1", 1500}, {"L2", 1800}}};
    EXPECT_EQ(times.shifted(0), times);
    EXPECT_EQ(times.shifted(250).shifted(-250), times);
    // Start, end and layer times all move by the same amount: 1000 becomes 2500, 2000 becomes 3500
    // and L2 goes from 1800 to 3300. An open moment stays open, as there is no end to move.
    const auto moved = times.shifted(1500);
    EXPECT_EQ(moved.startMs, 2500);
    EXPECT_EQ(moved.endMs, 3500);
    EXPECT_EQ(moved.layerTimes.at("L2"), 3300);
    const MomentTimes open{"O", 10, std::nullopt, {}};
    EXPECT_FALSE(open.shifted(5).endMs.has_value());
    // Values that compare equal must hash alike, even when one of them was reached by shifting
    // forward and back.
    EXPECT_EQ(std::hash<MomentTimes>{}(times), std::hash<MomentTimes>{}(times.shifted(7).shifted(-7)));
}

TEST_F(MomentTableStorage, TimesAreReadInIdOrderSkippingMissingMoments) {
    insertMoment("A", "G1", 100, 200);
    insertMoment("C", "G1", 300, std::nullopt);
    layer("LA", "A", "Result", 150);
    layer("LB", "A", "Untimed");
    // The unknown id leaves no gap, so C stands at index 1 and callers cannot pair results with
    // ids by position. LB has no time and is left out of the layer times.
    const auto times = db().momentTimes({"A", "missing", "C"});
    ASSERT_EQ(times.size(), 2u);
    EXPECT_EQ(times[0], (MomentTimes{"A", 100, 200, {{"LA", 150}}}));
    EXPECT_EQ(times[1], (MomentTimes{"C", 300, std::nullopt, {}}));
    EXPECT_TRUE(db().momentTimes({}).empty());
}

TEST_F(MomentTableStorage, MovingMomentsWritesTheirLayersAndCountsOnlyExistingOnes) {
    insertMoment("A", "G1", 100, 200);
    insertMoment("O", "G1", 400, std::nullopt);
    layer("LA", "A", "Result", 150);
    layer("LO", "O", "Result", 450);
    auto times = db().momentTimes({"A", "O"});
    // This entry names a missing moment but a real layer of A. After the shift it asks for 2499,
    // yet LA must end at 150 + 1500 = 1650, so layer times of a moment that does not exist are
    // ignored.
    times.push_back(MomentTimes{"gone", 0, 1, {{"LA", 999}}});
    std::vector<MomentTimes> shifted;
    for (const auto& t : times) shifted.push_back(t.shifted(1500));
    EXPECT_EQ(db().setMomentTimes(shifted), 2);
    const auto a = db().getMoment("A");
    EXPECT_EQ(a->startTimestampMs, 1600);
    // Both ends move together, so the duration stays 100. The open moment gains neither an end nor
    // a duration, though its layer still moves.
    EXPECT_EQ(a->durationMs, 100);
    EXPECT_EQ(a->layers[0].timestampMs, 1650);
    const auto o = db().getMoment("O");
    EXPECT_FALSE(o->endTimestampMs.has_value());
    EXPECT_FALSE(o->durationMs.has_value());
    EXPECT_EQ(o->layers[0].timestampMs, 1950);
    EXPECT_EQ(db().setMomentTimes({}), 0);
}

TEST_F(MomentTableStorage, AMoveThatFailsPartWayMovesNothing) {
    insertMoment("A", "G1", 100, 200);
    insertMoment("B", "G1", 300, 400);
    // The trigger lets A through and refuses B. Finding A still at 100 shows that its update was
    // taken back as well.
    execute(file_, "CREATE TRIGGER refuse BEFORE UPDATE ON tags WHEN NEW.tag_id = 'B' "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EventRecorder recorder;
    const auto moved = db().setMomentTimes({MomentTimes{"A", 1, 2, {}}, MomentTimes{"B", 3, 4, {}}});
    ASSERT_FALSE(moved.has_value());
    EXPECT_EQ(db().getMoment("A")->startTimestampMs, 100);
    EXPECT_TRUE(recorder.contains("move moments in time failed — refused"));
}

TEST_F(MomentTableStorage, PuttingMomentsBackSetsCategoriesWithOneTime) {
    insertMoment("A", "G1", 0, 1, "Offense");
    insertMoment("B", "G1", 0, 1, "Offense");
    // The unknown id is passed over without an error, and the other two entries are still applied.
    ASSERT_TRUE(db().setMomentCategories({{"A", "Defense"}, {"B", "Press"}, {"gone", "X"}}));
    EXPECT_EQ(db().getMoment("A")->momentCategory, "Defense");
    EXPECT_EQ(db().getMoment("B")->momentCategory, "Press");
    // One distinct value means that the batch shares a single modification time. NULL is not
    // counted by DISTINCT, so the result also shows that a time was set.
    EXPECT_EQ(count("SELECT count(DISTINCT modified_at) FROM tags"), 1);
    EXPECT_TRUE(db().setMomentCategories({}));
}

TEST_F(MomentTableStorage, CustomColumnsRenameAndDeleteTheirOwnLayersOnly) {
    insertMoment("A", "G1", 0, 1);
    insertMoment("X", "G2", 0, 1);
    const auto column = quiet([&] { return db().createCustomColumn("G1", "Coach", "ff0000"); });
    ASSERT_TRUE(column.has_value());
    quiet([&] { return db().createCustomColumn("G1", "Second", "00ff00"); });
    quiet([&] { return db().createCustomColumn("G2", "Elsewhere", "00ff00"); });
    const auto columns = db().getCustomColumns("G1");
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].name, "Coach");
    EXPECT_EQ(columns[1].name, "Second");

    // L1 matches the column exactly, L2 differs only in case and L3 sits in another game. Just L1
    // may follow the rename, so matching is case-sensitive and limited to the game.
    layer("L1", "A", "Coach");
    layer("L2", "A", "coach");
    layer("L3", "X", "Coach");
    ASSERT_TRUE(quiet([&] { return db().renameCustomColumn(column->id, "Trainer", "G1"); }));
    EXPECT_THAT(strings("SELECT label_type FROM labels ORDER BY label_id"), ElementsAre("Trainer", "coach", "Coach"));
    EXPECT_EQ(db().getCustomColumns("G1")[0].name, "Trainer");
    EXPECT_EQ(db().renameCustomColumn("gone", "Z", "G1").error(),
              DatabaseError::executionFailed("Custom column not found"));

    // Clearing removes the column's layers but keeps the column, hence still three. L4 is added
    // afterwards so that the deletion below has a layer to take with it.
    ASSERT_TRUE(quiet([&] { return db().clearCustomColumn("Trainer", "G1"); }));
    EXPECT_EQ(count("SELECT count(*) FROM custom_columns"), 3);
    layer("L4", "A", "Trainer");
    ASSERT_TRUE(quiet([&] { return db().deleteCustomColumn(column->id, "Trainer", "G1"); }));
    EXPECT_EQ(count("SELECT count(*) FROM custom_columns"), 2);
    EXPECT_THAT(strings("SELECT label_id FROM labels ORDER BY label_id"), ElementsAre("L2", "L3"));
}

TEST_F(MomentTableStorage, ColumnNamesOfExistingLayerGroupsOrColumnsAreRefused) {
    insertMoment("A", "G1", 0, 1);
    layer("L1", "A", "Result");
    // No column called Result exists yet; the name is refused because a layer in this game already
    // uses it. G2 has no such layer and may have the column.
    const auto clash = db().createCustomColumn("G1", "Result", "ff0000");
    ASSERT_FALSE(clash.has_value());
    EXPECT_THAT(clash.error().detail, HasSubstr("already exists"));
    EXPECT_TRUE(quiet([&] { return db().createCustomColumn("G2", "Result", "ff0000"); }).has_value());

    const auto coach = quiet([&] { return db().createCustomColumn("G1", "Coach", "ff0000"); });
    EXPECT_FALSE(db().createCustomColumn("G1", "Coach", "000000").has_value());
    // A clash must be caught before any layer is renamed, since the two groups could not be told
    // apart afterwards. Renaming a column to its own present name is allowed.
    EXPECT_FALSE(db().renameCustomColumn(coach->id, "Result", "G1").has_value());
    EXPECT_EQ(strings("SELECT label_type FROM labels"), std::vector<std::string>{"Result"});
    EXPECT_TRUE(db().renameCustomColumn(coach->id, "Coach", "G1"));
}

TEST_F(MomentTableStorage, CellColoursUpsertAndResetWholeColumns) {
    std::vector<std::string> ids;
    for (int i = 0; i < 10; ++i) {
        ids.push_back("M" + std::to_string(i));
        insertMoment(ids.back(), "G1", i, i + 1);
    }
    ASSERT_TRUE(db().setCellTextColor("M0", "notes", "111111"));
    ASSERT_TRUE(db().setCellTextColor("M0", "notes", "222222"));
    EXPECT_EQ(count("SELECT count(*) FROM cell_text_colors"), 1);
    EXPECT_EQ(db().getCellTextColors("G1").at("M0").at("notes"), "222222");

    EXPECT_EQ(db().setCellTextColors(ids, "layer:Result", "ff0000"), 10);
    EXPECT_EQ(db().clearCellTextColors(ids, "layer:Result"), 10);
    EXPECT_EQ(count("SELECT count(*) FROM cell_text_colors WHERE column_key = 'layer:Result'"), 0);
    // Nothing is left to clear, yet the result is still 10, so the number counts the moments
    // handled and not the rows removed.
    EXPECT_EQ(db().clearCellTextColors(ids, "layer:Result"), 10);
    ASSERT_TRUE(db().clearCellTextColor("M0", "notes"));
    ASSERT_TRUE(db().clearCellTextColor("M0", "notes"));

    // The last id has no moment behind it, and that one entry causes the whole batch to be
    // refused. The table was emptied before, so a zero count means that none of the ten valid
    // colours stayed.
    ids.push_back("deleted");
    EXPECT_FALSE(db().setCellTextColors(ids, "moment", "ff0000").has_value());
    EXPECT_EQ(count("SELECT count(*) FROM cell_text_colors"), 0);
}

TEST_F(MomentTableStorage, RowOrderKeepsTheFirstPositionOfARepeatedNameAndIsPerProject) {
    // The second Offense is dropped before positions are given out, so they run 0, 1 without a
    // gap. Saving an empty list later clears P but leaves Q alone.
    ASSERT_TRUE(db().setTimelineRowOrder({"Offense", "Defense", "Offense"}, "P"));
    ASSERT_TRUE(db().setTimelineRowOrder({"Press"}, "Q"));
    EXPECT_THAT(db().timelineRowOrder("P"), ElementsAre("Offense", "Defense"));
    EXPECT_THAT(strings("SELECT position FROM timeline_row_order WHERE project_id = 'P' ORDER BY position"),
                ElementsAre("0", "1"));
    ASSERT_TRUE(db().setTimelineRowOrder({}, "P"));
    EXPECT_TRUE(db().timelineRowOrder("P").empty());
    EXPECT_THAT(db().timelineRowOrder("Q"), ElementsAre("Press"));
}

TEST_F(MomentTableStorage, AFailedRowOrderSaveKeepsThePreviousOrder) {
    ASSERT_TRUE(db().setTimelineRowOrder({"A", "B"}, "P"));
    execute(file_, "CREATE TRIGGER refuse BEFORE INSERT ON timeline_row_order WHEN NEW.category = 'Bad' "
                   "BEGIN SELECT RAISE(ABORT, 'bad row'); END");
    EventRecorder recorder;
    // Saving replaces the earlier list, so a refusal at Bad must also bring back A and B and must
    // not leave C behind.
    EXPECT_FALSE(db().setTimelineRowOrder({"C", "Bad"}, "P").has_value());
    EXPECT_THAT(db().timelineRowOrder("P"), ElementsAre("A", "B"));
    EXPECT_TRUE(recorder.contains("save the timeline's row order failed — bad row"));
}
