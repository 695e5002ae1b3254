/*
 * Checks what is gathered around playlist clips, meaning the moment that fits a clip, the layers
 * of overlapping moments, players, outcome and quarter, and how players are linked to moments.
 * Clips, moments and layers are placed with fixture helpers at chosen millisecond times, then read
 * through f.db(). Player details come from the static hook DatabaseManager::teamPlayers, which
 * ClipTeamRoster fills for the length of a test, while getActivePlayers is tested against rows in
 * the project file. The last test compares the joined clip query with a plain scan over the
 * moments, so that faster lookups cannot change the result.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "PlaylistStorageFixture.h"

using namespace vantorel;
using namespace vantorel::test;
using testing::ElementsAre;
using testing::UnorderedElementsAre;

namespace {

constexpr const char* kJordanId = "11111111-2222-3333-4444-555555555555";
// The letters matter: this id comes back in upper case, which the digits-only id above could not
// show.
constexpr const char* kSamId = "aaaaaaaa-2222-3333-4444-555555555555";

// A teams database stand-in with two active players, removed again at the end.
struct ClipTeamRoster {
    // The hook is static and thus shared by every DatabaseManager in the process, so tests that
    // need names create this object before they ask for players.
    ClipTeamRoster() {
        DatabaseManager::teamPlayers = [] {
            PlayerInfo jordan;
            jordan.id = kJordanId;
            jordan.name = "Jordan";
            jordan.jerseyNumber = 23;
            // Of these values, the third one, PG, is what the tests see as the player's position.
            jordan.position = Position{"p", "g", "PG", "Point guard", 0};
            PlayerInfo sam;
            sam.id = kSamId;
            sam.name = "Sam";
            sam.notes = "left-handed";
            return std::vector<PlayerInfo>{jordan, sam};
        };
    }
    // Clears the hook instead of putting an earlier one back, so two of these objects must not be
    // alive together: the end of one would empty the roster of the other.
    ~ClipTeamRoster() { DatabaseManager::teamPlayers = nullptr; }
};

} // namespace

TEST(PlaylistClips, RowsCarryTheCoveringMomentTheirLayersPlayersOutcomeAndQuarter) {
    StorageFixture f;
    ClipTeamRoster roster;
    f.addClip("c1", 10000, 20000);
    f.addMoment("exact", 10000, 20000);
    f.addMoment("wide", 9000, 21000);
    // The outcome is taken from the first layer that names a result. "Defense" and "Other" are
    // passed over, and "Missed" at 3 comes before "Made" at 4.
    f.addLayer("l1", "wide", "Defense", 1);
    f.addLayer("l2", "exact", "Other", 2);
    f.addLayer("l3", "exact", "Missed", 3);
    f.addLayer("l4", "exact", "Made", 4);
    ASSERT_TRUE(f.db().addPlayerToMoment("exact", kJordanId));
    // The link is accepted for an id that no team knows, but the row lists one player, because ids
    // without a roster entry are dropped on reading.
    ASSERT_TRUE(f.db().addPlayerToMoment("exact", "not-in-any-team"));
    // The tag array mixes a string with a number. It reads as no tags at all, not as the one valid
    // string, and NULL notes read as empty text.
    execute(f.file(), "UPDATE clips SET notes = NULL, tags = '[\"a\",2]'");

    // A repeated id gives one row and an unknown id gives none, so the result can be shorter than
    // the list asked for.
    const auto rows = f.db().getPlaylistClipsWithMetadata({"c1", "c1", "missing"});
    ASSERT_EQ(rows.size(), 1u);
    const auto& row = rows[0];
    ASSERT_TRUE(row.moment);
    EXPECT_EQ(row.moment->id, "exact");
    // Layers are collected from both moments that overlap the clip, although just "exact" is
    // reported as its moment.
    EXPECT_EQ(row.layers.size(), 4u);
    EXPECT_EQ(row.outcome, "Missed");
    EXPECT_EQ(row.quarter, 1);
    EXPECT_EQ(row.clip.notes, "");
    EXPECT_TRUE(row.clip.tags.empty());
    EXPECT_FALSE(row.clip.modifiedAt);
    ASSERT_EQ(row.players.size(), 1u);
    EXPECT_EQ(row.players[0].name, "Jordan");
    EXPECT_EQ(row.players[0].position, "PG");
    EXPECT_EQ(row.players[0].number, 23);
    EXPECT_FALSE(row.override);
    EXPECT_TRUE(f.db().getPlaylistClipsWithMetadata({}).empty());
}

TEST(PlaylistClips, CoveringMomentPrefersExactThenOpenThenNearest) {
    StorageFixture f;
    struct Case {
        std::string name;
        // Each tuple holds id, start and end, where a missing end means the moment is still open.
        std::vector<std::tuple<std::string, int64_t, std::optional<int64_t>>> moments;
        int64_t start, end;
        std::optional<std::string> expected;
    };
    // For the slack cases the clip runs from 0 to 100000. A moment from 20000 to 60000 misses its
    // edges by 20000 and 40000, together 60000, and is accepted; ending at 59999 makes it 60001
    // and nothing is found. In the tie both moments miss by 1000 in total, so the earlier start
    // decides.
    const std::vector<Case> cases = {
        {"exact", {{"B", 9000, 21000}, {"A", 10000, 20000}}, 10000, 20000, "A"},
        {"open", {{"B", 9000, 21000}, {"O", 10000, std::nullopt}}, 10000, 20000, "O"},
        {"inner beats outer", {{"W", 5000, 25000}, {"I", 12000, 18000}}, 10000, 20000, "I"},
        {"partial overlap", {{"P", 12000, 90000}}, 10000, 20000, std::nullopt},
        {"slack at the limit", {{"S", 20000, 60000}}, 0, 100000, "S"},
        {"slack past the limit", {{"S", 20000, 59999}}, 0, 100000, std::nullopt},
        {"tie takes the earlier", {{"Y", 9000, 20000}, {"X", 10000, 21000}}, 10000, 20000, "Y"},
    };
    int game = 0;
    for (const auto& c : cases) {
        // A game for each case keeps the moments of one case from being candidates in the next.
        // Numbering from 100 avoids the ids G1 and G2 used elsewhere, and the game id is put
        // before each moment id because letters such as B and S recur.
        const std::string gameId = "G" + std::to_string(100 + game++);
        execute(f.file(), "INSERT INTO games (game_id, project_id, game_date, created_at, modified_at) VALUES ('" +
                              gameId + "', 'P1', 0, 0, 0)");
        for (const auto& [id, start, end] : c.moments) f.addMoment(gameId + id, start, end, "Shot", gameId);
        const auto found = f.db().coveringMoment(gameId, c.start, c.end);
        if (c.expected) {
            ASSERT_TRUE(found) << c.name;
            EXPECT_EQ(found->id, gameId + *c.expected) << c.name;
        } else {
            EXPECT_FALSE(found) << c.name;
        }
    }
    // A partly overlapping moment still lends its layers.
    f.addMoment("part", 12000, 90000, "Shot", "G1");
    f.addLayer("pl", "part", "Made", 1);
    f.addClip("c", 10000, 20000);
    const auto rows = f.db().getPlaylistClipsWithMetadata({"c"});
    ASSERT_EQ(rows.size(), 1u);
    // Picking the moment and gathering the layers follow different rules. The range 12000 to 90000
    // fits the clip too badly to be its moment, yet it overlaps the clip, so its layer still
    // supplies the outcome.
    EXPECT_FALSE(rows[0].moment);
    EXPECT_EQ(rows[0].outcome, "Made");
    EXPECT_TRUE(rows[0].players.empty());
}

// Twelve minutes are 720000 ms, and the quarter is the number of full blocks plus one, held
// between 1 and 4. A start of 720000 gives 2; 3000000 would give 5 and is held at 4, and a
// negative start counts as the first quarter.
TEST(PlaylistClips, QuarterBoundariesFallOnTwelveMinutes) {
    for (const auto& [start, quarter] : std::vector<std::pair<int64_t, int64_t>>{
             {-5, 1}, {719999, 1}, {720000, 2}, {1440000, 3}, {2160000, 4}, {3000000, 4}})
        EXPECT_EQ(DatabaseManager::quarter(start), quarter) << start;
}

TEST(PlaylistClips, ListsLongerThanTheParameterLimitAreReadInChunks) {
    StorageFixture f;
    // Passing -1 to sqlite3_limit reads the limit without changing it. The value is kept so that
    // the end of the test can put it back.
    const int limit = onConnection(f.file(), [](sqlite3* db) { return sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, -1); });
    // With ten parameters per statement, 25 clip ids need at least three statements; one statement
    // for the whole list would fail.
    onConnection(f.file(), [](sqlite3* db) { return sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, 10); });
    std::vector<std::string> ids;
    for (int i = 0; i < 25; ++i) {
        ids.push_back("c" + std::to_string(i));
        f.addClip(ids.back(), i * 1000, i * 1000 + 500);
    }
    const auto rows = f.db().getPlaylistClipsWithMetadata(ids);
    EXPECT_EQ(rows.size(), 25u);

    // The moment shares its start of 24000 with c24, the last clip of the list, so a match must
    // come from the final chunk.
    f.addMoment("m", 24000, 24500);
    Moment moment;
    moment.gameId = "G1";
    moment.startTimestampMs = 24000;
    moment.endTimestampMs = 24500;
    Playlist holder;
    holder.id = "holder";
    holder.clipIds = ids;
    EXPECT_THAT(f.db().playlistIdsContaining({moment}, {holder}), ElementsAre("holder"));
    // Despite its name, the call answers whether the moment has at least one of the listed
    // players. Repeated ids that match nobody give false.
    EXPECT_TRUE(f.db().countMomentPlayers("m", std::vector<std::string>(30, "nobody")) == false);
    // The linked player is the last of the thirty ids below, so stopping after the first chunk
    // would miss it.
    ASSERT_TRUE(f.db().addPlayerToMoment("m", "p29"));
    std::vector<std::string> many;
    for (int i = 0; i < 30; ++i) many.push_back("p" + std::to_string(i));
    EXPECT_TRUE(f.db().countMomentPlayers("m", many));
    onConnection(f.file(), [&](sqlite3* db) { return sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, limit); });
}

TEST(PlaylistClips, PlaylistsContainingMomentsMatchByGameAndStart) {
    StorageFixture f;
    f.addClip("c1", 1000, 2000);
    f.addClip("c2", 5000, 9000);
    Moment closed;
    closed.gameId = "G1";
    closed.startTimestampMs = 5000;
    closed.endTimestampMs = 6000; // end times are not compared
    // Starts exactly where c1 does but has no end, which is what keeps it from matching.
    Moment open = closed;
    open.startTimestampMs = 1000;
    open.endTimestampMs.reset();
    Playlist a;
    a.id = "A";
    a.clipIds = {"c2", "c2", "c1"};
    Playlist b;
    b.id = "B";
    b.clipIds = {"c1"};
    // B holds c1, which starts at 1000 like the open moment, and is still not returned, because
    // moments without an end are passed over. A is found through c2 at 5000 and is listed once
    // although it holds c2 twice.
    EXPECT_THAT(f.db().playlistIdsContaining({closed, open}, {a, b}), ElementsAre("A"));
    EXPECT_TRUE(f.db().playlistIdsContaining({open}, {a, b}).empty());
    EXPECT_TRUE(f.db().playlistIdsContaining({}, {a}).empty());
}

TEST(MomentPlayers, LinksAreKeptOnceAndReplacedAllOrNothing) {
    StorageFixture f;
    ClipTeamRoster roster;
    f.addMoment("m", 0, 1000);
    EventRecorder recorder;
    ASSERT_TRUE(f.db().addPlayerToMoment("m", kJordanId));
    // Adding the same player again succeeds without a second row.
    ASSERT_TRUE(f.db().addPlayerToMoment("m", kJordanId));
    EXPECT_EQ(f.count("moment_players"), 1);
    EXPECT_TRUE(recorder.contains(std::string("Added player ") + kJordanId + " to moment m"));

    // A repeated id in the new list is an error and is not merged. The insert fails after the old
    // links were due to be replaced, so Jordan still being linked shows that the whole replacement
    // was rolled back.
    const auto twice = f.db().attachPlayersToMoment("m", {kSamId, kSamId});
    ASSERT_FALSE(twice);
    EXPECT_EQ(twice.error().kind, DatabaseError::Kind::insertFailed);
    EXPECT_THAT(f.db().getPlayersForMoment("m").at(0).name, "Jordan");

    ASSERT_TRUE(f.db().attachPlayersToMoment("m", {kSamId}));
    const auto players = f.db().getPlayersForMoment("m");
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(players[0].name, "Sam");
    // The link was made with lower-case letters; the id handed back is in upper case. Code
    // comparing ids must allow for that.
    EXPECT_EQ(players[0].id, "AAAAAAAA-2222-3333-4444-555555555555");
    EXPECT_EQ(players[0].notes, "left-handed");
    EXPECT_EQ(players[0].position, "");

    // An empty list clears the moment's links.
    ASSERT_TRUE(f.db().attachPlayersToMoment("m", {}));
    EXPECT_EQ(f.count("moment_players"), 0);
    // Removing a link that does not exist succeeds, and the log tells it apart by its count of 0
    // rows.
    ASSERT_TRUE(f.db().removePlayerFromMoment("m", kSamId));
    EXPECT_TRUE(recorder.contains(std::string("Removed player ") + kSamId + " from moment m (0 rows affected)"));
}

TEST(MomentPlayers, QueriesByPlayerAndByClipRange) {
    StorageFixture f;
    execute(f.file(), "INSERT INTO games (game_id, project_id, game_date, created_at, modified_at) "
                      "VALUES ('G2', 'P1', 0, 0, 0)");
    // Added before the earlier moment, so the order of the result has to come from the start time.
    f.addMoment("late", 5000, 6000);
    f.addMoment("early", 1000, 2000);
    // Same times as "early" but in another game, to show which calls look at the game and which do
    // not.
    f.addMoment("other", 1000, 2000, "Shot", "G2");
    f.addLayer("l", "early", "Result", 1);
    for (const char* m : {"late", "early", "other"}) ASSERT_TRUE(f.db().addPlayerToMoment(m, "P"));
    const auto moments = f.db().getMomentsForPlayer("P", "G1");
    ASSERT_EQ(moments.size(), 2u);
    EXPECT_EQ(moments[0].id, "early");
    EXPECT_EQ(moments[0].layers.size(), 1u);
    EXPECT_THAT(f.db().getMomentIdsForPlayer("P"), UnorderedElementsAre("early", "late", "other"));
    // An empty list means no restriction by player, so the answer is true.
    EXPECT_TRUE(f.db().countMomentPlayers("late", {}));
    EXPECT_FALSE(f.db().countMomentPlayers("late", {"Q"}));
    EXPECT_TRUE(f.db().countMomentPlayers("late", {"Q", "P"}));

    f.addClip("c", 1000, 2000);
    // The clip covers 1000 to 2000 in G1, so the link of "early" goes. "other" has the same times
    // and keeps its link because it belongs to G2.
    ASSERT_TRUE(f.db().removePlayerFromClipMoments("P", "c", "G1"));
    EXPECT_EQ(f.count("moment_players WHERE moment_id = 'early'"), 0);
    EXPECT_EQ(f.count("moment_players WHERE moment_id = 'other'"), 1);
    const auto missing = f.db().removePlayerFromClipMoments("P", "nope", "G1");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().detail, "Clip not found");
    ASSERT_TRUE(f.db().deleteMomentPlayers("late"));
    EXPECT_EQ(f.count("moment_players WHERE moment_id = 'late'"), 0);
}

TEST(MomentPlayers, ActivePlayersComeFromTheProjectsOwnRoster) {
    StorageFixture f;
    // Two of these four players must drop out: 'y' is inactive, and 'z' plays for T2, which
    // belongs to project P2.
    execute(f.file(),
            "INSERT INTO teams (team_id, project_id, name, created_at) VALUES ('T1', 'P1', 'Us', 0), ('T2', 'P2', 'Them', 0);"
            "INSERT INTO players (player_id, team_id, first_name, last_name, jersey_number, position, is_active, created_at) "
            "VALUES ('11111111-2222-3333-4444-555555555555', 'T1', 'Jo', 'Lee', 23, 'G', 1, 0),"
            "('x', 'T1', 'Al', 'Ray', 4, NULL, 1, 0), ('y', 'T1', 'Out', 'Side', 5, NULL, 0, 0),"
            "('z', 'T2', 'Not', 'Ours', 6, NULL, 1, 0)");
    const auto players = f.db().getActivePlayers("P1");
    ASSERT_EQ(players.size(), 2u);
    // First and last name are joined with a space. Al Ray comes first although his row was
    // inserted second, so the order is not that of insertion.
    EXPECT_EQ(players[0].name, "Al Ray");
    EXPECT_EQ(players[0].number, 4);
    EXPECT_EQ(players[0].position, "");
    EXPECT_EQ(players[1].id, "11111111-2222-3333-4444-555555555555");
    // The stored id 'x' is not a UUID, so a different id is returned for that player, while a
    // proper UUID comes through unchanged.
    EXPECT_NE(players[0].id, "x");
}

TEST(PlaylistClips, RowsFindTheSameMomentsAsAFullScan) {
    StorageFixture f;
    // Short, long, open and back-to-front moments around clips spread over the game.
    const std::vector<std::tuple<std::string, int64_t, std::optional<int64_t>>> moments = {
        {"short", 10000, 12000}, {"long", 1000, 90000},     {"open", 30000, std::nullopt},
        {"late", 60000, 61000},  {"reversed", 50000, 45000}, {"exact", 20000, 25000},
    };
    // Gives the layers distinct ids, L0 for "short" up to L5 for "exact", so that comparing layer
    // ids shows which moments were found.
    int label = 0;
    for (const auto& [id, start, end] : moments) {
        f.addMoment(id, start, end);
        f.addLayer("L" + std::to_string(label), id, "Made", label);
        ++label;
    }
    std::vector<std::string> clipIds;
    // Ten clips of 5000 ms start 9000 ms apart, from 0 to 81000, leaving gaps of 4000. "long"
    // overlaps all ten, while "short" overlaps just the one from 9000 to 14000.
    for (int i = 0; i < 10; ++i) {
        clipIds.push_back("c" + std::to_string(i));
        f.addClip(clipIds.back(), i * 9000, i * 9000 + 5000);
    }
    f.addClip("match", 20000, 25000);
    clipIds.push_back("match");

    // Sorting makes the comparison independent of the order of the layers, while a layer returned
    // twice would still be noticed.
    const auto layerIds = [](std::vector<Layer> layers) {
        std::vector<std::string> ids;
        for (const auto& layer : layers) ids.push_back(layer.id);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    // The full scan: every moment of the game that starts before the clip ends and is open or ends
    // after it starts, each with its own layers.
    const auto allMoments = f.db().getMoments("G1");
    // Both bounds are inclusive, so touching counts as overlap. The reversed moment, 50000 back to
    // 45000, is found for the clip from 45000 to 50000 because it meets both limits exactly.
    const auto scannedLayers = [&](int64_t startMs, int64_t endMs) {
        std::vector<Layer> layers;
        for (const auto& moment : allMoments)
            if (moment.startTimestampMs <= endMs && (!moment.endTimestampMs || *moment.endTimestampMs >= startMs))
                for (auto& layer : f.db().getLayers(moment.id)) layers.push_back(std::move(layer));
        return layers;
    };
    const auto rows = f.db().getPlaylistClipsWithMetadata(clipIds);
    ASSERT_EQ(rows.size(), clipIds.size());
    for (const auto& row : rows) {
        // The joined query and the lookup for a single clip must agree, including on clips for
        // which neither finds a moment.
        const auto expected = f.db().coveringMoment("G1", row.clip.startTimeMs, row.clip.endTimeMs);
        EXPECT_EQ(row.moment.has_value(), expected.has_value()) << row.clip.id;
        if (row.moment && expected) {
            EXPECT_EQ(row.moment->id, expected->id) << row.clip.id;
        }
        EXPECT_EQ(layerIds(row.layers),
                  layerIds(scannedLayers(row.clip.startTimeMs, row.clip.endTimeMs)))
            << row.clip.id;
        // The separate layer lookup is held to the same scan, so neither path may use narrower
        // bounds than the other.
        EXPECT_EQ(layerIds(f.db().overlappingLayers("G1", row.clip.startTimeMs, row.clip.endTimeMs)),
                  layerIds(scannedLayers(row.clip.startTimeMs, row.clip.endTimeMs)))
            << row.clip.id;
    }
}
