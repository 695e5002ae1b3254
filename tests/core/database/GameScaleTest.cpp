// The whole-game reads and the clip player lookup answer exactly what the plain statements over
// the whole game answer, on a game made to trip up any shortcut: long moments far back, negative
// lengths, running moments, equal starts and layers created in the same millisecond.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "PlaylistStorageFixture.h"
#include "database/LayerRow.h"
#include "database/SQLiteRow.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

constexpr const char* kJordan = "11111111-2222-3333-4444-555555555555";
constexpr const char* kSam = "AAAAAAAA-2222-3333-4444-555555555555";

// An empty end marks a moment that is still running.
struct Span {
    const char* id;
    int64_t start;
    std::optional<int64_t> end;
};

// Moments of G1 (and one of G2), each with a player through a link or its own column.
constexpr Span kMoments[] = {
    {"long-ago", -50'000, 95'000}, // the longest: reaches ranges far after its start
    {"a", 10'000, 20'000},         {"b", 10'000, 20'000}, // equal starts and ends
    {"backwards", 30'000, 25'000}, // ends before it starts
    {"running", 12'000, std::nullopt},
    {"edge-end", 5'000, 10'000},   {"edge-start", 20'000, 26'000},
    {"inner", 12'000, 18'000},     {"late", 90'000, 91'000},
    {"wide", 9'000, 21'000},
};

// The position in kMoments picks the player by n % 3 and the way of linking by n % 2, so the
// pairings repeat every six moments. "long-ago" (0) gets Jordan through moment_players, "a" (1)
// gets Sam through its own column and "b" (2) gets the unknown player through moment_players.
void seedGame(StorageFixture& f) {
    execute(f.file(), "INSERT INTO games (game_id, project_id, game_date, created_at, modified_at) "
                      "VALUES ('G2', 'P1', 0, 0, 0)");
    int n = 0;
    for (const auto& m : kMoments) {
        f.addMoment(m.id, m.start, m.end);
        const std::string player = n % 3 == 0 ? kJordan : n % 3 == 1 ? kSam : "not-in-the-roster";
        if (n % 2 == 0)
            execute(f.file(), fmt::format("INSERT INTO moment_players (moment_id, player_id, created_at) "
                                          "VALUES ('{}', '{}', 0)",
                                          m.id, player));
        else
            execute(f.file(), fmt::format("UPDATE tags SET player_id = '{}' WHERE tag_id = '{}'", player, m.id));
        // Layers out of creation order, two of them in the same millisecond.
        f.addLayer(std::string(m.id) + "-3", m.id, n % 2 ? "Made" : "Other", 30);
        f.addLayer(std::string(m.id) + "-1", m.id, "Missed", 10);
        // "-2b" goes in before "-2a" with the same creation time of 20. Creation order therefore
        // has to fall back on the order of insertion; sorting by id would swap the two.
        f.addLayer(std::string(m.id) + "-2b", m.id, "Second", 20);
        f.addLayer(std::string(m.id) + "-2a", m.id, "Turnover", 20);
        ++n;
    }
    // This moment of another game spans all the later ranges. A lookup that forgot the game would
    // find Sam for 100,000 to 200,000, where G1 has nobody.
    f.addMoment("other-game", 0, 200'000, "Shot", "G2");
    f.addLayer("other-game-1", "other-game", "Made", 1);
    execute(f.file(), fmt::format("INSERT INTO moment_players (moment_id, player_id, created_at) "
                                  "VALUES ('other-game', '{}', 0)",
                                  kSam));
}

// A range may be reversed and still match: 15,000 to 14,000 asks for a start below 14,000 and an
// end above 15,000, which "a" (10,000 to 20,000) meets.
struct Range {
    int64_t start, end;
};

// Ranges before, inside, across and after the moments, and touching their ends exactly.
constexpr Range kRanges[] = {
    {-100'000, -60'000}, {-60'000, -50'000}, {0, 5'000},       {10'000, 20'000},   {10'000, 10'001},
    {19'999, 20'000},    {20'000, 26'000},   {26'000, 30'000}, {25'500, 29'000},   {60'000, 89'000},
    {94'999, 95'000},    {95'000, 96'000},   {91'000, 99'000}, {100'000, 200'000}, {15'000, 14'000},
};

// The lookup as one plain statement over every moment of the game.
std::vector<std::string> playersOverlappingPlainly(sqlite3* db, const std::string& gameId, Range r) {
    // Both comparisons are strict, so moments that only touch the range stay out: "a" ends at
    // 20,000 and does not count for 20,000 to 26,000. A running moment drops out as well, since
    // comparing its NULL end is not true. UNION merges linked players with those in the moment's
    // own column and removes duplicates.
    Statement st(db, "SELECT DISTINCT player_id FROM ("
                     " SELECT mp.player_id AS player_id FROM moment_players mp JOIN tags t ON mp.moment_id = t.tag_id"
                     " WHERE t.game_id = ?1 AND t.start_timestamp_ms < ?2 AND t.end_timestamp_ms > ?3"
                     " UNION SELECT t.player_id FROM tags t WHERE t.game_id = ?1 AND t.player_id IS NOT NULL"
                     " AND t.start_timestamp_ms < ?2 AND t.end_timestamp_ms > ?3) ORDER BY player_id");
    st.bindText(1, gameId);
    // The numbers cross over here: ?2 is compared with a moment's start and takes the end of the
    // range, while ?3 takes its start.
    st.bindInt64(2, r.end);
    st.bindInt64(3, r.start);
    std::vector<std::string> ids;
    while (st.step() == SQLITE_ROW) ids.push_back(st.text(0));
    return ids;
}

// Every moment of the game in start order with its layers in creation order, read by sorting
// statements alone.
std::vector<Moment> momentsReadPlainly(sqlite3* db, const std::string& gameId) {
    // The column list comes from the same class that decodes the row, so positions agree. Ordering
    // by tag_id as well settles equal starts, such as "a" before "b".
    Statement rows(db, "SELECT " + SQLiteRow::momentColumnList() +
                           " FROM tags WHERE game_id = ? ORDER BY start_timestamp_ms, tag_id");
    rows.bindText(1, gameId);
    std::vector<Moment> moments;
    while (rows.step() == SQLITE_ROW) moments.push_back(SQLiteRow::moment(rows));
    for (auto& moment : moments) {
        // One statement for each moment, slow but simple enough to serve as the reference. rowid
        // settles equal creation times by order of insertion.
        Statement layers(db, "SELECT " + std::string(LayerRow::kColumns) +
                                 " FROM labels WHERE tag_id = ? ORDER BY created_at, rowid");
        layers.bindText(1, moment.id);
        while (layers.step() == SQLITE_ROW) moment.layers.push_back(LayerRow::decode(layers));
    }
    return moments;
}

std::vector<std::string> idsOf(const std::vector<Layer>& layers) {
    std::vector<std::string> ids;
    for (const auto& layer : layers) ids.push_back(layer.id);
    return ids;
}

std::vector<std::string> idsOf(const std::vector<Player>& players) {
    std::vector<std::string> ids;
    for (const auto& player : players) ids.push_back(player.id);
    return ids;
}

// Installs the team roster for one scope and takes it out again in the destructor, since the hook
// is shared by the whole process. It knows Jordan and Sam but not the third seeded player id.
struct TeamRoster {
    TeamRoster() {
        DatabaseManager::teamPlayers = [] {
            PlayerInfo jordan;
            jordan.id = kJordan;
            jordan.name = "Jordan";
            PlayerInfo sam;
            sam.id = kSam;
            sam.name = "Sam";
            return std::vector<PlayerInfo>{jordan, sam};
        };
    }
    ~TeamRoster() { DatabaseManager::teamPlayers = nullptr; }
};

} // namespace

TEST(GameScale, ThePlayersOfARangeAreThoseOfEveryOverlappingMomentOfTheGame) {
    StorageFixture f;
    seedGame(f);
    for (const auto r : kRanges) {
        // Both lookups run in one queue job on the same connection, so no other queued work can
        // change the data between them.
        const auto [found, plain] = onConnection(f.file(), [&](sqlite3* db) {
            return std::pair(DatabaseManager::getPlayerIdsForTimeRange(db, "G1", r.start, r.end),
                             playersOverlappingPlainly(db, "G1", r));
        });
        EXPECT_EQ(found, plain) << r.start << "-" << r.end;
    }
    // A game without finished moments.
    onConnection(f.file(), [&](sqlite3* db) {
        EXPECT_TRUE(DatabaseManager::getPlayerIdsForTimeRange(db, "G3", 0, 1'000'000).empty());
        return 0;
    });
}

TEST(GameScale, NewClipsAreLinkedToThePlayersOfEveryOverlappingMoment) {
    StorageFixture f;
    seedGame(f);
    for (const auto r : kRanges) {
        std::optional<Clip> clip;
        // createClip prints and returns a result, so the clip is carried out through the optional
        // while printedBy swallows the text. value() throws if the clip could not be made.
        printedBy([&] { clip = f.db().createClip("G1", r.start, r.end, "Clip", "", {}).value(); });
        auto linked = f.db().getPlayerIdsForClip(clip->id);
        // The plain statement orders by player id, so the linked ids are sorted before comparing.
        // This test makes no claim about the order in which they are read.
        std::sort(linked.begin(), linked.end());
        const auto plain = onConnection(f.file(), [&](sqlite3* db) { return playersOverlappingPlainly(db, "G1", r); });
        EXPECT_EQ(linked, plain) << r.start << "-" << r.end;
    }
    // Each range gives one clip, 15 in all, including the reversed range and those that meet no
    // player.
    EXPECT_EQ(f.count("clips"), static_cast<int64_t>(std::size(kRanges)));
}

TEST(GameScale, AClipMadeInsideAnOpenTransactionBracketGoesWithItsRollback) {
    StorageFixture f;
    seedGame(f);
    printedBy([&] {
        ASSERT_TRUE(f.db().beginTransaction());
        // SQLite does not nest BEGIN, so createClip has to join the open transaction. If it
        // committed on its own, the clip and its player links would survive the rollback.
        ASSERT_TRUE(f.db().createClip("G1", 10'000, 20'000, "Clip", "", {}));
        f.db().rollbackTransaction();
    });
    EXPECT_EQ(f.count("clips"), 0);
    EXPECT_EQ(f.count("clip_players"), 0);
    // The same clip made outside a bracket is kept, which also shows that the rollback really
    // ended the transaction.
    printedBy([&] { ASSERT_TRUE(f.db().createClip("G1", 10'000, 20'000, "Clip", "", {})); });
    EXPECT_EQ(f.count("clips"), 1);
    // The range meets "long-ago" and "wide" (Jordan), "a" and "inner" (Sam) and "b" (the unknown
    // player): five moments but three different players, each linked once.
    EXPECT_EQ(f.count("clip_players"), 3);
}

TEST(GameScale, AGameReadsAsItsMomentsInStartOrderWithLayersInCreationOrder) {
    StorageFixture f;
    seedGame(f);
    // G3 does not exist, so both reads have to give an empty list for it.
    for (const char* game : {"G1", "G2", "G3"}) {
        const auto plain = onConnection(f.file(), [&](sqlite3* db) { return momentsReadPlainly(db, game); });
        EXPECT_EQ(f.db().getMoments(game), plain) << game;
    }
    std::vector<Moment> ofProject;
    for (const char* game : {"G1", "G2"}) {
        auto moments = onConnection(f.file(), [&](sqlite3* db) { return momentsReadPlainly(db, game); });
        ofProject.insert(ofProject.end(), moments.begin(), moments.end());
    }
    // Joining the two games' lists does not give project order: "other-game" starts at 0 and
    // belongs between "long-ago" at -50,000 and "edge-end" at 5,000. The id settles equal starts.
    std::stable_sort(ofProject.begin(), ofProject.end(), [](const Moment& a, const Moment& b) {
        return std::pair(a.startTimestampMs, a.id) < std::pair(b.startTimestampMs, b.id);
    });
    EXPECT_EQ(f.db().getMomentsForProject("P1"), ofProject);
    const auto moments = f.db().getMoments("G1");
    ASSERT_EQ(moments.front().id, "long-ago");
    EXPECT_THAT(idsOf(moments.front().layers),
                testing::ElementsAre("long-ago-1", "long-ago-2b", "long-ago-2a", "long-ago-3"));
}

TEST(GameScale, PlaylistRowsMatchTheOneClipReads) {
    StorageFixture f;
    seedGame(f);
    TeamRoster roster;
    std::vector<std::string> clipIds;
    int n = 0;
    for (const auto r : kRanges) {
        clipIds.push_back("c" + std::to_string(n++));
        f.addClip(clipIds.back(), r.start, r.end);
    }
    // The same times as one of the G1 clips but in the other game, so a batch read that mixed up
    // games would show in its moment and layers.
    f.addClip("in-g2", 10'000, 20'000, "G2");
    clipIds.push_back("in-g2");

    const auto rows = f.db().getPlaylistClipsWithMetadata(clipIds);
    ASSERT_EQ(rows.size(), clipIds.size());
    for (const auto& row : rows) {
        const Clip& clip = row.clip;
        SCOPED_TRACE(clip.id);
        // The batch read is checked against the read for a single clip, so the two ways have to
        // choose the same covering moment or both find none.
        EXPECT_EQ(row.moment, f.db().coveringMoment(clip.gameId, clip.startTimeMs, clip.endTimeMs));
        // The overlapping moments by start, then id, each with its layers in creation order.
        const auto overlapping = f.queryIds(fmt::format(
            "SELECT tag_id FROM tags WHERE game_id = '{}' AND start_timestamp_ms <= {} AND "
            "(end_timestamp_ms >= {} OR end_timestamp_ms IS NULL) ORDER BY start_timestamp_ms, tag_id",
            clip.gameId, clip.endTimeMs, clip.startTimeMs));
        // The selection above is wider than the player lookup: ends may touch and running moments
        // count. For 10,000 to 20,000 it takes in "edge-end", "edge-start" and "running", which
        // the lookup leaves out.
        std::vector<Layer> layers;
        for (const auto& id : overlapping) {
            const auto own = f.db().getLayers(id);
            layers.insert(layers.end(), own.begin(), own.end());
        }
        EXPECT_EQ(row.layers, layers);
        // Players come from the one covering moment and not from all overlapping ones, so a clip
        // without a covering moment lists nobody.
        EXPECT_EQ(idsOf(row.players),
                  row.moment ? idsOf(f.db().getPlayersForMoment(row.moment->id)) : std::vector<std::string>{});
        EXPECT_EQ(row.quarter, DatabaseManager::quarter(clip.startTimeMs));
    }
}
