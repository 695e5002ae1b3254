/*
 * Exercises how playlists are created, listed, updated, reordered and pruned, checking both what
 * DatabaseManager returns and what the tables hold. Apart from the last test, which uses a manager
 * with no open database, each test builds its own StorageFixture, so no rows carry over between
 * tests. Tests often write directly with SQL to produce states such as malformed text, a refusing
 * trigger or a vanished clip, then call the manager and read the result back. Failures are checked
 * through the returned error kind, and some also through logged messages caught by an
 * EventRecorder.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PlaylistStorageFixture.h"

using namespace vantorel;
using namespace vantorel::test;
using testing::ElementsAre;

namespace {

// Purpose and type are fixed because the callers don't depend on them. A failed creation is
// recorded as a test failure and yields a blank Playlist, so the caller goes on without reading an
// absent value.
Playlist create(DatabaseManager& db, const std::string& name, std::vector<std::string> clipIds = {},
                const std::string& project = "P1") {
    auto made = db.createPlaylist(project, name, PlaylistPurpose::scouting, PlaylistType::reference, std::nullopt,
                                  std::nullopt, clipIds);
    EXPECT_TRUE(made.has_value());
    return made.value_or(Playlist{});
}

std::vector<std::string> namesOf(const std::vector<Playlist>& playlists) {
    std::vector<std::string> names;
    for (const auto& p : playlists) names.push_back(p.name);
    return names;
}

} // namespace

// A new playlist goes one below the lowest number so far: 0, then -1, then -2. Listing in
// ascending order therefore puts the newest first without renumbering older rows.
TEST(PlaylistStorage, NewPlaylistsLeadTheListAndAReorderNumbersFromZero) {
    StorageFixture f;
    const Playlist a = create(f.db(), "A");
    const Playlist b = create(f.db(), "B");
    const Playlist c = create(f.db(), "C");
    EXPECT_EQ(a.sortOrder, 0);
    EXPECT_EQ(b.sortOrder, -1);
    EXPECT_EQ(c.sortOrder, -2);
    EXPECT_THAT(namesOf(f.db().getPlaylists("P1")), ElementsAre("C", "B", "A"));

    // The ids are passed in the reverse of the listed order, so the 0, 1, 2 that follow come from
    // this call and not from creation.
    ASSERT_TRUE(f.db().reorderPlaylists("P1", {a.id, b.id, c.id}));
    const auto listed = f.db().getPlaylists("P1");
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].sortOrder, 0);
    EXPECT_EQ(listed[1].sortOrder, 1);
    EXPECT_EQ(listed[2].sortOrder, 2);
    // The lowest number is now 0, so D gets -1 and leads the list again.
    EXPECT_EQ(create(f.db(), "D").sortOrder, -1);
    EXPECT_THAT(namesOf(f.db().getPlaylists("P1")), ElementsAre("D", "A", "B", "C"));
}

TEST(PlaylistStorage, RoundTripsItsFieldsAndReadsUnknownTextsLeniently) {
    StorageFixture f;
    PlaylistFilters filters;
    filters.quarters = std::vector<int64_t>{1, 3};
    auto made = f.db().createPlaylist("P1", "Press", PlaylistPurpose::development, PlaylistType::standalone,
                                      std::string("notes"), filters, {"c1", "c2"});
    ASSERT_TRUE(made);
    // The modification time stays unset until a later change, both in the returned value and in
    // the stored row.
    EXPECT_FALSE(made->modifiedAt);
    const auto listed = f.db().getPlaylists("P1");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].purpose, PlaylistPurpose::development);
    EXPECT_EQ(listed[0].playlistType, PlaylistType::standalone);
    EXPECT_EQ(listed[0].filterCriteria, filters);
    EXPECT_THAT(listed[0].clipIds, ElementsAre("c1", "c2"));
    EXPECT_EQ(listed[0].description, "notes");
    EXPECT_FALSE(listed[0].overlayConfig);
    EXPECT_FALSE(listed[0].modifiedAt);
    // The clip ids are kept in a single text column as a JSON array, in the given order.
    EXPECT_EQ(f.text("SELECT clip_ids FROM playlists"), R"(["c1","c2"])");

    struct Case {
        std::string purpose, type, clipIds, filters;
        PlaylistPurpose wantPurpose;
        PlaylistType wantType;
        size_t wantClips;
        bool wantFilters;
    };
    // Matching is case-sensitive: 'Scouting' is recognized, while 'scouting' falls back to
    // teaching, and 'Standalone' falls back to reference. A clip list has to be an array of
    // strings throughout, so ["a",2] reads as empty and doesn't keep "a". For filters, an empty
    // object still counts as present, while text that isn't JSON reads as none.
    const std::vector<Case> cases = {
        {"'scouting'", "'Standalone'", "'not json'", "'{}'", PlaylistPurpose::teaching, PlaylistType::reference, 0, true},
        {"'Scouting'", "NULL", R"('{"a":1}')", "'nope'", PlaylistPurpose::scouting, PlaylistType::reference, 0, false},
        {"'Situational'", "'standalone'", R"('["a",2]')", "NULL", PlaylistPurpose::situational,
         PlaylistType::standalone, 0, false},
    };
    for (const auto& c : cases) {
        // No WHERE clause is needed because the table holds a single playlist here.
        execute(f.file(), "UPDATE playlists SET purpose = " + c.purpose + ", playlist_type = " + c.type +
                              ", clip_ids = " + c.clipIds + ", filter_criteria = " + c.filters);
        const auto row = f.db().getPlaylists("P1").at(0);
        EXPECT_EQ(row.purpose, c.wantPurpose) << c.purpose;
        EXPECT_EQ(row.playlistType, c.wantType) << c.type;
        EXPECT_EQ(row.clipIds.size(), c.wantClips) << c.clipIds;
        EXPECT_EQ(row.filterCriteria.has_value(), c.wantFilters) << c.filters;
    }
}

TEST(PlaylistStorage, UpdateLeavesOverlayAndOrderAndOverlayOfNoneStoresNull) {
    StorageFixture f;
    Playlist p = create(f.db(), "A");
    ASSERT_TRUE(f.db().updatePlaylistOverlayConfig(p.id, std::string(R"({"fields":[],"position":"topLeft","showCategories":true})")));
    // The copy in p dates from before the overlay was stored, and it is given a new order and no
    // overlay. Only the name may reach the row; the order has to stay 0, since reordering and the
    // overlay have methods of their own.
    p.name = "Renamed";
    p.sortOrder = 99;
    p.overlayConfig.reset();
    ASSERT_TRUE(f.db().updatePlaylist(p));
    const auto row = f.db().getPlaylists("P1").at(0);
    EXPECT_EQ(row.name, "Renamed");
    EXPECT_EQ(row.sortOrder, 0);
    EXPECT_TRUE(row.modifiedAt);
    EXPECT_NE(f.text("SELECT overlay_config FROM playlists"), "<none>");

    ASSERT_TRUE(f.db().updatePlaylistOverlayConfig(p.id, std::nullopt));
    // Checks the column itself, because a reader could also report no overlay for text it can't
    // parse.
    EXPECT_EQ(f.count("playlists WHERE overlay_config IS NULL"), 1);
    EXPECT_FALSE(f.db().getPlaylists("P1").at(0).overlayConfig);
    // An unknown id is no error.
    Playlist ghost = p;
    // No row matches this id, so the update and the delete change nothing and still report
    // success.
    ghost.id = "ghost";
    EXPECT_TRUE(f.db().updatePlaylist(ghost));
    EXPECT_TRUE(f.db().deletePlaylist("ghost"));
}

TEST(PlaylistStorage, AFailingStepRollsTheWholeReorderBack) {
    StorageFixture f;
    const Playlist a = create(f.db(), "A");
    const Playlist b = create(f.db(), "B");
    // The trigger aborts as soon as b's order is written, which is the second step of the reorder
    // below. Its text 'refused' then has to turn up at the end of the logged message.
    execute(f.file(), "CREATE TRIGGER refuse BEFORE UPDATE OF sort_order ON playlists WHEN NEW.playlist_id = '" +
                          b.id + "' BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    EventRecorder recorder;
    const auto result = f.db().reorderPlaylists("P1", {a.id, b.id});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, DatabaseError::Kind::executionFailed);
    EXPECT_TRUE(recorder.contains("DatabaseManager.reorderPlaylists: Failed to update '" + b.id + "': refused"));
    // b still leads with -1 and a follows with 0, the numbers they got when created.
    EXPECT_EQ(f.db().getPlaylists("P1").at(0).sortOrder, -1);
    EXPECT_EQ(f.db().getPlaylists("P1").at(1).sortOrder, 0);
}

TEST(PlaylistStorage, ReorderIgnoresPlaylistsOfOtherProjects) {
    StorageFixture f;
    const Playlist other = create(f.db(), "Other", {}, "P2");
    ASSERT_TRUE(f.db().reorderPlaylists("P1", {other.id}));
    EXPECT_EQ(f.db().getPlaylists("P2").at(0).sortOrder, 0);
    // An empty list of ids is accepted and counts as success.
    EXPECT_TRUE(f.db().reorderPlaylists("P1", {}));
}

TEST(PlaylistStorage, PruneDropsVanishedClipsKeepsRepeatsAndSparesOverridesWithMedia) {
    StorageFixture f;
    f.addClip("A", 0, 1000);
    f.addClip("B", 0, 1000);
    // P names B between two entries for A, so dropping B must leave A twice. U never lists B, and
    // O belongs to another project.
    const Playlist p = create(f.db(), "P", {"A", "B", "A"});
    const Playlist untouched = create(f.db(), "U", {"A"});
    const Playlist other = create(f.db(), "O", {"A", "B"}, "P2");
    // All three overrides refer to clip B. Only o2 has a media path, which is what must keep it
    // alive once B is gone.
    execute(f.file(), "INSERT INTO playlist_clip_overrides (id, playlist_id, clip_id, created_at) VALUES "
                      "('o1', '" + p.id + "', 'B', 0), ('o3', '" + other.id + "', 'B', 0);"
                      "INSERT INTO playlist_clip_overrides (id, playlist_id, clip_id, created_at, embedded_media_path) "
                      "VALUES ('o2', '" + untouched.id + "', 'B', 0, 'media/x.mp4');");
    execute(f.file(), "DELETE FROM clips WHERE clip_id = 'B'");

    const auto removed = onConnection(f.file(), [](sqlite3* db) {
        // This overload takes the project and a raw connection, and here it runs inside a
        // transaction the caller opens. The call without arguments further down covers every
        // project.
        return DatabaseManager::inTransaction(db, "test prune", [](sqlite3* c) {
            return DatabaseManager::pruneMissingClipsFromPlaylists(std::string("P1"), c);
        });
    });
    ASSERT_TRUE(removed);
    EXPECT_EQ(*removed, 1);
    const auto listed = f.db().getPlaylists("P1");
    // P is looked up by name, so the check doesn't rest on which of the two playlists is listed
    // first.
    const auto& pruned = listed.at(1).name == "P" ? listed.at(1) : listed.at(0);
    EXPECT_THAT(pruned.clipIds, ElementsAre("A", "A"));
    EXPECT_TRUE(pruned.modifiedAt);
    // A playlist that loses no clip is not rewritten, so its modification time stays null.
    EXPECT_EQ(f.count("playlists WHERE name = 'U' AND modified_at IS NULL"), 1);
    EXPECT_EQ(f.count("playlist_clip_overrides WHERE id = 'o1'"), 0);
    EXPECT_EQ(f.count("playlist_clip_overrides WHERE id = 'o2'"), 1);
    // Another project's playlists wait for the prune over everything.
    EXPECT_EQ(f.count("playlist_clip_overrides WHERE id = 'o3'"), 1);
    const auto all = f.db().pruneMissingClipsFromPlaylists();
    ASSERT_TRUE(all);
    EXPECT_EQ(*all, 1);
    EXPECT_THAT(f.db().getPlaylists("P2").at(0).clipIds, ElementsAre("A"));
    EXPECT_EQ(f.count("playlist_clip_overrides WHERE id = 'o3'"), 0);
}

TEST(PlaylistStorage, PruneLeavesUnreadableListsAloneAndQueryFirstTextReadsOneValue) {
    StorageFixture f;
    const Playlist p = create(f.db(), "P");
    execute(f.file(), "UPDATE playlists SET clip_ids = 'garbage'");
    // The fallback of -1 keeps a failed prune apart from a successful one that removed nothing.
    EXPECT_EQ(f.db().pruneMissingClipsFromPlaylists().value_or(-1), 0);
    EXPECT_EQ(f.text("SELECT clip_ids FROM playlists"), "garbage");

    // The result has three outcomes: a value, success with an empty optional when no row matches,
    // and an error when the statement can't be prepared. Callers have to check the outer result
    // before the inner one.
    const auto found = onConnection(f.file(), [](sqlite3* db) {
        return DatabaseManager::queryFirstText(db, "SELECT project_id FROM games WHERE game_id = ?", "G1");
    });
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, "P1");
    const auto none = onConnection(f.file(), [](sqlite3* db) {
        return DatabaseManager::queryFirstText(db, "SELECT project_id FROM games WHERE game_id = ?", "nope");
    });
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
    const auto broken = onConnection(f.file(), [](sqlite3* db) {
        return DatabaseManager::queryFirstText(db, "SELECT nothing FROM nowhere WHERE x = ?", "v");
    });
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().kind, DatabaseError::Kind::prepareFailed);
}

TEST(PlaylistStorage, WithoutAnOpenDatabaseCallsFailCleanly) {
    // Constructing a manager only binds it to a path; no connection is opened here.
    DatabaseManager unbound(std::string("/nonexistent/project.db"));
    EventRecorder recorder;
    // The list has no way to return an error, so it comes back empty and the reason appears only
    // in the log. Creation returns the noDatabase error instead.
    EXPECT_TRUE(unbound.getPlaylists("P1").empty());
    EXPECT_TRUE(recorder.contains("DatabaseManager.getPlaylists: No database connection"));
    const auto made = unbound.createPlaylist("P1", "x", PlaylistPurpose::teaching, PlaylistType::reference,
                                             std::nullopt, std::nullopt, {});
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().kind, DatabaseError::Kind::noDatabase);
}
