/*
 * Checks that a parsed analysis file ends up in the database as moments, layers, notes, player
 * links, videos and a draft blueprint, and that one failing event undoes the whole import. CSV
 * text built here goes through the real parser, and the result is handed to the writer together
 * with a roster policy and an in-memory roster. That policy decides whether missing teams and
 * players are created or names are ignored. A last test compiles the package row conditions
 * against the same database schema.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "ImportDatabase.h"
#include "import/AnalysisFileParser.h"
#include "import/AnalysisImportWriter.h"

namespace vantorel {
namespace {

using test::ImportDatabase;
using test::MemoryRoster;

// Builds one event per second, with codes that repeat after eleven. The first row alone has a
// note, and a failing code, if given, replaces the one in the middle: row 50 of 100, so events
// come both before and after it.
AnalysisImportResult events(int n, const std::string& failing = "") {
    std::string csv = "Start,Code,Result,Notes,Player,Team\n";
    for (int i = 0; i < n; ++i) {
        const std::string code = i == n / 2 && !failing.empty() ? failing : fmt::format("Code{:02}", i % 11);
        csv += std::to_string(i) + "," + code + ",Made," + (i == 0 ? "first" : "") + ",Ann,Hawks\n";
    }
    return *AnalysisFileParser::parseDelimited(csv, ',');
}

class AnalysisImportWriterTest : public ImportDatabase {
protected:
    std::expected<AnalysisImportSummary, AnalysisImportError> apply(const AnalysisImportResult& result,
                                                                     AnalysisRosterPolicy policy,
                                                                     std::vector<PendingVideo> videos = {}) {
        // Passing the fixture's own roster lets a test inspect afterwards what the import did to
        // its teams and players.
        return AnalysisImportWriter::apply(*db, result, gameId, true, "Imported from test", policy, videos, std::nullopt,
                                           &roster);
    }
    MemoryRoster roster;
};

TEST_F(AnalysisImportWriterTest, WritesMomentsLayersNotesPlayersVideosAndADraft) {
    roster.teamList.push_back({"T1", "HAWKS", std::nullopt, std::nullopt, "", ""});
    PendingVideo video{"videos/" + gameId + "-game.mp4", "Main", 60000, 30, 640, 360, std::nullopt};
    const auto summary = apply(events(11), AnalysisRosterPolicy::createMissing(), {video});
    ASSERT_TRUE(summary) << summary.error().message("en");
    EXPECT_EQ(summary->momentsCreated, 11);
    EXPECT_EQ(summary->categoriesCreated, 11);
    EXPECT_EQ(summary->layersCreated, 33); // Code, Result and Team
    EXPECT_EQ(summary->notesCreated, 1);
    EXPECT_EQ(summary->videosImported, 1);
    EXPECT_FALSE(summary->perClip);
    ASSERT_TRUE(summary->blueprintId);
    EXPECT_EQ(db->loadDraftBlueprint()->moments.size(), 11u);
    // The note text is also stored on the moment itself, besides being counted as a created note.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tags WHERE notes = 'first'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM moment_players"), 11);
    EXPECT_EQ(count("SELECT COUNT(*) FROM videos WHERE camera_angle = 'Main' AND sequence_order IS NULL"), 1);
    // The eleventh category starts the palette again.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tags WHERE tag_category = 'Code10' AND color = 'FF6B6B'"), 1);
    EXPECT_EQ(roster.teamList.size(), 1u); // "Hawks" matched "HAWKS"
    EXPECT_EQ(roster.playerList.size(), 1u);
    // Ann is one player although eleven rows name her. Her team had no players before, so she gets
    // number 0.
    EXPECT_EQ(roster.playerList[0].jerseyNumber, 0);
}

TEST_F(AnalysisImportWriterTest, OneFailingEventOfAHundredLeavesNothingNoDraftAndTheRosterAsItWas) {
    execute("CREATE TRIGGER refuse BEFORE INSERT ON tags WHEN NEW.tag_category = 'Boom' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const auto failed = apply(events(100, "Boom"), AnalysisRosterPolicy::createMissing(),
                              {PendingVideo{"videos/x.mp4", "Main", 1, 30, 1, 1, std::nullopt}});
    ASSERT_FALSE(failed);
    // The error carries the number of events that failed and the number in the import.
    EXPECT_EQ(failed.error(), AnalysisImportError::writeFailed(1, 100));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tags"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM labels"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM notes"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM videos"), 0);
    EXPECT_FALSE(db->loadDraftBlueprint());
    // The roster lives outside the database, so rolling back the transaction cannot restore it.
    // These two checks cover that separately.
    EXPECT_TRUE(roster.teamList.empty());
    EXPECT_TRUE(roster.playerList.empty());
}

TEST_F(AnalysisImportWriterTest, PlayersGetTheFreeJerseyNumbersOfTheirFirstTeam) {
    roster.teamList.push_back({"T1", "Hawks", std::nullopt, std::nullopt, "", ""});
    // Twelve players take the numbers 0 to 10 and 23. The next two on the team are expected to get
    // 12 and 13, so 11 stays unused.
    for (int number : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 23})
        roster.createPlayer("P" + std::to_string(number), "T1", "Player " + std::to_string(number), number);
    // One quoted cell can name several players, separated by commas. Lone has no team and is
    // therefore neither created nor linked. New One appears again with Other, but was already
    // placed in Hawks by the first row.
    auto result = *AnalysisFileParser::parseDelimited("Start,Code,Player,Team\n1,A,\"New One, New Two\",Hawks\n"
                                                      "2,A,Lone,\n3,A,New One,Other\n",
                                                      ',');
    const auto links = AnalysisImportWriter::rosterLinks(result, true, roster);
    EXPECT_EQ(roster.players("T1").size(), 14u);
    EXPECT_EQ(roster.players("T1")[12].jerseyNumber, 12);
    EXPECT_EQ(roster.players("T1")[13].jerseyNumber, 13);
    EXPECT_FALSE(links.players.contains("Lone"));
    EXPECT_EQ(links.teams.size(), 2u); // Other was created
    // The roster now contains New One and New Two, yet this policy links no players, not even
    // those that would match.
    const auto matchOnly = apply(result, AnalysisRosterPolicy::ignore());
    EXPECT_EQ(count("SELECT COUNT(*) FROM moment_players"), 0);
}

TEST_F(AnalysisImportWriterTest, ProseCategoriesAreColouredButGetNoButton) {
    AnalysisImportResult result = events(2);
    // The two events have the codes Code00 and Code01, so marking the first as prose leaves a
    // single button in the draft.
    result.proseCategories = {"Code00"};
    const auto summary = apply(result, AnalysisRosterPolicy::ignore());
    ASSERT_TRUE(summary);
    const auto draft = db->loadDraftBlueprint();
    ASSERT_EQ(draft->moments.size(), 1u);
    EXPECT_EQ(draft->moments[0].name, "Code01");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tags WHERE tag_category = 'Code00' AND color IS NOT NULL"), 1);
}

} // namespace
} // namespace vantorel

#include "package/ProjectRowScope.h"

namespace vantorel {
namespace {

// Every condition of the row scope runs against the schema a new analysis database has.
TEST_F(AnalysisImportWriterTest, RowScopeConditionsRunOnTheCurrentSchema) {
    // Preparing a statement compiles it against the schema without running it, so a condition that
    // names a missing table or column fails here even when the tables are empty.
    const auto prepares = [&](const std::string& sql) {
        return DatabaseManager::queue().sync([&] {
            sqlite3_stmt* st = nullptr;
            const int rc = sqlite3_prepare_v2(DatabaseManager::openConnection(path.string()), sql.c_str(), -1, &st, nullptr);
            // When preparation fails, st stays null, and sqlite3_finalize accepts null without
            // effect, so both outcomes can share this path.
            sqlite3_finalize(st);
            return rc == SQLITE_OK;
        });
    };
    for (const auto& table : ProjectRowScope::ownedTables()) {
        const std::string sql = "SELECT COUNT(*) FROM main." + table.name + " WHERE " +
                                ProjectRowScope::scopeCondition(table, "main");
        EXPECT_TRUE(prepares(sql)) << sql;
    }
    // Referenced tables get their condition from a different function than owned ones, so they
    // need a pass of their own.
    for (const auto& table : ProjectRowScope::referencedTables()) {
        const std::string sql = "SELECT COUNT(*) FROM main." + table.name + " WHERE " +
                                ProjectRowScope::referencedCondition(table, "main");
        EXPECT_TRUE(prepares(sql)) << sql;
    }
}

} // namespace
} // namespace vantorel
