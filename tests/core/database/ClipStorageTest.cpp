/*
 * These tests cover clips: creating or reusing one for a time range, reading, copying, editing and
 * deleting it, and finding the players tied to it. Moments and their player links are put in with
 * SQL, because clips take their players from the moments they overlap. The tests then compare what
 * the API returns with the rows in the file. Most calls that print to the console run inside
 * printedBy, which also hands the text back for checking.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "StorageFixture.h"

using namespace vantorel;
using namespace vantorel::test;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

class ClipStorage : public StorageTest {
protected:
    // Goes through createClip, so asking twice for the same game and range gives back the first
    // clip, not a second one. Tests that need separate clips must vary the range or the game. A
    // failed creation throws from value() and ends the test.
    Clip create(int64_t start, int64_t end, const std::string& title = "Clip", const std::string& game = "G1") {
        std::optional<Clip> clip;
        printedBy([&] { clip = db().createClip(game, start, end, title, "notes", {"a", "b"}).value(); });
        return *clip;
    }
    // Writes the moment's player row directly, without touching the player_id column that a moment
    // also has in the tags table.
    void link(const std::string& moment, const std::string& player) {
        execute(file_, "INSERT INTO moment_players (moment_id, player_id, created_at) VALUES ('" + moment + "', '" +
                           player + "', 0)");
    }
};

} // namespace

TEST_F(ClipStorage, AClipOfTheSameRangeIsReusedAndAnyOtherRangeMakesANewOne) {
    const Clip first = create(1000, 2000, "First");
    ASSERT_TRUE(db().setClipStarred(first.id, true));
    std::optional<Clip> again;
    // The new title, notes and tags are dropped: the stored clip comes back as it was, star
    // included.
    const auto printed = printedBy([&] { again = db().createClip("G1", 1000, 2000, "Other", "", {}).value(); });
    EXPECT_THAT(printed, HasSubstr("📎 Found existing clip for time range 1000-2000, reusing: " + first.id));
    EXPECT_EQ(again->id, first.id);
    EXPECT_EQ(again->title, "First");
    EXPECT_THAT(again->tags, ElementsAre("a", "b"));
    EXPECT_TRUE(again->isStarred);
    EXPECT_EQ(count("SELECT count(*) FROM clips"), 1);

    // One millisecond at either end, or another game, is enough for a new clip. With the first one
    // that makes four rows.
    EXPECT_NE(create(999, 2000).id, first.id);
    EXPECT_NE(create(1000, 2001).id, first.id);
    EXPECT_NE(create(1000, 2000, "x", "G2").id, first.id);
    EXPECT_EQ(count("SELECT count(*) FROM clips"), 4);
}

// A moment counts when it starts before the clip's end and ends after its start. For the clip
// 1000-2000, "also" at 900-1100 counts, since 900 < 2000 and 1100 > 1000.
TEST_F(ClipStorage, ANewClipGetsThePlayersOfStrictlyOverlappingFinishedMoments) {
    insertMoment("inside", "G1", 1500, 1800);
    link("inside", "P-linked");
    insertMoment("also", "G1", 900, 1100);
    // The same player on two overlapping moments must be linked to the clip once.
    link("also", "P-linked");
    // A moment can name a player in its own column too, and that player is taken along with the
    // linked ones.
    execute(file_, "UPDATE tags SET player_id = 'P-own' WHERE tag_id = 'also'");
    // Ends exactly where the clip starts. Touching is not overlapping, so P-before stays out, and
    // P-after likewise at the other end.
    insertMoment("endsAtStart", "G1", 500, 1000);
    link("endsAtStart", "P-before");
    insertMoment("startsAtEnd", "G1", 2000, 2500);
    link("startsAtEnd", "P-after");
    // Starts inside the clip but has no end time yet, so it is passed over.
    insertMoment("running", "G1", 1200, std::nullopt);
    link("running", "P-running");
    insertMoment("otherGame", "G2", 1200, 1300);
    link("otherGame", "P-other");

    const Clip clip = create(1000, 2000);
    EXPECT_THAT(db().getPlayerIdsForClip(clip.id), testing::UnorderedElementsAre("P-linked", "P-own"));

    // A reused clip links nobody new.
    link("inside", "P-late");
    create(1000, 2000);
    EXPECT_EQ(db().getPlayerIdsForClip(clip.id).size(), 2u);
}

TEST_F(ClipStorage, ReadsDecodeTagsStarsAndModificationTimes) {
    const Clip clip = create(0, 10);
    struct Case {
        // An SQL literal with its own quotes, so that NULL can be a true null and not the text
        // 'NULL'.
        const char* stored;
        std::vector<std::string> tags;
    };
    // Anything but a JSON array of strings reads as no tags, without an error: null, broken text,
    // an array of numbers or an object.
    for (const auto& c : std::vector<Case>{{"NULL", {}},
                                           {"'[]'", {}},
                                           {"'not json'", {}},
                                           {"'[1,2]'", {}},
                                           {"'{\"a\":1}'", {}},
                                           {"'[\"x\",\"y\"]'", {"x", "y"}}}) {
        execute(file_, std::string("UPDATE clips SET tags = ") + c.stored);
        EXPECT_EQ(db().getClip(clip.id)->tags, c.tags) << c.stored;
    }
    // Zero is a valid time and must not be taken for "never modified".
    execute(file_, "UPDATE clips SET modified_at = 0, thumbnail_path = 'thumb.jpg'");
    EXPECT_EQ(db().getClip(clip.id)->modifiedAt, Date::fromUnixMilliseconds(0));
    printedBy([&] { EXPECT_EQ(db().getClips("G1").at(0).modifiedAt, Date::fromUnixMilliseconds(0)); });
    // The read paths fill different fields: getClip gives modifiedAt but no thumbnailPath, while a
    // clip reused by createClip gives the thumbnail and no modifiedAt.
    EXPECT_FALSE(db().getClip(clip.id)->thumbnailPath.has_value());
    std::optional<Clip> reused;
    printedBy([&] { reused = db().createClip("G1", 0, 10, "", "", {}).value(); });
    EXPECT_FALSE(reused->modifiedAt.has_value());
    EXPECT_EQ(reused->thumbnailPath, "thumb.jpg");
}

TEST_F(ClipStorage, ProjectClipsAreGroupedByGameInStartOrder) {
    EXPECT_TRUE(db().getClipsForProject("P").empty());
    // Stored later-start first, so the order a, b in the result comes from sorting by start time.
    create(300, 400, "b");
    create(100, 200, "a");
    create(50, 60, "c", "G2");
    // H1 is not among the project's games, so the map holds only G1 and G2.
    create(1, 2, "x", "H1");
    const auto clips = db().getClipsForProject("P");
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips.at("G1").at(0).title, "a");
    EXPECT_EQ(clips.at("G1").at(1).title, "b");
    EXPECT_EQ(clips.at("G2").size(), 1u);
}

TEST_F(ClipStorage, DuplicateCopiesTheClipUnderANewId) {
    const Clip clip = create(100, 200, "Title");
    ASSERT_TRUE(db().setClipStarred(clip.id, true));
    std::optional<Clip> copy;
    // Copying does not go through the reuse of equal ranges: the copy has the same game and times
    // as its source and still gets a row of its own.
    printedBy([&] { copy = db().duplicateClip(clip.id); });
    ASSERT_TRUE(copy.has_value());
    EXPECT_NE(copy->id, clip.id);
    EXPECT_TRUE(copy->isStarred);
    EXPECT_EQ(copy->title, "Title");
    EXPECT_THAT(copy->tags, ElementsAre("a", "b"));
    EXPECT_FALSE(copy->modifiedAt.has_value());
    EXPECT_TRUE(db().getClip(copy->id)->isStarred);
    EXPECT_FALSE(db().duplicateClip("nope").has_value());
    EXPECT_EQ(count("SELECT count(*) FROM clips"), 2);
}

TEST_F(ClipStorage, DeleteTakesTheClipOutOfItsAnalysisPlaylistsOnly) {
    const Clip gone = create(0, 10);
    const Clip kept = create(20, 30);
    // PL1 belongs to the clip's project and lists the clip, a second one and an id without a clip.
    // PL2 is in another project, and the list in PL3 is not JSON.
    execute(file_, "INSERT INTO playlists (playlist_id, project_id, name, purpose, clip_ids, created_at) VALUES "
                   "('PL1', 'P', 'n', 'p', '[\"" +
                       gone.id + "\",\"" + kept.id +
                       "\",\"stale\"]', 0), "
                       "('PL2', 'Q', 'n', 'p', '[\"stale\"]', 0), ('PL3', 'P', 'n', 'p', 'broken', 0)");
    execute(file_,
            "INSERT INTO playlist_clip_overrides (id, playlist_id, clip_id, created_at, embedded_media_path) VALUES "
            "('O1', 'PL1', '" +
                gone.id +
                "', 0, NULL), ('O2', 'PL1', 'stale', 0, 'media.mp4'), "
                "('O3', 'PL2', 'stale', 0, NULL)");
    // In PL1 both the deleted clip and "stale" go, leaving the one clip that exists. PL2 keeps its
    // stale id because its project is not touched, and PL3 is left as it is. Of the overrides only
    // O1, which names the deleted clip, disappears.
    ASSERT_TRUE(db().deleteClip(gone.id));
    EXPECT_EQ(strings("SELECT clip_ids FROM playlists WHERE playlist_id = 'PL1'").at(0), "[\"" + kept.id + "\"]");
    EXPECT_EQ(strings("SELECT clip_ids FROM playlists WHERE playlist_id = 'PL2'").at(0), "[\"stale\"]");
    EXPECT_EQ(strings("SELECT clip_ids FROM playlists WHERE playlist_id = 'PL3'").at(0), "broken");
    EXPECT_THAT(strings("SELECT id FROM playlist_clip_overrides ORDER BY id"), ElementsAre("O2", "O3"));

    EXPECT_TRUE(db().deleteClip("nope"));
    // The orphan clip points to a game that does not exist, which the foreign key would refuse.
    execute(file_, "PRAGMA foreign_keys = OFF");
    execute(file_, "INSERT INTO clips (clip_id, game_id, start_time_ms, end_time_ms, title, created_at) "
                   "VALUES ('orphan', 'no-game', 0, 1, 't', 0)");
    execute(file_, "PRAGMA foreign_keys = ON");
    // Without a game there is no project whose playlists could be searched. The delete must still
    // succeed and change no playlist.
    EXPECT_TRUE(db().deleteClip("orphan"));
    EXPECT_EQ(strings("SELECT clip_ids FROM playlists WHERE playlist_id = 'PL2'").at(0), "[\"stale\"]");
}

// Taking the clip out of playlists and deleting it stand or fall together; otherwise a playlist
// could go on listing a clip that is gone.
TEST_F(ClipStorage, AFailedPlaylistUpdateKeepsTheClip) {
    const Clip clip = create(0, 10);
    execute(file_, "INSERT INTO playlists (playlist_id, project_id, name, purpose, clip_ids, created_at) VALUES "
                   "('PL1', 'P', 'n', 'p', '[\"" +
                       clip.id + "\"]', 0)");
    execute(file_, "CREATE TRIGGER refuse BEFORE UPDATE ON playlists BEGIN SELECT RAISE(ABORT, 'no update'); END");
    EventRecorder recorder;
    const auto deleted = db().deleteClip(clip.id);
    ASSERT_FALSE(deleted.has_value());
    EXPECT_TRUE(recorder.contains("DatabaseManager.deleteClip: Failed to take it out of playlists"));
    EXPECT_TRUE(db().getClip(clip.id).has_value());
}

TEST_F(ClipStorage, ClipEditsAndLinksOfMissingRowsSucceedQuietly) {
    // An edit that matches no row is a success, so callers cannot learn from the result whether
    // the clip exists.
    printedBy([&] {
        EXPECT_TRUE(db().setClipStarred("nope", true));
        EXPECT_TRUE(db().updateClipTimes("nope", 1, 2));
        EXPECT_TRUE(db().updateClipDuration("nope", 2));
        EXPECT_TRUE(db().unlinkPlayerFromClip("nope", "P"));
    });
    const Clip clip = create(0, 10);
    printedBy([&] {
        ASSERT_TRUE(db().updateClipTimes(clip.id, 5, 50));
        // P1 is given twice and must be linked once, without the repeat making the call fail.
        ASSERT_TRUE(db().linkPlayersToClip(clip.id, {"P1", "P2", "P1"}));
    });
    EXPECT_EQ(db().getClip(clip.id)->endTimeMs, 50);
    EXPECT_TRUE(db().getClip(clip.id)->modifiedAt.has_value());
    EXPECT_THAT(db().getPlayerIdsForClip(clip.id), testing::UnorderedElementsAre("P1", "P2"));
    ASSERT_TRUE(db().unlinkPlayerFromClip(clip.id, "P1"));
    EXPECT_THAT(db().getPlayerIdsForClip(clip.id), ElementsAre("P2"));
}

// These clips are built from the player's moments, not read from the clips table: id, title and
// single tag come from the moment. The list and the count must apply the same conditions.
TEST_F(ClipStorage, PlayerClipsAndTheirCountAgree) {
    insertMoment("A", "G1", 300, 400, "Drive");
    insertMoment("B", "G2", 100, 200, "Post");
    // Linked to the player but without an end, so it is left out of both list and count.
    insertMoment("Running", "G1", 500, std::nullopt);
    insertMoment("OwnColumn", "G1", 600, 700);
    // Here a player named only in the moment's own column does not count, unlike when createClip
    // gathers players.
    execute(file_, "UPDATE tags SET player_id = 'P1' WHERE tag_id = 'OwnColumn'");
    link("A", "P1");
    link("B", "P1");
    link("Running", "P1");
    std::vector<Clip> clips;
    printedBy([&] { clips = db().getClipsForPlayer("P1"); });
    ASSERT_EQ(clips.size(), 2u);
    // B starts at 100 and A at 300, so B comes first although it was stored later and belongs to
    // another game.
    EXPECT_EQ(clips[0].id, "B");
    EXPECT_EQ(clips[0].title, "Post");
    EXPECT_THAT(clips[0].tags, ElementsAre("Post"));
    EXPECT_EQ(db().countClipsForPlayer("P1"), 2);
    EXPECT_EQ(db().countClipsForPlayer("nobody"), 0);
}
