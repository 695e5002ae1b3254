// The annotation screen over a real analysis with a real video: drawings land on the shown game's
// angle, and leaving the screen writes them to the project. With VANTOREL_SHOTS_DIR set the
// screen's picture is saved there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QTest>

#include <cmath>

#include <sqlite3.h>

#include "database/DatabaseManager.h"
#include "engines/annotation/AnnotationManager.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "screens/annotation/AnnotationCanvas.h"
#include "screens/annotation/AnnotationScreen.h"
#include "screens/annotation/AnnotationTimelineStrip.h"
#include "screens/annotation/AnnotationWindow.h"
#include "screens/annotation/AnnotationFocusHeader.h"
#include "screens/annotation/toolbars/CurrentToolPanel.h"
#include "state/AnnotationSession.h"
#include "state/NavigationState.h"
#include "state/ScreenStates.h"
#include "state/WindowState.h"
#include "ui/DockButton.h"
#include "ui/ResizableSidebarLayout.h"
#include "testing/AnalysisDatabase.h"
#include "testing/SettledLayout.h"
#include "testing/TempDir.h"
#include "testing/WindowContext.h"
#include "window/AnnotationWindowServices.h"
#include "window/PlaylistWindowServices.h"
#include "../video/VideoTestSupport.h"

namespace vantorel {
namespace {

// Sets up a project with two games, one with a 60 second clip at 25 fps and one with no video, and
// opens a window context on it at the annotation screen. Tests build the screen or the clip window
// themselves, drive it with simulated mouse events, and compare the widgets with the session, the
// players and the database.
struct AnnotationScreenFixture : ::testing::Test {
    test::TempDir root;
    std::filesystem::path bundle = root / "Drawn.vantorel";
    std::string projectId, gameId, emptyGameId;
    NavigationState* navigation = nullptr;
    std::unique_ptr<ProjectContext> context;

    void SetUp() override {
        std::filesystem::create_directories(bundle);
        {
            // Confined to this block so that it is gone before the context opens the bundle; the
            // ids the tests need are copied into the fixture.
            auto made = test::makeAnalysisGame(bundle / "project.db", "Drawn", "Basketball");
            projectId = made.projectId;
            gameId = made.gameId;
            // Long enough for the clip ranges used below, the latest ending at 15 s, and for a
            // seek past that end to 15.5 s.
            const auto clip = test::videoClip("annotation_angle_60s.mp4", 60);
            ASSERT_TRUE(made.database.saveVideo(gameId, clip.string(), "baseline", 60000, 25, 320, 180, "h264",
                                                std::nullopt, std::nullopt));
            // This game exists so that a focus can move to a game whose video list is empty.
            emptyGameId = made.database.createGame(projectId, "No video", 1, Date::now(), GameVideoMode::angles).value();
        }
        context = test::openedWindowContext(projectId, "Drawn", bundle,
                                            std::make_unique<AnnotationWindowServices>(std::make_unique<PlaylistWindowServices>()));
        navigation = NavigationState::of(context->navigationState());
        context->services().loadProject(projectId);
        navigation->navigate(AppScreen::annotation);
    }
    // Builds a focus on the game that has the video, with times in milliseconds. A test that wants
    // another game changes gameId on the result.
    AnnotationClipFocus clipFocus(std::string title, int64_t startMs, int64_t endMs) const {
        AnnotationClipFocus focus;
        focus.clipId = "clip";
        focus.title = std::move(title);
        focus.gameId = gameId;
        focus.startMs = startMs;
        focus.endMs = endMs;
        return focus;
    }
    void TearDown() override {
        // The context is released before waiting on the database queue, so that work queued while
        // it closes is waited for too. A test may already have reset it, which makes this a no-op.
        context.reset();
        DatabaseManager::queue().sync([] {});
    }
    // Reached through the window's state and not through a screen, so a test can set values before
    // the screen that reads them is built.
    AnnotationSession& session() const { return WindowState::of(context->services())->screens().annotation(); }
};

// Drags a handle by `offset` pixels, as a pointer would.
void dragHandle(QWidget* handle, QPoint offset) {
    // Points are in the handle's own coordinates and may lie far outside it; the events still go
    // to the handle. Negative y drags up and negative x drags left.
    const QPoint from = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    QTest::mouseMove(handle, from + offset);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, from + offset);
}

TEST_F(AnnotationScreenFixture, DrawsOnTheShownGameAndSavesOnLeaving) {
    auto screen = std::make_unique<AnnotationScreen>(*context, *navigation);
    screen->resize(1400, 900);
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    AnnotationCanvas* canvas = screen->canvas();
    // Waits until the canvas takes input and has been given real room, because the drag points
    // below are worked out from its size.
    ASSERT_TRUE(test::waitVideo([&] { return canvas->isVisible() && canvas->width() > 100 && canvas->isInteractive(); }));
    AnnotationManager& manager = screen->manager();
    const int before = static_cast<int>(manager.annotations().size());
    const QSize size = canvas->size();
    for (auto tool : {AnnotationToolType::arrow, AnnotationToolType::circle, AnnotationToolType::rectangle,
                      AnnotationToolType::spotlight}) {
        manager.setCurrentTool(tool);
        // The number of drawings so far picks a cell in a grid of three columns, so no press lands
        // on an earlier drawing. On a canvas 800 wide, drawing 1 runs from x 300 to 433 and
        // drawing 2 starts at 500; drawing 3 wraps to the first column of the next row.
        const int i = static_cast<int>(manager.annotations().size());
        const QPoint from(size.width() / 8 + (i % 3) * size.width() / 4, size.height() / 5 + (i / 3) * size.height() / 3);
        QTest::mousePress(canvas, Qt::LeftButton, {}, from);
        QTest::mouseMove(canvas, from + QPoint(size.width() / 6, size.height() / 8));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, from + QPoint(size.width() / 6, size.height() / 8));
    }
    ASSERT_EQ(static_cast<int>(manager.annotations().size()), before + 4);
    // Nothing here sets the angle or the game on a drawing; both must come from the video being
    // shown.
    for (const auto& a : manager.annotations()) {
        EXPECT_EQ(a->angleId, "angle_0");
        EXPECT_EQ(a->gameId, gameId);
    }
    // Skipped unless the variable is set. Selecting a drawing puts its selected look in the
    // picture, and the hold time reads as 0 when its own variable is unset.
    if (const QByteArray dir = qgetenv("VANTOREL_SHOTS_DIR"); !dir.isEmpty()) {
        manager.setSelectedAnnotationId(manager.annotations().front()->id());
        QTest::qWait(qEnvironmentVariableIntValue("VANTOREL_SHOTS_HOLD_MS"));
        screen->grab().save(QString::fromUtf8(dir) + QStringLiteral("/annotation-screen.png"));
    }
    screen->hide(); // leaving the screen writes the drawings
    // Read straight after hide() with no waiting, so the drawings must be readable from the
    // database by the time hide() returns.
    const auto rows = context->database().loadAnnotations(projectId);
    EXPECT_EQ(rows.size(), manager.annotations().size());
}

// A take recorded at a quality larger than its camera gave stores the size asked for: the label
// over the picture shows the movie's own size once its player has it.
TEST_F(AnnotationScreenFixture, TheAnglesLabelShowsTheMoviesOwnSize) {
    {
        // A separate connection changes the stored size before the screen is built, so the 320x180
        // expected later can't come from the database. The statement has no WHERE clause, which is
        // enough as the project holds one video.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((bundle / "project.db").c_str(), &db), SQLITE_OK);
        // An EXPECT lets the test go on to close the connection even when the update fails.
        EXPECT_EQ(sqlite3_exec(db, "UPDATE videos SET resolution_width = 1920, resolution_height = 1080", nullptr, nullptr,
                               nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    auto screen = std::make_unique<AnnotationScreen>(*context, *navigation);
    screen->resize(1400, 900);
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    const QLabel* info = nullptr;
    // The label is looked up on each poll because it may not exist yet or may still show the
    // stored 1920x1080. The failure message allows for it never having been found.
    ASSERT_TRUE(test::waitVideo([&] {
        info = screen->findChild<QLabel*>(QStringLiteral("angleInfo"));
        return info && info->isVisible() && info->text().startsWith(QStringLiteral("320x180"));
    })) << (info ? info->text().toStdString() : std::string("no label"));
    EXPECT_TRUE(info->text().contains(QStringLiteral("25.0 fps")));
}

// Measures the card at the default panel width for several tools, first against the scrolling
// viewport around it and then each visible child against the card.
TEST_F(AnnotationScreenFixture, TheCurrentToolCardFitsTheSidePanelWithNothingCutOff) {
    auto screen = std::make_unique<AnnotationScreen>(*context, *navigation); // the side panel at 320
    screen->resize(1400, 900);
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    AnnotationCanvas* canvas = screen->canvas();
    ASSERT_TRUE(test::waitVideo([&] { return canvas->isVisible() && canvas->width() > 100 && canvas->isInteractive(); }));
    // A drawing in the layers panel, selected: its row and the card's drawing settings show too.
    screen->manager().setCurrentTool(AnnotationToolType::arrow);
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(40, 40));
    QTest::mouseMove(canvas, QPoint(200, 120));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(200, 120));
    // Stops the test before back() is called on an empty list.
    ASSERT_FALSE(screen->manager().annotations().empty());
    screen->manager().setSelectedAnnotationId(screen->manager().annotations().back()->id());
    // The selection adds rows, so geometry read before the layout settles could be out of date.
    ASSERT_TRUE(test::waitForLayoutToSettle(screen.get()));
    // Every tool shows a different set of rows; the widest ones for arrows (end caps) and moves.
    for (auto tool : {AnnotationToolType::arrow, AnnotationToolType::pen, AnnotationToolType::playerMove}) {
        screen->manager().setCurrentTool(tool);
        // Lets the event loop run so that the rows for the new tool are laid out before they are
        // measured.
        QTest::qWait(20);
        CurrentToolPanel* card = screen->currentToolPanel();
        // The two parent steps rely on the nesting: the card sits directly in the tools column,
        // and the column directly in the scroll area's viewport. A wrapper added between them
        // would make these checks measure the wrong widget.
        QWidget* column = card->parentWidget();
        QWidget* viewport = column->parentWidget();
        EXPECT_LE(column->width(), viewport->width()) << "the tools column is wider than the side panel";
        // QRect::right() is the last pixel inside, not one past it: a card 320 wide at x 0 has
        // right() 319 and just fits a viewport 320 wide.
        const QRect inViewport(card->mapTo(viewport, QPoint(0, 0)), card->size());
        EXPECT_LE(inViewport.right(), viewport->width() - 1) << "the card's right edge is cut off";
        for (QWidget* child : card->findChildren<QWidget*>()) {
            // Rows that the current tool hides keep whatever geometry they last had, so they are
            // left out.
            if (!child->isVisibleTo(card)) continue;
            const QRect r(child->mapTo(card, QPoint(0, 0)), child->size());
            EXPECT_LE(r.right(), card->width() - 1) << child->metaObject()->className() << " "
                                                    << child->objectName().toStdString();
        }
    }
}

TEST_F(AnnotationScreenFixture, TheWindowIsOneForAFocusKeepsPlaybackInTheClipAndSavesOnClosing) {
    // The controller is shared across tests, so this one has to end with no window open.
    auto& controller = AnnotationWindowController::shared();
    auto& players = context->playerManager();
    AnnotationClipFocus focus = clipFocus("Press", 10000, 15000);
    QWidget* window = controller.openWindow(*context, *navigation, 0, focus);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Annotating Press");
    AnnotationWindowContent* content = controller.content();
    ASSERT_TRUE(test::waitVideo([&] { return content->canvas()->isInteractive() && content->canvas()->width() > 100; }));
    EXPECT_EQ(content->header()->titleText(), "Press");
    EXPECT_FALSE(content->header()->isChipShown()); // the window never warns
    // The same project and focus again: the one window, not a second.
    EXPECT_EQ(controller.openWindow(*context, *navigation, 0, focus), window);
    // Counts visible windows by title, which would also reveal a second window that the returned
    // pointer doesn't show.
    int windows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == "Annotating Press") ++windows;
    EXPECT_EQ(windows, 1);
    // Playing past the clip's end or seeking before its start brings the player back to it.
    for (double from : {15.5, 5.0}) {
        bool landed = false;
        // The tick judges the current position, so the seek has to land first or it would see the
        // old one.
        players.seek(from, true, [&](bool) { landed = true; });
        ASSERT_TRUE(test::waitVideo([&] { return landed; }));
        // Called by hand so the check doesn't depend on a timer. Both 15.5, past the end, and 5.0,
        // before the start, must lead back to the clip's start at 10.0.
        content->loopTick();
        ASSERT_TRUE(test::waitVideo([&] { return std::abs(players.currentTime() - 10.0) < 0.1; })) << from;
    }
    // A drawing made here lands on the clip's game and is written when the window closes.
    AnnotationManager& manager = AnnotationWindowServices::of(context->services())->manager();
    // The same manager serves the window and the services, so the drawing made on the window's
    // canvas shows up here.
    manager.setCurrentTool(AnnotationToolType::arrow);
    AnnotationCanvas* canvas = content->canvas();
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(40, 40));
    QTest::mouseMove(canvas, QPoint(200, 120));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(200, 120));
    ASSERT_EQ(manager.annotations().size(), 1u);
    EXPECT_EQ(manager.annotations().front()->gameId, gameId);
    window->close();
    EXPECT_FALSE(controller.isWindowOpen());
    EXPECT_FALSE(players.isPlaying());
    // The project began without drawings, so the single row is the one just made, already written
    // when close() returns.
    EXPECT_EQ(context->database().loadAnnotations(projectId).size(), 1u);
    // Another focus opens a window of its own, titled for it.
    focus.title = "Trap";
    QWidget* second = controller.openWindow(*context, *navigation, 0, focus);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->windowTitle(), "Annotating Trap");
    // The project window going first leaves the open window nothing to tick on.
    const QPointer<QWidget> closing(second);
    // The players and manager references come from the context and must not be used after this
    // line. TearDown resets the pointer again, which does nothing.
    context.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closing; }, 10'000)) << "the window closes and goes";
    EXPECT_FALSE(controller.isWindowOpen());
}

TEST_F(AnnotationScreenFixture, TheWindowsToolColumnScrollsAndItsFullEditorButtonClosesItFirst) {
    auto& controller = AnnotationWindowController::shared();
    int opened = 0;
    const AnnotationClipFocus focus = clipFocus("Drive", 2000, 6000);
    // Runs when the full editor button is clicked. The check inside it proves the order, and the
    // counter shows that it ran exactly once.
    QWidget* window = controller.openWindow(*context, *navigation, 0, focus, [&] {
        EXPECT_FALSE(controller.isWindowOpen()) << "the window closes before the editor opens";
        ++opened;
    });
    ASSERT_NE(window, nullptr);
    window->resize(800, 600); // the smallest window: every tool is taller than its stage
    AnnotationWindowContent* content = controller.content();
    ASSERT_TRUE(test::waitVideo([&] { return content->canvas()->isInteractive(); }));
    ASSERT_TRUE(test::waitForLayoutToSettle(window));
    auto* column = content->findChild<QScrollArea*>();
    ASSERT_NE(column, nullptr);
    const QWidget* stage = column->parentWidget();
    EXPECT_LE(column->geometry().bottom(), stage->height() - 1);
    EXPECT_GE(column->geometry().top(), 0);
    // With a stage 800 wide the last pixel is 799, so the column's right() must be 779.
    EXPECT_EQ(column->geometry().right(), stage->width() - 1 - 20) << "20 points from the right edge";
    EXPECT_TRUE(column->verticalScrollBar()->isVisible());
    EXPECT_GT(column->verticalScrollBar()->maximum(), 0);
    // The last tool can be scrolled to.
    column->verticalScrollBar()->setValue(column->verticalScrollBar()->maximum());
    auto* full = content->findChild<QToolButton*>(QStringLiteral("panelFullSuite"));
    ASSERT_NE(full, nullptr);
    // Scrolls the button into the column's viewport, where a user would have to bring it before
    // clicking.
    column->ensureWidgetVisible(full);
    EXPECT_TRUE(full->isVisible());
    // click() emits its signal before returning, so the callback's count can be checked on the
    // next line.
    full->click();
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(controller.isWindowOpen());
    // Closing and deletion are separate steps: the controller already reports no window, while the
    // widget itself may take a few event loop turns to go.
    const QPointer<QWidget> closing(window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !closing; }, 10'000)) << "the closed window goes";
}


TEST_F(AnnotationScreenFixture, TheTimelineStripKeepsTheSessionsStateAndHeightAndFollowsTheFootagesFrames) {
    // Set before the screen exists, so the strip has to take its state and height from the session
    // when it is built.
    session().isTimelineExpanded = true;
    session().timelineHeight = 250;
    auto screen = std::make_unique<AnnotationScreen>(*context, *navigation);
    screen->resize(1400, 900);
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    AnnotationTimelineStrip* strip = screen->timeline();
    EXPECT_TRUE(strip->isExpanded());
    EXPECT_EQ(strip->height(), 250);
    ASSERT_TRUE(strip->resizeHandle()->isVisible());
    dragHandle(strip->resizeHandle(), {0, -100}); // up: taller
    // Dragging up by 100 adds to the starting 250. The session and the widget are both checked,
    // since either could change without the other.
    EXPECT_DOUBLE_EQ(session().timelineHeight.get(), 350);
    EXPECT_EQ(strip->height(), 350);
    // From 350 this asks for a height of -250, which is held at the minimum; the next drag goes
    // far enough up to be held at the maximum.
    dragHandle(strip->resizeHandle(), {0, 600});
    EXPECT_DOUBLE_EQ(session().timelineHeight.get(), AnnotationTimelineStrip::kMinExpandedHeight);
    dragHandle(strip->resizeHandle(), {0, -900});
    EXPECT_DOUBLE_EQ(session().timelineHeight.get(), AnnotationTimelineStrip::kMaxExpandedHeight);

    // Collapsed by its own control, the strip is its header alone, and the session knows.
    QToolButton* expand = nullptr;
    // The tooltip tells this button from the strip's other tool buttons, and its wording belongs
    // to the expanded state.
    for (auto* b : strip->findChildren<QToolButton*>())
        if (b->toolTip() == "Hide the timeline") expand = b;
    ASSERT_NE(expand, nullptr);
    expand->click();
    EXPECT_FALSE(session().isTimelineExpanded.get());
    EXPECT_EQ(strip->height(), AnnotationTimelineStrip::kCollapsedHeight);
    EXPECT_FALSE(strip->resizeHandle()->isVisible());
    // Popped out it shows expanded in its window; docked back it is collapsed again.
    ASSERT_TRUE(strip->dockButton()->isVisible());
    // The session's expanded flag is false at this point. Showing the strip expanded in its own
    // window must not lose that, because docking is expected to bring back the collapsed strip.
    strip->dockButton()->click();
    ASSERT_TRUE(session().isTimelinePoppedOut.get());
    EXPECT_TRUE(strip->isExpanded());
    EXPECT_FALSE(strip->resizeHandle()->isVisible());
    EXPECT_TRUE(strip->dockButton()->isPoppedOut());
    screen->dockTimeline();
    EXPECT_FALSE(session().isTimelinePoppedOut.get());
    EXPECT_FALSE(strip->isExpanded());
    EXPECT_FALSE(session().isTimelineExpanded.get());
    EXPECT_EQ(strip->height(), AnnotationTimelineStrip::kCollapsedHeight);

    // Points a frame apart on this 25 fps footage are two keyframes, not one.
    ASSERT_TRUE(test::waitVideo([&] { return screen->canvas()->isInteractive() && context->playerManager().duration() > 0; }));
    // One frame at 25 fps lasts 1000 / 25 = 40 ms. The wait above matters because the tolerance
    // follows the loaded footage.
    EXPECT_NEAR(screen->manager().keyframeToleranceMs, 40, 0.01);
}

// Covers three things in turn: the width limits and popping out of the side panel, the playback
// rate kept per screen, and the session's video list following the focused game.
TEST_F(AnnotationScreenFixture, TheSidePanelResizesWithinItsLimitsAndTheScreenKeepsItsRateAndVideoList) {
    auto screen = std::make_unique<AnnotationScreen>(*context, *navigation);
    screen->resize(1400, 900);
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    EXPECT_EQ(screen->sidePanel()->width(), 320);
    PanelResizeHandle* handle = nullptr;
    // Other handles may exist for panels that aren't showing, so only a visible one will do.
    for (auto* h : screen->sidebars()->findChildren<PanelResizeHandle*>())
        if (h->isVisible()) handle = h;
    ASSERT_NE(handle, nullptr);
    dragHandle(handle, {-40, 0}); // left: wider
    // 320 plus the 40 pixels dragged. The next drag asks for 760 and stops at the maximum, and the
    // last one stops at the minimum.
    EXPECT_DOUBLE_EQ(session().rightSidebarWidth.get(), 360);
    EXPECT_EQ(screen->sidePanel()->width(), 360);
    dragHandle(handle, {-400, 0});
    EXPECT_DOUBLE_EQ(session().rightSidebarWidth.get(), AnnotationScreen::kMaxSidebarWidth);
    dragHandle(handle, {600, 0});
    EXPECT_DOUBLE_EQ(session().rightSidebarWidth.get(), AnnotationScreen::kMinSidebarWidth);
    // Popped out, the row shows no side panel at all; docked, it is back at the session's width.
    screen->popOutControls();
    EXPECT_FALSE(handle->isVisible());
    EXPECT_TRUE(screen->sidePanel()->isVisible());
    // The panel stays the same widget but moves under another top-level window, which comparing
    // window() reveals.
    EXPECT_NE(screen->sidePanel()->window(), screen->window());
    screen->dockControls();
    EXPECT_EQ(screen->sidePanel()->window(), screen->window());
    // The last drag left the session at the minimum width, which is 280, and docking restores that
    // and not the default 320.
    EXPECT_EQ(screen->sidePanel()->width(), 280);

    // The screen's own rate comes back on arrival, 1.0 when none was kept.
    auto& players = context->playerManager();
    players.playbackRateByScreen["annotation"] = 1.5;
    navigation->navigate(AppScreen::playback);
    // 0.5 differs from both rates expected on return, so a screen that left the rate alone would
    // fail.
    players.setPlaybackRate(0.5);
    navigation->navigate(AppScreen::annotation);
    EXPECT_DOUBLE_EQ(players.playbackRate(), 1.5);
    // Erased while the annotation screen is showing at 1.5. Getting 1.0 on return also means that
    // leaving the screen didn't store its rate under this name again.
    players.playbackRateByScreen.erase("annotation");
    navigation->navigate(AppScreen::playback);
    players.setPlaybackRate(0.5);
    navigation->navigate(AppScreen::annotation);
    EXPECT_DOUBLE_EQ(players.playbackRate(), 1.0);

    // The session lists the focused game's videos, and follows a focus on another game.
    ASSERT_EQ(session().videoCount.get(), 1);
    EXPECT_EQ(session().projectVideos->front().cameraAngle, "baseline");
    navigation->setAnnotationClip(clipFocus("Elsewhere", 0, 1000));
    EXPECT_EQ(session().videoCount.get(), 1);
    AnnotationClipFocus other = clipFocus("Elsewhere", 0, 1000);
    // Only the game differs from the focus before it, so the emptied list can come from nothing
    // else. It is read with no wait, so the list must change within the call.
    other.gameId = emptyGameId;
    navigation->setAnnotationClip(other);
    EXPECT_EQ(session().videoCount.get(), 0);
    EXPECT_TRUE(session().projectVideos->empty());
}

} // namespace
} // namespace vantorel
