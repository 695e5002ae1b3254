/*
 * Checks how drawings, reports, chat conversations, possessions and voice notes are stored and
 * read back. The tests write through db() and then look at the result in two ways: through the
 * manager's own loading calls, and with raw SQL on file_, which shows columns and NULLs that a
 * load would hide behind defaults. Raw updates also put rows into states that the saving calls
 * would not produce. Projects P and Q and game G1 are used without being created here, so the
 * tests depend on the data StorageFixture.h sets up. Calls that print run inside quiet or
 * printedBy, depending on whether their text is under test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "StorageFixture.h"
#include "support/Date.h"

#include <cmath>

using namespace vantorel;
using namespace vantorel::test;
using nlohmann::json;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

class ProjectStorage : public StorageTest {
protected:
    // Runs f while its output is captured, drops the captured text and returns f's result. The
    // result is assigned from inside a lambda, so its type must be default constructible and
    // assignable.
    template <typename F>
    auto quiet(F&& f) {
        decltype(f()) result{};
        printedBy([&] { result = f(); });
        return result;
    }
    // Builds a drawing with just the basic keys. Colour, stroke, opacity, visibility, lock and
    // video are left out on purpose, so that a load of such a row shows the defaults; a test that
    // needs one of them adds it.
    static json drawing(const std::string& id) {
        return json{{"id", id},     {"angleId", "A"},     {"type", "arrow"},
                    {"data", "{}"}, {"startTimeMs", 100}, {"endTimeMs", 200}};
    }
};

} // namespace

TEST_F(ProjectStorage, AnnotationsLoadInTheOrderSavedWithVisibleDefaults) {
    std::vector<json> rows;
    // The ids are not in alphabetical order: sorting by id would give A, B, M, Z and fail the
    // order check below.
    for (const char* id : {"Z", "A", "M", "B"}) rows.push_back(drawing(id));
    rows[1]["isVisible"] = false;
    rows[2]["isLocked"] = true;
    rows[3]["videoId"] = 42; // wrong type: stored as NULL
    ASSERT_TRUE(db().saveAnnotations(rows, "P"));
    const auto loaded = quiet([&] { return db().loadAnnotations("P"); });
    ASSERT_EQ(loaded.size(), 4u);
    std::vector<std::string> ids;
    for (const auto& row : loaded) ids.push_back(row["id"]);
    EXPECT_THAT(ids, ElementsAre("Z", "A", "M", "B"));
    // Row Z was saved with none of these keys, so the values from here to the opacity are the
    // defaults a caller sees.
    EXPECT_EQ(loaded[0]["isVisible"], true);
    EXPECT_EQ(loaded[0]["isLocked"], false);
    EXPECT_EQ(loaded[0]["color"], "#FFFFFF");
    EXPECT_EQ(loaded[0]["strokeWidth"], 2.0);
    EXPECT_EQ(loaded[0]["opacity"], 1.0);
    EXPECT_EQ(loaded[0]["startTimeMs"], 100);
    // A missing video is an absent key, not a key holding null.
    EXPECT_FALSE(loaded[0].contains("videoId"));
    EXPECT_EQ(loaded[1]["isVisible"], false);
    EXPECT_EQ(loaded[2]["isLocked"], true);
    EXPECT_FALSE(loaded[3].contains("videoId"));

    // A row stored with NULL visibility (by an older save) still shows.
    execute(file_, "UPDATE annotations SET is_visible = NULL WHERE annotation_id = 'Z'");
    EXPECT_EQ(quiet([&] { return db().loadAnnotations("P"); })[0]["isVisible"], true);

    // Saving again in another order keeps that order.
    std::reverse(rows.begin(), rows.end());
    // All four ids are already stored, so a save that merely updated rows where they stand would
    // load in the old order.
    ASSERT_TRUE(db().saveAnnotations(rows, "P"));
    // The vector is reused; without this the four new ids would follow the four old ones.
    ids.clear();
    for (const auto& row : quiet([&] { return db().loadAnnotations("P"); })) ids.push_back(row["id"]);
    EXPECT_THAT(ids, ElementsAre("B", "M", "A", "Z"));
}

TEST_F(ProjectStorage, AFailedAnnotationSaveKeepsThePreviousDrawings) {
    ASSERT_TRUE(db().saveAnnotations({drawing("A")}, "P"));
    json incomplete = drawing("B");
    incomplete.erase("angleId");
    // The valid C comes before the incomplete B, so the failure strikes a list that also holds a
    // good row. Finding only A afterwards shows that neither the insert of C nor the removal of A
    // outlived the failed save.
    const auto failed = db().saveAnnotations({drawing("C"), incomplete}, "P");
    ASSERT_FALSE(failed.has_value());
    EXPECT_THAT(failed.error().detail, HasSubstr("Failed to insert annotation: NOT NULL"));
    EXPECT_EQ(strings("SELECT annotation_id FROM annotations"), std::vector<std::string>{"A"});
    // An empty list is a valid save: it removes every drawing of the project instead of being
    // ignored.
    ASSERT_TRUE(db().saveAnnotations({}, "P"));
    EXPECT_THAT(printedBy([&] { EXPECT_TRUE(db().loadAnnotations("P").empty()); }),
                HasSubstr("Loaded 0 annotations for project P"));
    // With no rows to insert, an unknown project id is not an error.
    EXPECT_TRUE(db().saveAnnotations({}, "no-project"));
}

// A save over stored drawings ends as a full rewrite would: exactly the given rows, in their
// order, all stamped with the save's time, whatever kept, changed, left or moved.
TEST_F(ProjectStorage, ResavingLeavesExactlyTheGivenRowsInOrderStampedWithTheSave) {
    // Sets every key that a load returns, so whole rows can be compared with ==. A row from
    // drawing() would come back with extra default keys and never match. The optional values
    // differ from the defaults, except visibility and lock.
    const auto full = [](const std::string& id, int64_t start) {
        return json{{"id", id},           {"angleId", "angle_0"}, {"type", "arrow"},
                    {"data", "{\"n\":" + std::to_string(start) + "}"},
                    {"startTimeMs", start}, {"endTimeMs", start + 100}, {"color", "#2979FF"},
                    {"strokeWidth", 4.0},  {"opacity", 0.7},          {"isVisible", true},
                    {"isLocked", false}};
    };
    // Start times follow the position in the list, not the id: 1000, 2000, 3000 and so on. In
    // list({"A", "C", "D"}) C starts at 2000 although the stored C starts at 3000, so leaving out
    // a row also changes the start, end and data of those after it.
    const auto list = [&](std::initializer_list<const char*> ids) {
        std::vector<json> rows;
        int64_t start = 0;
        for (const char* id : ids) rows.push_back(full(id, start += 1000));
        return rows;
    };
    const std::vector<json> stored = list({"A", "B", "C", "D"});
    // A stays as stored while B, C and D each differ in other fields, so one save mixes untouched
    // and changed rows.
    auto changed = stored;
    changed[2]["data"] = "{\"n\":\"moved\"}";
    changed[2]["startTimeMs"] = 2500;
    changed[1]["isVisible"] = false;
    changed[3]["color"] = "#FF0000";
    struct Case {
        const char* name;
        std::vector<json> rows;
    } cases[] = {
        {"unchanged", stored},
        {"some changed", changed},
        {"one left the middle", list({"A", "C", "D"})},
        {"appended", list({"A", "B", "C", "D", "E", "F"})},
        {"left, changed and appended", [&] {
             // Against the stored rows, A and C are gone, B moves from 2000 to 1000, D from 4000
             // to 2000 with a new opacity, and E is new.
             auto rows = list({"B", "D", "E"});
             rows[1]["opacity"] = 0.25;
             return rows;
         }()},
        {"new one in front", list({"E", "A", "B", "C", "D"})},
        {"reordered", list({"D", "B", "C", "A"})},
        {"all new", list({"X", "Y"})},
        {"none", {}},
    };
    // Project Q holds one drawing throughout; the last check of this test shows that no save to P
    // touched it.
    const std::vector<json> other{full("Q1", 1)};
    ASSERT_TRUE(db().saveAnnotations(other, "Q"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the same four rows back before each case, so no case depends on what the one before
        // it left.
        ASSERT_TRUE(db().saveAnnotations(stored, "P"));
        // The two times differ from each other and lie far in the past. A row the save fails to
        // stamp, or stamps in only one column, is then caught by the queries below.
        execute(file_, "UPDATE annotations SET created_at = 5, modified_at = 6");
        // Rounded down to a whole second, so that a stamp stored without its fraction does not
        // count as earlier than the save.
        const auto before = static_cast<int64_t>(std::floor(Date::now().unixSeconds()));
        ASSERT_TRUE(db().saveAnnotations(c.rows, "P"));
        EXPECT_EQ(quiet([&] { return db().loadAnnotations("P"); }), c.rows);
        // Without rows the count of distinct times is 0, not 1, so the time checks make no sense
        // for the empty case.
        if (c.rows.empty()) continue;
        // One distinct value means kept, changed and new rows all carry the same time.
        EXPECT_EQ(count("SELECT COUNT(DISTINCT created_at) FROM annotations WHERE project_id = 'P'"), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM annotations WHERE project_id = 'P' AND "
                        "(created_at <> modified_at OR created_at < " +
                        std::to_string(before) + ")"),
                  0);
    }

    // A failed write over stored rows keeps them all: a new row without its angle, two rows with
    // one id.
    ASSERT_TRUE(db().saveAnnotations(stored, "P"));
    auto noAngle = list({"A", "B", "C", "D", "E"});
    // Index 4 is E, the one row that is not stored yet; the four before it are valid and
    // unchanged.
    noAngle[4].erase("angleId");
    EXPECT_THAT(db().saveAnnotations(noAngle, "P").error().detail, HasSubstr("Failed to insert annotation: NOT NULL"));
    EXPECT_THAT(db().saveAnnotations(list({"A", "B", "B"}), "P").error().detail, HasSubstr("UNIQUE"));
    // The second failed save also left out C and D. Equality with the stored list therefore shows
    // that no deletion survived, as well as no insert or update.
    EXPECT_EQ(quiet([&] { return db().loadAnnotations("P"); }), stored);
    EXPECT_EQ(quiet([&] { return db().loadAnnotations("Q"); }), other);
}

TEST_F(ProjectStorage, ReportsAreKeyedByTheSetOfGames) {
    // The key drops duplicates and sorts, so G2, G1, G2 becomes "G1,G2" and the order in which
    // games were picked does not matter.
    EXPECT_EQ(DatabaseManager::gamesKey({"G2", "G1", "G2"}), "G1,G2");
    EXPECT_EQ(DatabaseManager::gamesKey({"G1"}), "G1");
    // The message counts the ids as passed, duplicates included: three here, although the key
    // names two games.
    EXPECT_THAT(printedBy([&] {
                    ASSERT_TRUE(db().saveAnalysisReport("P", {"G2", "G1", "G1"}, "# one"));
                }),
                HasSubstr("Saved report for 3 game(s) in project P"));
    // Another order without the duplicate gives the same key, so this replaces the first report
    // and the table keeps one row.
    quiet([&] { return db().saveAnalysisReport("P", {"G1", "G2"}, "# two"); });
    EXPECT_EQ(count("SELECT count(*) FROM analysis_reports"), 1);
    const auto report = db().getAnalysisReport("P", {"G1", "G2"});
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->markdown, "# two");
    EXPECT_GT(report->generatedAtMs, 0);
    // A report for two games is not found under one of them: the whole set has to match.
    EXPECT_FALSE(db().getAnalysisReport("P", {"G1"}).has_value());
    EXPECT_FALSE(quiet([&] { return db().saveAnalysisReport("nope", {"G1"}, "x"); }).has_value());
}

TEST_F(ProjectStorage, OneConversationPerAnalysis) {
    // Having no conversation is an ordinary answer, so nothing is printed for it.
    EXPECT_THAT(printedBy([&] { EXPECT_FALSE(db().getChatConversation("P").has_value()); }), testing::IsEmpty());
    // Updating the fingerprint succeeds without a conversation but must not create one, as the
    // count of 0 shows.
    ASSERT_TRUE(db().updateChatFactsFingerprint("P", "f0"));
    EXPECT_EQ(count("SELECT count(*) FROM project_chat_conversations"), 0);
    quiet([&] { return db().saveChatConversation("P", "C1", "f1"); });
    quiet([&] { return db().saveChatConversation("P", "C2", "f2"); });
    // The second save replaced the first: a project has one conversation, and id and fingerprint
    // change together.
    EXPECT_EQ(db().getChatConversation("P"), (DatabaseManager::StoredConversation{"C2", "f2"}));
    execute(file_, "UPDATE project_chat_conversations SET facts_fingerprint = NULL");
    // A NULL fingerprint reads as absent, and the conversation itself is still found.
    EXPECT_EQ(db().getChatConversation("P"), (DatabaseManager::StoredConversation{"C2", std::nullopt}));
    ASSERT_TRUE(db().updateChatFactsFingerprint("P", "f3"));
    EXPECT_EQ(db().getChatConversation("P")->factsFingerprint, "f3");
}

TEST_F(ProjectStorage, PossessionsReadBackAsRecords) {
    // Team and trigger are passed as text in mixed spelling, "Offense" here and "defense" below,
    // and both must decode to their enum values.
    const auto first = quiet([&] { return db().createPossession("G1", "Offense", 60000, 1, "Game Start"); });
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(
        count("SELECT count(*) FROM possessions WHERE points_scored = 0 AND tag_count = 0 AND end_time_ms IS NULL "
              "AND duration_ms IS NULL AND notes IS NULL AND modified_at IS NULL"),
        1);
    const auto second = quiet([&] { return db().createPossession("G1", "defense", 70000, 2, "steal"); });
    // Both possessions are open at this point; the one that started later, at 70000, counts as the
    // active one.
    EXPECT_EQ(quiet([&] { return db().getActivePossession("G1"); })->startTimeMs, 70000);

    ASSERT_TRUE(quiet([&] { return db().endPossession(*first, 65000, "Made Basket", "Score", 2); }));
    // The duration is derived from the stored start: 65000 - 60000 = 5000.
    EXPECT_EQ(count("SELECT duration_ms FROM possessions WHERE possession_id = '" + *first + "'"), 5000);
    // Ending an unknown possession reports success, so callers cannot use the result to learn
    // whether the id existed.
    ASSERT_TRUE(quiet([&] { return db().endPossession("nope", 1, "Foul", "Foul", 0); }));

    std::vector<Possession> possessions;
    const auto printed = printedBy([&] { possessions = db().getPossessions("G1"); });
    EXPECT_THAT(printed, HasSubstr("✅ Found possession in database"));
    ASSERT_EQ(possessions.size(), 2u);
    const Possession& ended = possessions[0];
    // Records carry numbers where the table holds text ids. possessionNumber gives the same number
    // for the same text, which is how a record is matched to the id createPossession returned.
    EXPECT_EQ(ended.id, DatabaseManager::possessionNumber(*first));
    EXPECT_EQ(ended.gameId, DatabaseManager::possessionNumber("G1"));
    EXPECT_EQ(ended.teamType, Possession::TeamType::offense);
    EXPECT_EQ(ended.quarter, 1);
    EXPECT_EQ(ended.startTrigger, Possession::PossessionTrigger::gameStart);
    EXPECT_EQ(ended.endTrigger, Possession::PossessionTrigger::madeBasket);
    EXPECT_EQ(ended.outcome, Possession::PossessionOutcome::score);
    EXPECT_EQ(ended.pointsScored, 2);
    EXPECT_EQ(ended.endTimeMs, 65000);
    EXPECT_EQ(possessions[1].teamType, Possession::TeamType::defense);
    EXPECT_EQ(possessions[1].startTrigger, Possession::PossessionTrigger::steal);
    EXPECT_NE(possessions[0].id, possessions[1].id);
    // The first possession has ended, so the second is the only one still open.
    EXPECT_EQ(quiet([&] { return db().getActivePossession("G1"); })->id, DatabaseManager::possessionNumber(*second));
    EXPECT_TRUE(printedBy([&] { EXPECT_TRUE(db().getPossessions("G2").empty()); }).empty());
}

TEST_F(ProjectStorage, VoiceNotesAreSetAndClearedOnExistingEntriesOnly) {
    execute(file_, "INSERT INTO playlists (playlist_id, project_id, name, purpose, clip_ids, created_at) "
                   "VALUES ('PL', 'P', 'n', 'p', '[]', 0)");
    EventRecorder recorder;
    // The playlist exists but has no override row for the clip. The call does not create one; it
    // fails with updateFailed and records an event.
    EXPECT_EQ(db().setVoiceNote("PL", "C", VoiceNote{"v.m4a", {}, std::nullopt}).error().kind,
              DatabaseError::Kind::updateFailed);
    EXPECT_TRUE(recorder.contains("DatabaseManager.setVoiceNote: the entry has no row"));

    execute(file_,
            "INSERT INTO playlist_clip_overrides (id, playlist_id, clip_id, created_at) VALUES ('O', 'PL', 'C', 0)");
    // An absent start is left out of the stored JSON, while an empty list of holds is written as
    // an empty array.
    ASSERT_TRUE(db().setVoiceNote("PL", "C", VoiceNote{"v.m4a", {}, std::nullopt}));
    EXPECT_THAT(strings("SELECT voice_note_holds FROM playlist_clip_overrides"), ElementsAre("{\"holds\":[]}"));
    // The pair 2000, 750 becomes atMs and durMs, and the trailing 1500 becomes fromMs.
    ASSERT_TRUE(db().setVoiceNote("PL", "C", VoiceNote{"v.m4a", {{2000, 750}}, 1500}));
    EXPECT_THAT(strings("SELECT voice_note_holds FROM playlist_clip_overrides"),
                ElementsAre("{\"fromMs\":1500,\"holds\":[{\"atMs\":2000,\"durMs\":750}]}"));
    ASSERT_TRUE(db().setVoiceNote("PL", "C", std::nullopt));
    // Clearing empties both voice note columns but keeps the row, which is stamped too: typeof
    // would say 'null' for a time never written.
    EXPECT_EQ(count("SELECT count(*) FROM playlist_clip_overrides WHERE voice_note_path IS NULL AND "
                    "voice_note_holds IS NULL AND typeof(modified_at) = 'integer'"),
              1);
}

// A drawing of a video the analysis no longer has went with its video: it is left out, and every
// other drawing of the save is written, whether the rows are rewritten or updated in place.
TEST_F(ProjectStorage, ADrawingOfAVideoNoLongerStoredIsLeftOutAndTheOthersAreSaved) {
    const auto video = quiet([&] {
        return db().saveVideo("G1", "videos/v.mp4", "baseline", 1000, 30, 64, 36, "h264", std::nullopt, std::nullopt);
    });
    ASSERT_TRUE(video);
    // Without a video the key is not set at all; such a drawing belongs to no video and has to
    // survive every case.
    const auto of = [&](const std::string& id, std::optional<std::string> video) {
        auto row = drawing(id);
        if (video) row["videoId"] = *video;
        return row;
    };
    const std::string V = *video;
    ASSERT_TRUE(db().saveAnnotations({of("A", V), of("B", std::nullopt), of("C", V)}, "P"));
    // Deleted without its drawings, as a file written with foreign keys off holds them.
    execute(file_, "PRAGMA foreign_keys = OFF; DELETE FROM videos; PRAGMA foreign_keys = ON");
    struct Case {
        const char* name;
        std::vector<json> rows;
        std::vector<std::string> stored;
    } cases[] = {
        {"in place", {of("A", V), of("B", std::nullopt), of("C", V), of("D", std::nullopt)}, {"B", "D"}},
        {"rewritten", {of("E", std::nullopt), of("C", V), of("B", std::nullopt)}, {"E", "B"}},
        {"another missing video", {of("F", "gone"), of("G", std::nullopt)}, {"G"}},
    };
    // The cases run on the same table without a reset. The first meets A, B and C and leaves B and
    // D; the second starts from those and leaves E and B.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(quiet([&] { return db().saveAnnotations(c.rows, "P"); }));
        // Sorting by rowid checks that the surviving rows keep the order of the save once the
        // others are left out.
        EXPECT_EQ(strings("SELECT annotation_id FROM annotations WHERE project_id = 'P' ORDER BY rowid"), c.stored);
    }
}
