// Picking several rows, reordering rows, dragging playlists between the rows and windows, and the
// window's keys that act on what is picked.
#include <filesystem>

#include <QApplication>
#include <QImage>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include <gmock/gmock.h>

#include "PlaybookWindowFixture.h"
#include "keys/KeyDispatcher.h"
#include "log/Breadcrumbs.h"
#include "screens/playbook/PlaybookContent.h"
#include "screens/playbook/PlaybookDropHole.h"
#include "screens/playbook/PlaybookSelectionBar.h"
#include "screens/playbook/PlaybookWindow.h"
#include "services/AppLanguage.h"
#include "services/NotificationCenter.h"
#include "services/SettingsManager.h"
#include "screens/playlists/ClipItemRow.h"
#include "screens/playlists/CustomItemRow.h"
#include "services/WindowUndoStack.h"
#include "ui/ElidedLabel.h"
#include "ui/GlobalToast.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

using Mode = PlaybookContent::ClickMode;
using ArrangingKind = PlaybookItemID::Kind;

// Adds two readings to the content fixture: the order of the rows as the manager merges clips and
// slides, and the place of a playlist's manifest on disk.
struct PlaybookArrangingTest : PlaybookContentFixture {
    std::vector<std::string> shownIds() const {
        std::vector<std::string> ids;
        for (const auto& item : manager->mergedItems()) ids.push_back(item.id());
        return ids;
    }
    // Gives an empty path when no playlist has the id. The folder is dereferenced unchecked, so a
    // listed playlist must have one.
    std::filesystem::path manifestOf(const std::string& playlistId) const {
        for (const auto& entry : manager->playlists.get())
            if (entry.id == playlistId) return *manager->playlistFolderURL(entry) / "manifest.json";
        return {};
    }
};

TEST_F(PlaybookArrangingTest, CtrlAndShiftClicksPickRowsWithoutChangingTheStage) {
    open(addPlaylist("Sets", 7)); // c0 … c6
    content->selectItem(2, false);
    // True tells the caller to go on and select the row; false means the click was used up by the
    // pick. handleRowClick does not move the selection itself.
    EXPECT_TRUE(content->handleRowClick(2, Mode::plain)) << "a plain click selects";
    EXPECT_FALSE(content->handleRowClick(5, Mode::shift));
    EXPECT_EQ(content->multiSelectedPositions(), (std::vector<int>{2, 3, 4, 5}));
    // A further Shift-click adds to the pick rather than replacing it: the new range 0 to 2 joins
    // the earlier 2 to 5.
    EXPECT_FALSE(content->handleRowClick(0, Mode::shift));
    EXPECT_EQ(content->multiSelectedPositions(), (std::vector<int>{0, 1, 2, 3, 4, 5})) << "the anchor stays at 2";
    EXPECT_EQ(content->selectedItemID(), "clip:c2") << "the stage keeps its item";

    // The plain click clears the pick, but the test does not follow it with selectItem, so the
    // selected item is still c2. That is why the next Ctrl-click yields 2 and 6, not 4 and 6.
    EXPECT_TRUE(content->handleRowClick(4, Mode::plain));
    EXPECT_TRUE(content->multiSelectedPositions().empty());
    // The first Ctrl-click takes the item on the stage along; a second one on a row drops it again.
    EXPECT_FALSE(content->handleRowClick(6, Mode::command));
    EXPECT_EQ(content->multiSelectedPositions(), (std::vector<int>{2, 6}));
    EXPECT_FALSE(content->handleRowClick(6, Mode::command));
    EXPECT_EQ(content->multiSelectedPositions(), (std::vector<int>{2}));

    content->clearMultiSelection();
    content->selectItem(-1, false);
    // Selection, pick and anchor belong to each PlaybookContent, so a second one on the same
    // manager starts without them.
    PlaybookContent fresh(*manager);
    EXPECT_FALSE(fresh.handleRowClick(3, Mode::shift));
    EXPECT_EQ(fresh.multiSelectedPositions(), (std::vector<int>{3})) << "no anchor and no item: just the row";
    // With both keys held, Ctrl wins.
    EXPECT_EQ(PlaybookContent::clickMode(Qt::ControlModifier | Qt::ShiftModifier), Mode::command);
    EXPECT_EQ(PlaybookContent::clickMode(Qt::ShiftModifier), Mode::shift);
}

TEST_F(PlaybookArrangingTest, ADraggedReorderKeepsTheStagesItemAndADropInPlaceWritesNothing) {
    // The number given to a slide is a sorting place, not a row: 15 falls between the second and
    // the third clip.
    open(addPlaylist("Sets", 4, {slide("S", 15)})); // c0 c1 S c2 c3
    content->selectItem(1, true);
    // The clip has to be on the stage before the rows move, or the later comparison of the stage
    // with the selection would prove nothing.
    ASSERT_TRUE(waitVideo([&] { return content->stage().shown().has_value() && !content->stage().loadingKey(); }));
    const auto manifest = manifestOf(*manager->selectedPlaylistId());
    // An unchanged write time is the evidence that a drop in place leaves the manifest alone.
    const auto written = std::filesystem::last_write_time(manifest);

    // The rows a drag carries, as the item list's drop handling takes them.
    PlaybookDropIndicator indicator;
    // Reads the dragged item when called, so it works only between beginItemDrag and
    // commitItemDrop.
    const auto carried = [&] { return content->itemListDrop({}, indicator, 4).movingRows(*content->draggingItemID()); };
    // Back on its own place: nothing written, no undo step.
    const QString payload = content->beginItemDrag(1);
    EXPECT_THAT(payload.toStdString(), testing::StartsWith(PlaybookDragPayload::kItemsPrefix));
    // A copy is taken because the commit clears the stored arrangement, as the check below it
    // shows.
    auto before = *content->arrangementBeforeDrag();
    // The insertion index counts the rows left once the carried ones are taken out. Without c1 the
    // list is c0 S c2 c3, and putting c1 back at 1 gives the same order.
    content->commitItemDrop(PlaybookDropInsertion::reordered(content->mergedOrder(), carried(), 1), before);
    EXPECT_EQ(std::filesystem::last_write_time(manifest), written);
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(content->arrangementBeforeDrag());

    // c1 and S, picked together, dragged to the end.
    content->handleRowClick(1, Mode::plain);
    // The Shift-click reaches from the plain click's row 1 to row 2, which makes the pick c1 and
    // S.
    content->handleRowClick(2, Mode::shift);
    // The drag starts on a row inside the pick, so the whole pick travels with it.
    content->beginItemDrag(2);
    const auto order = content->mergedOrder();
    EXPECT_EQ(carried(), (std::set<PlaybookItemID>{order[1], order[2]}));
    before = *content->arrangementBeforeDrag();
    // Without c1 and S three rows remain, c0 c2 c3, so index 3 is the end and the two land there
    // in their old order.
    content->commitItemDrop(PlaybookDropInsertion::reordered(order, carried(), 3), before);
    EXPECT_EQ(shownIds(), (std::vector<std::string>{"clip:c0", "clip:c2", "clip:c3", "clip:c1", "custom:S"}));
    EXPECT_EQ(content->selectedItemID(), "clip:c1");
    // The selection follows the item and not the row: c1 goes from position 1 to 3.
    EXPECT_EQ(content->currentMergedPosition(), 3);
    EXPECT_EQ(content->stage().shown()->key, *content->selectedClipKey()) << "the stage shows what is selected";
    EXPECT_FALSE(content->multiSelection().anchor) << "a reorder ends the range";
    // The pick survives the reorder and moves with its rows; only the anchor is dropped.
    EXPECT_EQ(content->multiSelectedPositions(), (std::vector<int>{3, 4}));

    // Moving by one, and not past either end.
    content->moveItem(0, -1);
    content->moveItem(4, 1);
    content->moveItem(0, 1);
    EXPECT_EQ(shownIds(), (std::vector<std::string>{"clip:c2", "clip:c0", "clip:c3", "clip:c1", "custom:S"}));
    ASSERT_TRUE(undo.canUndo());
    // Two undos lead back to the opening order: one for the single move, one for the drag. Had the
    // drop in place or a refused move left a step, the order would come out wrong here.
    undo.undo();
    undo.undo();
    EXPECT_EQ(shownIds(), (std::vector<std::string>{"clip:c0", "clip:c1", "custom:S", "clip:c2", "clip:c3"}));
    EXPECT_EQ(content->selectedItemID(), "clip:c1");
}

TEST_F(PlaybookArrangingTest, ThePlaylistSidebarRefusesForeignTextAndForgetsAnUnfinishedDrag) {
    const auto a = addPlaylist("A", 1);
    const auto b = addPlaylist("B", 1);
    const auto c = addPlaylist("C", 1);
    // Reads the sidebar's order afresh on each call, since dragging changes it along the way.
    const auto order = [&] {
        std::vector<std::string> ids;
        for (const auto& entry : manager->playlists.get()) ids.push_back(entry.id);
        return ids;
    };
    EXPECT_FALSE(content->dropOnPlaylistRow(QStringLiteral("hello"), 0)) << "not a playbook payload";
    EXPECT_FALSE(content->acceptListDrop(QStringLiteral("hello")));

    // Dragged along the rows: each row crossed moves it there at once.
    const QString text = content->beginPlaylistDrag(a);
    EXPECT_THAT(text.toStdString(), testing::StartsWith(PlaybookDragPayload::kPlaylistPrefix));
    // From A B C, entering row 1 gives B A C and entering row 2 gives B C A.
    content->playlistDragEntered(1);
    content->playlistDragEntered(2);
    EXPECT_EQ(order(), (std::vector<std::string>{b, c, a}));
    // The rows already stand in their final order, so this drop only has to end the drag.
    EXPECT_TRUE(content->dropOnPlaylistRow(text, 2));
    EXPECT_FALSE(content->draggingPlaylistId());

    // Released outside the rows: the drag is over, so a later foreign drop is no reorder.
    content->beginPlaylistDrag(b);
    content->endPlaylistDrag();
    EXPECT_FALSE(content->draggingPlaylistId());
    EXPECT_FALSE(content->dropOnPlaylistRow(QStringLiteral("hello"), 0));
    // With no drag under way, crossing a row must leave the order as it is.
    content->playlistDragEntered(2);
    EXPECT_EQ(order(), (std::vector<std::string>{b, c, a}));
    // A playlist of this playbook dropped on its own list copies nothing.
    EXPECT_TRUE(content->acceptListDrop(text));
    // Lets queued work run first, so that a copy started by the drop would show up in the count
    // below.
    QCoreApplication::processEvents();
    EXPECT_EQ(manager->playlists->size(), 3u);
}

TEST_F(PlaybookArrangingTest, APlaylistDroppedFromASecondWindowIsCopiedIn) {
    // A second manager with its own playbook stands in for the other window.
    auto second = makeManager();
    ASSERT_TRUE(second->saving().createDefaultPlaybook("Scouting"));
    // Its playlist comes through this fixture's import, then lives in the second playbook.
    std::swap(manager, second);
    // addPlaylist works on the fixture's manager member, hence the swap around it. Only the
    // pointers trade places, so content still refers to the manager it was made with.
    const auto drills = addPlaylist("Drills", 2);
    std::swap(manager, second);
    PlaybookContent other(*second);
    // The drop finds the source playbook through this hook. An id that is not the second
    // playbook's gives null.
    content->managerForPlaybook = [&](const std::string& id) -> PlaybookManager* {
        return second->currentPlaybook.get() && second->currentPlaybook.get()->id == id ? second.get() : nullptr;
    };
    const auto before = manager->playlists->size();
    // True means only that the drop was taken; the copying goes on afterwards.
    EXPECT_TRUE(content->acceptListDrop(other.beginPlaylistDrag(drills)));
    // Waits for both signs of the end, because the playlist's entry alone does not show that
    // nothing is still coming in.
    ASSERT_TRUE(waitVideo([&] { return manager->playlists->size() == before + 1 && manager->incomingPlaylists->empty(); },
                          15'000));
    EXPECT_EQ(manager->playlists->back().name, "Drills");
    EXPECT_EQ(manager->playlists->back().clipCount, 2);
    EXPECT_EQ(second->playlists->size(), 1u) << "the other playbook keeps its playlist";
}

TEST_F(PlaybookArrangingTest, CopiedClipsArePastedAfterTheSelectedClipAndSelected) {
    const auto from = addPlaylist("From", 2);
    const auto into = addPlaylist("Into", 2);
    open(from);
    // The return value is ignored here. The plain click is made for the anchor it leaves at row 0,
    // from which the Shift-click picks both clips.
    content->handleRowClick(0, Mode::plain);
    content->handleRowClick(1, Mode::shift);
    ASSERT_TRUE(content->copySelectedClips());
    EXPECT_EQ(content->clipboard()->clips.size(), 2u);
    open(into);
    content->selectItem(0, false);
    // True means the paste has begun, and the rows are counted only once isPasting turns false.
    ASSERT_TRUE(content->pasteClips());
    ASSERT_TRUE(waitVideo([&] { return !content->isPasting(); }, 15'000));
    EXPECT_EQ(manager->currentClips->size(), 4u);
    // Selected c0 stays at 0, the two pasted clips take 1 and 2, and the old second clip moves to
    // 3.
    EXPECT_EQ(content->currentMergedPosition(), 1) << "the first pasted clip, right after the selected one";

    content->clearMultiSelection();
    content->selectItem(-1, false);
    // A fresh content has neither a pick nor a copy of its own, so both keys are left to others.
    PlaybookContent nothing(*manager);
    EXPECT_FALSE(nothing.copySelectedClips()) << "nothing picked: the key goes on";
    EXPECT_FALSE(nothing.pasteClips());
}

struct PlaybookWindowKeysTest : PlaybookOpenWindowFixture {
    // The primary window at 1200 × 800 with the rows in sight built; none when it did not open.
    PlaybookItemListWidget* shownRows() {
        // Order matters: the window must exist and have its size, and the pending layout must run,
        // before syncRowWidgets can tell which rows are in sight and build their widgets.
        controller->showPrimaryWindow();
        if (!window) return nullptr;
        window->resize(1200, 800);
        auto* list = static_cast<PlaybookItemListWidget*>(window->itemList());
        QApplication::processEvents();
        list->syncRowWidgets();
        return list;
    }
};

// Restores the user's choice after a test changed it.
struct AskBeforeDeleting {
    // The member initialiser runs before the constructor's body, so this holds the old setting and
    // not the new one.
    bool before = SettingsManager::shared().confirmBeforeDelete();
    explicit AskBeforeDeleting(bool value) { SettingsManager::shared().setConfirmBeforeDelete(value); }
    ~AskBeforeDeleting() { SettingsManager::shared().setConfirmBeforeDelete(before); }
};

TEST_F(PlaybookWindowKeysTest, CtrlSAsksWhereOnceThenSavesThere) {
    controller->showPrimaryWindow();
    ASSERT_TRUE(window);
    int asked = 0;
    // Counts how often the user would be asked and answers without opening a dialog.
    manager->chooseSaveLocation = [&](const std::string&) -> std::optional<std::filesystem::path> {
        ++asked;
        return root / "Saved Copy";
    };
    std::vector<QString> toasts;
    // Runs whatever opening the window has queued, so that only the two saves are heard.
    QCoreApplication::processEvents();
    const auto listening = QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted,
                                            [&](const QString& name, const QVariantMap& info) {
        if (name == QLatin1String(kGlobalToastNotification)) toasts.push_back(info.value("message").toString());
    });
    window->activateWindow();
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::processEvents();
    // The notification centre is shared and outlives this test, while the lambda refers to locals
    // here, so the connection has to end with the test.
    QObject::disconnect(listening);
    EXPECT_EQ(asked, 1) << "the second save goes where the first one did";
    // Each of the two saves reports itself, though only the first one asked for a place.
    EXPECT_EQ(toasts, std::vector<QString>(2, AppLanguage::string("Playbook saved")));
}

TEST_F(PlaybookWindowKeysTest, DeleteRemovesTheSelectedItemAtOnceWhenNotAskingFirst) {
    AskBeforeDeleting notAsking(false);
    open(addPlaylist("Sets", 2, {slide("S", 15)})); // c0 c1 S
    controller->showPrimaryWindow();
    ASSERT_TRUE(window);
    window->content().selectItem(2, false);
    // The key is meant for the item list, so the list gets the focus first.
    window->itemList()->setFocus();
    QTest::keyClick(window->itemList(), Qt::Key_Delete);
    EXPECT_FALSE(window->content().pendingRemoval());
    // The slide sits at row 2, after c0 and c1, and goes without a question being raised.
    EXPECT_TRUE(manager->currentCustomItems->empty());
    window->content().selectItem(0, false);
    QTest::keyClick(window->itemList(), Qt::Key_Delete);
    EXPECT_EQ(manager->currentClips->size(), 1u);
    // Each window keeps its own undo stack, and one step brings back just the clip removed last.
    controller->openWindows().front()->undoStack.undo();
    EXPECT_EQ(manager->currentClips->size(), 2u);

    // The two guards nest: this one is destroyed first and sets the value back to false, then the
    // outer one restores what the user had.
    AskBeforeDeleting asking(true);
    window->content().selectItem(0, false);
    QTest::keyClick(window->itemList(), Qt::Key_Delete);
    // The question stays open on the content until it is answered, and the clip remains in the
    // meantime.
    ASSERT_TRUE(window->content().pendingRemoval());
    EXPECT_EQ(window->content().pendingRemoval()->title, AppLanguage::string("Remove this clip?"));
    // Answering no closes the question before the window goes.
    window->content().answerRemoval(false);
}

// The step keys move whole frames of the footage, not a fraction of a second between two frames.
TEST_F(PlaybookWindowKeysTest, ArrowsWhilePausedStepOneWholeFrame) {
    open(addPlaylist("Sets", 1));
    controller->showPrimaryWindow();
    ASSERT_TRUE(window);
    // False selects the clip without playing it, and the arrow keys step by frames only from a
    // standstill.
    window->content().selectItem(0, false);
    ASSERT_TRUE(waitVideo([&] { return window->content().stage().currentPlayer() && !window->content().stage().loadingKey(); }));
    MediaPlayer* player = window->content().stage().currentPlayer();
    ASSERT_TRUE(waitVideo([&] { return player->isLoaded(); }));
    // The expected times below rest on this rate: at 25 frames a second one frame lasts 0.04 s.
    ASSERT_NEAR(player->frameRate(), 25.0, 0.01);
    QTest::keyClick(window, Qt::Key_Right);
    // The seek takes time, so the position is polled. The 0.004 s allowed is a tenth of a frame,
    // too little for a step of the wrong size to pass.
    EXPECT_TRUE(waitVideo([&] { return std::abs(player->currentTime() - 1.0 / 25) < 0.004; }))
        << player->currentTime();
    QTest::keyClick(window, Qt::Key_Right);
    // The second press goes on from the first, to 0.08 s.
    EXPECT_TRUE(waitVideo([&] { return std::abs(player->currentTime() - 2.0 / 25) < 0.004; }))
        << player->currentTime();
}

} // namespace

namespace {

TEST_F(PlaybookWindowKeysTest, CtrlClickingRowsShowsTheSelectionBarAndAPlainClickEndsIt) {
    open(addPlaylist("Sets", 3));
    controller->showPrimaryWindow();
    ASSERT_TRUE(window);
    QListWidget* list = window->itemList();
    // Item views take their mouse events on the viewport, and visualItemRect is given in the
    // viewport's coordinates.
    const auto click = [&](int row, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualItemRect(list->item(row)).center());
    };
    click(0);
    EXPECT_EQ(window->content().selectedItemID(), "clip:c0");
    EXPECT_FALSE(window->selectionBar()->isVisible());
    click(2, Qt::ControlModifier);
    EXPECT_TRUE(window->selectionBar()->isVisible());
    // Two are counted after one Ctrl-click because the row on the stage, c0, joins the pick along
    // with row 2.
    EXPECT_EQ(window->selectionBar()->count(), 2);
    EXPECT_EQ(window->content().selectedItemID(), "clip:c0") << "a Ctrl-click changes only the pick";
    click(1);
    EXPECT_FALSE(window->selectionBar()->isVisible());
    EXPECT_EQ(window->content().selectedItemID(), "clip:c1");
}

TEST_F(PlaybookWindowKeysTest, ASlideRowWithTwoLinesOfNotesKeepsRoomForItsBadges) {
    auto notes = slide("S", 5);
    notes.notes = "Close out hard on every shooter on the weak side, then sprint back and find the trailer";
    open(addPlaylist("Sets", 1, {notes}));
    auto* list = shownRows();
    ASSERT_TRUE(list);
    // The cast gives null both when the row has no widget yet and when it is some other kind of
    // row.
    auto* slideRow = dynamic_cast<CustomItemRow*>(list->itemWidget(list->item(1)));
    ASSERT_TRUE(slideRow);
    ASSERT_FALSE(slideRow->notesLine()->isHidden());
    // Measured from the label's own font, so the bound holds whatever font size the platform uses.
    const int twoLines = 2 * QFontMetrics(slideRow->notesLine()->font()).lineSpacing();
    EXPECT_GE(slideRow->notesLine()->height(), twoLines) << "the notes wrap onto their second line";
    // The list sets the row's height apart from the widget; a smaller height would cut off the
    // badges below the notes.
    EXPECT_GE(list->visualItemRect(list->item(1)).height(), slideRow->sizeHint().height());
}

TEST_F(PlaybookWindowKeysTest, APictureSlideRowLosesItsThumbnailWhenItsFileGoes) {
    const auto id = addPlaylist("Boards", 1);
    open(id);
    QImage board(40, 30, QImage::Format_RGB32);
    board.fill(Qt::red);
    const auto file = root / "board.png";
    ASSERT_TRUE(board.save(QString::fromStdString(file.string())));
    ASSERT_TRUE(manager->slides().addPhotoSlide(file, id));
    auto* list = shownRows();
    ASSERT_TRUE(list);
    // Looks the widget up on each call, because a redraw may replace it and a kept pointer could
    // dangle.
    const auto slideRow = [&] { return dynamic_cast<CustomItemRow*>(list->itemWidget(list->item(1))); };
    // Counts direct children by object name, so 0 means the thumbnail is not there at all, not
    // just hidden.
    const auto thumbnails = [&] {
        return slideRow()->findChildren<QWidget*>(QStringLiteral("slideThumbnail"), Qt::FindDirectChildrenOnly).size();
    };
    ASSERT_TRUE(slideRow());
    EXPECT_EQ(thumbnails(), 1);
    EXPECT_EQ(slideRow()->model().mediaStatus, CustomItemRowModel::MediaStatus::present);

    // Deletes the file behind the manager's back, so nothing announces the change and the rows
    // must notice it when they are next drawn.
    std::filesystem::remove(*manager->mediaURL(manager->currentCustomItems->front()));
    window->content().selectItem(0, false); // the rows are drawn again
    QApplication::processEvents();
    list->syncRowWidgets();
    ASSERT_TRUE(slideRow());
    EXPECT_EQ(slideRow()->model().mediaStatus, CustomItemRowModel::MediaStatus::missing);
    EXPECT_EQ(thumbnails(), 0) << "a slide whose picture is gone shows no thumbnail";
}

TEST_F(PlaybookWindowKeysTest, RowsInSightAreLiveRowsThatClickPickAndPartForADrag) {
    // Place 5 puts the slide between the first and the second clip, at row 1.
    open(addPlaylist("Sets", 3, {slide("S", 5)})); // c0 S c1 c2
    auto* list = shownRows();
    ASSERT_TRUE(list);
    const auto clipRow = [&](int row) { return dynamic_cast<ClipItemRow*>(list->itemWidget(list->item(row))); };
    ASSERT_TRUE(clipRow(0));
    auto* slideRow = dynamic_cast<CustomItemRow*>(list->itemWidget(list->item(1)));
    ASSERT_TRUE(slideRow);
    // The number shown counts clips and slides together from 1, so row 1 shows 2 and row 3 shows
    // 4.
    EXPECT_EQ(slideRow->model().index, 2);
    EXPECT_EQ(slideRow->model().title, "Slide S");
    EXPECT_EQ(clipRow(3)->model().index, 4);
    // The last row has nowhere further down to go.
    EXPECT_FALSE(clipRow(3)->model().canMoveDown);

    // Clicks on a row's body go through the list's rules: plain selects, Ctrl picks.
    const auto clickTitle = [&](int row, Qt::KeyboardModifiers modifiers = {}) {
        // The click lands on the label inside the row, so it passes only if the row's children let
        // the list see it.
        QWidget* title = clipRow(row)->titleLabel();
        QTest::mouseClick(title, Qt::LeftButton, modifiers, title->rect().center());
    };
    clickTitle(0);
    EXPECT_EQ(window->content().selectedItemID(), "clip:c0");
    EXPECT_TRUE(clipRow(0)->model().isSelected);
    clickTitle(3, Qt::ControlModifier);
    EXPECT_EQ(window->content().selectedItemID(), "clip:c0") << "a Ctrl-click changes only the pick";
    EXPECT_TRUE(window->selectionBar()->isVisible());
    EXPECT_TRUE(clipRow(3)->model().isMultiSelected);
    // Ctrl picks single rows: row 2 lies between the two picked ones and stays out.
    EXPECT_FALSE(clipRow(2)->model().isMultiSelected);
    clickTitle(2);
    EXPECT_FALSE(window->selectionBar()->isVisible());

    // A drag of the first row: it hides, the rows below close up and part around the hole.
    ASSERT_FALSE(window->content().beginItemDrag(0).isEmpty());
    const QRect last = list->visualItemRect(list->item(3));
    // The slide's resting place is kept for the end, since its widget moves while the rows are
    // parted.
    const QRect second = list->visualItemRect(list->item(1));
    // Asking for the insertion row also parts the rows there. The answer is 4 and not 3 because
    // the dragged row still counts, hidden or not.
    EXPECT_EQ(list->insertionRow(last.bottom()), 4);
    ASSERT_TRUE(list->dropIndicator().parted());
    EXPECT_FALSE(clipRow(0)->isVisible());
    EXPECT_EQ(slideRow->y(), list->visualItemRect(list->item(0)).top()) << "the slide takes the dragged row's place";
    EXPECT_TRUE(list->dropHole()->isVisible());
    // A pixel above the slide's middle still counts as its upper half, so the gap falls before it.
    EXPECT_EQ(list->insertionRow(second.center().y() - 1), 1) << "before the slide";
    // Ends the drag without a drop, which has to undo the hiding, the hole and the shifted rows.
    list->endItemDrag();
    EXPECT_FALSE(list->dropIndicator().parted());
    EXPECT_FALSE(list->dropHole()->isVisible());
    EXPECT_TRUE(clipRow(0)->isVisible());
    EXPECT_EQ(slideRow->y(), second.top()) << "rows are back in their places";
}

} // namespace
