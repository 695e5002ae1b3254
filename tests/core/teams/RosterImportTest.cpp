/*
 * Checks a roster import from text to database. RosterCSV turns text into rows plus a list of
 * problems, RosterImportPlan::steps compares the rows with the players already held and yields a
 * step for each, and RosterImporter::run carries the steps out through a writer. The parsing and
 * planning tests work on plain values, while the fixture tests write to a database file in a
 * temporary folder and read it back. The last test also checks that two other readers and writers
 * of rosters agree on that same file.
 */
#include <gtest/gtest.h>

#include "teams/GlobalTeamsManager.h"
#include "teams/RosterCSV.h"
#include "teams/RosterImportPlan.h"
#include "teams/RosterName.h"
#include "teams/TeamsAnalysisRoster.h"
#include "testing/RawSql.h"
#include "testing/TempDir.h"

using namespace vantorel;
using RosterCSV::Problem;
using RosterCSV::Row;

namespace {

// A refused text is reported without ending the test, and the empty table lets the loop go on to
// the next case. The check here matters for the heading-only case, whose expected table is empty
// too and would otherwise match.
RosterCSV::Table parsed(std::string_view text) {
    auto table = RosterCSV::parse(text);
    EXPECT_TRUE(table.has_value()) << text;
    return table.value_or(RosterCSV::Table{});
}

} // namespace

TEST(RosterCSV, ReadsHeadingsDelimitersAndRowsOfEveryForm) {
    struct Case {
        std::string text;
        // The first value of a row counts the rows kept, not the lines of the file. In the case
        // with a nameless row and a blank one after Ann, Bo still gets 1.
        std::vector<Row> rows;
        // What a problem carries depends on its kind: badJersey has the player's name and the cell
        // as written, noName has the rest of the row joined ("10, Guard"), and jerseyTwice has the
        // later player, the first holder and the shared number.
        std::vector<Problem> problems;
    };
    // A bad number costs the row its number, not its place in the table. 12.0 reads as 12 and -0
    // as 0, while 12.5, 100, -3 and a non-ASCII digit are refused. In the last row of that case
    // the comma of "1,000" splits the cell, so G gets 1 and the surplus cell is dropped. The byte
    // order mark is a literal of its own because a hex escape would otherwise swallow the F of
    // "First".
    const std::vector<Case> cases = {
        {"Name;Number;Position\nAnn;7;Guard\n", {{0, "Ann", 7, "Guard"}}, {}},
        {"\xEF\xBB\xBF" "First Name,Last Name,#\r\nAnn,Lee,#7\r\n", {{0, "Ann Lee", 7, std::nullopt}}, {}},
        {"Player,Nr,Role\n\"Lee, Ann\",12.0,PG\n", {{0, "Lee, Ann", 12, "PG"}}, {}},
        {"Nombre\tApellidos\tDorsal\tPuesto\nJosé\tPérez\t5\tBase\n", {{0, "José Pérez", 5, "Base"}}, {}},
        {"Prénom,Nom,N°\nAnn,,3\n", {{0, "Ann", 3, std::nullopt}}, {}},
        {"Name\nAnn\n", {{0, "Ann", std::nullopt, std::nullopt}}, {}},
        {"Name,Name,Number\nAnn,Bo,1\n", {{0, "Ann", 1, std::nullopt}}, {}},
        {"Name,Jersey #\nA,12.5\nB,100\nC,-3\nD,\xD9\xA3\nE,seven\nF,-0\nG,1,000\n",
         {{0, "A", std::nullopt, std::nullopt},
          {1, "B", std::nullopt, std::nullopt},
          {2, "C", std::nullopt, std::nullopt},
          {3, "D", std::nullopt, std::nullopt},
          {4, "E", std::nullopt, std::nullopt},
          {5, "F", 0, std::nullopt},
          {6, "G", 1, std::nullopt}},
         {{Problem::Kind::badJersey, "A", "12.5", 0},
          {Problem::Kind::badJersey, "B", "100", 0},
          {Problem::Kind::badJersey, "C", "-3", 0},
          {Problem::Kind::badJersey, "D", "\xD9\xA3", 0},
          {Problem::Kind::badJersey, "E", "seven", 0}}},
        {"Name,Number,Position\nAnn,4\n,10,Guard\n , \nBo,4\nCy,4\n",
         {{0, "Ann", 4, std::nullopt}, {1, "Bo", std::nullopt, std::nullopt}, {2, "Cy", std::nullopt, std::nullopt}},
         {{Problem::Kind::noName, "10, Guard", "", 0},
          {Problem::Kind::jerseyTwice, "Bo", "Ann", 4},
          {Problem::Kind::jerseyTwice, "Cy", "Ann", 4}}},
        {"Name\n", {}, {}},
    };
    for (const auto& c : cases) {
        const auto table = parsed(c.text);
        EXPECT_EQ(table.rows, c.rows) << c.text;
        EXPECT_EQ(table.problems, c.problems) << c.text;
    }
    // One comma against one semicolon is a tie, which the comma wins; below, two tabs beat one
    // semicolon.
    EXPECT_EQ(RosterCSV::delimiter("a,b;c"), ',');
    EXPECT_EQ(RosterCSV::delimiter("a;b\tc\td"), '\t');
    // "#7" is accepted in the table above, but a blank between the sign and the digits is not.
    EXPECT_EQ(RosterCSV::jersey("# 7"), std::nullopt);
    EXPECT_EQ(RosterCSV::jersey("+7"), 7);
}

TEST(RosterCSV, RefusesFilesWithoutRosterOrNameColumn) {
    EXPECT_EQ(RosterCSV::parse("").error().kind, RosterCSV::Failure::Kind::empty);
    // Blank lines alone count as an empty file, not as one that lacks a name column.
    EXPECT_EQ(RosterCSV::parse(" \n\t\n").error().kind, RosterCSV::Failure::Kind::empty);
    const auto noName = RosterCSV::parse("Team,Number\nA,1\n");
    ASSERT_FALSE(noName.has_value());
    EXPECT_EQ(noName.error().kind, RosterCSV::Failure::Kind::noNameColumn);
    EXPECT_EQ(noName.error().header, (std::vector<std::string>{"Team", "Number"}));
}

TEST(RosterImportPlan, MatchesNamesKeepsHeldNumbersAndFindsPositions) {
    using namespace RosterImportPlan;
    // Numbers 5 and 7 are taken before the import and Cy has none, so the rows below can ask for
    // held and free numbers.
    const std::vector<Existing> existing = {
        {"A", "Ann Lee", 5, "pos-sg"}, {"B", "Bo", 7, std::nullopt}, {"C", "Cy", std::nullopt, std::nullopt}};
    const std::vector<PositionOption> positions = {
        {"pos-pg", "PG", {"Point Guard", "Meneur", "Base", "Point Guard"}},
        {"pos-sg", "SG", {"Shooting Guard", "Arrière", "Escolta", "Shooting Guard"}},
        {"pos-x", "X", {"pg", "pg", "pg", "pg"}},
    };
    const std::vector<Row> rows = {
        {0, "ann  lee", 7, std::nullopt},   // swapped with Bo: both keep their numbers
        {1, "BO", 5, "pg"},                  // PG by code before the option named "pg"
        {2, "Cy", 12, "arriere"},            // a free number and a French name
        {3, "New", 5, "Wing"},               // 5 is Ann's
        {4, "Bo", std::nullopt, std::nullopt},
    };
    const auto plan = steps(rows, existing, positions);
    ASSERT_EQ(plan.size(), 5u);
    // Matching ignores case and doubled blanks, and the stored spelling wins over the file's.
    EXPECT_EQ(plan[0].name, "Ann Lee");
    // Ann's row asks for 7, which Bo holds at the start, so she keeps 5. With nothing else to
    // change, the step is Unchanged and carries a note.
    EXPECT_EQ(plan[0].jersey, 5);
    EXPECT_EQ(plan[0].kind, Kind{Unchanged{"A"}});
    ASSERT_EQ(plan[0].notes.size(), 1u);
    EXPECT_EQ(plan[0].notes[0].messageKey(), "Number %lld stays with %@.");
    EXPECT_EQ(plan[0].notes[0].arguments(), (std::vector<std::string>{"7", "Bo"}));
    EXPECT_EQ(plan[1].jersey, 7);
    EXPECT_EQ(plan[1].positionId, "pos-pg");
    // Bo is refused 5 in the same way, yet his new position alone makes this an Update.
    EXPECT_EQ(plan[1].kind, Kind{Update{"B"}});
    EXPECT_EQ(plan[2].jersey, 12);
    EXPECT_EQ(plan[2].positionId, "pos-sg");
    EXPECT_EQ(plan[2].kind, Kind{Update{"C"}});
    EXPECT_EQ(plan[3].kind, Kind{Add{}});
    // A new player has no earlier number to fall back on, so a refused one leaves the number
    // unset.
    EXPECT_EQ(plan[3].jersey, std::nullopt);
    // The refused number is noted first, then the position that matched no option.
    ASSERT_EQ(plan[3].notes.size(), 2u);
    EXPECT_EQ(plan[3].notes[1], (Note{Note::Kind::positionUnknown, 0, "Wing"}));
    EXPECT_EQ(plan[4].kind, Kind{Unchanged{"B"}});
}

namespace {

class RosterImportWrites : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse: the folder must exist before the
    // database opens and outlast it, and the team needs the sport's id.
    test::TempDir dir;
    GlobalTeamsManager teams{dir / "teams.db"};
    std::string sport = basketballSportTypeId(teams).value();
    std::string eagles = teams.createTeam("Eagles", std::nullopt, std::nullopt, sport, "#2979ff").value();

    std::string add(const std::string& name, std::optional<int64_t> number) {
        PlayerFields fields;
        fields.name = name;
        fields.jerseyNumber = number;
        // The imported rows have no nationality, so this value shows whether an update keeps
        // fields it was not given.
        fields.nationality = "FR";
        return teams.addPlayer(eagles, fields).value();
    }
    // Players are read afresh on each call, so a second import plans against what the first one
    // wrote. The plan and the writer share that one snapshot.
    RosterImporter::Outcome importRows(const std::vector<Row>& rows) {
        const auto players = teams.getPlayers(eagles);
        const auto existing = RosterImportPlan::existing(players);
        const auto plan = RosterImportPlan::steps(rows, existing, RosterImportPlan::positionOptions(teams, sport));
        GlobalRosterWriter writer(teams, players);
        return RosterImporter::run(plan, eagles, existing, writer);
    }
};

} // namespace

TEST_F(RosterImportWrites, NumbersMoveBetweenPlayersAndFailedRowsAreListed) {
    add("Ann", 5);
    add("Bo", 9);
    // Ann moves to a free number; a new row takes her old one after she freed it.
    const auto outcome = importRows({{0, "Ann", 6, "pg"}, {1, "Dee", 8, std::nullopt}, {2, "Bo", std::nullopt, std::nullopt}});
    // Dee is added, Ann is updated and Bo stays unchanged, with no failed rows.
    EXPECT_EQ(outcome, (RosterImporter::Outcome{1, 1, 1, {}}));
    const auto players = teams.getPlayers(eagles);
    ASSERT_EQ(players.size(), 3u);
    EXPECT_EQ(players[0].name, "Ann");
    EXPECT_EQ(players[0].jerseyNumber, 6);
    EXPECT_EQ(players[0].position->code, "PG");
    EXPECT_EQ(players[0].nationality, "FR") << "fields the file does not give stay";

    // A retired row holds 20: the update to 20 fails, and Ann keeps 6.
    ASSERT_EQ(test::executeRawSql(dir / "teams.db", "INSERT INTO players (player_id, team_id, name, jersey_number, "
                                                    "is_active, created_at, modified_at) VALUES ('R', '" +
                                                        eagles + "', 'Old', 20, 0, 0, 0)"),
              "");
    const auto failed = importRows({{0, "Ann", 20, std::nullopt}, {1, "Eve", std::nullopt, std::nullopt}});
    // The plan lets 20 through, since a number it knew to be held would have left Ann unchanged
    // with a note. The refusal comes from the write itself.
    EXPECT_EQ(failed.failed, (std::vector<std::string>{"Ann"}));
    // Eve comes after the failing row and is still added, so one failure does not stop the run.
    EXPECT_EQ(failed.added, 1);
    EXPECT_EQ(teams.getPlayers(eagles)[0].jerseyNumber, 6);
    EXPECT_EQ(importRows({{0, "Ann", std::nullopt, std::nullopt}}), (RosterImporter::Outcome{0, 0, 1, {}}));
}

TEST_F(RosterImportWrites, RosterNamesAndTheAnalysisRosterReadTheSameFile) {
    add("Ann", 5);
    TeamsAnalysisRoster roster(teams);
    Team bears{"BEARS-ID", "Bears", std::nullopt, std::nullopt, sport, "#10b981"};
    ASSERT_TRUE(roster.createTeam(bears));
    ASSERT_TRUE(roster.createPlayer("P-ID", "BEARS-ID", "Zed", 3));
    // Number 3 is already Zed's in this team, so a second player cannot take it.
    EXPECT_FALSE(roster.createPlayer("P-2", "BEARS-ID", "Other", 3));
    // Players of both teams are listed, and Zed comes first although Ann was added earlier.
    EXPECT_EQ(RosterName::allPlayers(teams),
              (std::vector<RosterName>{{"P-ID", "Zed", 3}, {teams.getPlayers(eagles)[0].id, "Ann", 5}}));
    EXPECT_EQ(nonEmptyTrimmed(" \n "), std::nullopt);
    EXPECT_EQ(nonEmptyTrimmed("  Eagles \t"), "Eagles");
    // Done last because it changes the shared file: the lookup is by exact case, so the lower-case
    // name is no longer found.
    ASSERT_TRUE(test::executeRawSql(dir / "teams.db", "UPDATE sport_types SET name = 'basketball' WHERE name = 'Basketball'").empty());
    EXPECT_EQ(basketballSportTypeId(teams), std::nullopt);
}
