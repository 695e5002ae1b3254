/*
 * Runs the teams manager against a real SQLite file in a temporary folder: seeding, migration of
 * an old file, players, positions, the active list, photos and a foreign database. Most tests act
 * through the manager and then check what it returns. Raw SQL on the same file sets up states such
 * as retired players, or looks at rows the manager does not list. Results carry either a value or
 * an error, so value() is used where a step has to succeed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sqlite3.h>

#include "teams/GlobalTeamsManager.h"
#include "testing/RawSql.h"
#include "testing/TempDir.h"

using namespace vantorel;
using vantorel::test::executeRawSql;

namespace {

// Opens its own connection and returns the first column of the first row. The result stays -1 when
// the query fails or has no row, so a broken query cannot pass for a count of zero.
int64_t countOf(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* st = nullptr;
    int64_t n = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

// GoogleTest builds a new fixture for each test, so each starts without a database file. The
// folder must be declared before the file path, which is built from it.
class TeamsDatabase : public ::testing::Test {
protected:
    test::TempDir dir;
    std::filesystem::path file = dir / "teams.db";

    // Gives an empty id when the sport is missing.
    std::string basketball(GlobalTeamsManager& teams) {
        for (const auto& sport : teams.getSportTypes())
            if (sport.name == "Basketball") return sport.id;
        return {};
    }
    std::string team(GlobalTeamsManager& teams, const std::string& name) {
        return teams.createTeam(name, std::nullopt, std::nullopt, basketball(teams), "#2979ff").value();
    }
    static PlayerFields named(std::string name, std::optional<int64_t> number = std::nullopt) {
        PlayerFields fields;
        fields.name = std::move(name);
        fields.jerseyNumber = number;
        return fields;
    }
};

} // namespace

// The inner scope closes the first manager, so the second one opens a file that is already seeded.
// The totals must equal one seeding: 7 + 15 = 22 positions, not 44.
TEST_F(TeamsDatabase, NewFileHoldsTheSeededSportsAndARestartAddsNothing) {
    {
        GlobalTeamsManager teams(file);
        const auto sports = teams.getSportTypes();
        ASSERT_EQ(sports.size(), 2u);
        EXPECT_EQ(sports[0].name, "Basketball");
        EXPECT_EQ(sports[1].name, "Football/Soccer");
        const auto groups = teams.getPositionGroups(sports[0].id);
        ASSERT_EQ(groups.size(), 3u);
        EXPECT_EQ(groups[0].name, "Guards");
        EXPECT_EQ(groups[2].color, "ff5252");
        const auto positions = teams.getPositions(sports[0].id);
        ASSERT_EQ(positions.size(), 7u);
        EXPECT_EQ(positions.front().code, "PG");
        EXPECT_EQ(positions.back().code, "C");
        EXPECT_EQ(teams.getPositions(sports[1].id).size(), 15u);
        EXPECT_TRUE(teams.hasActiveListColumn());
    }
    GlobalTeamsManager again(file);
    EXPECT_EQ(countOf(file, "SELECT COUNT(*) FROM sport_types"), 2);
    EXPECT_EQ(countOf(file, "SELECT COUNT(*) FROM position_groups"), 7);
    EXPECT_EQ(countOf(file, "SELECT COUNT(*) FROM positions"), 22);
}

// The old tables split the name in two, require a jersey number and know no sports or active list.
// One constructor call has to bring all of that up to date and keep the rows.
TEST_F(TeamsDatabase, AnOldFileMigratesInOneStart) {
    ASSERT_EQ(executeRawSql(file, R"SQL(
        CREATE TABLE teams (team_id TEXT PRIMARY KEY, name TEXT NOT NULL, short_name TEXT, organization TEXT,
            primary_color TEXT DEFAULT '#2979ff', secondary_color TEXT, logo_path TEXT, notes TEXT,
            created_at INTEGER NOT NULL, modified_at INTEGER NOT NULL, UNIQUE(name, organization));
        CREATE TABLE players (player_id TEXT PRIMARY KEY, team_id TEXT NOT NULL, first_name TEXT NOT NULL,
            last_name TEXT NOT NULL, jersey_number INTEGER NOT NULL, height_cm INTEGER, weight_kg INTEGER,
            date_of_birth TEXT, nationality TEXT, dominant_foot TEXT, photo_path TEXT, color_indicator TEXT,
            notes TEXT, is_active INTEGER DEFAULT 1, created_at INTEGER NOT NULL, modified_at INTEGER NOT NULL,
            UNIQUE(team_id, jersey_number));
        INSERT INTO teams (team_id, name, created_at, modified_at) VALUES ('T1', 'Eagles', 0, 0);
        INSERT INTO players (player_id, team_id, first_name, last_name, jersey_number, created_at, modified_at)
            VALUES ('P1', 'T1', 'Ann', '', 4, 0, 0), ('P2', 'T1', 'Bo', 'Lee', 9, 0, 0);
    )SQL"),
              "");
    GlobalTeamsManager teams(file);
    const auto sports = teams.getSportTypes();
    ASSERT_EQ(sports.size(), 1u) << "seeding skips once the migration added Basketball";
    EXPECT_EQ(sports[0].name, "Basketball");
    // Only the seven Basketball positions, as the full seeding of 22 did not run.
    EXPECT_EQ(countOf(file, "SELECT COUNT(*) FROM positions"), 7);
    const auto list = teams.getTeams();
    ASSERT_EQ(list.size(), 1u);
    // The old team had no sport, so the migration gave it the one it added.
    EXPECT_EQ(list[0].sportTypeId, sports[0].id);
    const auto players = teams.getPlayers("T1");
    ASSERT_EQ(players.size(), 2u);
    // Ann's last name was empty, so joining the two parts must not leave a trailing space. Bo and
    // Lee are joined with one.
    EXPECT_EQ(players[0].name, "Ann");
    EXPECT_EQ(players[1].name, "Bo Lee");
    EXPECT_TRUE(players[0].onActiveList);
    EXPECT_TRUE(teams.addPlayer("T1", named("No Number")).has_value()) << "the number became optional";
    // The new file's column order: on_active_list last.
    EXPECT_EQ(countOf(file, "SELECT cid FROM pragma_table_info('players') WHERE name = 'on_active_list'"), 16);
}

TEST_F(TeamsDatabase, NumbersOfRetiredAndActivePlayers) {
    GlobalTeamsManager teams(file);
    const auto eagles = team(teams, "Eagles");
    // With is_active 0 this player holds number 10 but does not show up in getPlayers.
    ASSERT_EQ(executeRawSql(file, "INSERT INTO players (player_id, team_id, name, jersey_number, is_active, "
                                  "created_at, modified_at) VALUES ('RETIRED', '" + eagles + "', 'Old', 10, 0, 0, 0)"),
              "");
    // A retired holder does not block the number: his becomes NULL and the new player gets 10.
    const auto ten = teams.addPlayer(eagles, named("New Ten", 10));
    ASSERT_TRUE(ten.has_value()) << ten.error().text;
    EXPECT_EQ(countOf(file, "SELECT COUNT(*) FROM players WHERE player_id = 'RETIRED' AND jersey_number IS NULL"), 1)
        << "the retired player keeps his row and gives up the number";

    // This time the holder is active, so the same number is refused and no row is added.
    const auto clash = teams.addPlayer(eagles, named("Other Ten", 10));
    ASSERT_FALSE(clash.has_value());
    EXPECT_EQ(clash.error(), TeamsError::numberTaken(10));
    EXPECT_EQ(clash.error().message("en"), "Number 10 is already taken by another player of this team.");
    EXPECT_EQ(teams.getPlayers(eagles).size(), 1u);

    // A failed insert takes the released number back to the retired player.
    ASSERT_EQ(executeRawSql(file, "UPDATE players SET jersey_number = 12 WHERE player_id = 'RETIRED'"), "");
    // Number 12 is free to take from the retired player, but the id passed last already belongs to
    // New Ten, so the insert fails after the release. Both steps have to be undone together, or
    // the retired player would lose 12 for nothing. The error must also not be reported as a
    // number clash.
    const auto sameId = teams.addPlayer(eagles, named("Dup", 12), *ten);
    ASSERT_FALSE(sameId.has_value());
    EXPECT_FALSE(sameId.error().isJerseyNumberTaken());
    EXPECT_EQ(countOf(file, "SELECT jersey_number FROM players WHERE player_id = 'RETIRED'"), 12);

    // Several players of one team may go without a number, as SQLite's UNIQUE treats NULLs as
    // different from each other.
    EXPECT_TRUE(teams.addPlayer(eagles, named("No Number A")).has_value());
    EXPECT_TRUE(teams.addPlayer(eagles, named("No Number B")).has_value());
    // Numbers are unique within a team, so Bears can have a 10 of their own.
    EXPECT_TRUE(teams.addPlayer(team(teams, "Bears"), named("Ten Elsewhere", 10)).has_value());
    const auto players = teams.getPlayers(eagles);
    ASSERT_EQ(players.size(), 3u);
    EXPECT_EQ(players[0].name, "New Ten");
    // Players without a number are listed after those with one.
    EXPECT_FALSE(players[2].jerseyNumber.has_value());
}

TEST_F(TeamsDatabase, UpdatesRefuseUnknownIdsTakenNumbersAndNumbersPast32Bits) {
    GlobalTeamsManager teams(file);
    const auto eagles = team(teams, "Eagles");
    const auto ann = teams.addPlayer(eagles, named("Ann", 5)).value();
    teams.addPlayer(eagles, named("Bo", 7)).value();
    EXPECT_EQ(teams.updatePlayer("nobody", named("X")).error().text, "No such record");
    EXPECT_EQ(teams.updatePlayer(ann, named("Ann", 7)).error(), TeamsError::numberTaken(7));
    // 2^33 does not fit in 32 bits, and its low 32 bits are all zero. Cutting it down would store
    // number 0, so it is refused instead.
    EXPECT_FALSE(teams.updatePlayer(ann, named("Ann", int64_t{1} << 33)).has_value());
    EXPECT_FALSE(teams.addPlayer(eagles, named("Big", int64_t{1} << 33)).has_value());
    auto fields = named("Ann Lee", 8);
    fields.heightCm = 180;
    fields.notes = "left-handed";
    ASSERT_TRUE(teams.updatePlayer(ann, fields).has_value());
    const auto players = teams.getPlayers(eagles);
    // The list follows the numbers: Bo keeps 7, and Ann has moved from 5 to 8.
    EXPECT_EQ(players[0].name, "Bo");
    EXPECT_EQ(players[1].name, "Ann Lee");
    EXPECT_EQ(players[1].heightCm, 180);
    EXPECT_EQ(players[1].notes, "left-handed");
}

TEST_F(TeamsDatabase, PositionGroupsAndPositionsAreAddedAndListedByGroupAndDuplicatesRefused) {
    GlobalTeamsManager teams(file);
    const std::string basketball = teams.getSportTypes().front().id;
    const auto wings = teams.createPositionGroup(basketball, "Wings", "00c853", 5);
    ASSERT_TRUE(wings.has_value());
    // The new id must hold no lower-case letters. The cast is needed because islower is undefined
    // for negative char values.
    EXPECT_TRUE(std::ranges::none_of(*wings, [](char c) { return std::islower(static_cast<unsigned char>(c)); }));
    // W2 goes in before W1, so the list below can come out right only by the order number, not by
    // insertion.
    ASSERT_TRUE(teams.createPosition(*wings, "W2", "Second Wing", 2).has_value());
    ASSERT_TRUE(teams.createPosition(*wings, "W1", "First Wing", 1).has_value());
    const auto ofGroup = teams.getPositionsOfGroup(*wings);
    ASSERT_EQ(ofGroup.size(), 2u);
    EXPECT_EQ(ofGroup[0].code, "W1");
    EXPECT_EQ(ofGroup[1].name, "Second Wing");
    EXPECT_EQ(teams.getPositionGroups(basketball).back().name, "Wings");
    // Seven seeded positions and the two new ones.
    EXPECT_EQ(teams.getPositions(basketball).size(), 9u);
    // The seeded Guards hold three positions.
    EXPECT_EQ(teams.getPositionsOfGroup(teams.getPositionGroups(basketball)[0].id).size(), 3u);
    EXPECT_TRUE(teams.getPositionsOfGroup("no-such-group").empty());

    // A second group of one name in a sport, a second code in a group: SQLite's own refusal.
    const auto sameGroup = teams.createPositionGroup(basketball, "Wings", "ffffff", 6);
    // A different color and order number do not make the group a new one; the name within the
    // sport decides.
    ASSERT_FALSE(sameGroup.has_value());
    EXPECT_NE(sameGroup.error().text.find("UNIQUE"), std::string::npos) << sameGroup.error().text;
    const auto sameCode = teams.createPosition(*wings, "W1", "Again", 3);
    ASSERT_FALSE(sameCode.has_value());
    EXPECT_NE(sameCode.error().text.find("UNIQUE"), std::string::npos) << sameCode.error().text;
    EXPECT_FALSE(teams.createPosition(*wings, "W3", "Far", int64_t{1} << 33).has_value());
    // None of the refused positions left a row behind.
    EXPECT_EQ(teams.getPositionsOfGroup(*wings).size(), 2u);
}

// Five players are added and two may come back: an empty note counts as none, and a retired player
// is left out even with a note. The order is by name across teams, so Abe of the Bears precedes
// Zed, who was added first.
TEST_F(TeamsDatabase, PlayersWithNotesComeFromEveryTeamByNameWithTheirTeam) {
    GlobalTeamsManager teams(file);
    const auto eagles = team(teams, "Eagles");
    const auto bears = team(teams, "Bears");
    auto noted = [](std::string name, std::optional<std::string> notes) {
        PlayerFields fields = named(std::move(name));
        fields.notes = std::move(notes);
        return fields;
    };
    ASSERT_TRUE(teams.addPlayer(eagles, noted("Zed", "quick first step")).has_value());
    ASSERT_TRUE(teams.addPlayer(bears, noted("Abe", "boxes out")).has_value());
    ASSERT_TRUE(teams.addPlayer(bears, noted("Empty", "")).has_value());
    ASSERT_TRUE(teams.addPlayer(eagles, noted("None", std::nullopt)).has_value());
    const auto retired = teams.addPlayer(eagles, noted("Gone", "retired now")).value();
    ASSERT_EQ(executeRawSql(file, "UPDATE players SET is_active = 0 WHERE player_id = '" + retired + "'"), "");
    const auto players = teams.getPlayersWithNotes();
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(players[0].name, "Abe");
    EXPECT_EQ(players[0].teamId, bears);
    EXPECT_EQ(players[0].notes, "boxes out");
    EXPECT_EQ(players[1].name, "Zed");
    EXPECT_EQ(players[1].teamId, eagles);
}

TEST_F(TeamsDatabase, TeamsAreCachedOrderedByBytesAndUniquePerOrganization) {
    GlobalTeamsManager teams(file);
    EXPECT_TRUE(teams.getTeams().empty());
    const auto sport = basketball(teams);
    teams.createTeam("ants", std::nullopt, std::nullopt, sport, "2979ff").value();
    teams.createTeam("Bears", std::nullopt, "Club", sport, "#10b981").value();
    // The name is taken only within an organization, so Bears without one can stand beside Bears
    // of "Club".
    EXPECT_TRUE(teams.createTeam("Bears", std::nullopt, std::nullopt, sport, "#10b981").has_value());
    const auto again = teams.createTeam("Bears", "B", "Club", sport, "#10b981");
    ASSERT_FALSE(again.has_value());
    EXPECT_NE(again.error().text.find("UNIQUE"), std::string::npos);
    auto list = teams.getTeams();
    ASSERT_EQ(list.size(), 3u);
    // Upper case comes first in byte order: B is 0x42 and a is 0x61. Ignoring case would put
    // "ants" at the top.
    EXPECT_EQ(list[0].name, "Bears");
    EXPECT_EQ(list[2].name, "ants");
    // This change goes past the manager, so its cached list still shows the old color.
    ASSERT_EQ(executeRawSql(file, "UPDATE teams SET primary_color = NULL"), "");
    EXPECT_EQ(teams.getTeams()[0].primaryColor, "#10b981") << "cached";
    // Even a rename that finds no team drops the cache, and so the next read sees the NULL.
    EXPECT_EQ(teams.renameTeam("none", "X", std::nullopt).error().text, "No such record");
    EXPECT_EQ(teams.getTeams()[0].primaryColor, "#2979ff") << "read again after a rename, NULL read as the default";
    ASSERT_TRUE(teams.renameTeam(list[2].id, "Ants", "A").has_value());
    EXPECT_EQ(teams.getTeams()[0].name, "Ants");
}

TEST_F(TeamsDatabase, ActiveListChangesAllOrNone) {
    GlobalTeamsManager teams(file);
    const auto eagles = team(teams, "Eagles");
    const auto a = teams.addPlayer(eagles, named("A", 1)).value();
    const auto b = teams.addPlayer(eagles, named("B", 2)).value();
    // An empty list of players is a success with nothing to do.
    EXPECT_TRUE(teams.setOnActiveList(false, {}).has_value());
    // The first id exists and the second does not, so a change already made to A has to be taken
    // back.
    EXPECT_EQ(teams.setOnActiveList(false, {a, "missing"}).error().text, "No such record");
    EXPECT_TRUE(teams.getPlayers(eagles)[0].onActiveList);
    // A is given twice. A repeated id must not be mistaken for a missing one, for instance by
    // comparing the number of rows with the number of ids.
    ASSERT_TRUE(teams.setOnActiveList(false, {a, a, b}).has_value());
    for (const auto& player : teams.getPlayers(eagles)) EXPECT_FALSE(player.onActiveList);
}

TEST_F(TeamsDatabase, PhotosLiveBesideTheFileAndGoWithTheirPlayersAndTeams) {
    GlobalTeamsManager teams(file);
    const auto eagles = team(teams, "Eagles");
    const auto ann = teams.addPlayer(eagles, named("Ann", 1)).value();
    const auto bo = teams.addPlayer(eagles, named("Bo", 2)).value();
    ASSERT_TRUE(teams.savePlayerPhoto(ann, "first").has_value());
    // Both saves use the same file name, so the second photo replaces the first.
    ASSERT_TRUE(teams.savePlayerPhoto(ann, "second").has_value());
    ASSERT_TRUE(teams.savePlayerPhoto(bo, "bo").has_value());
    auto players = teams.getPlayers(eagles);
    // The row stores just the file name; photoURL turns it into a full path.
    EXPECT_EQ(players[0].photoPath, ann + ".jpg");
    const auto photo = teams.photoURL(players[0]);
    ASSERT_TRUE(photo.has_value());
    std::ifstream in(*photo);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes, "second");

    // An unknown player must fail without leaving a photo file that no row refers to.
    EXPECT_EQ(teams.savePlayerPhoto("ghost", "x").error().text, "No such record");
    EXPECT_FALSE(std::filesystem::exists(teams.photoFolder() / "ghost.jpg"));
    PlayerInfo climbing;
    // Followed as written, this path would leave the photo folder, so photoURL gives nothing.
    climbing.photoPath = "../teams.db";
    EXPECT_FALSE(teams.photoURL(climbing).has_value());

    ASSERT_TRUE(teams.removePlayerPhoto(bo).has_value());
    EXPECT_FALSE(std::filesystem::exists(teams.photoFolder() / (bo + ".jpg")));
    // Deleting an unknown player succeeds, unlike updating one.
    EXPECT_TRUE(teams.deletePlayer("nobody").has_value());

    // Fills the cache, so the empty list below shows that deleteTeam drops it.
    teams.getTeams();
    ASSERT_TRUE(teams.deleteTeam(eagles).has_value());
    EXPECT_TRUE(teams.getTeams().empty());
    EXPECT_TRUE(teams.getPlayers(eagles).empty());
    // Ann's photo was still there before the team was deleted, so it must have gone along with
    // her.
    EXPECT_FALSE(std::filesystem::exists(teams.photoFolder() / (ann + ".jpg")));
}

TEST(TeamsNumbers, FirstFreeNumberSkipsTakenOnes) {
    // Counting starts at the first argument: 0 and 1 are taken, so 2 is returned and 3 is not
    // reached.
    EXPECT_EQ(firstFreeNumber(0, {0, 1, 3}), 2);
    EXPECT_EQ(firstFreeNumber(5, {}), 5);
}

TEST_F(TeamsDatabase, AnotherProgramsDatabaseUnderTheNameIsLeftUnchanged) {
    ASSERT_EQ(executeRawSql(file, "CREATE TABLE invoices (id INTEGER PRIMARY KEY, total REAL); "
                                  "INSERT INTO invoices (total) VALUES (12.5);"),
              "");
    // The whole file is kept as bytes, since a switch to write-ahead logging alone would change
    // its header without adding a table.
    std::ifstream before(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(before)), {});
    {
        GlobalTeamsManager teams(file);
        // The constructor does not throw on a foreign file: reads then come back empty and writes
        // fail.
        EXPECT_TRUE(teams.getSportTypes().empty());
        EXPECT_FALSE(teams.createTeam("Team", std::nullopt, std::nullopt, "sport", "#2979ff"));
    }
    // Read after the manager is gone, so anything it wrote on closing would show up too.
    std::ifstream after(file, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), bytes) << "no tables added, no journal mode";
    EXPECT_FALSE(std::filesystem::exists(dir / "teams.db-wal"));
}
