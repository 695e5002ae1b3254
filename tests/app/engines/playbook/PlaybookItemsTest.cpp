/*
 * Checks how a playlist's items are loaded, removed, starred, renumbered and reordered, and how
 * each edit is undone and redone. The fixture imports a small playlist and selects it; tests then
 * edit through the manager and compare two views, the published list as text and the manifest on
 * disk. Clips are addressed by their index in display order, which shifts with edits, so much of
 * the file is about undo steps finding their item again by id or key. Refused and failed edits
 * must leave the manifest bytes and the undo stack untouched.
 */
#include <fstream>

#include <gmock/gmock.h>

#include "app/engines/playbook/PlaybookFixture.h"
#include "services/WindowUndoStack.h"

using namespace vantorel;
using namespace vantorel::test;
using testing::ElementsAre;
using testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

// A playbook holding one playlist: clips a, b, c and a slide S after b, stored out of order.
struct PlaybookItemsTest : PlaybookFixture {
    std::unique_ptr<PlaybookManager> manager;
    WindowUndoStack undo;
    std::string playlistId;

    void SetUp() override {
        PlaybookFixture::SetUp();
        manager = makeManager();
        ASSERT_TRUE(manager->saving().createDefaultPlaybook("Items"));
        auto file = playlistFile("Items", 3);
        const std::vector<std::string> ids = {"c", "b", "a"}; // orders 3, 2, 1
        // Ids run against the file numbers: Clip 0 with order 3 becomes c and Clip 2 with order 1
        // becomes a. Clip a therefore names clip_2.mov.
        for (size_t i = 0; i < 3; ++i) file.clips[i].id = ids[i];
        PlaylistFileManifest::CustomItemInfo slide;
        slide.id = "S";
        slide.itemType = "slide";
        slide.title = "Slide";
        slide.displayOrder = 2; // with b: clips first
        file.customItems = {slide};
        const auto reference = root / "items.json";
        file.write(reference);
        manager->playlistImport().importPlaylistAt(reference);
        ASSERT_EQ(manager->playlists->size(), 1u);
        playlistId = manager->playlists->front().id;
        // Attached only after the import, so the stack starts without a step from the setup.
        manager->setUndoStack(&undo);
        manager->loadPlaylistContent(manager->playlists->front());
    }

    // "a b S c" for the published merged list.
    std::string shown() const {
        std::string text;
        for (const auto& item : manager->mergedItems()) {
            const auto key = item.id();
            // Cuts the kind off a key, so "clip:a" gives "a". For a key without a colon, find()
            // returns npos, and npos + 1 wraps to 0, which keeps the whole key.
            text += (text.empty() ? "" : " ") + key.substr(key.find(':') + 1);
        }
        return text;
    }
    // Lets a test read or damage the stored manifest without going through the manager.
    fs::path manifestFile() const {
        return *manager->currentPlaybookURL.get() / manager->playlists->front().bundleDirectoryName / "manifest.json";
    }
};

} // namespace

TEST_F(PlaybookItemsTest, LoadingPublishesTheItemsInDisplayOrderAndAnUnreadableOneChangesNothing) {
    EXPECT_EQ(manager->selectedPlaylistId(), playlistId);
    EXPECT_EQ(shown(), "a b S c");
    EXPECT_EQ(manager->currentOverlayConfig.get(), OverlayConfig{});
    EXPECT_EQ(manager->items().clipMediaURL(manager->currentClips->front()),
              manifestFile().parent_path() / "clips" / "clip_2.mov");

    // Damages the manifest behind the manager's back. Loading then yields nothing, and the items
    // and selection published earlier have to stay.
    std::ofstream(manifestFile(), std::ios::trunc) << "{ broken";
    EXPECT_FALSE(manager->items().loadItems(playlistId));
    auto other = manager->playlists->front();
    manager->loadPlaylistContent(other);
    EXPECT_THAT(lastLog(), HasSubstr("Failed to load playlist content for " + playlistId));
    EXPECT_EQ(shown(), "a b S c");
    EXPECT_EQ(manager->selectedPlaylistId(), playlistId);
}

// The slide shares b's order and stands after it, so removing b tests what happens to an item that
// has lost its neighbour.
TEST_F(PlaybookItemsTest, DeletingAClipKeepsSlidesBesideTheirClipAndUndoesAndRedoesByIdentity) {
    // Cleared first, so that the check further down sees the flag set by this removal.
    manager->hasUnsavedChanges = false;
    manager->items().removeClip(1, playlistId); // b
    EXPECT_EQ(shown(), "a c S") << "the slide's clip is gone: it goes to the end";
    EXPECT_EQ(manager->playlists->front().clipCount, 2);
    // The count is kept in the playbook's own manifest as well as in the published list, and both
    // must follow.
    EXPECT_EQ(PlaybookManifest::read(*manager->currentPlaybookURL.get())->playlists[0].clipCount, 2);
    EXPECT_TRUE(manager->hasUnsavedChanges);
    ASSERT_TRUE(undo.canUndo());
    EXPECT_EQ(undo.undoTitle(), QString("Delete Clip"));

    undo.undo();
    // Undo puts b back in its place but does not move the slide, which stays at the end.
    EXPECT_EQ(shown(), "a b c S");
    EXPECT_EQ(manager->currentClips->at(1).mediaFilename, "clip_1.mov") << "every field comes back";
    undo.redo();
    EXPECT_EQ(shown(), "a c S");

    // Out of range: nothing written, no step.
    const auto before = slurp(manifestFile());
    undo.manager().clear();
    manager->items().removeClip(-1, playlistId);
    // Two clips are left after the redo, so index 2 is the first one past the end.
    manager->items().removeClip(2, playlistId);
    EXPECT_EQ(slurp(manifestFile()), before);
    EXPECT_FALSE(undo.manager().canUndo());
}

TEST_F(PlaybookItemsTest, SavingRenumbersGivesIdsAndRepublishesOnlyTheSelectedPlaylist) {
    auto loaded = *manager->items().loadItems(playlistId);
    // Index 0 is clip a. Saving has to give it a new id.
    loaded.clips[0].id.reset();
    std::vector<PlaylistFileManifest::ClipInfo> clips = loaded.clips;
    clips.push_back(clips[2]);
    clips[3].id = "d";
    // A merged order naming only clip 0 and the slide.
    ASSERT_TRUE(manager->items().saveItems(clips, loaded.customItems,
                                           {{PlaybookItemID::Kind::custom, 0}, {PlaybookItemID::Kind::clip, 0}},
                                           loaded.manifest, loaded.manifestURL, "another playlist"));
    EXPECT_EQ(shown(), "a b S c") << "not the selected playlist: nothing republished";
    const auto written = *manager->items().loadItems(playlistId);
    std::vector<int64_t> orders;
    for (const auto& clip : written.manifest.clips) orders.push_back(clip.displayOrder);
    // The slide is named first and takes 0, clip 0 takes 1. The clips the order leaves out fall
    // back to their own index in the list: 1, 2 and 3. So 1 occurs twice.
    EXPECT_THAT(orders, ElementsAre(1, 1, 2, 3));
    EXPECT_EQ(written.manifest.customItems[0].displayOrder, 0);
    EXPECT_TRUE(written.manifest.clips[0].id && written.manifest.clips[0].id->size() == 36);
    EXPECT_EQ(written.manifest.clips[3].id, "d");
    // One past the highest order among clips and custom items, here 3 + 1; with no items it starts
    // at 0.
    EXPECT_EQ(PlaybookItems::nextDisplayOrder(written.manifest.clips, written.manifest.customItems), 4);
    EXPECT_EQ(PlaybookItems::nextDisplayOrder({}, {}), 0);
}

TEST_F(PlaybookItemsTest, AFailedWriteKeepsTheFileAndRegistersNoUndo) {
    const auto before = slurp(manifestFile());
    // A folder where the temporary file goes makes the write fail even for root.
    fs::create_directories(fs::path(manifestFile().string() + ".partial") / "in the way");
    manager->items().removeClip(0, playlistId);
    EXPECT_THAT(lastLog(), HasSubstr("playbook clip write failed"));
    // New content goes to a .partial file first, so a failure there leaves the real manifest as it
    // was. The published list and the undo stack must not run ahead of the disk either.
    EXPECT_EQ(slurp(manifestFile()), before);
    EXPECT_EQ(shown(), "a b S c");
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(PlaybookItemsTest, RedoingTheDeleteOfAClipWithoutIdRemovesThatClipWhereverItStands) {
    // A playlist that is not shown keeps its clips without ids.
    const auto reference = root / "loose.json";
    playlistFile("Loose", 2).write(reference); // by order: Clip 1, Clip 0
    manager->playlistImport().importPlaylistAt(reference);
    ASSERT_EQ(manager->playlists->size(), 2u);
    // The second playlist is not the one shown, so its edits go through the manifest alone.
    const auto loose = manager->playlists->at(1).id;
    // Removes Clip 1, which has order 1 and so stands at index 0 ahead of Clip 0.
    manager->items().removeClip(0, loose);
    undo.undo();
    auto loaded = *manager->items().loadItems(loose);
    ASSERT_EQ(loaded.clips.size(), 2u);
    EXPECT_EQ(loaded.clips[0].title, "Clip 1");
    EXPECT_TRUE(loaded.clips[0].id) << "the reinsert gives it an id";
    // Swaps the two on disk, so the index the deletion used now belongs to Clip 0.
    for (auto& clip : loaded.manifest.clips) clip.displayOrder = clip.title == "Clip 0" ? 0 : 1; // moved behind
    loaded.manifest.write(loaded.manifestURL);
    // Redo has to go by the id given at the reinsert; going by index 0 would delete Clip 0
    // instead.
    undo.redo();
    const auto remaining = manager->items().loadItems(loose)->clips;
    ASSERT_EQ(remaining.size(), 1u);
    EXPECT_EQ(remaining[0].title, "Clip 0");
}

// An id may occur more than once in a playlist, so the lookup takes a hint and a set of rows
// already taken.
TEST_F(PlaybookItemsTest, AClipIsFoundAgainByItsHintOrItsFirstFreeOccurrence) {
    std::vector<PlaylistFileManifest::ClipInfo> clips(5);
    // The rows read a, b, none, a, none. Two rows without an id make sure that a missing id does
    // not match.
    for (const auto& [i, id] : std::vector<std::pair<size_t, const char*>>{{0, "a"}, {1, "b"}, {3, "a"}}) clips[i].id = id;
    struct Case {
        const char* what;
        std::optional<int64_t> hint;
        std::set<size_t> excluding;
        std::optional<size_t> found;
    };
    // The hint counts only if its row has the id and is not taken; otherwise the first free row
    // with the id is used. Hint 1 stands on b and gives 0; with row 0 taken the answer is 3; with
    // both taken there is none, even though the hint points at 3.
    for (const auto& c : std::vector<Case>{{"the hint", 3, {}, 3},
                                           {"a hint on another id", 1, {}, 0},
                                           {"past the end", 9, {}, 0},
                                           {"negative", -1, {}, 0},
                                           {"the first taken", std::nullopt, {0}, 3},
                                           {"both taken", 3, {0, 3}, std::nullopt}})
        EXPECT_EQ(PlaybookItems::clipIndex("a", c.hint, c.excluding, clips), c.found) << c.what;
    EXPECT_FALSE(PlaybookItems::clipIndex("z", 0, {}, clips));
    EXPECT_FALSE(PlaybookItems::clipIndex("a", 0, {}, std::vector<PlaylistFileManifest::ClipInfo>(3)));
}

TEST_F(PlaybookItemsTest, StarsAreStoredInTheFactsAndUndoneByName) {
    // Empty both when the clip has no facts and when its facts say nothing about a star, so a
    // stored false can be told apart from either.
    const auto starred = [&](size_t row) {
        const auto facts = manager->items().loadItems(playlistId)->clips.at(row).facts;
        return facts ? facts->isStarred : std::optional<bool>();
    };
    manager->items().toggleStar(0); // a, without facts
    EXPECT_EQ(starred(0), true);
    // Starring a clip without facts must create them with the star as the only content.
    ClipFacts onlyTheStar;
    onlyTheStar.isStarred = true;
    EXPECT_EQ(manager->items().loadItems(playlistId)->clips[0].facts, onlyTheStar);
    EXPECT_EQ(undo.undoTitle(), QString("Star Clip"));
    undo.undo();
    EXPECT_EQ(starred(0), false) << "facts are kept, holding false";
    undo.redo();
    EXPECT_EQ(starred(0), true);
    manager->items().toggleStar(0);
    EXPECT_EQ(starred(0), false);
    EXPECT_EQ(undo.undoTitle(), QString("Unstar Clip"));

    // The clip gone, the undo of its star does nothing.
    manager->items().toggleStar(1);
    // Removed without a step of its own, so the star remains the newest thing to undo although its
    // clip is gone.
    manager->items().removeClipWithoutUndo(1, playlistId);
    const auto text = slurp(manifestFile());
    undo.undo();
    EXPECT_EQ(slurp(manifestFile()), text);
    undo.manager().clear();
    // The stack was emptied through its inner manager, so the wrapper is refreshed before
    // canUndo() is asked of it.
    undo.refresh();
    manager->items().toggleStar(5); // outside: nothing
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(PlaybookItemsTest, AReorderIsWrittenOnceAndUndoneAndRedoneByItemKeys) {
    const auto before = manager->items().currentItemArrangement();
    // The four items in shown order a, b, S, c; the lists below are built by picking from these
    // rows.
    const auto old = PlaybookItems::itemOrderRows(before.clipOrders, before.customOrders);
    // a b S c → c a S b
    const std::vector<PlaybookItemID> moved = {old[3], old[0], old[2], old[1]};
    // Changes the published order only. The commit further down writes the manifest and registers
    // the undo step.
    manager->items().applyItemOrderLocally(moved);
    EXPECT_EQ(shown(), "c a S b");
    // Two clip orders for three clips, and none for the slide.
    manager->items().applyArrangement({{0, 1}, {}});
    EXPECT_EQ(shown(), "c a S b") << "an arrangement that does not fit changes nothing";
    ASSERT_TRUE(manager->items().commitReorder(moved, old, playlistId));
    EXPECT_EQ(shown(), "c a S b");
    EXPECT_EQ(undo.undoTitle(), QString("Reorder Items"));
    undo.undo();
    EXPECT_EQ(shown(), "a b S c");
    undo.redo();
    EXPECT_EQ(shown(), "c a S b");
    EXPECT_FALSE(undo.canRedo());
    EXPECT_TRUE(undo.canUndo());

    // A stale order (a clip short) is refused and nothing is written.
    const auto text = slurp(manifestFile());
    // Names a, S and b but not c, so the order no longer covers what is stored; accepting it would
    // leave c without a place.
    EXPECT_FALSE(manager->items().commitReorder({old[0], old[2], old[1]}, old, playlistId));
    EXPECT_THAT(lastLog(), HasSubstr("the playlist changed on disk during a reorder"));
    EXPECT_EQ(slurp(manifestFile()), text);

    // Keys of the older order on a playlist that gained a clip: the new clip comes last.
    auto loaded = *manager->items().loadItems(playlistId);
    // The stored order is now c a S b, so index 0 is c and the new clip is a copy of it under its
    // own id.
    auto extra = loaded.clips[0];
    extra.id = "d";
    loaded.manifest.clips.push_back(extra);
    loaded.manifest.clips.back().displayOrder = -1; // first
    loaded.manifest.write(loaded.manifestURL);
    // Although d stands first on disk with order -1, the keys do not name it, so it goes behind
    // the four they do.
    ASSERT_TRUE(manager->items().applyItemKeys({"clip:a", "clip:b", "custom:S", "clip:c"}, playlistId));
    // Reads the playlist again from disk, so the check covers what was written.
    manager->loadPlaylistContent(manager->playlists->front());
    EXPECT_EQ(shown(), "a b S c d");
}
