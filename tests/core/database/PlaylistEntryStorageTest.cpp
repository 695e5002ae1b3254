/*
 * Checks what a playlist stores beside its clip list: per-clip settings, custom items such as
 * slides and videos, and the display order both kinds share. Settings go through a
 * PlaylistClipOverrideStore placed on top of f.db(), or directly through the database calls, and
 * are then read back or inspected as raw columns. Three kinds of writing are told apart: setting
 * one field, an upsert that keeps stored values where none is given, and a replace that drops what
 * is not given. Media paths are stored relative to the project bundle when they lie inside it and
 * become absolute again on reading, while relative paths that climb out are refused.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PlaylistStorageFixture.h"
#include "database/PlaylistClipOverrideStore.h"

using namespace vantorel;
using namespace vantorel::test;
using testing::ElementsAre;

namespace {

// Returns the id of the new playlist. A failed creation makes value() throw, which ends the test
// at once instead of letting it go on with an empty id.
std::string newPlaylist(DatabaseManager& db, std::vector<std::string> clipIds = {"a", "b", "c"}) {
    return db.createPlaylist("P1", "List", PlaylistPurpose::teaching, PlaylistType::reference, std::nullopt,
                             std::nullopt, clipIds)
        .value()
        .id;
}

// Gives a fresh copy of the stored settings of one clip, or nothing if the clip has no row. A copy
// taken earlier does not follow later writes, so the tests call this again after changing
// something.
std::optional<PlaylistClipOverride> entry(DatabaseManager& db, const std::string& playlistId, const std::string& clip) {
    for (auto& e : db.getPlaylistClipOverrides(playlistId))
        if (e.clipId == clip) return e;
    return std::nullopt;
}

} // namespace

TEST(PlaylistClipOverrides, SetMakesARowAtTheClipsPlaceAndKeepsTheOtherSettings) {
    StorageFixture f;
    const std::string p = newPlaylist(f.db());
    PlaylistClipOverrideStore store{&f.db()};
    const std::vector<std::string> clips = {"a", "b", "c"};

    // The list of clips is passed to find the place of a new row: "b" is at index 1, so its
    // display order becomes 1.
    ASSERT_TRUE(store.set(PlaylistClipOverrideField::notes("look here"), p, "b", clips));
    auto b = entry(f.db(), p, "b");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->displayOrder, 1);
    EXPECT_EQ(b->notesOverride, "look here");
    EXPECT_FALSE(b->customTitle);
    // "z" is not in the list, so its row goes behind the three listed clips, at 3.
    ASSERT_TRUE(store.set(PlaylistClipOverrideField::notes("x"), p, "z", clips));
    EXPECT_EQ(entry(f.db(), p, "z")->displayOrder, 3);

    ASSERT_TRUE(store.set(PlaylistClipOverrideField::trim(100, 900), p, "b", clips));
    ASSERT_TRUE(store.set(PlaylistClipOverrideField::playerId("PL"), p, "b", clips));
    ASSERT_TRUE(store.set(PlaylistClipOverrideField::embeddedMediaPath("media/b.mp4"), p, "b", clips));
    // The title is set and then cleared with an empty value. Clearing one field must leave the
    // notes and the settings written above in place.
    ASSERT_TRUE(store.set(PlaylistClipOverrideField::title("T"), p, "b", clips));
    ASSERT_TRUE(store.set(PlaylistClipOverrideField::title(std::nullopt), p, "b", clips));
    b = entry(f.db(), p, "b");
    EXPECT_FALSE(b->customTitle);
    EXPECT_EQ(b->notesOverride, "look here");
    EXPECT_EQ(b->trimStartMs, 100);
    EXPECT_EQ(b->trimEndMs, 900);
    EXPECT_EQ(b->playerId, "PL");
    EXPECT_EQ(b->embeddedMediaPath, "media/b.mp4");
}

TEST(PlaylistClipOverrides, UpsertKeepsTheStoredRowAndReturnsItsId) {
    StorageFixture f;
    const std::string p = newPlaylist(f.db());
    // Of these arguments, the later checks read the path back as embedded media, "PL" as the
    // player and the final true as the roster mark.
    const auto first = f.db().upsertPlaylistClipOverride(p, "a", 0, std::nullopt, std::nullopt, "media/a.mp4",
                                                         std::nullopt, std::nullopt, std::nullopt, "PL", true);
    ASSERT_TRUE(first);
    const std::string created = f.text("SELECT created_at FROM playlist_clip_overrides");
    // Recognisable values in both time columns show which of them the second call writes: 7 must
    // survive and 5 must not.
    execute(f.file(), "UPDATE playlist_clip_overrides SET modified_at = 5, created_at = 7");
    // Values left out keep what is stored, so the media path and the player remain, and false does
    // not take the roster mark away. Display order and notes are given and therefore change. An
    // upsert cannot be used to clear a field.
    const auto second = f.db().upsertPlaylistClipOverride(p, "a", 4, std::string("n"), std::nullopt, std::nullopt,
                                                          std::nullopt, std::nullopt, std::nullopt, std::nullopt, false);
    ASSERT_TRUE(second);
    // The row is updated in place and keeps its id, so ids held from the first call stay valid.
    EXPECT_EQ(*second, *first);
    EXPECT_EQ(f.count("playlist_clip_overrides"), 1);
    const auto a = entry(f.db(), p, "a");
    EXPECT_EQ(a->id, *first);
    EXPECT_EQ(a->displayOrder, 4);
    EXPECT_EQ(a->embeddedMediaPath, "media/a.mp4");
    EXPECT_EQ(a->playerId, "PL");
    EXPECT_TRUE(a->fromRoster);
    EXPECT_EQ(f.text("SELECT created_at FROM playlist_clip_overrides"), "7");
    EXPECT_NE(f.text("SELECT modified_at FROM playlist_clip_overrides"), "5");

    // The path begins inside the media folder but steps back out of it. It is refused before a row
    // for "b" appears, so the count stays at 1.
    const auto hostile = f.db().upsertPlaylistClipOverride(p, "b", 0, std::nullopt, std::nullopt, "media/../x",
                                                           std::nullopt, std::nullopt, std::nullopt, std::nullopt, false);
    EXPECT_FALSE(hostile);
    EXPECT_EQ(f.count("playlist_clip_overrides"), 1);
}

TEST(PlaylistClipOverrides, VoiceNotesAreStoredRelativeResolvedOnReadAndDroppedByReplace) {
    StorageFixture f;
    const std::string p = newPlaylist(f.db());
    PlaylistClipOverrideStore store{&f.db()};
    const std::vector<std::string> clips = {"a", "b", "c"};

    // Removing a note where there is none succeeds and must not create an empty row as a side
    // effect.
    EXPECT_TRUE(store.setVoiceNote(std::nullopt, p, "a", clips));
    EXPECT_EQ(f.count("playlist_clip_overrides"), 0);
    // A clip missing from the list is an error here, unlike with set, which would add a row at the
    // end for it.
    const auto missing = store.setVoiceNote(VoiceNote{"media/v.m4a", {}, std::nullopt}, p, "zz", clips);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, DatabaseError::Kind::updateFailed);

    const std::string absolute = (f.bundle() / "media" / "v.m4a").string();
    // The note has a path inside the bundle, one hold and a start of 1500. The clip has no row
    // yet, so one is made at its index, 2.
    ASSERT_TRUE(store.setVoiceNote(VoiceNote{absolute, {{2000, 750}}, 1500}, p, "c", clips));
    EXPECT_EQ(f.text("SELECT voice_note_path FROM playlist_clip_overrides"), "media/v.m4a");
    auto c = entry(f.db(), p, "c");
    ASSERT_TRUE(c && c->voiceNote);
    const auto note = *c->voiceNote;
    // The column holds the short relative form, while the reader gets the full path back.
    EXPECT_EQ(note.path, absolute);
    EXPECT_EQ(note.fromMs, 1500);
    EXPECT_EQ(c->displayOrder, 2);
    EXPECT_FALSE(store.setVoiceNote(VoiceNote{"media/../../evil", {}, std::nullopt}, p, "c", clips));

    // A hostile stored text is not offered; holds without a path are no note.
    execute(f.file(), "UPDATE playlist_clip_overrides SET voice_note_path = 'media/../x'");
    EXPECT_FALSE(entry(f.db(), p, "c")->voiceNote);
    execute(f.file(), "UPDATE playlist_clip_overrides SET voice_note_path = NULL, voice_note_holds = '[]'");
    EXPECT_FALSE(entry(f.db(), p, "c")->voiceNote);

    // An absolute path outside the bundle has no relative form and is stored and returned as it
    // is.
    ASSERT_TRUE(store.setVoiceNote(VoiceNote{"/abs/v.m4a", {}, std::nullopt}, p, "c", clips));
    EXPECT_EQ(entry(f.db(), p, "c")->voiceNote->path, "/abs/v.m4a");
    // Replace writes a complete set of values. An empty set therefore removes the voice note that
    // a single-field write would have kept, and the order becomes the given 9, not the clip's
    // index.
    ASSERT_TRUE(store.replace(p, "c", 9, PlaylistClipOverrideStore::Values()));
    c = entry(f.db(), p, "c");
    EXPECT_FALSE(c->voiceNote);
    EXPECT_EQ(c->displayOrder, 9);
}

TEST(PlaylistClipOverrides, FromRosterReadsAnyNonZeroAsTrue) {
    StorageFixture f;
    const std::string p = newPlaylist(f.db());
    // The values are written with raw SQL, because the normal calls pass a bool and could not
    // store NULL or 7.
    for (const auto& [stored, expected] : std::vector<std::pair<std::string, bool>>{{"NULL", false}, {"0", false},
                                                                                   {"1", true}, {"7", true}}) {
        // The old row is deleted first because entry() returns the first match, and a leftover row
        // could hide the one under test.
        execute(f.file(), "DELETE FROM playlist_clip_overrides; INSERT INTO playlist_clip_overrides (id, playlist_id, "
                          "clip_id, created_at, from_roster) VALUES ('o', '" + p + "', 'a', 0, " + stored + ")");
        EXPECT_EQ(entry(f.db(), p, "a")->fromRoster, expected) << stored;
    }
}

TEST(PlaylistCustomItems, NextDisplayOrderCountsOverridesAndCustomItemsTogether) {
    StorageFixture f;
    const std::string p = newPlaylist(f.db());
    EXPECT_EQ(f.db().nextPlaylistItemDisplayOrder(p), 0);
    // Five clip rows take the orders 0 to 4 and the slide below takes 7. The next free place is
    // one past the highest in either table, so 8; the gap at 5 and 6 is not filled.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(f.db().upsertPlaylistClipOverride(p, "c" + std::to_string(i), i, std::nullopt, std::nullopt,
                                                      std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                      std::nullopt, false));
    ASSERT_TRUE(f.db().addPlaylistCustomItem(p, PlaylistItemType::slide, "S", std::nullopt, std::nullopt,
                                             std::nullopt, 3.0, 7, std::nullopt, std::nullopt));
    EXPECT_EQ(f.db().nextPlaylistItemDisplayOrder(p), 8);
    // A playlist with no rows in either table starts at 0, and this id was not even created.
    EXPECT_EQ(f.db().nextPlaylistItemDisplayOrder("other"), 0);
}

TEST(PlaylistCustomItems, MediaPathsAreStoredRelativeAndHostileOnesRefused) {
    StorageFixture f;
    const std::string p = newPlaylist(f.db());
    const std::string inside = (f.bundle() / "media" / "i-slide.png").string();
    // The media file lies in the bundle and is stored in the short form; the thumbnail lies
    // outside and keeps its absolute path. The returned item already carries the full media path.
    const auto item = f.db().addPlaylistCustomItem(p, PlaylistItemType::video, "V", std::string("n"), inside,
                                                   std::string("/abs/thumb.png"), 12.5, 0, 10, 20);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->mediaPath, inside);
    EXPECT_EQ(f.text("SELECT media_path FROM playlist_custom_items"), "media/i-slide.png");
    EXPECT_EQ(f.text("SELECT media_thumbnail_path FROM playlist_custom_items"), "/abs/thumb.png");

    const auto listed = f.db().getPlaylistCustomItems(p);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].mediaPath, inside);
    EXPECT_EQ(listed[0].itemType, PlaylistItemType::video);
    EXPECT_EQ(listed[0].trimStartMs, 10);
    EXPECT_EQ(listed[0].durationSeconds, 12.5);

    // Field-wise writes store the relative form too, and refuse texts that climb out.
    const std::string other = (f.bundle() / "media" / "other.png").string();
    // Changes the media path alone. The path goes through the same shortening as when the item was
    // added.
    ASSERT_TRUE(f.db().updatePlaylistCustomItem(item->id, std::nullopt, std::nullopt, other, std::nullopt,
                                                std::nullopt, std::nullopt));
    EXPECT_EQ(f.text("SELECT media_path FROM playlist_custom_items"), "media/other.png");
    // One text starts inside the media folder and climbs out, the other climbs at once. Adding and
    // updating must both refuse them, and the path stored before has to stay in place.
    for (const char* hostile : {"media/../x", "../project.db"}) {
        EXPECT_FALSE(f.db().updatePlaylistCustomItem(item->id, std::nullopt, std::nullopt, std::string(hostile),
                                                     std::nullopt, std::nullopt, std::nullopt))
            << hostile;
        EXPECT_FALSE(f.db().addPlaylistCustomItem(p, PlaylistItemType::slide, "S", std::nullopt, std::string(hostile),
                                                  std::nullopt, 3.0, 1, std::nullopt, std::nullopt))
            << hostile;
    }
    EXPECT_EQ(f.text("SELECT media_path FROM playlist_custom_items"), "media/other.png");
    // Raw SQL puts in what the calls above refuse. Reading then withholds the path but still lists
    // the item, and a blank type counts as a slide.
    execute(f.file(), "UPDATE playlist_custom_items SET media_path = 'media/../../x', item_type = ''");
    EXPECT_FALSE(f.db().getPlaylistCustomItems(p).at(0).mediaPath);
    EXPECT_EQ(f.db().getPlaylistCustomItems(p).at(0).itemType, PlaylistItemType::slide);
}

TEST(PlaylistCustomItems, UpdatesWriteOnlyWhatIsGiven) {
    StorageFixture f;
    const std::string p = newPlaylist(f.db());
    const auto item = f.db().addPlaylistCustomItem(p, PlaylistItemType::slide, "S", std::string("keep"),
                                                   std::nullopt, std::nullopt, 3.0, 0, std::nullopt, std::nullopt);
    ASSERT_TRUE(item);
    // With nothing given there is nothing to write. The call succeeds, and the modification time
    // stays NULL as proof that the row was not touched.
    ASSERT_TRUE(f.db().updatePlaylistCustomItem(item->id, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                std::nullopt, std::nullopt));
    EXPECT_EQ(f.count("playlist_custom_items WHERE modified_at IS NULL"), 1);
    // One given value changes that column and the modification time, and the notes stay as they
    // were.
    ASSERT_TRUE(f.db().updatePlaylistCustomItem(item->id, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                std::nullopt, 4));
    auto listed = f.db().getPlaylistCustomItems(p).at(0);
    EXPECT_EQ(listed.displayOrder, 4);
    EXPECT_EQ(listed.notes, "keep");
    EXPECT_TRUE(listed.modifiedAt);

    ASSERT_TRUE(f.db().setCustomItemTrim(item->id, 5, 6));
    // Here a missing value does clear the stored one, unlike in the update call above, where it
    // means leave alone.
    ASSERT_TRUE(f.db().setCustomItemTrim(item->id, std::nullopt, std::nullopt));
    listed = f.db().getPlaylistCustomItems(p).at(0);
    EXPECT_FALSE(listed.trimStartMs);
    EXPECT_FALSE(listed.trimEndMs);
    ASSERT_TRUE(f.db().deletePlaylistCustomItem(item->id));
    // Deleting an unknown item counts as success.
    EXPECT_TRUE(f.db().deletePlaylistCustomItem("ghost"));
    EXPECT_TRUE(f.db().getPlaylistCustomItems(p).empty());
}

TEST(PlaylistItemOrder, MergedOrderWritesClipsWithRowsAndEveryCustomItem) {
    StorageFixture f;
    const std::string p = newPlaylist(f.db());
    PlaylistClipOverrideStore store{&f.db()};
    // Only "a" gets a settings row; "b" stays without one, which matters for the order written
    // below.
    ASSERT_TRUE(store.set(PlaylistClipOverrideField::notes("n"), p, "a", {"a", "b"}));
    // Moves the row away from 0, so that the order written next is visible as a change.
    execute(f.file(), "UPDATE playlist_clip_overrides SET display_order = 5");
    const auto s = f.db().addPlaylistCustomItem(p, PlaylistItemType::slide, "S", std::nullopt, std::nullopt,
                                                std::nullopt, 3.0, 9, std::nullopt, std::nullopt);
    ASSERT_TRUE(s);
    // Places are counted over the mixed list: "a" gets 0, the slide 1, and "b" would be 2. As "b"
    // has no row, its place is skipped and no row is made for it here.
    ASSERT_TRUE(store.applyItemOrder(
        p, {PlaylistItemRef::clip("a"), PlaylistItemRef::custom(s->id), PlaylistItemRef::clip("b")}));
    EXPECT_EQ(entry(f.db(), p, "a")->displayOrder, 0);
    EXPECT_EQ(f.db().getPlaylistCustomItems(p).at(0).displayOrder, 1);
    EXPECT_FALSE(entry(f.db(), p, "b"));

    // The order transaction itself makes rows for clips without one, all or nothing.
    ASSERT_TRUE(f.db().updatePlaylistItemOrders(p, {{"b", 3}}, {}));
    const auto b = entry(f.db(), p, "b");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->displayOrder, 3);
    // A row made by the order call gets the same time for creation and modification.
    EXPECT_EQ(b->createdAt, *b->modifiedAt);
    // The refusal hits the custom items, while the clip orders live in another table. The clip "a"
    // must still be at 0 and not at 7, so both tables are written in one transaction.
    execute(f.file(), "CREATE TRIGGER refuse BEFORE UPDATE OF display_order ON playlist_custom_items "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    EventRecorder recorder;
    EXPECT_FALSE(f.db().updatePlaylistItemOrders(p, {{"a", 7}}, {{s->id, 8}}));
    EXPECT_TRUE(recorder.contains("save playlist slide order failed — refused"));
    EXPECT_EQ(entry(f.db(), p, "a")->displayOrder, 0);
}
