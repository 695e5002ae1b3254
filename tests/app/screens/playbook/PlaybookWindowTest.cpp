// The playbook window as the user meets it: opened by the controller, listing the playlists and
// their items, saying what to do while nothing plays, and playing what is clicked.
#include <algorithm>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>

#include "services/SettingsManager.h"
#include "ui/Alerts.h"
#include "PlaybookWindowFixture.h"
#include "screens/playbook/PlaybookContent.h"
#include "screens/playbook/PlaybookTransportBar.h"
#include "screens/playbook/PlaybookExportMenu.h"
#include "screens/playbook/PlaybookOverlayPopover.h"
#include "screens/playbook/PlaybookWindow+Lists.h"
#include "screens/playlists/PlaylistHeader.h"
#include "screens/playlists/PlaylistItemsHeader.h"
#include "ui/PresentToggleButton.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "screens/presentation/PresentationStatusBanner.h"
#include "screens/video/VideoOverlayConfigPanel.h"
#include "screens/playbook/PlaybookWindow.h"
#include "screens/video/VideoPlayerView.h"
#include "services/AppLanguage.h"
#include "app/ui/ThemeTestSupport.h"
#include "ui/ThemeManager.h"
#include "ui/Symbols.h"
#include "ui/ToastContainer.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

// The inherited set-up only registers the opener, so `window` is null until a test calls
// showPrimaryWindow(). Playlists added or opened before that call are in the manager when the
// window is built; those added after it reach the window as changes.
struct PlaybookWindowTest : PlaybookOpenWindowFixture {
    // The press goes to the viewport because visualItemRect() answers in viewport coordinates, so
    // the row has to be scrolled into view for the point to hit it. A row out of range ends this
    // helper only: the calling test carries on after the recorded failure.
    static void click(QListWidget* list, int row) {
        ASSERT_LT(row, list->count());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
};

TEST_F(PlaybookWindowTest, OpensOnThePlaybookAndSaysHowToStart) {
    controller->showPrimaryWindow();
    ASSERT_TRUE(window);
    // The fixture's opener creates the window from the controller's entry, so this checks that the
    // entry has been tied to that same window and not left empty.
    EXPECT_EQ(controller->openWindows().front()->window, window.data());
    EXPECT_EQ(window->playbookName()->text(), "Film Room");
    EXPECT_FALSE(window->saveButton()->isVisible());
    EXPECT_FALSE(window->playlistList()->isVisible());
    EXPECT_EQ(window->emptyStateTitle()->text(), AppLanguage::string("Import a playlist to get started"));
    EXPECT_EQ(window->emptyStateSymbolLabel()->property("symbol").toString(), "square.stack.3d.up");
    EXPECT_FALSE(window->emptyStateSymbolLabel()->pixmap().isNull()) << "the symbol is drawn";
    // The buttons the empty stage names are there under those names.
    for (const char* name : {"Import Playlist", "Open Playlist"}) {
        // findChildren() searches the whole widget tree and returns hidden buttons too, which is
        // why visibility is part of the match along with the text and the icon-beside-text style.
        const auto buttons = window->findChildren<QToolButton*>();
        EXPECT_TRUE(std::ranges::any_of(buttons, [&](QToolButton* b) {
            return b->isVisible() && b->text() == AppLanguage::string(name) &&
                   b->toolButtonStyle() == Qt::ToolButtonTextBesideIcon;
        })) << name;
    }
}

TEST_F(PlaybookWindowTest, ClickingAPlaylistListsItsItemsAndAnItemPlays) {
    // The merged list goes by display order: the clips have 0 and 10 and the slide 15, so the
    // slide is row 2. With an order of 5 it would have landed between the clips.
    addPlaylist("Press Break", 2, {slide("S", 15)});
    controller->showPrimaryWindow();
    ASSERT_EQ(window->playlistList()->count(), 1);
    EXPECT_THAT(window->playlistList()->item(0)->text().toStdString(), testing::HasSubstr("Press Break"));

    // addPlaylist() imports without opening, so it is this click that loads the items; until then
    // the window has a playlist but nothing selected.
    click(window->playlistList(), 0);
    ASSERT_EQ(window->itemList()->count(), 3);
    EXPECT_THAT(window->itemList()->item(2)->text().toStdString(), testing::HasSubstr("Slide S"));
    EXPECT_EQ(window->emptyStateTitle()->text(), AppLanguage::string("Click a clip to start playing"));
    EXPECT_TRUE(window->playFirstClipButton()->isVisible());

    // The page and the selected row are checked straight after the click, as both change within
    // it. Playing is waited for, because the footage has to load first, and the clock is then
    // given time to leave 0:00.
    QTest::mouseClick(window->playFirstClipButton(), Qt::LeftButton);
    EXPECT_TRUE(window->stagePages()->currentWidget()->isAncestorOf(window->videoView()));
    EXPECT_TRUE(window->itemList()->item(0)->isSelected());
    ASSERT_TRUE(waitVideo([&] { return window->content().stage().isPlaying(); }));
    EXPECT_TRUE(waitVideo([&] { return window->transport()->scrubber()->elapsedText() != "0:00"; }));

    // A slide has no footage, so the page with the video view must give way and the stage must be
    // idle at once. No wait is allowed here: a clip still loading or playing behind the slide
    // would fail the check.
    click(window->itemList(), 2);
    EXPECT_FALSE(window->stagePages()->currentWidget()->isAncestorOf(window->videoView()));
    EXPECT_FALSE(window->content().stage().isBusy());
    EXPECT_TRUE(window->itemList()->item(2)->isSelected());
}

TEST_F(PlaybookWindowTest, TheStageCountsOnlyTheClipsTheListCanPlay) {
    // Imported from a reference file, a playlist's clips have no movie: the list marks them
    // unavailable and the stage counts none ready.
    auto reference = playlistFile("Scout", 3);
    for (auto& clip : reference.clips) clip.mediaFilename.reset();
    reference.write(root / "scout.json");
    manager->playlistImport().importPlaylistAt(root / "scout.json");
    addPlaylist("Press Break", 2);
    controller->showPrimaryWindow();
    const auto* line = window->findChild<QLabel*>("stageEmptyLine");
    ASSERT_NE(line, nullptr);
    struct Case {
        int playlist;
        long long ready;
    };
    // Row 0 is the reference import with three items and none ready, row 1 the playlist with two
    // clips and both ready. The item count and the ready count are checked apart, so counting rows
    // instead of playable clips would give 3 for the first case.
    for (const Case c : {Case{0, 0}, Case{1, 2}}) {
        click(window->playlistList(), c.playlist);
        ASSERT_EQ(window->itemList()->count(), c.playlist == 0 ? 3 : 2);
        // The expected line is built through the same language lookup and format as the window's
        // own, so the test does not depend on the language in use.
        EXPECT_EQ(line->text(), AppLanguage::string("%lld clips ready", std::nullopt, {c.ready}));
        EXPECT_EQ(window->emptyStateSymbolLabel()->property("symbol").toString(), "hand.tap");
    }
}

// Each empty stage has its own symbol, in the accent where it says what to do next and faint
// where there is nothing yet; every one of them is drawn.
TEST_F(PlaybookWindowTest, EachEmptyStageShowsItsOwnSymbol) {
    struct Case {
        PlaybookStageMode mode;
        const char* symbol;
        bool accented;
    };
    for (const Case c : {Case{PlaybookStageMode::clipsReady, "hand.tap", true},
                         Case{PlaybookStageMode::slidesOnly, "hand.tap", true},
                         Case{PlaybookStageMode::preparing, "film.stack", true},
                         Case{PlaybookStageMode::noSelection, "list.bullet.rectangle", false},
                         Case{PlaybookStageMode::noPlaylists, "square.stack.3d.up", false}}) {
        // The symbol is chosen by a static function of the mode alone, so all five modes can be
        // checked before there is a window. The icon lookup then catches a name that is spelt as
        // expected but draws nothing.
        const auto symbol = PlaybookWindow::emptyStateSymbol(c.mode);
        EXPECT_STREQ(symbol.name, c.symbol);
        EXPECT_EQ(symbol.accented, c.accented) << c.symbol;
        EXPECT_FALSE(Symbols::icon(QString::fromLatin1(symbol.name)).isNull()) << c.symbol;
    }
    // Importing does not select: even with a single playlist in the book the window asks for a
    // choice, which is the noSelection case of the table above.
    addPlaylist("Press Break", 2);
    controller->showPrimaryWindow();
    EXPECT_EQ(window->emptyStateTitle()->text(), AppLanguage::string("Select a playlist"));
    EXPECT_EQ(window->emptyStateSymbolLabel()->property("symbol").toString(), "list.bullet.rectangle");
}

// What the window's keys report shows in the window itself, not only in an analysis window.
TEST_F(PlaybookWindowTest, SpaceOnAClipWithoutItsVideoSaysWhyInTheWindow) {
    // The last argument lists clip 0 as having no footage, so its movie is left out of the
    // imported folder while clip 1 has one. The playlist is opened before the window exists, so
    // the window starts with its items loaded.
    open(addPlaylist("Half there", 2, {}, {0}));
    controller->showPrimaryWindow();
    ASSERT_TRUE(window);
    auto* toast = window->findChild<ToastNotification*>();
    ASSERT_NE(toast, nullptr);
    QCoreApplication::processEvents(); // the import's own toast
    // The toast widget is shared by all of the window's messages. It has to be gone before the key
    // is pressed, or a message left over from the import would satisfy the last check; the longer
    // limit gives it time to run out.
    EXPECT_TRUE(waitVideo([&] { return !toast->isVisible(); }, 8000));
    window->content().selectItem(0, false);
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_TRUE(waitVideo([&] { return toast->isVisible(); }));
}

TEST_F(PlaybookWindowTest, TheSaveButtonShowsWhileThereAreUnsavedChanges) {
    const auto id = addPlaylist("Sets", 1);
    // Cleared after the import, so that the rename further down is the one change that can bring
    // the button up.
    manager->hasUnsavedChanges = false;
    controller->showPrimaryWindow();
    EXPECT_FALSE(window->saveButton()->isVisible());
    // The rename goes through the content and not through a widget, and no events are processed
    // before the checks: the button and the row's text have to follow the change directly.
    window->content().renamePlaylist(id, "Set Plays");
    EXPECT_TRUE(window->saveButton()->isVisible());
    EXPECT_THAT(window->playlistList()->item(0)->text().toStdString(), testing::HasSubstr("Set Plays"));
}

TEST_F(PlaybookWindowTest, TheHeaderShowsTheMarkAndDeletingAPlaylistAsksWithItsOwnWords) {
    const auto id = addPlaylist("Sets", 1);
    controller->showPrimaryWindow();
    ASSERT_TRUE(window);
    auto* logo = window->findChild<QLabel*>(QStringLiteral("playbookHeaderLogo"));
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->pixmap().height(), 16);
    auto* divider = window->findChild<QWidget*>(QStringLiteral("playbookHeaderDivider"));
    ASSERT_TRUE(divider);
    EXPECT_EQ(divider->size(), QSize(1, 14));
    auto* title = window->findChild<QLabel*>(QStringLiteral("playbookHeaderTitle"));
    ASSERT_TRUE(title);
    // Both sides are whole pixels: center() and the halved width each round, so an exactly centred
    // title can come out one pixel off. Hence the tolerance of 1.
    EXPECT_NEAR(title->geometry().center().x(), title->parentWidget()->width() / 2, 1) << "centred on the bar";

    const auto saved = Alerts::present;
    const bool confirming = SettingsManager::shared().confirmBeforeDelete();
    // Turned on so that the question is asked whatever value the settings held when the test
    // began.
    SettingsManager::shared().setConfirmBeforeDelete(true);
    std::vector<Alert> asked;
    // This stands in for the real dialog, which would wait for a click. It records each alert and
    // answers with button 1 at once, so the texts can be compared and the playlist must still be
    // there afterwards.
    Alerts::present = [&](const Alert& alert) {
        asked.push_back(alert);
        return 1; // Cancel
    };
    window->askToDeletePlaylist(id);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QStringLiteral("Delete Playlist?"));
    EXPECT_EQ(asked[0].text, QStringLiteral("This will remove the playlist and all its clips from this playbook."));
    EXPECT_EQ(manager->playlists->size(), 1u) << "cancelled";
    Alerts::present = saved;
    SettingsManager::shared().setConfirmBeforeDelete(confirming);
}

TEST_F(PlaybookWindowTest, ClosingTheWindowClosesItsPlaybook) {
    controller->showPrimaryWindow();
    ASSERT_TRUE(window);
    manager->hasUnsavedChanges = false; // nothing to ask about
    EXPECT_TRUE(window->close());
    // The closed window is deleted through a deferred delete, which a plain processEvents() does
    // not carry out here, so those events are sent by hand. The fixture's QPointer then turns
    // null, and its tear-down deletes nothing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    EXPECT_FALSE(controller->isWindowOpen());
    EXPECT_TRUE(controller->openWindows().empty());
    // Closing the window must also empty the shared manager, not merely drop the controller's
    // entry.
    EXPECT_FALSE(manager->currentPlaybook.get());
}

} // namespace

namespace {

TEST(PlaybookWindowZoom, TheHeaderDoubleClickSwitchesBetweenFullAndMostOfTheScreen) {
    const QRect visible(0, 25, 2000, 1200);
    struct Case {
        const char* what;
        QRect frame;
        QRect expected;
    };
    // The second frame is 2 pixels narrower and 3 shorter than the screen and still counts as
    // full. Its target is 2000 × 0.78 = 1560 by 1200 × 0.78 = 936, placed at x = (2000 − 1560) / 2
    // = 220 and y = 25 + (1200 − 936) / 2 = 157; the 25 is the top of the visible area.
    const std::vector<Case> cases = {
        {"a smaller window fills the screen", QRect(100, 100, 1300, 800), visible},
        {"a full window shrinks to 78 %, centred", QRect(0, 25, 1998, 1197), QRect(220, 157, 1560, 936)},
    };
    for (const auto& c : cases) EXPECT_EQ(PlaybookWindow::zoomedFrame(c.frame, visible), c.expected) << c.what;
    const QRect small(0, 0, 1400, 900); // 78 % would be 1092 × 702: the width stops at 1200
    // The widened frame is centred with its final width: x = (1400 − 1200) / 2 = 100, y = (900 −
    // 702) / 2 = 99. Centring the unclamped 1092 would have given x = 154.
    EXPECT_EQ(PlaybookWindow::zoomedFrame(small, small), QRect(100, 99, 1200, 702));
}

TEST(PlaybookWindowZoom, ANewWindowFillsTheScreenAndLaterOnesCascadeNarrower) {
    struct Case {
        const char* what;
        QRect visible;
        int shift;
        QRect expected;
    };
    // The left edge moves by the shift and the right edge stays on the screen's, with the height
    // untouched. A shift of 900 on 1920 would leave 1020, under the least width of 1200, so the
    // start is held at 1920 − 1200 = 720. On the 1280 screen a shift of 30 fits, and x counts from
    // that screen's own left edge, 1920.
    const std::vector<Case> cases = {
        {"the first window fills the visible frame", QRect(0, 25, 1920, 1055), 0, QRect(0, 25, 1920, 1055)},
        {"the third starts 60 right and is 60 narrower", QRect(0, 25, 1920, 1055), 60, QRect(60, 25, 1860, 1055)},
        {"never narrower than the least width, ending at the edge", QRect(0, 0, 1920, 1080), 900,
         QRect(720, 0, 1200, 1080)},
        {"a screen narrower than the least width is filled", QRect(0, 0, 1024, 720), 30, QRect(0, 0, 1024, 720)},
        {"a second screen to the right", QRect(1920, 0, 1280, 720), 30, QRect(1950, 0, 1250, 720)},
    };
    for (const auto& c : cases) EXPECT_EQ(PlaybookWindow::openingFrame(c.visible, c.shift), c.expected) << c.what;
}

TEST_F(PlaybookWindowTest, TheOverlayPopoverStoresThePlaylistsFieldsAndHoldsTheWindowsKeysWhileOpen) {
    open(addPlaylist("Overlays", 2));
    controller->showPrimaryWindow();
    OverlayConfigButton* button = window->overlayButton();
    ASSERT_TRUE(button->isVisible());
    EXPECT_FALSE(button->hasActiveFields());
    // A reference and not a copy, so the later checks see the router's list as it is at that
    // moment: filled while the popover is open and empty again after it.
    const auto& dialogs = controller->openWindows().front()->keyRouter.openDialogs;

    QTest::mouseClick(button, Qt::LeftButton);
    QPointer<PlaybookOverlayPopover> popover = window->overlayPopover();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isVisible());
    EXPECT_TRUE(button->isChecked());
    EXPECT_FALSE(dialogs.isEmpty()) << "the screen's keys wait while the popover is open";
    EXPECT_EQ(popover->panel()->width(), PlaybookOverlayPopover::kPanelWidth);

    // The field is set on the panel and read back from the manager with nothing confirmed in
    // between: each change is stored as it is made, and the button's active mark follows it.
    popover->panel()->setField("moment", true);
    EXPECT_TRUE(manager->currentOverlayConfig->fields.contains("moment"));
    EXPECT_TRUE(button->hasActiveFields());

    popover->close();
    // The popover is deleted after it closes, through the event loop, so the test waits for the
    // QPointer to clear before it checks that the keys are released and the button is up again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return popover.isNull(); }, 1000));
    EXPECT_TRUE(dialogs.isEmpty());
    EXPECT_FALSE(button->isChecked());
}

TEST_F(PlaybookWindowTest, WhileThisWindowPresentsItsHeaderShowsTheBannerWithThePosition) {
    open(addPlaylist("Banner", 2, {slide("S", 15)}));
    controller->showPrimaryWindow();
    auto& display = ExternalDisplayController::shared();
    PresentationStatusBanner* banner = window->presentationBanner();
    EXPECT_FALSE(banner->isVisible());
    // The items in order are two clips and the slide, so selecting row 0 shows 1/3 and row 2 shows
    // 3/3. The slide counts as a position like any clip.
    window->content().selectItem(0, false);
    window->content().togglePresenting();
    ASSERT_TRUE(display.isPresenting(window->content().presentationOwner()));
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->counterText(), "1/3");
    window->content().selectItem(2, false);
    EXPECT_EQ(banner->counterText(), "3/3");
    // Another screen taking the audience display leaves no banner here.
    PresentationSession other;
    // A fresh identifier makes this session belong to no playbook window. The display is shared by
    // the whole process and asks by owner, so this window has to notice that it is no longer the
    // one presenting.
    other.owner = QUuid::createUuid();
    display.startPresenting(ProjectedContent::still(QImage(16, 9, QImage::Format_RGB32)), other);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !banner->isVisible(); }, 1000));
    // The display outlives the test, so the second session is ended here and not left running for
    // the tests that follow.
    display.stopPresenting();
}

TEST(PlaybookStageHeaderFit, TheLabelledRowShowsOnlyWhereItFitsBesideTheTitle) {
    struct Case {
        int width, title, actions;
        bool fits;
    };
    // The row fits when title + 8 + actions is no more than the width. 200 + 8 + 393 = 601 misses
    // 600 by one, 0 + 8 + 300 = 308 is over 300, and 120 + 8 + 400 = 528 leaves plenty of 1000.
    const Case cases[] = {
        {600, 200, 392, true},  // exactly: the title, the gap of 8 and the row
        {600, 200, 393, false},
        {300, 0, 300, false},   // the gap is kept even beside an empty title
        {1000, 120, 400, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " " << c.title << " " << c.actions);
        EXPECT_EQ(PlaybookWindow::stageHeaderFitsLabels(c.width, c.title, c.actions), c.fits);
    }
}

TEST_F(PlaybookWindowTest, TheStageHeaderNamesThePlaylistItsFiguresAndTheSelectedVideo) {
    const auto footage = videoClip("playbook_header_video.mp4", 2);
    // The slide helper supplies the id, the order and the defaults, and the fields that make it a
    // video item are then overwritten. Its order of 25 puts it after the clips at 0 and 10, in row
    // 2.
    PlaylistFileManifest::CustomItemInfo video = slide("V", 25);
    video.itemType = "video";
    video.title = "Baseline out";
    video.mediaFilename = "drill.mp4";
    video.durationSeconds = 2;
    // The edit runs after addPlaylist() has set the clip times and before the manifest is written
    // and imported. So the trim can be taken from the clip's start, and drill.mp4 is already in
    // the folder when the import reads it.
    open(addPlaylist("Sets", 2, {video}, {}, [&](PlaylistFileManifest& file) {
        file.clips[1].trimStartMs = file.clips[1].startTimeMs + 500; // 2 s + 1.5 s
        const auto media = root / "incoming" / "Sets.vantorel-playlist" / "media";
        std::filesystem::create_directories(media);
        std::filesystem::copy_file(footage, media / "drill.mp4");
    }));
    addPlaylist("Other", 1);
    controller->showPrimaryWindow();
    ASSERT_TRUE(window && QTest::qWaitForWindowExposed(window));
    PlaybookContent& content = window->content();
    // Looked up anew at each call, because the badge exists only while a video item is selected; a
    // pointer kept from an earlier call could be stale.
    const auto badge = [&] { return window->stageTitle()->findChild<HeaderVideoBadge*>(); };
    ASSERT_TRUE(window->stageTitle());
    EXPECT_EQ(window->stageTitle()->nameLabel()->text(), "Sets");
    // The two clips last 2 s and 12.0 − 10.5 = 1.5 s, together 3.5 s, shown as 0:03 with the
    // fraction dropped. Counting the video item would have given three items and 5.5 s.
    EXPECT_EQ(window->stageTitle()->badgeLineTexts(), (QStringList{"2", "0:03"})) << "clips only, trimmed lengths";
    EXPECT_FALSE(badge());

    content.selectItem(2, false); // the video item
    ASSERT_TRUE(badge());
    EXPECT_EQ(badge()->shownText(), "Baseline out");
    content.selectItem(0, false);
    EXPECT_FALSE(badge());

    // Wide, the actions keep their texts; squeezed, only the present button does.
    EXPECT_TRUE(window->copyFromPlaylistButton()->isVisible());
    EXPECT_TRUE(window->copyFromPlaylistButton()->showsLabel());
    EXPECT_TRUE(window->exportMenu()->showsLabel());
    auto* columns = window->findChild<QSplitter*>();
    window->resize(PlaybookWindow::kMinimumWidth, 800);
    // The splitter shares out its real width in these proportions, so they need not add up to it
    // exactly. The events processed next let the layout settle, after which the header has chosen
    // between texts and bare icons.
    columns->setSizes({380, 300, 460});
    QApplication::processEvents();
    EXPECT_FALSE(window->copyFromPlaylistButton()->showsLabel());
    EXPECT_FALSE(window->exportMenu()->showsLabel());
    EXPECT_TRUE(window->presentButton()->showsLabel());

    // The present toggle says what it does next.
    PresentToggleButton* present = window->presentButton();
    EXPECT_EQ(present->labelText(), "Present");
    EXPECT_EQ(present->symbolName(), "tv");
    QTest::mouseClick(present, Qt::LeftButton);
    ASSERT_TRUE(content.isPresenting());
    EXPECT_TRUE(present->isPresenting());
    EXPECT_EQ(present->labelText(), "Stop Presenting");
    EXPECT_EQ(present->symbolName(), "tv.slash");
    QTest::mouseClick(present, Qt::LeftButton);
    EXPECT_FALSE(content.isPresenting());
    EXPECT_EQ(present->labelText(), "Present");
}

TEST_F(PlaybookWindowTest, TheItemListHeaderCountsTheItemsAndFoldsTheColumnAway) {
    open(addPlaylist("Sets", 2, {slide("S", 15)}));
    controller->showPrimaryWindow();
    ASSERT_TRUE(window && QTest::qWaitForWindowExposed(window));
    PlaylistItemsHeader* header = window->itemsHeader();
    EXPECT_EQ(header->countPill()->text(), "3") << "clips and slides";
    ASSERT_TRUE(header->collapseButton());
    EXPECT_FALSE(window->reopenItemsButton()->isVisible());

    QTest::mouseClick(header->collapseButton(), Qt::LeftButton);
    EXPECT_TRUE(window->isItemListCollapsed());
    EXPECT_TRUE(window->reopenItemsButton()->isVisible());
    QTest::mouseClick(window->reopenItemsButton(), Qt::LeftButton);
    EXPECT_FALSE(window->isItemListCollapsed());
    EXPECT_FALSE(window->reopenItemsButton()->isVisible());

    // Removed through the manager, behind the window's back, so the pill has to follow the data
    // and not only the window's own actions.
    manager->items().removeClip(0, *manager->selectedPlaylistId());
    EXPECT_EQ(header->countPill()->text(), "2");
}

// A row drag over the item list: the rows part while it hovers, a drop writes the order, and a
// drag that left the list is over, so coming back changes nothing.
TEST_F(PlaybookWindowTest, ARowDragThatLeftTheListIsNotTakenBack) {
    open(addPlaylist("Sets", 4));
    controller->showPrimaryWindow();
    ASSERT_TRUE(window && QTest::qWaitForWindowExposed(window));
    auto* list = static_cast<PlaybookItemListWidget*>(window->itemList());
    list->syncRowWidgets();
    PlaybookContent& content = window->content();
    QMimeData text;
    // Sends the drag events straight to the viewport, since a real drag would run the system's own
    // drag loop. The result is whether the list accepted the event. Enter and move share one event
    // class with the type passed in; a leave has nothing to accept and reports true.
    const auto send = [&](QEvent::Type type, QPoint at) {
        if (type == QEvent::DragLeave) {
            QDragLeaveEvent leave;
            QApplication::sendEvent(list->viewport(), &leave);
            return true;
        }
        if (type == QEvent::Drop) {
            QDropEvent drop(at, Qt::MoveAction | Qt::CopyAction, &text, Qt::LeftButton, {});
            QApplication::sendEvent(list->viewport(), &drop);
            return drop.isAccepted();
        }
        QDragMoveEvent move(at, Qt::MoveAction | Qt::CopyAction, &text, Qt::LeftButton, {}, type);
        QApplication::sendEvent(list->viewport(), &move);
        return move.isAccepted();
    };
    // Read from the manager's merged items and not from the rows, so a list that merely looked
    // rearranged while hovering would not pass for a written order.
    const auto ids = [&] {
        std::vector<std::string> shown;
        for (const auto& item : manager->mergedItems()) shown.push_back(item.id());
        return shown;
    };
    const auto original = ids();
    const QPoint first = list->visualItemRect(list->item(0)).center();
    // One pixel above the bottom edge of the last row and ten in from its left: still inside the
    // list, but in the lower half of the row, so the drop means after it.
    const QPoint below = list->visualItemRect(list->item(3)).bottomLeft() + QPoint(10, -1);

    text.setText(content.beginItemDrag(0));
    EXPECT_TRUE(send(QEvent::DragEnter, first));
    EXPECT_TRUE(send(QEvent::DragMove, below));
    EXPECT_TRUE(list->dropIndicator().parted());
    send(QEvent::DragLeave, {});
    EXPECT_FALSE(content.arrangementBeforeDrag());
    EXPECT_FALSE(list->dropIndicator().parted());
    EXPECT_FALSE(send(QEvent::DragEnter, first)) << "the drag ended when it left";
    EXPECT_FALSE(send(QEvent::Drop, below));
    EXPECT_EQ(ids(), original);

    // The text returned by beginItemDrag() is what ties the events to a drag in progress. The
    // first drag ended on leaving, so a new one has to be begun before the list accepts anything
    // again.
    text.setText(content.beginItemDrag(0));
    EXPECT_TRUE(send(QEvent::DragEnter, first));
    EXPECT_TRUE(send(QEvent::DragMove, below));
    EXPECT_TRUE(send(QEvent::Drop, below));
    EXPECT_FALSE(list->dropIndicator().parted());
    EXPECT_EQ(ids(), (std::vector<std::string>{original[1], original[2], original[3], original[0]}));
    EXPECT_TRUE(controller->openWindows().front()->undoStack.canUndo());
}

} // namespace

namespace {

// A theme change restyles the open window where it stands, whole, and its clip plays on.
TEST_F(PlaybookWindowTest, AThemeChangeRestylesTheWholeWindowAndTheClipPlaysOn) {
    const QString previous = SettingsManager::shared().themeMode();
    setTheme("Dark");
    addPlaylist("Press Break", 2);
    controller->showPrimaryWindow();
    click(window->playlistList(), 0);
    QTest::mouseClick(window->playFirstClipButton(), Qt::LeftButton);
    auto& stage = window->content().stage();
    ASSERT_TRUE(waitVideo([&] { return stage.isPlaying() && stage.currentPlayer() && stage.currentPlayer()->currentTime() > 0.05; }));
    // Guarded, so that a player destroyed by the theme change shows up as null. Comparing it with
    // the stage's player afterwards tells a clip that played on from one that was loaded again.
    const QPointer<MediaPlayer> player = stage.currentPlayer();
    const ThemeColors dark = ThemeColors::current();
    // Proves that the search can find something: compared with a different theme, the dark window
    // must report parts. Without this, the empty result after the switch could simply mean that
    // nothing was looked at.
    ASSERT_FALSE(oldThemeParts(window, dark, ThemeColors::silver()).isEmpty()) << "the window names its theme's colours";
    const double then = player->currentTime();

    setTheme("Light");

    const ThemeColors light = ThemeColors::current();
    EXPECT_EQ(oldThemeParts(window, dark, light).join("\n").toStdString(), "") << "nothing stays in the old theme";
    EXPECT_EQ(window->palette().color(QPalette::Window), light.primaryBackground);
    ASSERT_TRUE(player);
    EXPECT_EQ(stage.currentPlayer(), player.data());
    EXPECT_TRUE(stage.isPlaying());
    EXPECT_TRUE(waitVideo([&] { return player->currentTime() > then + 0.2; }))
        << "plays on from " << then << ", now at " << player->currentTime();
    setTheme(previous);
}

} // namespace

namespace {

// A compare over the window hides the playbook's undo history: Edit ▸ Undo cannot take back a
// step the user cannot see, and the history is back once the compare closes.
TEST_F(PlaybookWindowTest, ACompareOverTheWindowHoldsItsUndoUntilItCloses) {
    open(addPlaylist("Sets", 3));
    controller->showPrimaryWindow();
    ASSERT_TRUE(window && QTest::qWaitForWindowExposed(window));
    PlaybookWindowEntry& entry = *controller->openWindows().front();
    PlaybookContent& content = window->content();
    const auto order = [&] {
        std::vector<std::string> shown;
        for (const auto& item : manager->mergedItems()) shown.push_back(item.id());
        return shown;
    };
    // Makes one step for the undo history to hold, so that what follows can tell a hidden history
    // from an empty one.
    content.moveItem(PlaybookItemID{PlaybookItemID::Kind::clip, 0}, 1);
    const auto moved = order();
    ASSERT_TRUE(entry.undoStack.canUndo());

    const auto& clips = manager->currentClips.get();
    ASSERT_TRUE(content.compareClips({clips[0], clips[1]}, entry.compare, [] {}));
    EXPECT_TRUE(entry.covers().isCovered());
    EXPECT_FALSE(entry.undoStack.canUndo());
    // Called although canUndo() is false, because a caller might not ask first: the call itself
    // must leave the order alone while the compare covers the window.
    entry.undoStack.undo();
    EXPECT_EQ(order(), moved) << "nothing taken back under the compare";

    entry.compare.close();
    EXPECT_FALSE(entry.covers().isCovered());
    ASSERT_TRUE(entry.undoStack.canUndo());
    // The same step that was refused under the compare is taken back now, which shows it was held
    // and not thrown away.
    entry.undoStack.undo();
    EXPECT_NE(order(), moved);
}


// Selecting an item far down the list (a key, the presentation's advance) brings its row into
// view; the list stays where the user scrolled it while the same item stays selected.
TEST_F(PlaybookWindowTest, SelectingAnItemFarDownTheListScrollsItsRowIntoView) {
    open(addPlaylist("Long Set", 30));
    controller->showPrimaryWindow();
    ASSERT_TRUE(window && QTest::qWaitForWindowExposed(window));
    QListWidget* list = window->itemList();
    ASSERT_EQ(list->count(), 30);
    // A row counts as in view if any part of it shows, so row 29 may be cut off at the edge after
    // scrolling and still pass.
    const auto inView = [&](int row) { return list->viewport()->rect().intersects(list->visualItemRect(list->item(row))); };
    // With all 30 rows on screen the checks below would hold without any scrolling, so the test
    // stops here in that case.
    ASSERT_FALSE(inView(29)) << "the window is too tall for this test";

    window->content().selectItem(29, false);
    EXPECT_TRUE(inView(29));
    list->scrollToTop();
    window->content().selectItem(29, false);
    EXPECT_FALSE(inView(29)) << "the same item again: the list stays where it was scrolled";
    window->content().selectItem(0, false);
    EXPECT_TRUE(inView(0));
}


// The sheet that "+ New" opens takes the keys at once: the name types into its field, and the
// space in it does not press "+ New" again behind the sheet.
TEST_F(PlaybookWindowTest, ANewPlaylistNameTypesIntoTheSheetNotIntoTheButtonBehindIt) {
    controller->showPrimaryWindow();
    ASSERT_TRUE(window && QTest::qWaitForWindowExposed(window));
    // Keyboard focus is given only within an active window, and activation arrives later from the
    // window system, hence the wait before any focus is set.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QAbstractButton* opener = nullptr;
    for (auto* button : window->findChildren<QToolButton*>())
        if (button->isVisible() && button->text() == AppLanguage::string("New")) opener = button;
    ASSERT_TRUE(opener);
    // Puts the focus where a keyboard user would have it. If the sheet failed to take it over, the
    // space in the name would press this button and open a second sheet.
    opener->setFocus();
    opener->click();
    auto* name = window->findChild<QLineEdit*>("newPlaylistName");
    ASSERT_TRUE(name);
    EXPECT_EQ(window->focusWidget(), name);
    // Typed into whatever has the focus, as a real keyboard does. Sending the keys to the field
    // itself would pass even if the focus had stayed on the button.
    QTest::keyClicks(window->focusWidget(), "Press Break");
    EXPECT_EQ(name->text(), "Press Break");
    EXPECT_EQ(window->findChildren<QLineEdit*>("newPlaylistName").size(), 1) << "the sheet was not opened again";
}


// Add Comment chosen from the add menu's popup: the comment's title takes what is typed, though
// the closing popup hands the focus back to the window, and the space in it presses nothing.
TEST_F(PlaybookWindowTest, ACommentChosenFromTheAddMenuTakesWhatIsTyped) {
    const auto id = addPlaylist("Press", 1);
    open(id);
    controller->showPrimaryWindow();
    ASSERT_TRUE(window && QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // The focus starts on the New button, so that is where the closing popup may return it. A
    // space typed there would open the playlist sheet, which the last check rules out.
    for (auto* button : window->findChildren<QToolButton*>())
        if (button->isVisible() && button->text() == AppLanguage::string("New")) button->setFocus();
    auto* menu = static_cast<AddSlideVideoMenu*>(window->addMenu())->entries();
    menu->popup(window->mapToGlobal(QPoint(200, 200)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    menu->setActiveAction(menu->actions().front());
    QTest::keyClick(menu, Qt::Key_Return);
    // The sheet's flag is polled because the chosen entry may take effect only after the menu has
    // closed. The events processed next let the popup's return of the focus finish, so the typing
    // begins once the focus has settled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->content().showAddCommentSheet; }));
    QCoreApplication::processEvents();
    QTest::keyClicks(QApplication::focusWidget(), "Transition defence");
    EXPECT_EQ(window->content().newCommentTitle, "Transition defence");
    EXPECT_EQ(window->findChild<QLineEdit*>("newPlaylistName"), nullptr) << "no playlist sheet behind the comment";
}

} // namespace
