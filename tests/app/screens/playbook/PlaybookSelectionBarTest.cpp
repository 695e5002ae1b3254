// The bulk actions over a multi-selection act on its clips only and read the selection anew.
#include <gmock/gmock.h>

#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include "PlaybookWindowFixture.h"
#include "screens/playbook/PlaybookSelectionBar.h"
#include "screens/playlists/ClipTitleEditors.h"
#include "screens/playlists/ItemBulkActionBar.h"
#include "screens/playlists/RowMenus.h"
#include "services/WindowUndoStack.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

// Tests the bar that acts on several picked rows at once. Picks go into a selection owned by the
// fixture, which the bar reads through a binding, so rows picked after the bar was made still
// count. Picks are merged positions and may include slides, which are counted but left out of the
// actions on clips. The bar's shared widgets are brought up to date by a refresh, while renaming,
// removing and comparing are handed out as values or callbacks that the test carries out itself.
struct PlaybookSelectionBarTest : PlaybookWindowFixture {
    WindowUndoStack undo;
    PlaybookMultiSelection selection;
    std::unique_ptr<PlaybookSelectionBar> bar;

    void SetUp() override {
        PlaybookWindowFixture::SetUp();
        manager->setUndoStack(&undo);
    }
    void TearDown() override {
        // The bar refers to the manager, so it goes before the base fixture is torn down.
        bar.reset();
        PlaybookWindowFixture::TearDown();
    }
    void makeBar() { bar = std::make_unique<PlaybookSelectionBar>(*manager, Binding<PlaybookMultiSelection>::of(selection)); }
    // Each position is command-clicked, so a later call adds to what is already picked. A playlist
    // must be open, since the positions are looked up in the manager.
    void pick(std::initializer_list<int64_t> positions) {
        for (const auto at : positions) selection.click(at, PlaybookMultiSelection::Click::command, {}, *manager);
    }
};

TEST_F(PlaybookSelectionBarTest, SlidesCountButOnlyClipsAreActedOn) {
    addPlaylist("A", 1);
    const auto b = addPlaylist("B", 2, {slide("S", 5), slide("T", 15)}); // c0 S c1 T
    addPlaylist("C", 1);
    open(b);
    makeBar();
    // Positions 1 and 3 are the slides S and T. Two rows are counted, yet there is no clip to act
    // on and nothing to ask about removing.
    pick({1, 3});
    EXPECT_EQ(bar->count(), 2);
    EXPECT_FALSE(bar->hasClips());
    EXPECT_FALSE(bar->deletionQuestion());
    pick({0});
    bar->refresh();
    EXPECT_EQ(bar->count(), 3);
    EXPECT_TRUE(bar->hasClips());
    // The playlist screen's bulk bar shows it.
    auto* shared = bar->findChild<ItemBulkActionBar*>();
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->countLabel()->text(), "3 selected");
    EXPECT_TRUE(shared->renameButton()->isEnabled());
    EXPECT_EQ(shared->copyMenu()->menu()->actions().size(), 2);
    // Three rows are picked, but only one of them is a clip, and a comparison needs two.
    EXPECT_FALSE(bar->compareClips());
    std::vector<std::string> targets;
    for (const auto& [id, name] : bar->copyTargets()) targets.push_back(name);
    // The open playlist B is no target for its own clips.
    EXPECT_EQ(targets, (std::vector<std::string>{"A", "C"}));

    bar->setColor("4caf50");
    EXPECT_EQ(manager->currentClips->at(0).colorLabel, "4caf50");
    EXPECT_FALSE(manager->currentClips->at(1).colorLabel);
}

TEST_F(PlaybookSelectionBarTest, RenameStartsFromTheSharedTitleAndNamesClipsWithoutId) {
    open(addPlaylist("Drills", 5));
    makeBar();
    pick({0, 2, 4});
    std::optional<PlaybookBulkEdit> asked;
    bar->onRename = [&](const PlaybookBulkEdit& edit) { asked = edit; };
    bar->rename();
    ASSERT_TRUE(asked);
    // The picked titles differ, so there is no shared one and the sheet starts empty.
    EXPECT_EQ(asked->target().commonTitle(), ""); // "Clip 0", "Clip 2", "Clip 4"
    // The playlist screen's title sheet, for the three clips.
    bool closed = false;
    std::unique_ptr<QWidget> sheet(PlaybookBulkDialogs::renameSheet(*manager, *asked, [&] { closed = true; }));
    auto* titles = qobject_cast<PlaylistClipTitleEditorSheet*>(sheet.get());
    ASSERT_TRUE(titles);
    EXPECT_EQ(titles->field()->text(), "");
    titles->field()->setText(QStringLiteral("  Press break "));
    titles->save();
    EXPECT_TRUE(closed);
    // Saving strips the outer spaces and names the three picked clips; the clip between them keeps
    // its title.
    for (int row : {0, 2, 4}) EXPECT_EQ(manager->currentClips->at(static_cast<size_t>(row)).title, "Press break");
    EXPECT_EQ(manager->currentClips->at(1).title, "Clip 1");
    EXPECT_EQ(PlaybookBulkEdit(selection, *manager).target().commonTitle(), "Press break");

    auto clips = manager->currentClips.get();
    clips[4].id.reset();
    manager->currentClips = clips;
    // The list was replaced directly, so the row identities are renewed before a key is asked for.
    manager->refreshRowIdentities();
    PlaybookMultiSelection onlyFourth;
    onlyFourth.keys.insert(*PlaybookItemKeys::forRow(4, PlaybookItemID::Kind::clip, *manager));
    // A clip without an id is named by its clip row, counted from 0, so the fifth clip becomes
    // row-4.
    EXPECT_EQ(PlaybookBulkEdit(onlyFourth, *manager).titles.at(0).id, "row-4");
}

TEST_F(PlaybookSelectionBarTest, ConfirmedRemovalTakesTheClipsAndEmptiesTheSelection) {
    open(addPlaylist("Drills", 4));
    makeBar();
    pick({1, 2});
    auto question = bar->deletionQuestion();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->title, "Remove 2 clips?");
    // Asking removes nothing; the clips go only when the question is carried out. c0 and c3
    // remain, so c3 moves to index 1.
    question->perform();
    EXPECT_EQ(manager->currentClips->size(), 2u);
    EXPECT_EQ(manager->currentClips->at(1).id, "c3");
    EXPECT_EQ(selection, PlaybookMultiSelection{});
    EXPECT_EQ(bar->count(), 0);
}

TEST_F(PlaybookSelectionBarTest, ComparePillNeedsTwoClipsLongerThanFiftyMilliseconds) {
    open(addPlaylist("Short", 2, {}, {}, [](PlaylistFileManifest& file) {
        // Cuts each clip to 40 ms, which is too short to compare even though exactly two are
        // picked.
        for (auto& clip : file.clips) clip.endTimeMs = clip.startTimeMs + 40;
    }));
    makeBar();
    pick({0, 1});
    EXPECT_FALSE(bar->compareClips());

    const auto longer = addPlaylist("Long", 3);
    open(longer);
    // Starts afresh, as the old picks belong to the playlist that was open before.
    selection = {};
    pick({0, 1});
    std::vector<PlaylistFileManifest::ClipInfo> compared;
    bar->onCompare = [&](const auto& clips) { compared = clips; };
    ASSERT_TRUE(bar->compareClips());
    bar->refresh();
    // The refresh must leave exactly one pill, and clicking it hands over the clips in row order.
    ASSERT_EQ(bar->findChildren<ComparePill*>().size(), 1u);
    bar->findChild<ComparePill*>()->click();
    ASSERT_EQ(compared.size(), 2u);
    EXPECT_EQ(compared[1].id, "c1");
    pick({2});
    EXPECT_FALSE(bar->compareClips());
}

} // namespace
