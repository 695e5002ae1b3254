/*
 * Runs the moment part of the storage class against a real SQLite file, from starting and ending a
 * moment to copying, renaming, swapping, deleting and restoring it. Rows are mostly seeded with
 * direct SQL or insertMoment, because that lets a test fix exact ids, times and ties. Results are
 * then read back through the public readers, with plain counts where a reader could hide leftover
 * rows. A moment without an end time is open, and several readers differ only in which open moment
 * they choose. Calls that write to the console are wrapped in printedBy, while EventRecorder
 * catches logged messages.
 */
#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "StorageFixture.h"
#include "database/MomentRemoval.h"
#include "database/StoredTime.h"

using namespace vantorel;
using namespace vantorel::test;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

class MomentStorage : public StorageTest {};

std::vector<std::string> idsOf(const std::vector<Moment>& moments) {
    std::vector<std::string> ids;
    for (const auto& moment : moments) ids.push_back(moment.id);
    return ids;
}

std::vector<std::string> typesOf(const std::vector<Layer>& layers) {
    std::vector<std::string> types;
    for (const auto& layer : layers) types.push_back(layer.layerType);
    return types;
}

// Counts the statements SQLite starts on `db` while `f` runs.
template <typename F>
int statementsRunBy(const std::filesystem::path& file, F&& f) {
    // The counter is static because sqlite3_trace_v2 takes a plain function pointer, so the
    // callback cannot capture a local. It is set back to zero on each call, since it outlives the
    // function.
    static int counter = 0;
    counter = 0;
    // SQLite keeps a trace hook per connection, so the hook has to sit on the connection that f
    // will use, and it has to be in place before f runs.
    onConnection(file, [](sqlite3* db) {
        return sqlite3_trace_v2(
            db, SQLITE_TRACE_STMT, [](unsigned, void*, void*, void*) { return ++counter, 0; }, nullptr);
    });
    f();
    // An empty mask with a null callback removes the hook. Otherwise statements run later on the
    // same connection would still reach the callback.
    onConnection(file, [](sqlite3* db) { return sqlite3_trace_v2(db, 0, nullptr, nullptr); });
    return counter;
}

} // namespace

TEST_F(MomentStorage, StartThenEndStoresEndAndDuration) {
    // A failing ASSERT returns from the function it stands in without a value, so the lambda has
    // to return void. It hands its result out through this variable instead.
    std::optional<Moment> started;
    const auto printed = printedBy([&] {
        auto result = db().startMoment("G1", "Offense", "5adc8c", 100, "B1");
        ASSERT_TRUE(result.has_value());
        started = *result;
    });
    EXPECT_THAT(printed, HasSubstr("✅ DatabaseManager.startMoment: Started moment " + started->id + " at 100ms"));
    EXPECT_TRUE(started->isOpen());
    EXPECT_EQ(started->momentButtonId, "B1");
    EXPECT_EQ(db().getActiveMoment("G1")->id, started->id);

    std::optional<Moment> ended;
    // The duration is worked out from the stored start: 250 - 100 = 150. The checks below look at
    // both the returned moment and the row read back, so a value filled in only on the returned
    // object would be noticed.
    printedBy([&] { ended = db().endMoment(started->id, 250).value(); });
    EXPECT_EQ(ended->endTimestampMs, 250);
    EXPECT_EQ(ended->durationMs, 150);
    ASSERT_TRUE(ended->modifiedAt.has_value());
    const auto stored = db().getMoment(started->id);
    EXPECT_EQ(stored->endTimestampMs, 250);
    EXPECT_EQ(stored->durationMs, 150);
    EXPECT_EQ(stored->createdAt, started->createdAt);
    EXPECT_TRUE(stored->modifiedAt.has_value());
    // Having an end time is enough to stop a moment from being active, so the game has no active
    // moment left here.
    EXPECT_FALSE(db().getActiveMoment("G1").has_value());

    // Ending again overwrites; an end before the start stores a negative duration.
    printedBy([&] { EXPECT_EQ(db().endMoment(started->id, 40)->durationMs, -60); });
}

TEST_F(MomentStorage, EndingAMissingMomentReportsTagNotFound) {
    EXPECT_EQ(db().endMoment("nope", 10).error(), DatabaseError::executionFailed("Tag not found"));
}

TEST_F(MomentStorage, ActiveMomentIsTheLatestOpenOneWithTheGreatestIdOnTies) {
    EXPECT_FALSE(db().getActiveMoment("G1").has_value());
    // C starts last but has ended, so it is passed over and B, the later of the two open moments,
    // is chosen.
    insertMoment("A", "G1", 100, std::nullopt);
    insertMoment("B", "G1", 200, std::nullopt);
    insertMoment("C", "G1", 300, 400);
    EXPECT_EQ(db().getActiveMoment("G1")->id, "B");
    // D ties with B at 200, and the greater id wins. Reading three times checks that the tie is
    // settled the same way on each call.
    insertMoment("D", "G1", 200, std::nullopt);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(db().getActiveMoment("G1")->id, "D");
}

// This choice runs the other way from getActiveMoment: the earliest start wins, and on equal
// starts the smaller id.
TEST_F(MomentStorage, OpenMomentOfACategoryIsTheFirstOpenOneInListOrder) {
    EXPECT_FALSE(db().getOpenMoment("G1", "Offense").has_value());
    insertMoment("E", "G1", 50, 80);
    insertMoment("F", "G1", 60, std::nullopt, "Defense");
    insertMoment("H", "G2", 10, std::nullopt);
    EXPECT_FALSE(db().getOpenMoment("G1", "Offense").has_value()); // ended, other category, other game
    // These rows go in against the expected order: B at 300 comes first, then C and A tie at 200.
    // A result that followed insertion order would give B, and one that ignored the id on ties
    // could give C.
    insertMoment("B", "G1", 300, std::nullopt);
    insertMoment("C", "G1", 200, std::nullopt);
    insertMoment("A", "G1", 200, std::nullopt);
    execute(file_, "INSERT INTO labels (label_id, tag_id, label_type, value, created_at) VALUES ('L1', 'A', 'Result', 'Made', 1)");
    const auto open = db().getOpenMoment("G1", "Offense");
    ASSERT_TRUE(open.has_value());
    EXPECT_EQ(open->id, "A"); // equal starts: the smaller id, as getMoments lists them
    const auto listed = db().getMoments("G1");
    // The expected moment is worked out a second time by scanning the full list. The two methods
    // therefore have to agree on order as well as on the filter.
    EXPECT_EQ(open->id, std::ranges::find_if(listed, [](const Moment& m) {
                            return m.momentCategory == "Offense" && m.isOpen();
                        })->id);
    EXPECT_THAT(typesOf(open->layers), ElementsAre("Result"));
    EXPECT_EQ(db().getOpenMoment("G1", "Defense")->id, "F");
}

TEST_F(MomentStorage, ListsComeInStartOrderWithIdTieBreakAndLayersInCreationOrder) {
    // The ids and starts are inserted in reverse of the expected order. N-1 starts at 75 in
    // another game of the project, so it must land between M-0 at 50 and the two moments at 100. X
    // belongs to H1 and must stay out of both lists.
    insertMoment("M-b", "G1", 100, 200);
    insertMoment("M-a", "G1", 100, 150);
    insertMoment("M-0", "G1", 50, 60);
    insertMoment("N-1", "G2", 75, 80);
    insertMoment("X", "H1", 10, 20);
    // The rows are written as L3, L1, L2 while created_at runs 3000, 1000, 2000, so only sorting
    // by creation time gives First, Second, Third. The NULL timestamp and NULL value sit on
    // different layers, which lets each be checked separately below.
    execute(file_, "INSERT INTO labels (label_id, tag_id, label_type, timestamp_ms, value, created_at) VALUES "
                   "('L3', 'M-b', 'Third', NULL, '', 3000), ('L1', 'M-b', 'First', 5, NULL, 1000), "
                   "('L2', 'M-b', 'Second', 6, 'x', 2000)");
    for (int i = 0; i < 3; ++i) EXPECT_THAT(idsOf(db().getMoments("G1")), ElementsAre("M-0", "M-a", "M-b"));
    EXPECT_THAT(idsOf(db().getMomentsForProject("P")), ElementsAre("M-0", "N-1", "M-a", "M-b"));

    const auto moments = db().getMoments("G1");
    EXPECT_TRUE(moments[0].layers.empty());
    // The same layer order is required of the game list, the project list, the single read and
    // getLayers, so callers may mix these readers.
    EXPECT_THAT(typesOf(moments[2].layers), ElementsAre("First", "Second", "Third"));
    EXPECT_THAT(typesOf(db().getMomentsForProject("P")[3].layers), ElementsAre("First", "Second", "Third"));
    EXPECT_THAT(typesOf(db().getMoment("M-b")->layers), ElementsAre("First", "Second", "Third"));
    const auto layers = db().getLayers("M-b");
    EXPECT_FALSE(layers[0].value.has_value());
    EXPECT_EQ(layers[0].timestampMs, 5);
    EXPECT_FALSE(layers[2].timestampMs.has_value());
    EXPECT_EQ(layers[2].value, ""); // an empty text is a value, not an absence
}

TEST_F(MomentStorage, ListReadersRunTwoStatementsWhateverTheNumberOfMoments) {
    for (int i = 0; i < 20; ++i) {
        const std::string id = "M" + std::to_string(i);
        insertMoment(id, "G1", i, i + 1);
        execute(file_, "INSERT INTO labels (label_id, tag_id, label_type, created_at) VALUES ('L" + std::to_string(i) +
                           "', '" + id + "', 'T', 0)");
    }
    // With 20 moments, fetching layers separately for each moment would push the count far above
    // two. The fixed number shows that all layers arrive in a single further statement.
    EXPECT_EQ(statementsRunBy(file_, [&] { EXPECT_EQ(db().getMoments("G1").size(), 20u); }), 2);
    EXPECT_EQ(statementsRunBy(file_, [&] { EXPECT_EQ(db().getMomentsForProject("P").size(), 20u); }), 2);
}

TEST_F(MomentStorage, ReadersWithoutConnectionLogAndReturnNothing) {
    // This manager is never opened. The two readers can only return an empty result, so the log is
    // the sole sign of trouble, whereas startMoment reports noDatabase to its caller.
    DatabaseManager detached((dir_ / "closed.db").string());
    EventRecorder recorder;
    EXPECT_TRUE(detached.getMoments("G1").empty());
    EXPECT_FALSE(detached.getMoment("M").has_value());
    // The logged names are getTags and getTag although the methods called are getMoments and
    // getMoment, so a search through the logs has to use the older-looking names.
    EXPECT_TRUE(recorder.contains("DatabaseManager.getTags: No database connection"));
    EXPECT_TRUE(recorder.contains("DatabaseManager.getTag: No database connection"));
    EXPECT_EQ(detached.startMoment("G1", "O", std::nullopt, 0, std::nullopt).error(), DatabaseError::noDatabase());
}

// An id that matches no row is an ordinary answer and leaves the log empty, unlike the lost
// connection in the test above.
TEST_F(MomentStorage, MissingMomentReadIsSilent) {
    EventRecorder recorder;
    EXPECT_FALSE(db().getMoment("nope").has_value());
    EXPECT_TRUE(recorder.messages().empty());
}

TEST_F(MomentStorage, DeleteTakesDependentsAndRestoreBringsThemBackWithOldLayerIds) {
    insertMoment("M", "G1", 10, 20);
    execute(file_, "INSERT INTO labels (label_id, tag_id, label_type, value, created_at) VALUES ('L1', 'M', 'Result', "
                   "'Made', 1234)");
    execute(file_, "INSERT INTO moment_players (moment_id, player_id, created_at) VALUES ('M', 'P7', 0)");
    execute(file_, "INSERT INTO notes (note_id, moment_id, game_id, content, attached_to, created_at) "
                   "VALUES ('N', 'M', 'G1', 'x', '[]', 0)");
    ASSERT_TRUE(db().setCellTextColor("M", "moment", "ff0000"));
    // The snapshots have to be taken before the deletion, because restoreMoment rebuilds the
    // moment from what the caller passes in. Afterwards the tables hold nothing to read them from.
    const Moment before = *db().getMoment("M");
    const auto layers = db().getLayersForGame("G1").at("M");
    const auto players = db().getMomentPlayers("G1").at("M");

    ASSERT_TRUE(db().deleteMoment("M"));
    // Counting rows directly shows that the dependent rows are really gone, and not merely
    // unreachable through readers that start from the moment.
    for (const char* table : {"tags", "labels", "moment_players", "notes", "cell_text_colors"})
        EXPECT_EQ(count(std::string("SELECT count(*) FROM ") + table), 0) << table;
    EXPECT_TRUE(db().deleteMoment("M")); // again: nothing to do, still success

    ASSERT_TRUE(db().restoreMoment(before, layers, players));
    const auto restored = db().getMoment("M");
    ASSERT_TRUE(restored.has_value());
    // Layers return under their old ids, so anything that refers to a layer by id still finds it.
    // The creation time also comes from the snapshot, and a modification time is present after the
    // restore.
    EXPECT_EQ(restored->layers, layers);
    EXPECT_EQ(restored->layers[0].id, "L1");
    EXPECT_EQ(restored->createdAt, before.createdAt);
    EXPECT_TRUE(restored->modifiedAt.has_value());
    EXPECT_THAT(db().getMomentPlayers("G1").at("M"), ElementsAre("P7"));

    // Restoring over an existing id, or with a player listed twice, changes nothing.
    const auto again = db().restoreMoment(before, {}, {});
    ASSERT_FALSE(again.has_value());
    EXPECT_THAT(again.error().detail, HasSubstr("UNIQUE"));
    ASSERT_TRUE(db().deleteMoment("M"));
    // The repeated P1 makes the player list fail. Both counts are zero afterwards, so neither the
    // moment nor its layer outlives the refused list.
    EXPECT_FALSE(db().restoreMoment(before, layers, {"P1", "P1"}).has_value());
    EXPECT_EQ(count("SELECT count(*) FROM tags"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM labels"), 0);
}

// An older analysis holds a moment's own player and court position in its row; undoing a
// deletion lost them (the moment came back without its player, and its clips without it too).
TEST_F(MomentStorage, AnUndoneDeletionKeepsTheRowsOwnPlayerAndCourtPosition) {
    insertMoment("M", "G1", 10, 20);
    insertMoment("N", "G1", 30, 40);
    execute(file_, "UPDATE tags SET player_id = 'P9', court_x_ft = 12.5, court_y_ft = -3 WHERE tag_id = 'M'");
    // In SQL, joining text with NULL gives NULL, so each optional column goes through ifnull.
    // Without it the whole line for N would vanish into a NULL instead of reading N:-:-:-.
    const char* row = "SELECT tag_id || ':' || ifnull(player_id, '-') || ':' || ifnull(court_x_ft, '-') || ':' || "
                      "ifnull(court_y_ft, '-') FROM tags ORDER BY tag_id";
    const auto before = queryStrings(file_, row);
    // The value returned by remove is all that restore is given, so it must carry the row's own
    // columns. N has none of them set, which checks that absent values return as absent and not as
    // zero.
    auto removed = MomentRemoval::remove(db(), {"M", "N"});
    ASSERT_TRUE(removed.has_value());
    EXPECT_EQ(count("SELECT count(*) FROM tags"), 0);
    ASSERT_TRUE(MomentRemoval::restore(db(), *removed));
    EXPECT_EQ(queryStrings(file_, row), before);
    // Comparing the snapshot with literal text shows that the query itself returned real data, so
    // the equality above cannot hold merely because both lists were empty. The court position -3
    // reads back as -3.0 because the column stores real numbers.
    EXPECT_EQ(before, (std::vector<std::string>{"M:P9:12.5:-3.0", "N:-:-:-"}));
}

TEST_F(MomentStorage, RestoringLayersIsAllOrNothing) {
    DatabaseManager detached((dir_ / "closed.db").string());
    // An empty list succeeds even on a manager without a connection, so there is nothing for
    // callers to check before passing one.
    EXPECT_TRUE(detached.restoreLayers({}));
    insertMoment("M", "G1", 0, 1);
    const Layer kept{"L1", "M", "Result", std::nullopt, "Made", Date::fromUnixMilliseconds(5)};
    const Layer orphan{"L2", "gone", "Result", std::nullopt, "Miss", Date::fromUnixMilliseconds(6)};
    // The first layer is valid and the second points to a moment that does not exist. A count of
    // zero shows that the valid one is withdrawn too, and restoring it alone then succeeds.
    const auto failed = db().restoreLayers({kept, orphan});
    ASSERT_FALSE(failed.has_value());
    EXPECT_THAT(failed.error().detail, HasSubstr("FOREIGN KEY"));
    EXPECT_EQ(count("SELECT count(*) FROM labels"), 0);
    ASSERT_TRUE(db().restoreLayers({kept}));
    EXPECT_EQ(db().getLayers("M"), std::vector<Layer>{kept});
}

TEST_F(MomentStorage, CopyTakesStarLayersAndPlayersButNotStarColour) {
    insertMoment("S", "G1", 1000, 2000);
    // Setting a star colour also stars the moment, so the source has both a star and a colour, and
    // the copy must take only the first.
    ASSERT_TRUE(db().setMomentStarColor("S", "ff0000"));
    printedBy([&] {
        ASSERT_TRUE(db().addLayer("S", "Result", "Made", 1500));
        ASSERT_TRUE(db().addLayer("S", "Shot", std::nullopt, std::nullopt));
    });
    execute(file_,
            "INSERT INTO moment_players (moment_id, player_id, created_at) VALUES ('S', 'P1', 1), ('S', 'P2', 2)");
    // The source is read only after its layers exist, because the copy takes its layers from the
    // Moment passed in.
    const Moment source = *db().getMoment("S");

    std::optional<Moment> copy;
    printedBy([&] { copy = db().createTag(source, "G2").value(); });
    EXPECT_NE(copy->id, "S");
    EXPECT_EQ(copy->gameId, "G2");
    EXPECT_TRUE(copy->isStarred);
    EXPECT_FALSE(copy->starColor.has_value());
    ASSERT_EQ(copy->layers.size(), 2u);
    // Copied layers get ids of their own, while value and time are carried over as they were, so
    // 1500 stays 1500.
    EXPECT_NE(copy->layers[0].id, source.layers[0].id);
    EXPECT_EQ(copy->layers[0].value, "Made");
    EXPECT_EQ(copy->layers[0].timestampMs, 1500);
    // The returned copy could be right while the rows are not, so star, colour, layers and players
    // are also read back from storage.
    const auto stored = db().getMoment(copy->id);
    EXPECT_TRUE(stored->isStarred);
    EXPECT_FALSE(stored->starColor.has_value());
    EXPECT_EQ(stored->layers.size(), 2u);
    EXPECT_THAT(db().getMomentPlayers("G2").at(copy->id), testing::UnorderedElementsAre("P1", "P2"));

    // An open source becomes a finished copy of length 0 under the given category.
    insertMoment("O", "G1", 700, std::nullopt);
    printedBy([&] { copy = db().createTag(*db().getMoment("O"), "G1", "Defense").value(); });
    EXPECT_EQ(copy->endTimestampMs, 700);
    EXPECT_EQ(copy->durationMs, 0);
    EXPECT_EQ(copy->momentCategory, "Defense");
}

TEST_F(MomentStorage, CopyThatFailsPartWayLeavesNothingBehind) {
    insertMoment("S", "G1", 0, 10);
    Moment source = *db().getMoment("S");
    // These layers exist only in memory and are never written for S, so the labels table starts
    // empty. Any row found in it later can only come from the copy.
    source.layers = {Layer{"L1", "S", "Fine", std::nullopt, "a", Date()},
                     Layer{"L2", "S", "Boom", std::nullopt, "b", Date()}};
    // The trigger refuses just the second layer, so the failure comes in the middle of the copy
    // and not at its first statement.
    execute(file_, "CREATE TRIGGER refuse_boom BEFORE INSERT ON labels WHEN NEW.label_type = 'Boom' "
                   "BEGIN SELECT RAISE(ABORT, 'boom refused'); END");
    EventRecorder recorder;
    // A default std::expected holds a value, so has_value() turns false only if createTag really
    // returned an error.
    std::expected<Moment, DatabaseError> copy;
    printedBy([&] { copy = db().createTag(source, "G1"); });
    ASSERT_FALSE(copy.has_value());
    EXPECT_THAT(copy.error().detail, HasSubstr("boom refused"));
    // The one remaining row is S itself, which means the copy's own moment row was withdrawn along
    // with its layers.
    EXPECT_EQ(count("SELECT count(*) FROM tags"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM labels"), 0);
}

TEST_F(MomentStorage, CreateTagWritesAFinishedMomentAndRefusesADuplicateId) {
    printedBy([&] {
        // An end before the start is accepted and gives a negative duration: 3000 - 5000 = -2000.
        const auto made = db().createTag("T1", "G1", "Offense", 5000, 3000, std::nullopt, "n");
        ASSERT_TRUE(made.has_value());
        EXPECT_EQ(made->durationMs, -2000);
        const auto again = db().createTag("T1", "G1", "Offense", 0, 1, std::nullopt, std::nullopt);
        ASSERT_FALSE(again.has_value());
        EXPECT_EQ(again.error().kind, DatabaseError::Kind::executionFailed);
    });
    // The refused second call carried no notes, so finding n here shows that it did not replace
    // the first row.
    EXPECT_EQ(db().getMoment("T1")->notes, "n");
}

TEST_F(MomentStorage, StarAndStarColourFollowTheirRules) {
    insertMoment("M", "G1", 0, 1);
    // A missing colour still stars the moment. Starring an already starred moment keeps its
    // colour, and removing the star clears the colour, so a colour does not remain on an unstarred
    // moment.
    ASSERT_TRUE(db().setMomentStarColor("M", std::nullopt));
    EXPECT_TRUE(db().getMoment("M")->isStarred);
    ASSERT_TRUE(db().setMomentStarColor("M", "00ff00"));
    ASSERT_TRUE(db().setMomentStarred("M", true));
    EXPECT_EQ(db().getMoment("M")->starColor, "00ff00");
    ASSERT_TRUE(db().setMomentStarred("M", false));
    EXPECT_FALSE(db().getMoment("M")->isStarred);
    EXPECT_FALSE(db().getMoment("M")->starColor.has_value());
}

TEST_F(MomentStorage, SingleFieldUpdatesOfAMissingMomentReportNotFound) {
    const DatabaseError notFound = DatabaseError::executionFailed("Tag not found");
    printedBy([&] {
        EXPECT_EQ(db().updateMomentTimes("nope", 1, 2).error(), notFound);
        EXPECT_EQ(db().updateMomentNotes("nope", "x").error(), notFound);
        EXPECT_EQ(db().setMomentStarred("nope", true).error(), notFound);
        EXPECT_EQ(db().setMomentStarColor("nope", "ff0000").error(), notFound);
        EXPECT_EQ(db().setMomentPlayer("nope", "P1").error(), notFound);
    });
    insertMoment("M", "G1", 0, 1);
    printedBy([&] {
        // Changing the times must also renew the stored duration, here 400 - 100 = 300, because it
        // is kept beside the start and end.
        ASSERT_TRUE(db().updateMomentTimes("M", 100, 400));
        ASSERT_TRUE(db().updateMomentNotes("M", "note"));
        // Clearing the player of an existing moment succeeds even when no player was set; only a
        // missing row counts as not found.
        ASSERT_TRUE(db().setMomentPlayer("M", std::nullopt));
    });
    const auto moment = db().getMoment("M");
    EXPECT_EQ(moment->durationMs, 300);
    EXPECT_EQ(moment->notes, "note");
}

TEST_F(MomentStorage, RenameTrimsTheNewNameAndSkipsEmptyOrUnchangedNames) {
    insertMoment("A", "G1", 0, 1, "Offence");
    insertMoment("B", "G1", 5, 6, "Offence");
    insertMoment("C", "G2", 0, 1, "Offence");
    // The name is trimmed before it is compared, so one made of blanks becomes empty and changes
    // nothing. The third call trims to Offense and counts A and B, while C stays as it was because
    // it belongs to G2.
    EXPECT_EQ(db().renameMomentCategory("G1", "Offence", " \n\t "), 0);
    EXPECT_EQ(db().renameMomentCategory("G1", "Offence", "Offence"), 0);
    EXPECT_EQ(db().renameMomentCategory("G1", "Offence", "  Offense\n"), 2);
    EXPECT_EQ(db().getMoment("A")->momentCategory, "Offense");
    EXPECT_EQ(db().getMoment("C")->momentCategory, "Offence");
}

TEST_F(MomentStorage, SwapMovesOnlyLaterMomentsAndTakesTheLatestColourOfTheWholeGame) {
    // Only O2 at 70000 and D2 at 80000 lie beyond the limit of 60000 used below, and neither has a
    // colour. Their new colours must come from O1 and D1, which lie before the limit and do not
    // move themselves.
    execute(file_,
            "INSERT INTO tags (tag_id, game_id, tag_category, color, start_timestamp_ms, end_timestamp_ms, created_at) "
            "VALUES ('O1', 'G1', 'Offense', 'aaaaaa', 10000, 11000, 0), "
            "('D1', 'G1', 'Defense', 'bbbbbb', 20000, 21000, 0), "
            "('O2', 'G1', 'Offense', NULL, 70000, 71000, 0), "
            "('D2', 'G1', 'Defense', NULL, 80000, 81000, 0)");
    EXPECT_EQ(db().swapMomentCategories("G1", "Offense", "Offense", 0), 0);
    EXPECT_EQ(db().swapMomentCategories("G1", "Offense", "Defense", 60000), 2);
    const auto o2 = db().getMoment("O2");
    EXPECT_EQ(o2->momentCategory, "Defense");
    // O2 takes the colour of the category it joins, so it gets bbbbbb from D1, not the aaaaaa of
    // its former category.
    EXPECT_EQ(o2->color, "bbbbbb");
    EXPECT_EQ(db().getMoment("D2")->momentCategory, "Offense");
    EXPECT_EQ(db().getMoment("D2")->color, "aaaaaa");
    EXPECT_EQ(db().getMoment("O1")->momentCategory, "Offense");
}

TEST_F(MomentStorage, DeleteAllLeavesOtherGamesAlone) {
    insertMoment("A", "G1", 0, 1);
    insertMoment("B", "G2", 0, 1);
    EXPECT_THAT(printedBy([&] { ASSERT_TRUE(db().deleteAllMoments("G1")); }),
                HasSubstr("✅ DatabaseManager.deleteAllTags: Deleted all tags for game G1"));
    EXPECT_THAT(strings("SELECT tag_id FROM tags"), ElementsAre("B"));
}

TEST(StoredTime, AStoredMillisecondSurvivesBeingReadAndWrittenAgain) {
    // The set includes zero, a negative time and present-day sizes, since an error in converting
    // to Date and back may show only at some magnitudes. Five rounds let a small drift add up
    // until it is visible.
    for (const int64_t ms : {int64_t{0}, int64_t{1}, int64_t{123}, int64_t{1234}, int64_t{-1}, int64_t{1765000000123},
                             int64_t{1799999999999}}) {
        int64_t value = ms;
        for (int round = 0; round < 5; ++round) value = storedMilliseconds(dateFromStoredMilliseconds(value));
        // Reading a row and saving it again must not move its time, otherwise each pass through
        // storage could shift it a little.
        EXPECT_EQ(value, ms);
    }
    // A time just after a whole millisecond is still stored as that millisecond.
    EXPECT_EQ(storedMilliseconds(Date::fromUnixSeconds(12.3456)), 12345);
}
