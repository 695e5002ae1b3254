/*
 * Drives a PlaylistManager over the fixture's database and checks what ends up in the tables and
 * in the manager's observable state. Adds go in as moments or as clip-shaped rows. Each becomes a
 * clip row plus a playlist entry with its note, player and order, and the outcome is counted as
 * added, already there or failed. SQL triggers make single writes fail, so that the clean-up after
 * a partial add can be seen. The later tests cover moment numbering, the playlist list that is
 * delivered through the event loop after it was read, the reused quick edit playlist and the
 * manager a window owns.
 */
#include <algorithm>
#include <set>

#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "PlaylistFixture.h"
#include "database/StoredMomentNumbers.h"
#include "window/PlaylistWindowServices.h"
#include "playlist/QuickEditPlaylist.h"
#include "services/NotificationCenter.h"

namespace vantorel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// The counts stand in the order added, already there, failed. A moment without counts is taken as
// one failure, so {1, 0, 0} plus an empty result gives {1, 0, 1} and an unexpected empty result
// cannot pass unseen.
PlaylistAddCounts total(const std::vector<PlaylistManager::MomentAddResult>& results) {
    PlaylistAddCounts sum;
    for (const auto& [moment, counts] : results) sum += counts.value_or(PlaylistAddCounts{0, 0, 1});
    return sum;
}

using PlaylistManagerTest = PlaylistFixture;

TEST_F(PlaylistManagerTest, MomentsBecomeTitledEntriesCarryingTheirNoteAndRepeatsCountAsAlreadyThere) {
    Moment shot = moment("m1", 1000, 3000);
    ASSERT_TRUE(database->addLayer(shot.id, "3-Point", std::nullopt, 1500));
    ASSERT_TRUE(database->addLayer(shot.id, "Made", std::nullopt, 1600));
    // The copy in hand was made before the two layers were stored. Only the row read again carries
    // them, and the clip title expected below is built from the category and both layers.
    shot = *database->getMoment(shot.id);
    ASSERT_TRUE(database->createNote(shot.id, gameId, "Great cut", {NoteAttachment{NoteAttachmentType::moment, shot.id}},
                                     std::nullopt));
    const Moment sameRange = moment("m2", 1000, 3000, "Defense");
    Moment open = moment("m3", 5000, 6000);
    // Without an end the moment has no range to make a clip from. Its result is then empty, not a
    // count of one failure.
    open.endTimestampMs.reset();
    const Playlist drills = playlist("Drills"), other = playlist("Other");

    const auto first = manager->addMomentEntries({shot, open}, drills.id, bundle.projectId, false);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].second, (PlaylistAddCounts{1, 0, 0}));
    EXPECT_FALSE(first[1].second);
    const Playlist afterFirst = stored(drills.id);
    // Only the moment with an end produced an entry.
    ASSERT_EQ(afterFirst.clipIds.size(), 1u);
    const auto clip = database->getClip(afterFirst.clipIds[0]);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->title, "Offense - 3-Point Made");
    EXPECT_EQ(clip->startTimeMs, 1000);
    const auto overrides = database->getPlaylistClipOverrides(drills.id);
    ASSERT_EQ(overrides.size(), 1u);
    EXPECT_EQ(overrides[0].notesOverride, "Great cut");

    // The second moment of the same range reuses the clip and finds it already there.
    EXPECT_EQ(total(manager->addMomentEntries({sameRange}, drills.id, bundle.projectId, false)),
              (PlaylistAddCounts{0, 1, 0}));
    EXPECT_EQ(stored(drills.id).clipIds.size(), 1u);
    // "Drills" is reported although the open moment is asked about too, so a moment without an end
    // does not keep a playlist from counting as a holder. "Other" is empty and stays out.
    EXPECT_THAT(manager->playlistIdsAlreadyHolding({sameRange, open}, {stored(drills.id), stored(other.id)}),
                ElementsAre(drills.id));

    // Confirmed, it becomes an independent copy with a clip row of its own and that moment's note.
    EXPECT_EQ(total(manager->addMomentEntries({sameRange}, drills.id, bundle.projectId, true)),
              (PlaylistAddCounts{1, 0, 0}));
    const Playlist afterCopy = stored(drills.id);
    ASSERT_EQ(afterCopy.clipIds.size(), 2u);
    // The clip list must hold two different ids; a copy that shared the first clip's row would tie
    // the two entries together.
    EXPECT_NE(afterCopy.clipIds[0], afterCopy.clipIds[1]);
    const auto copied = database->getPlaylistClipOverrides(drills.id);
    ASSERT_EQ(copied.size(), 2u);
    // The copy is made for m2, which has no note. The text "Great cut" belongs to m1 and must not
    // come along just because the range is the same.
    EXPECT_EQ(copied[1].notesOverride, "");
    // Orders count from zero, so the second entry stands at 1.
    EXPECT_EQ(copied[1].displayOrder, 1);
}

// Moments added together read their notes in one go: each entry still carries its own moment's
// note and nothing of its neighbours' or of the game's loose notes.
TEST_F(PlaylistManagerTest, MomentsAddedTogetherEachCarryTheirOwnNote) {
    const Moment a = moment("a", 1000, 2000), b = moment("b", 3000, 4000), c = moment("c", 5000, 6000);
    // Only a and c get a note. The gap in the middle would show up if notes were matched to
    // moments by position instead of by moment.
    for (const auto& [m, text] : {std::pair{a, "Left corner"}, std::pair{c, "Right wing"}})
        ASSERT_TRUE(database->createNote(m.id, gameId, text, {NoteAttachment{NoteAttachmentType::moment, m.id}},
                                         std::nullopt));
    ASSERT_TRUE(database->createNote(std::nullopt, gameId, "Whole game", {}, std::nullopt));
    const Playlist drills = playlist("Drills");
    EXPECT_EQ(total(manager->addMomentEntries({a, b, c}, drills.id, bundle.projectId, false)), (PlaylistAddCounts{3, 0, 0}));
    std::vector<std::string> notes;
    // An absent override and an empty one both become "", because this test only asks which text
    // belongs to which entry.
    for (const auto& row : database->getPlaylistClipOverrides(drills.id)) notes.push_back(row.notesOverride.value_or(""));
    EXPECT_THAT(notes, ElementsAre("Left corner", "", "Right wing"));
}

TEST_F(PlaylistManagerTest, AnAddToTheOpenPlaylistReloadsItWithMomentNumbers) {
    const Moment a = moment("a", 1000, 2000), b = moment("b", 3000, 4000);
    const Playlist drills = playlist("Drills");
    // The playlist is opened while still empty, so what the manager holds afterwards can only have
    // come from the reload that follows the add.
    manager->loadPlaylist(drills);
    int changes = 0;
    QObject::connect(manager.get(), &SessionObject::changed, [&] { ++changes; });
    // The later moment is passed first on purpose: entries keep the order of the call and are not
    // sorted by time.
    EXPECT_EQ(total(manager->addMomentEntries({b, a}, drills.id, bundle.projectId, false)), (PlaylistAddCounts{2, 0, 0}));
    ASSERT_EQ(manager->enrichedClips->size(), 2u);
    EXPECT_EQ(manager->enrichedClips.get()[0].clip.startTimeMs, 3000);
    EXPECT_EQ(manager->currentPlaylist.get()->clipIds.size(), 2u);
    // Numbers follow the start time, not the place in the playlist: a starts at 1000 and is 1, b
    // starts at 3000 and is 2, although b is the first entry.
    EXPECT_EQ(manager->originalMomentNumbers->at("b"), 2);
    EXPECT_EQ(manager->gamesById->count(gameId), 1u);
    // Only the fact that listeners are told is fixed here; how many signals one reload sends is
    // left open.
    EXPECT_GT(changes, 0);
}

TEST_F(PlaylistManagerTest, FailedAddsLeaveNoClipCopyOrEntryBehind) {
    const Moment a = moment("a", 1000, 2000);
    const Playlist drills = playlist("Drills");
    ASSERT_EQ(total(manager->addMomentEntries({a}, drills.id, bundle.projectId, false)), (PlaylistAddCounts{1, 0, 0}));
    // Counted after the first add, so the clip row of a is already included and any further row
    // would be a leftover.
    const int64_t clipsBefore = count("clips");

    struct Case {
        std::string clipId, playlistId;
    };
    // Each case has one unknown id beside a valid one, so the clip lookup and the playlist lookup
    // are each shown to fail by themselves.
    const Case unknown[] = {{"no-such-clip", drills.id}, {stored(drills.id).clipIds[0], "no-such-playlist"}};
    for (const Case& c : unknown) {
        PlaylistManager::ClipAdd add;
        add.clipId = c.clipId;
        add.playlistId = c.playlistId;
        add.projectId = bundle.projectId;
        EXPECT_EQ(manager->addClipToPlaylist(add), PlaylistAddOutcome::failed);
    }

    // The playlist row refuses its new clip list: the copy of the clip and its entry go again.
    execute("CREATE TRIGGER refuse BEFORE UPDATE ON playlists BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    // Copies are allowed here, otherwise the repeat would end as already there and never reach the
    // refused update.
    EXPECT_EQ(total(manager->addMomentEntries({a}, drills.id, bundle.projectId, true)), (PlaylistAddCounts{0, 0, 1}));
    // RAISE(ABORT) undoes only the statement that hit the trigger. The unchanged counts therefore
    // show that the clip and entry inserted before it were taken back as well.
    EXPECT_EQ(count("clips"), clipsBefore);
    EXPECT_EQ(database->getPlaylistClipOverrides(drills.id).size(), 1u);
    EXPECT_EQ(stored(drills.id).clipIds.size(), 1u);
}

// One call reads the playlist once and then sees its own writes: a repeat within the call is
// already there, a failed entry leaves no gap in the order, and the entries follow the items.
TEST_F(PlaylistManagerTest, ABatchOfMomentsSeesItsOwnEntriesAndFailures) {
    const std::string otherGame =
        database->createGame(bundle.projectId, "Game 2", 0, Date::now(), GameVideoMode::angles).value();
    const Moment a = moment("a", 1000, 2000), b = moment("b", 3000, 4000), c = moment("c", 5000, 6000);
    // Same range and game as a but another category and id, so finding a repeat depends on the
    // range and not on the moment.
    const Moment sameAsA = moment("a2", 1000, 2000, "Defense");
    // Same range as a again, but in another game, where it must count as a clip of its own.
    const Moment away = database->createTag("d", otherGame, "Offense", 1000, 2000, std::nullopt, std::nullopt).value();
    const Playlist drills = playlist("Drills");
    // The slide takes display order 4, and custom items share the order with clips, so the first
    // clip entry has to land on 5.
    ASSERT_TRUE(database->addPlaylistCustomItem(drills.id, PlaylistItemType::slide, "Intro", std::nullopt, std::nullopt,
                                                std::nullopt, 5.0, 4, std::nullopt, std::nullopt));
    // The clip for b's range is stored beforehand so that its id is known to the trigger. Adding b
    // reuses this row, which is what makes exactly that entry fail.
    const std::string refusedClip = database->createClip(gameId, 3000, 4000, "b", "", {}).value().id;
    execute("CREATE TRIGGER refuse BEFORE INSERT ON playlist_clip_overrides WHEN NEW.clip_id = '" + refusedClip +
            "' BEGIN SELECT RAISE(ABORT, 'refused'); END;");

    const auto results = manager->addMomentEntries({a, b, c, sameAsA, away, a}, drills.id, bundle.projectId, false);
    ASSERT_EQ(results.size(), 6u);
    // In call order: a is added, b is refused, c is added, a2 repeats a's range, the moment of the
    // other game is added, and the last a is a repeat again.
    const PlaylistAddCounts expected[] = {{1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}};
    for (size_t i = 0; i < results.size(); ++i) EXPECT_EQ(results[i].second, expected[i]) << results[i].first.id;

    const Playlist after = stored(drills.id);
    ASSERT_EQ(after.clipIds.size(), 3u);
    const auto rows = database->getPlaylistClipOverrides(drills.id);
    ASSERT_EQ(rows.size(), 3u);
    // Pairs of clip start and display order. The orders run 5, 6, 7 after the slide; the refused
    // b, which came between the first two, used up no number.
    std::vector<std::pair<int64_t, int64_t>> placed;
    for (const auto& row : rows) placed.emplace_back(database->getClip(row.clipId)->startTimeMs, row.displayOrder);
    EXPECT_THAT(placed, ElementsAre(std::pair<int64_t, int64_t>{1000, 5}, std::pair<int64_t, int64_t>{5000, 6},
                                    std::pair<int64_t, int64_t>{1000, 7}));
    // The first and third rows both start at 1000, so the game is what tells them apart.
    EXPECT_EQ(database->getClip(rows[2].clipId)->gameId, otherGame);

    // Confirmed, the repeats become copies: within the call, each copy sees the one before it.
    execute("DROP TRIGGER refuse;");
    // Both a's become copies. For b nothing is in the playlist yet, since its entry was refused
    // before, so it is a first add that now goes through.
    EXPECT_EQ(total(manager->addMomentEntries({a, a, b}, drills.id, bundle.projectId, true)),
              (PlaylistAddCounts{3, 0, 0}));
    const Playlist copied = stored(drills.id);
    ASSERT_EQ(copied.clipIds.size(), 6u);
    // A set drops duplicates, so six ids left means that no two entries share a clip row.
    EXPECT_EQ(std::set<std::string>(copied.clipIds.begin(), copied.clipIds.end()).size(), 6u);
    // The three new entries continue after 7 with 8, 9 and 10.
    EXPECT_EQ(database->getPlaylistClipOverrides(drills.id).back().displayOrder, 10);
}

// A clip-shaped row made from a moment, as a roster player's clip list hands it over.
Clip playerClip(const Moment& m) {
    Clip c;
    // The id is the moment's, not that of a row in the clips table, so the manager has to find or
    // create a stored clip before an entry can point to it.
    c.id = m.id;
    c.gameId = m.gameId;
    c.startTimeMs = m.startTimestampMs;
    // A moment without an end gives a range of length zero that starts and ends at its start.
    c.endTimeMs = m.endTimestampMs.value_or(m.startTimestampMs);
    c.title = m.momentCategory;
    return c;
}

TEST_F(PlaylistManagerTest, PlayerClipsBecomeEntriesOfThatPlayerWithTheirNoteAndRepeatsCountAsAlreadyThere) {
    // One UUID in two spellings. The adds and the note use the lower-case one, while the entries
    // are expected to store the upper-case one.
    const std::string lower = "0f8fad5b-d9cb-469f-a165-70867728950e";
    const std::string canonical = "0F8FAD5B-D9CB-469F-A165-70867728950E";
    const Moment noted = moment("m1", 1000, 3000), plain = moment("m2", 5000, 7000);
    ASSERT_TRUE(database->createNote(noted.id, gameId, "Box out", {NoteAttachment{NoteAttachmentType::player, lower}},
                                     std::nullopt));
    // A note on the second moment for a different player. It must not reach the entry made for the
    // first player.
    ASSERT_TRUE(database->createNote(plain.id, gameId, "Someone else", {NoteAttachment{NoteAttachmentType::player, "P9"}},
                                     std::nullopt));
    const Playlist drills = playlist("Drills");
    manager->loadPlaylist(drills);

    // The third clip repeats the first within the same call and is counted as already there.
    EXPECT_EQ(manager->addClips({playerClip(noted), playerClip(plain), playerClip(noted)}, lower, drills.id,
                                bundle.projectId, false),
              (PlaylistAddCounts{2, 1, 0}));
    const auto entries = database->getPlaylistClipOverrides(drills.id);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].notesOverride, "Box out");
    EXPECT_EQ(entries[1].notesOverride, ""); // the player's note only, never the clip's own
    for (const auto& e : entries) {
        // The id was passed in lower case; storing one spelling is what lets later lookups find
        // the same player.
        EXPECT_EQ(e.playerId, canonical);
        EXPECT_TRUE(e.fromRoster);
    }
    // The open playlist is the target: it follows each add.
    EXPECT_EQ(manager->enrichedClips->size(), 2u);

    // The same UUID in other letter case holds it; an entry of that range without player does not.
    const Playlist other = playlist("Other");
    // The same range without a player, so that the checks below can tell the two kinds of entry
    // apart.
    ASSERT_EQ(manager->addClips({playerClip(noted)}, std::nullopt, other.id, bundle.projectId, false),
              (PlaylistAddCounts{1, 0, 0}));
    const std::vector<Playlist> both{stored(drills.id), stored(other.id)};
    // A playlist counts as a holder only if it has all the clips asked about, for the same player.
    // "Drills" has both.
    EXPECT_THAT(manager->playlistIdsAlreadyHolding({playerClip(noted), playerClip(plain)}, canonical, both),
                ElementsAre(drills.id));
    EXPECT_THAT(manager->playlistIdsAlreadyHolding({playerClip(noted), playerClip(plain)}, std::nullopt, both),
                ::testing::IsEmpty()); // "Other" holds only one of the two
    EXPECT_THAT(manager->playlistIdsAlreadyHolding({playerClip(noted)}, std::nullopt, both), ElementsAre(other.id));
    // An empty request is held by no playlist, although "all of nothing" could be read as held by
    // each of them.
    EXPECT_THAT(manager->playlistIdsAlreadyHolding(std::vector<Clip>{}, std::nullopt, both), ::testing::IsEmpty());

    // Confirmed, the repeat becomes an entry of its own.
    EXPECT_EQ(manager->addClips({playerClip(noted)}, lower, drills.id, bundle.projectId, true),
              (PlaylistAddCounts{1, 0, 0}));
    EXPECT_EQ(stored(drills.id).clipIds.size(), 3u);
}

TEST_F(PlaylistManagerTest, ClipsWithoutPlayerTakeTheirMomentsNoteOrNone) {
    Moment bare = moment("m1", 1000, 3000);
    const Moment noted = moment("m2", 4000, 6000);
    ASSERT_TRUE(database->createNote(noted.id, gameId, "Great cut", {NoteAttachment{NoteAttachmentType::moment, noted.id}},
                                     std::nullopt));
    // This local hides the fixture's stored() helper for the rest of the test, so the entries
    // below are read from the database directly.
    Clip stored = database->createClip(gameId, 8000, 9000, "Stored", "Own notes", {}).value();
    Clip fromBare = playerClip(bare);

    // The clip is what the caller adds, saved is the row that the entry will point to, and notes
    // is the expected override, where nullopt means that none is written.
    struct Case {
        const char* name;
        Clip clip, saved;
        std::optional<std::string> notes;
    };
    // The same clip with a row that already has notes, as when a moment's range meets a clip that
    // was stored earlier.
    Clip savedWithNotes = fromBare;
    savedWithNotes.notes = "Row notes";
    // A moment's own note wins. A moment without one gives an explicit empty text when the row has
    // notes, so "Row notes" is not taken for the moment's, and no override when the row has none.
    // A stored clip gives its own notes, or no override if they are empty.
    const Case cases[] = {
        {"moment note", playerClip(noted), playerClip(noted), "Great cut"},
        {"empty moment, noted row", fromBare, savedWithNotes, ""},
        {"empty moment, empty row", fromBare, fromBare, std::nullopt},
        {"stored clip", stored, stored, "Own notes"},
        {"stored clip without notes", database->createClip(gameId, 0, 500, "Bare", "", {}).value(), fromBare,
         std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(manager->noteForAddedClip(c.clip, c.saved), c.notes) << c.name;

    // A clip made from a moment gets a stored row of exactly its range; a stored clip is its own row.
    const auto saved = manager->savedRow(fromBare);
    ASSERT_TRUE(saved);
    // The clip carried the moment's id; the stored row has one of its own.
    EXPECT_NE(saved->id, bare.id);
    EXPECT_EQ(saved->startTimeMs, 1000);
    EXPECT_EQ(saved->endTimeMs, 3000);
    EXPECT_EQ(manager->savedRow(stored)->id, stored.id);

    const Playlist drills = playlist("Drills");
    // One clip of each kind in a single call, with the entries expected in the same order.
    EXPECT_EQ(manager->addClips({playerClip(noted), fromBare, stored}, std::nullopt, drills.id, bundle.projectId, false),
              (PlaylistAddCounts{3, 0, 0}));
    const auto entries = database->getPlaylistClipOverrides(drills.id);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].notesOverride, "Great cut");
    EXPECT_EQ(entries[2].notesOverride, "Own notes");
    for (const auto& e : entries) EXPECT_FALSE(e.playerId);
}

TEST_F(PlaylistManagerTest, CreatingAPlaylistHoldingClipsStopsBeforeCreatingWhenAClipCannotBeSaved) {
    const Moment a = moment("a", 1000, 2000), b = moment("b", 3000, 4000);
    // Only the title sets this clip apart for the trigger, so the clips of a before and after it
    // can be saved.
    Clip refused = playerClip(b);
    refused.title = "refused";
    execute("CREATE TRIGGER refuse BEFORE INSERT ON clips WHEN NEW.title = 'refused' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    // The refused clip stands between two good ones, so the call gives up even though another clip
    // could be saved first.
    EXPECT_FALSE(manager->createPlaylistAdding({playerClip(a), refused, playerClip(a)}, std::nullopt, "Nope",
                                               PlaylistPurpose::teaching, bundle.projectId));
    // Neither the table nor the manager's list may show a playlist that was created and then given
    // up.
    EXPECT_TRUE(database->getPlaylists(bundle.projectId).empty());
    EXPECT_TRUE(manager->playlists->empty());
    // The other clips go on when adding to an existing playlist.
    const Playlist drills = playlist("Drills");
    EXPECT_EQ(manager->addClips({refused, playerClip(a)}, std::nullopt, drills.id, bundle.projectId, false),
              (PlaylistAddCounts{1, 0, 1}));

    // Two clips of one range for one roster player: the second finds the first.
    const auto made = manager->createPlaylistAdding({playerClip(a), playerClip(a)}, "P1", "Player 1",
                                                    PlaylistPurpose::scouting, bundle.projectId);
    ASSERT_TRUE(made);
    // Both clips share range and player, so the first is added and the second is already there.
    EXPECT_EQ(made->second, (PlaylistAddCounts{1, 1, 0}));
    EXPECT_EQ(made->first.name, "Player 1");
    // The returned playlist is the one from before its entries were added. Its clip list is still
    // empty, and the current one has to be read from the database.
    EXPECT_TRUE(made->first.clipIds.empty());
    EXPECT_EQ(stored(made->first.id).clipIds.size(), 1u);
    EXPECT_EQ(manager->playlists->back().id, made->first.id);
    // Unlike createPlaylist, this way of creating does not open the new playlist.
    EXPECT_FALSE(manager->currentPlaylist.get());
}

TEST_F(PlaylistManagerTest, MomentNumbersComeFromEveryFormAlike) {
    // Listed out of time order on purpose. Numbers run by start time within a game and category: b
    // at 1000 is 1 and a at 5000 is 2 in one category, while c is 1 in "Defense".
    const Moment a = moment("a", 5000, 6000), b = moment("b", 1000, 2000), c = moment("c", 1000, 3000, "Defense");
    const std::string second =
        database->createGame(bundle.projectId, "Game 2", 0, Date::now(), GameVideoMode::angles).value();
    // The earliest start of all, but in another game, where counting begins at 1 again.
    const Moment d = database->createTag("d", second, "Offense", 100, 200, std::nullopt, std::nullopt).value();
    const std::map<std::string, int64_t> expected{{"a", 2}, {"b", 1}, {"c", 1}, {"d", 1}};
    EXPECT_EQ(momentNumbers({gameId, second}, *database), expected);

    // Only the second game is cached at first. The other one is read from the database and put
    // into the cache, which then holds its three moments.
    std::map<std::string, std::vector<Moment>> cache{{second, {d}}};
    EXPECT_EQ(momentNumbers({gameId, second}, *database, cache), expected);
    EXPECT_EQ(cache.at(gameId).size(), 3u);
    // A cached game is not read again: what the cache holds is what counts.
    cache[gameId] = {a};
    // The cache now knows only a, so a becomes 1 although the database would make it 2.
    EXPECT_EQ(momentNumbers({gameId}, *database, cache), (std::map<std::string, int64_t>{{"a", 1}}));

    EXPECT_EQ(momentNumbers({gameId}, std::vector<Moment>{a, b, c}), (std::map<std::string, int64_t>{{"a", 2}, {"b", 1}, {"c", 1}}));
    // This form has no database to turn to: a game without moments in the map adds no numbers and
    // is no error.
    EXPECT_EQ(momentNumbers({gameId, second}, std::map<std::string, std::vector<Moment>>{{second, {d}}}),
              (std::map<std::string, int64_t>{{"d", 1}}));
    EXPECT_TRUE(momentNumbers({}, *database).empty());

    // An entry's number is its covering moment's, none without one.
    const Playlist drills = playlist("Drills");
    ASSERT_EQ(total(manager->addMomentEntries({a}, drills.id, bundle.projectId, false)), (PlaylistAddCounts{1, 0, 0}));
    manager->loadPlaylist(stored(drills.id));
    ASSERT_EQ(manager->enrichedClips->size(), 1u);
    PlaylistClipWithMetadata entry = manager->enrichedClips.get()[0];
    EXPECT_EQ(manager->originalMomentNumber(entry), 2);
    // The number is looked up through the entry's moment, so the same entry without it has none
    // even though its clip is unchanged.
    entry.moment.reset();
    EXPECT_EQ(manager->originalMomentNumber(entry), std::nullopt);
}

TEST_F(PlaylistManagerTest, CreatingOpensAndAnnouncesThePlaylistWhileTheListArrivesLater) {
    // Stored without the manager's list knowing of it, which is why that list shows one playlist
    // after the creation and two only after a load.
    const Playlist old = playlist("Old");
    int announced = 0;
    // The notification center is shared, so the manager serves as context object and the
    // connection, with its reference to a local counter, ends when the manager does.
    QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted, manager.get(),
                     [&](const QString& name, const QVariantMap&) {
                         if (name == PlaylistManager::kPlaylistCreatedNotification) ++announced;
                     });
    const auto created = manager->createPlaylist(bundle.projectId, "New", PlaylistPurpose::scouting,
                                                 PlaylistType::reference, std::nullopt, std::nullopt);
    ASSERT_TRUE(created);
    EXPECT_EQ(manager->currentPlaylist.get()->id, created->id);
    EXPECT_EQ(manager->playlists->size(), 1u);
    EXPECT_EQ(announced, 1);

    const auto now = manager->loadPlaylists(bundle.projectId);
    // The caller gets both rows at once, while the manager's own list still holds one until the
    // event loop delivers the answer.
    EXPECT_EQ(now.size(), 2u);
    EXPECT_EQ(manager->playlists->size(), 1u);
    // Events have to be processed for the list to arrive. The limit of 5 s keeps a delivery that
    // never comes from hanging the test.
    QElapsedTimer timer;
    timer.start();
    while (manager->playlists->size() != 2 && timer.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(manager->playlists->size(), 2u);
}

// A list read before a local change is older than what the manager holds: assigned as read, it
// would take the change back (a playlist made meanwhile left the library until the next load).
TEST_F(PlaylistManagerTest, AListReadBeforeALocalChangeNeverTakesThatChangeBack) {
    // Some checks here expect that nothing happens, and there is no condition to wait for in that
    // case, so events are simply processed for a fixed 100 ms.
    const auto waitOut = [] {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 100) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    playlist("Old");
    // The returned rows are assigned at once, but the same call also leaves a delivery pending.
    // That list was read before "New" existed and is the outdated one this test is about.
    manager->playlists = manager->loadPlaylists(bundle.projectId); // as the playlist screen shows it
    const auto made = manager->createPlaylist(bundle.projectId, "New", PlaylistPurpose::scouting,
                                              PlaylistType::reference, std::nullopt, std::nullopt);
    ASSERT_TRUE(made);
    // Another writer's playlist, stored after the read: the list read again brings it too.
    playlist("Elsewhere");
    // Starts at 2, for "Old" and "New", and follows each change, so even a brief loss of "New" is
    // recorded and not only the final state.
    size_t fewest = manager->playlists->size();
    QObject watching;
    QObject::connect(manager.get(), &SessionObject::changed, &watching,
                     [&] { fewest = std::min(fewest, manager->playlists->size()); });
    waitOut();
    // Has to be checked before the reset further down, since the watcher stays connected and an
    // emptied list would lower the minimum to 0.
    EXPECT_EQ(fewest, 2u); // never without "New"
    std::set<std::string> names;
    for (const Playlist& p : manager->playlists.get()) names.insert(p.name);
    EXPECT_EQ(names, (std::set<std::string>{"New", "Elsewhere", "Old"}));

    // Read, then the window leaves the analysis: the answer belongs to it and is dropped.
    manager->loadPlaylists(bundle.projectId);
    // Comes before any event is processed, so the answer to the load is still on its way when the
    // manager is emptied.
    manager->reset();
    waitOut();
    EXPECT_TRUE(manager->playlists->empty());

    // Unchanged meanwhile, the list arrives as read.
    manager->loadPlaylists(bundle.projectId);
    waitOut();
    EXPECT_EQ(manager->playlists->size(), 3u);
}

TEST_F(PlaylistManagerTest, QuickEditPlaylistIsMadeOnceThenReusedAsStandalone) {
    const auto made = manager->quickEditPlaylist(bundle.projectId);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, QuickEditPlaylist::kName);
    EXPECT_EQ(made->playlistType, PlaylistType::standalone);
    EXPECT_EQ(made->description, QuickEditPlaylist::kDescription);
    EXPECT_EQ(manager->currentPlaylist.get()->id, made->id);

    // Changes the stored type behind the manager's back, so the next call finds the playlist by
    // other means than its type and has something to put right.
    Playlist asReference = stored(made->id);
    asReference.playlistType = PlaylistType::reference;
    ASSERT_TRUE(database->updatePlaylist(asReference));
    const auto reused = manager->quickEditPlaylist(bundle.projectId);
    ASSERT_TRUE(reused);
    // The same row is used again, and its type is set back both in the database and in the
    // playlist the manager has open.
    EXPECT_EQ(reused->id, made->id);
    EXPECT_EQ(stored(made->id).playlistType, PlaylistType::standalone);
    EXPECT_EQ(manager->currentPlaylist.get()->playlistType, PlaylistType::standalone);
    EXPECT_EQ(database->getPlaylists(bundle.projectId).size(), 1u);
}

TEST_F(PlaylistManagerTest, WindowServicesMakeTheManagerOverTheWindowDatabaseAndEmptyItOnReset) {
    PlaylistWindowServices services;
    // There is no manager until a database has been given.
    EXPECT_EQ(services.playlistManager(), nullptr);
    services.useDatabase(*database, bundle);
    PlaylistManager* windowManager = services.playlistManager();
    ASSERT_NE(windowManager, nullptr);
    // Compares addresses: the manager works on the very database object that was passed in, which
    // therefore has to outlive its use.
    EXPECT_EQ(&windowManager->database(), database.get());
    windowManager->loadPlaylist(playlist("Open"));
    services.resetPlaylists();
    EXPECT_FALSE(windowManager->currentPlaylist.get());
    services.useDatabase(*database, std::nullopt);
    // Giving the same database again keeps the existing manager, so a pointer taken earlier still
    // refers to it; only the bundle is replaced, here by none.
    EXPECT_EQ(services.playlistManager(), windowManager);
    EXPECT_FALSE(windowManager->bundle());
}

} // namespace
} // namespace vantorel::test
