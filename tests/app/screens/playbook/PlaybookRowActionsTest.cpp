// A row's actions in the playbook window: the clip menu's model, the notes and slide editors that
// write to the item they were opened on, the comment and the window's sheets and menus.
#include <gmock/gmock.h>

#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "platform/media/MediaPlayer.h"
#include "PlaybookWindowFixture.h"
#include "screens/playlists/PlaylistItemsHeader.h"
#include "services/NotificationCenter.h"
#include "screens/playbook/PlaybookContent.h"
#include "screens/playbook/PlaybookCopyFromPlaylist.h"
#include "screens/playbook/PlaybookSheets.h"
#include "screens/playbook/PlaybookVideoExportSheet.h"
#include "screens/playbook/PlaybookDetailsRow.h"
#include "screens/playbook/PlaybookTransportBar.h"
#include "screens/playbook/PlaybookWindow.h"
#include "screens/playlists/PlaylistHeader.h"
#include "screens/playlists/ClipDetailsCard.h"
#include "screens/playlists/ClipTitleEditors.h"
#include "services/AppLanguage.h"
#include "services/WindowUndoStack.h"
#include "ui/GlobalToast.h"

using namespace vantorel;
using namespace vantorel::test;
using RowKind = PlaybookItemID::Kind;

namespace {

// Drives the content object behind the playbook window as its rows and menus would, then reads the
// result back from the manager, the stage or the posted toasts. Actions name items by merged
// position, by clip or slide row, or by key, and much of the testing is about edits that must
// follow an item after its position has changed. Toasts are gathered through the shared
// notification centre and handed out once. One test builds the whole window through the controller
// instead, and a last one checks the copy picker's row texts without a manager.
struct PlaybookRowActionsTest : PlaybookWindowFixture {
    WindowUndoStack undo;
    std::unique_ptr<PlaybookContent> content;
    std::vector<std::string> toasts;

    void SetUp() override {
        PlaybookWindowFixture::SetUp();
        // The stack is passed by address and is a member here, so it lives on through TearDown.
        manager->setUndoStack(&undo);
        content = std::make_unique<PlaybookContent>(*manager);
        // Runs what construction left queued before toasts are recorded, so that a test sees only
        // its own.
        QCoreApplication::processEvents();
        // The content object is the connection's context, so resetting it also disconnects the
        // lambda. The shared centre lives on between tests and would otherwise call into a
        // finished fixture.
        QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted, content.get(),
                         [this](const QString& name, const QVariantMap& info) {
                             if (name == QLatin1String(kGlobalToastNotification))
                                 toasts.push_back(info.value("message").toString().toStdString());
                         });
    }
    void TearDown() override {
        // The content was built on a reference to the manager, so it goes before the base fixture
        // is torn down.
        content.reset();
        PlaybookWindowFixture::TearDown();
    }
    // Lets queued posts arrive, then empties the list, so each call returns only the toasts since
    // the previous one.
    std::vector<std::string> shownToasts() {
        QCoreApplication::processEvents();
        return std::exchange(toasts, {});
    }
    // Gives the row within the custom items, not the merged position; an unknown id gives the
    // number of items. Call it anew after an edit, since a row found earlier may no longer be
    // right. The id is wrapped because the field it is compared with is optional.
    int64_t customIndex(const std::string& id) {
        const auto& items = manager->currentCustomItems.get();
        return std::ranges::find(items, std::optional<std::string>(id), &PlaylistFileManifest::CustomItemInfo::id) -
               items.begin();
    }
    // The same lookup for clips: the result is a clip row, which differs from the merged position
    // once a slide stands above the clip.
    int64_t clipIndex(const std::string& id) {
        const auto& clips = manager->currentClips.get();
        return std::ranges::find(clips, std::optional<std::string>(id), &PlaylistFileManifest::ClipInfo::id) - clips.begin();
    }
    // The clip with `id` as the manager holds it now.
    const PlaylistFileManifest::ClipInfo& clip(const std::string& id) {
        // The id must be present, as the result is dereferenced directly. The reference points
        // into the manager's list, so fetch it again after an edit instead of keeping it.
        const auto& clips = manager->currentClips.get();
        return *std::ranges::find(clips, std::optional<std::string>(id), &PlaylistFileManifest::ClipInfo::id);
    }
};

TEST_F(PlaybookRowActionsTest, TheClipMenuMovesOnlyWhereItCanAndComparesOnlyTwoPickedClips) {
    open(addPlaylist("Drills", 3, {slide("S", 25)}));
    // Merged: c0, c1, c2, S.
    struct Case {
        int64_t row;
        bool up, down;
    };
    // Moves are judged in the merged list: c2 is the last clip but can still move down, because
    // the slide S follows it.
    for (const Case& c : {Case{0, false, true}, Case{2, true, true}}) {
        const auto menu = content->clipMenu(c.row, {}, {});
        EXPECT_EQ(menu.canMoveUp, c.up) << c.row;
        EXPECT_EQ(menu.canMoveDown, c.down) << c.row;
    }
    EXPECT_FALSE(content->clipMenu(0, {}, {}).compare);
    // Clicks take merged positions; they equal the clip rows here because the only slide comes
    // last. Compare needs exactly two picked clips with the clicked one among them.
    content->handleRowClick(0, PlaybookContent::ClickMode::command);
    content->handleRowClick(1, PlaybookContent::ClickMode::command);
    EXPECT_TRUE(content->clipMenu(0, {}, {}).compare);
    EXPECT_FALSE(content->clipMenu(2, {}, {}).compare) << "the clicked clip is not among the picked";
    content->handleRowClick(2, PlaybookContent::ClickMode::command);
    EXPECT_FALSE(content->clipMenu(0, {}, {}).compare) << "three picked";

    // Moving c1 down one place gives c0, c2, c1, S, so its merged position becomes 2.
    content->clipMenu(1, {}, {}).onMoveDown();
    EXPECT_EQ(content->mergedPosition(RowKind::clip, clipIndex("c1")), 2);
    // A menu is built for one row, so it is made again from the clip's present row after the move.
    auto menu = content->clipMenu(clipIndex("c1"), {}, {});
    menu.onToggleStar();
    content->clipMenu(clipIndex("c1"), {}, {}).onSetColor("#FF3B30");
    EXPECT_TRUE(clip("c1").facts && clip("c1").facts->isStarred.value_or(false));
    EXPECT_EQ(clip("c1").colorLabel, "#FF3B30");
}

TEST_F(PlaybookRowActionsTest, NotesAndSlideEditsLandOnTheItemTheyWereOpenedOnOrSayItIsGone) {
    open(addPlaylist("Sets", 3, {slide("S", 5), slide("T", 25)}));
    // Merged order is c0, S, c1, c2, T: the second argument of slide places S between the first
    // two clips and T after the last.
    content->openClipNotes(clipIndex("c2"));
    EXPECT_EQ(content->editingNotesTitle(), clip("c2").title);
    // c2 trades places with c1 while its notes are open. The save must go by the key taken on
    // opening; going by position would write the text to c1, which is why c1 is checked as well.
    content->moveItem(PlaybookItemID{RowKind::clip, clipIndex("c2")}, -1);
    content->saveClipNotes("Screen the screener");
    EXPECT_FALSE(content->editingNotesClipKey);
    EXPECT_EQ(clip("c2").notes, "Screen the screener");
    EXPECT_EQ(clip("c1").notes, "");

    content->openClipNotes(clipIndex("c0"));
    content->removeClip(*content->editingNotesClipKey);
    // With the clip gone there is no title to show, so a general word stands in. Saving then
    // closes the editor and reports the loss instead of writing to some other clip.
    EXPECT_EQ(content->editingNotesTitle(), "Clip");
    content->saveClipNotes("Lost");
    EXPECT_THAT(shownToasts(), testing::Contains("That clip was removed — the note wasn't saved"));
    EXPECT_FALSE(content->editingNotesClipKey);

    // The slide "T" moves up before its edit is saved: the edit follows it.
    content->editSlide(customIndex("T"));
    content->moveItem(PlaybookItemID{RowKind::custom, customIndex("T")}, -1);
    CustomItemEdit zone;
    zone.title = "Zone";
    zone.notes = "";
    zone.durationSeconds = 12;
    content->saveSlideEdit(zone);
    const auto& edited = *std::ranges::find(manager->currentCustomItems.get(), std::optional<std::string>("T"),
                                            &PlaylistFileManifest::CustomItemInfo::id);
    EXPECT_EQ(edited.title, "Zone");
    EXPECT_EQ(edited.durationSeconds, 12);
    // An emptied note may be stored as absent or as an empty text; both count as no notes.
    EXPECT_FALSE(edited.notes.has_value() && !edited.notes->empty());

    content->editSlide(customIndex("S"));
    // No save is called here: removing the slide is enough to close its editor and post the toast.
    content->removeCustomItem(*content->editingSlideKey);
    EXPECT_FALSE(content->editingSlideKey) << "a removed slide closes its editor";
    EXPECT_THAT(shownToasts(), testing::Contains("That slide was removed — your edits weren't saved"));
}

// A row's notes or menu on an unselected row brings its item onto the stage, paused; while the
// window presents, the audience keeps what it sees.
TEST_F(PlaybookRowActionsTest, FocusingARowSelectsItPausedExceptWhilePresenting) {
    open(addPlaylist("Sets", 2, {slide("S", 15)})); // c0 c1 S
    content->focusItem({RowKind::custom, customIndex("S")});
    EXPECT_EQ(content->selectedItemID(), "custom:S");
    EXPECT_FALSE(content->slideTimer().isRunning.get()) << "focused, not played";
    content->focusItem({RowKind::clip, clipIndex("c1")});
    EXPECT_EQ(content->selectedItemID(), "clip:c1");
    // The clip may still be loading, so the check is on what will happen when it arrives: it must
    // not start to play.
    EXPECT_FALSE(content->stage().playOnArrival());

    content->selectItem(0, false);
    content->presentPlaylist();
    ASSERT_TRUE(content->isPresenting());
    // Focusing is ignored during the presentation, so the selection stays on c0, chosen just
    // before it began.
    content->focusItem({RowKind::custom, customIndex("S")});
    EXPECT_EQ(content->selectedItemID(), "clip:c0");
    content->exitPresenting();
}

TEST_F(PlaybookRowActionsTest, AddClosesTheCommentSheetWithEmptyTextsAndShowsTheComment) {
    addPlaylist("Drills", 1);
    content->showAddCommentSheet = true;
    content->newCommentTitle = "Box out";
    content->newCommentContent = "Talk on every screen";
    // The refused comment closes the sheet and drops its texts too, so a later opening does not
    // start with old input.
    EXPECT_FALSE(content->addComment()) << "no playlist open";
    EXPECT_THAT(shownToasts(), testing::Contains("Open a playlist to add the comment to."));
    EXPECT_FALSE(content->showAddCommentSheet);
    EXPECT_EQ(content->newCommentTitle, "");
    EXPECT_EQ(content->newCommentContent, "");

    content->selectPlaylist(manager->playlists->front().id);
    content->showAddCommentSheet = true;
    content->newCommentContent = "Talk on every screen";
    EXPECT_TRUE(content->addComment());
    EXPECT_FALSE(content->showAddCommentSheet);
    EXPECT_EQ(content->newCommentContent, "");
    ASSERT_EQ(manager->currentCustomItems->size(), 1u);
    // Only the content was filled in, so the title falls back to a fixed word, and the new item is
    // selected straight away.
    EXPECT_EQ(manager->currentCustomItems->at(0).title, "Comment");
    EXPECT_EQ(content->selectedCustomRow(), 0);
}

// The trim commands act on the clip on the stage, pinned by its id even when the rows move before
// the trim is written; nothing selected offers nothing, and a compare over the window stops them.
TEST_F(PlaybookRowActionsTest, TheTrimSubjectIsTheSelectedClipPinnedByItsId) {
    open(addPlaylist("Trims", 3));
    // An open playlist alone gives no subject; a clip has to be selected.
    EXPECT_FALSE(content->trimSubject());
    content->selectItem(1, false);
    auto subject = content->trimSubject();
    ASSERT_TRUE(subject);
    EXPECT_EQ(subject->startMs, 10'000);
    EXPECT_EQ(subject->endMs, 12'000);
    ASSERT_TRUE(subject->isReady());
    // The subject was taken before the move. c1 changes places with c2, and the trim must still
    // reach c1 and leave c2 without one.
    content->moveItem(PlaybookItemID{RowKind::clip, clipIndex("c1")}, 1);
    subject->apply(10'500, 11'500);
    EXPECT_EQ(clip("c1").trimStartMs, 10'500);
    EXPECT_EQ(clip("c1").trimEndMs, 11'500);
    EXPECT_FALSE(clip("c2").trimStartMs);
    EXPECT_TRUE(content->trimTarget().active());
}

// A stored trim reaches the stage at once: the footage shown is cut again and rests paused on
// the new start; a clip still loading starts its load over, paused, with the new bounds.
TEST_F(PlaybookRowActionsTest, ATrimReCutsTheShownClipAndPausesItOnTheNewStart) {
    open(addPlaylist("Trims", 3));
    // Loading is asynchronous: a clip has landed once something is shown and no load is pending.
    const auto landed = [&] {
        return waitVideo([&] { return content->stage().shown().has_value() && !content->stage().loadingKey(); });
    };
    content->selectItem(1, true);
    ASSERT_TRUE(landed());
    MediaPlayer* player = content->stage().currentPlayer();
    ASSERT_TRUE(player);
    // Waits until the clip really plays, so that the pause seen later can be put down to the trim.
    ASSERT_TRUE(waitVideo([&] { return !player->isPaused(); }));
    content->trimSubject()->apply(10'500, 11'500);
    EXPECT_EQ(content->stage().currentPlayer(), player) << "the same footage, cut again";
    EXPECT_TRUE(waitVideo([&] { return player->isPaused(); }));
    ASSERT_TRUE(content->stage().shown());
    // Trims are stored in milliseconds of the game, while the window is in seconds from the start
    // of the loaded footage. For a clip from 10'000, a trim of 10'500 to 11'500 becomes 0.5 to
    // 1.5.
    EXPECT_NEAR(content->stage().shown()->window.start, 0.5, 1e-9);
    EXPECT_NEAR(content->stage().shown()->window.end, 1.5, 1e-9);
    // The seek takes time and need not hit the exact frame, hence the wait and the tolerance.
    EXPECT_TRUE(waitVideo([&] { return std::abs(player->currentTime() - 0.5) < 0.05; }));

    // Trimmed while it loads: the load starts over, paused.
    content->selectItem(2, true);
    // The trim has to arrive before the load finishes, or this would only repeat the case above.
    ASSERT_TRUE(content->stage().loadingKey());
    content->trimSubject()->apply(20'200, 21'000);
    ASSERT_TRUE(landed());
    // The clip was selected to play, but the trim overrides that. Its footage starts at 20'000, so
    // 20'200 to 21'000 becomes 0.2 to 1.0.
    EXPECT_FALSE(content->stage().isPlaying());
    EXPECT_NEAR(content->stage().shown()->window.start, 0.2, 1e-9);
    EXPECT_NEAR(content->stage().shown()->window.end, 1.0, 1e-9);
}

// The window places the menus and sheets: the add menu only with a playlist open, the export
// menu's two entries, and each sheet opening over the window.
TEST_F(PlaybookRowActionsTest, TheWindowOffersTheAddAndExportMenusAndOpensItsSheets) {
    QPointer<PlaybookWindow> window;
    // The controller asks this opener for its window. The guarded pointer stays null until then,
    // which is how the test can tell that the opener ran.
    controller->installSceneOpener([&](const QUuid& id) {
        window = new PlaybookWindow(*controller->entry(id), *controller);
        window->resize(1400, 900);
        window->show();
    });
    const auto id = addPlaylist("Press", 2, {slide("S", 5)});
    controller->showPrimaryWindow();
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->addMenu()->isVisible());
    window->content().selectPlaylist(id);
    EXPECT_TRUE(window->addMenu()->isVisible());
    EXPECT_FALSE(window->copyFromPlaylistButton()->isVisible()) << "one playlist: nothing to copy from";
    addPlaylist("Sets", 1);
    // Press is selected again so that it is the open playlist; the sources leave that one out and
    // list only Sets.
    window->content().selectPlaylist(id);
    EXPECT_TRUE(window->copyFromPlaylistButton()->isVisible());
    const auto sources = PlaybookCopyFromPlaylist::sources(*manager);
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources.front().name, "Sets");

    auto* exportMenu = window->findChild<QToolButton*>(QStringLiteral("playbookExportMenu"));
    ASSERT_TRUE(exportMenu && exportMenu->menu());
    QStringList entries;
    for (QAction* action : exportMenu->menu()->actions()) entries << action->text();
    EXPECT_EQ(entries, (QStringList{AppLanguage::string("Video (MP4)…"), AppLanguage::string("Playbook Bundle…")}));

    window->openVideoExportSheet();
    EXPECT_NE(window->findChild<PlaybookVideoExportSheet*>(), nullptr);

    // A click on the clip's details opens its notes (merged: c0, S, c1).
    window->content().selectItem(2, false);
    QTest::mouseClick(window->transport()->details()->card()->detailsLine(), Qt::LeftButton);
    // Merged position 2 is c1, whose clip row is 1 because the slide takes a place in between.
    EXPECT_EQ(window->content().editingNotesRow(), 1);
    auto* notes = window->findChild<ClipNotesEditorSheet*>();
    ASSERT_NE(notes, nullptr);
    EXPECT_TRUE(notes->isVisible());

    window->openNewPlaylistSheet();
    auto* name = window->findChild<QLineEdit*>(QStringLiteral("newPlaylistName"));
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->text().isEmpty());
    // Each sheet opens ready for typing in its first field.
    window->activateWindow();
    // Focus arrives through the event loop after activation, so it is waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return name->hasFocus(); }, 5000)) << "the new playlist's name";
    name->setText(QStringLiteral("Zone"));
    QTest::keyClick(name, Qt::Key_Escape);
    auto* add = window->findChild<AddSlideVideoMenu*>(QStringLiteral("playbookAddMenu"));
    ASSERT_TRUE(add);
    for (QAction* action : add->entries()->actions())
        if (action->text() == AppLanguage::string("Add Comment")) action->trigger();
    QLineEdit* title = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        // The field is looked up again at each poll, as it may not exist yet on the first.
        title = window->findChild<QLineEdit*>(QStringLiteral("commentTitle"));
        return title && title->hasFocus();
    }, 5000)) << "the comment's title";
    // The window has no parent to delete it and was built on the controller, so it must go before
    // the fixture does.
    delete window.data();
}

} // namespace

namespace {

// The copy picker lists the other playlists only and describes a clip by its played span, its
// category before its game, and its star.
TEST(PlaybookCopyFromPlaylistRows, ATrimmedClipShowsItsPlayedLengthAndItsCategoryBeforeItsGame) {
    PlaylistFileManifest::ClipInfo clip;
    clip.title = "Horns";
    clip.notes = "late";
    clip.gameName = "Home v Away";
    clip.startTimeMs = 0;
    clip.endTimeMs = 10'000;
    // Only the end is trimmed, so the played span runs from 0 to 4'000 and reads 0:04 instead of
    // the full 0:10.
    clip.trimEndMs = 4'000;
    auto row = PlaybookCopyFromPlaylist::describe(clip);
    EXPECT_EQ(row.durationText, "0:04");
    EXPECT_EQ(row.subtitle, "Home v Away");
    EXPECT_FALSE(row.isStarred);
    EXPECT_EQ(row.searchText, "Horns late");
    // Until facts exist the row shows the game and no star; once they name a category, that
    // replaces the game.
    clip.facts = ClipFacts{};
    clip.facts->momentCategory = "Offense";
    clip.facts->isStarred = true;
    row = PlaybookCopyFromPlaylist::describe(clip);
    EXPECT_EQ(row.subtitle, "Offense");
    EXPECT_TRUE(row.isStarred);
}

} // namespace
