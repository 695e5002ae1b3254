// Edit ▸ Undo in a real analysis window takes back a drawing made on a playlist's clip, and
// leaves the playlist's own last edit alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>

#include <filesystem>

#include "app/ContentView.h"
#include "app/ProjectWindow.h"
#include "app/WindowManager.h"
#include "database/DatabaseManager.h"
#include "engines/annotation/AnnotationManager.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/playlist/PlaylistManager.h"
#include "project/ProjectManager.h"
#include "screens/annotation/AnnotationCanvas.h"
#include "screens/annotation/WindowAnnotationManager.h"
#include "screens/annotation/toolbars/VelViewAnnotationToolsPanel.h"
#include "screens/playlists/ClipDetailsCard.h"
#include "screens/playlists/PlaylistLibrary.h"
#include "screens/playlists/PlaylistStage.h"
#include "screens/playlists/PlaylistView.h"
#include "services/SettingsManager.h"
#include "services/WindowUndoStack.h"
#include "state/NavigationState.h"
#include "state/WindowState.h"
#include "window/ProjectContext.h"
#include "../screens/video/VideoTestSupport.h"
#include "testing/TopLevelWindows.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// Runs the event loop until `done` holds, within a generous deadline.
bool waitUntil(const std::function<bool()>& done) { return test::waitVideo(done, 15000); }

// Puts the process-wide state that the test changes, the quit rule, the delete confirmation and
// the project registry, into a known condition before the test and sets it again afterwards, so
// that tests run later in the same process do not inherit it.
struct DrawingUndoWindow : testing::Test {
    // Bundle folders the test created. A test adds each path as soon as the project exists, so
    // that TearDown removes it even when a later assertion ends the test early.
    std::vector<fs::path> made;

    void SetUp() override {
        QApplication::setQuitOnLastWindowClosed(false);
        ProjectManager::shared().saveProjectRegistry({});
        SettingsManager::shared().setConfirmBeforeDelete(false);
    }
    void TearDown() override {
        test::deleteTopLevelWindows();
        // An empty job run synchronously: teardown waits here for the database queue to get to it
        // before the bundle folders are deleted.
        DatabaseManager::queue().sync([] {});
        SettingsManager::shared().setConfirmBeforeDelete(true);
        QApplication::setQuitOnLastWindowClosed(true);
        std::error_code ignored;
        // The error_code overload does not throw, so a folder that cannot be removed does not fail
        // the test.
        for (const auto& path : made) fs::remove_all(path, ignored);
        ProjectManager::shared().saveProjectRegistry({});
    }
};

// Two undo histories are in play, the window's, holding the rename, and the drawing's. The rename
// comes first so that a Ctrl+Z reaching the wrong history would show up as a changed playlist
// name.
TEST_F(DrawingUndoWindow, CtrlZOnAPlaylistClipTakesBackTheDrawingAndLeavesThePlaylist) {
    auto bundle = ProjectManager::shared().createProject("Drawn Film", "Basketball", std::nullopt);
    ASSERT_TRUE(bundle);
    made.push_back(bundle->bundlePath);
    WindowManager windows;
    ProjectWindow& window = windows.openProjectWindow(bundle->projectId);
    ContentView& content = window.content();
    ASSERT_TRUE(waitUntil([&] { return content.activeScreen() == AppScreen::velView; }));
    ProjectContext& context = content.context();
    const std::string projectId = bundle->projectId;
    const std::string gameId =
        context.database().createGame(projectId, "Game", 0, Date::now(), GameVideoMode::angles).value();
    const auto clip = test::videoClip("drawing_undo_window.mp4", 10);
    ASSERT_TRUE(context.database().saveVideo(gameId, clip.string(), "baseline", 10000, 25, 320, 180, "h264",
                                             std::nullopt, std::nullopt));
    // Both times lie within the 10000 saved for the video above, so the clip has footage to show.
    const Moment moment = context.database().createTag("m1", gameId, "Offense", 2000, 5000, std::nullopt, std::nullopt).value();

    content.navigationState().navigate(AppScreen::playlist);
    ASSERT_TRUE(waitUntil([&] { return content.activeScreen() == AppScreen::playlist; }));
    auto* view = qobject_cast<PlaylistView*>(content.builtView(AppScreen::playlist));
    ASSERT_NE(view, nullptr);
    window.activateWindow();
    // Qt matches window shortcuts only in the active window, so the Ctrl+Z presses below depend on
    // this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // A playlist with one clip, renamed: the rename is the window's last undo step.
    view->playlistLibrary().createPlaylist("Film", PlaylistPurpose::teaching, PlaylistType::reference, std::nullopt);
    PlaylistManager& playlists = view->manager();
    // A copy taken before the entry is added. Only its id is used from here on, to find the
    // playlist again in the reloaded list.
    const Playlist film = *playlists.currentPlaylist.get();
    playlists.addMomentEntries({moment}, film.id, projectId, false);
    for (const Playlist& p : playlists.loadPlaylists(projectId))
        if (p.id == film.id) view->selectPlaylist(p);
    const Playlist shown = *playlists.currentPlaylist.get(); // a copy: the rename changes the shown one
    view->playlistLibrary().renamePlaylist(shown, "Film Study");
    WindowUndoStack& windowUndo = WindowState::of(context.services())->undoStack();
    ASSERT_TRUE(windowUndo.canUndo());

    // Drawing on the staged clip.
    SyncedVideoPlayerManager& players = context.playerManager();
    // The stage needs the game's video loaded before a row is shown and drawn on.
    ASSERT_TRUE(test::waitVideo([&] { return players.loadedGameId() == gameId && !players.isSettingUp(); }));
    view->showRow(0, false);
    PlaylistStage& stage = view->stage();
    auto* toggle = stage.clipCard()->findChild<AnnotateToggleButton*>();
    auto* canvas = view->findChild<AnnotationCanvas*>("playlistCanvas");
    ASSERT_TRUE(toggle && canvas);
    ASSERT_TRUE(waitUntil([&] { return toggle->isVisible() && toggle->isEnabled(); }));
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_TRUE(stage.isAnnotatingClip());
    AnnotationManager& drawings = windowAnnotationManager(context);
    drawings.setCurrentTool(AnnotationToolType::arrow);
    // The drag below spans 120 pixels around the centre, so a canvas wider than 200 holds both of
    // its ends.
    ASSERT_TRUE(waitUntil([&] { return canvas->isInteractive() && canvas->width() > 200; }));
    const QPoint middle = canvas->rect().center();
    QTest::mousePress(canvas, Qt::LeftButton, {}, middle - QPoint(60, 0));
    // Six moves of 20 pixels: step 1 is 40 left of the centre, step 6 is 60 right of it, exactly
    // where the button is released.
    for (int step = 1; step <= 6; ++step) {
        const QPoint at = middle - QPoint(60, 0) + QPoint(20 * step, 0);
        // A move changes no button, hence NoButton, while LeftButton is passed as held so that the
        // canvas can take it as a drag.
        QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(canvas, &move);
    }
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, middle + QPoint(60, 0));
    // The whole press, drag and release must count as one drawing, since a single Ctrl+Z is
    // expected to empty the list.
    ASSERT_EQ(drawings.annotations().size(), 1u);

    // Ctrl+Z, as the menu takes it: the drawing goes, the playlist keeps its new name. The menu
    // names the playlist's step ("Undo Rename Playlist") only while it would undo that.
    const auto undoOffered = [&]() -> std::optional<QString> {
        // Gives the text of the first enabled Ctrl+Z action without its mnemonic mark, so "&Undo"
        // reads "Undo". Disabled actions are passed over, and nullopt means that none is enabled.
        for (QAction* action : window.menuBar()->findChildren<QAction*>())
            if (action->shortcut() == QKeySequence(QStringLiteral("Ctrl+Z")) && action->isEnabled())
                return action->text().remove(QLatin1Char('&'));
        return std::nullopt;
    };
    // A disabled action would not answer its shortcut, so the key is pressed only once the menu
    // offers the plain "Undo".
    ASSERT_TRUE(waitUntil([&] { return undoOffered() == QStringLiteral("Undo"); }))
        << undoOffered().value_or(QStringLiteral("(disabled)")).toStdString();
    QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return drawings.annotations().empty(); }));
    // Lets events still pending run first, so that a playlist undo set off by the same key press
    // would be seen by the checks below.
    QCoreApplication::processEvents();
    EXPECT_EQ(playlists.currentPlaylist.get()->name, "Film Study");
    // The rename is still waiting to be undone, which the last step relies on.
    EXPECT_TRUE(windowUndo.canUndo());

    // Drawing mode over, Ctrl+Z is the playlist's again: the rename is taken back.
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_FALSE(stage.isAnnotatingClip());
    ASSERT_TRUE(waitUntil([&] { return undoOffered() == QStringLiteral("Undo Rename Playlist"); }))
        << undoOffered().value_or(QStringLiteral("(disabled)")).toStdString();
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    // The name goes from "Film Study" back to "Film", the one the playlist was created with.
    EXPECT_TRUE(waitUntil([&] { return playlists.currentPlaylist.get()->name == "Film"; }));
}

} // namespace
} // namespace vantorel
