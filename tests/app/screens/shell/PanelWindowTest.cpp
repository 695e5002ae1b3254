/*
 * Tests run panels opened by openPanelWindow against a real project window context and against a
 * navigation state that no window owns. Keys sent to a widget inside a panel travel through
 * KeyDispatcher to the owning window's router and undo stack, and the tests watch the results
 * through counters captured by reference. The panel is tied to its owner by the NavigationState
 * passed at opening, which decides whether it gets a key registration and closes with the project.
 */
#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "engines/playback/SyncedVideoPlayerManager.h"
#include "keys/KeyDispatcher.h"
#include "window/ProjectContext.h"
#include "screens/shell/PanelWindow.h"
#include "state/NavigationState.h"
#include "state/WindowState.h"
#include "testing/AnalysisDatabase.h"
#include "testing/TempDir.h"

using namespace vantorel;

namespace {

// A project window's context over a real analysis, with a top-level window of its own.
struct OwningWindow {
    test::TempDir folder;
    QWidget window;
    std::unique_ptr<ProjectContext> context;

    // The project is made current in the navigation state before adopt opens the database file,
    // and the window pointer is set before any test opens a panel.
    OwningWindow() {
        KeyDispatcher::install(*qApp);
        const auto path = (folder / "P.db").string();
        test::makeAnalysisDatabase(path);
        context = std::make_unique<ProjectContext>(ProjectContext::lobbyId, "", std::make_unique<NavigationState>(),
                                                   std::make_unique<WindowState>());
        navigation().setCurrentProject(OpenedProject{"P", "P", "basketball", std::nullopt, {}});
        context->adopt("P", path, std::nullopt);
        context->window = &window;
        window.show();
    }
    // The context holds a raw pointer to window, so it is released here while window and folder
    // still exist; the members themselves go only after this body has run.
    ~OwningWindow() { context.reset(); }

    NavigationState& navigation() { return *NavigationState::of(context->navigationState()); }
    WindowUndoStack& undo() { return WindowState::of(context->services())->undoStack(); }
};

// The extra event pass lets work posted by the key press finish before the caller checks the
// outcome.
void sendKey(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(target, key, modifiers);
    QCoreApplication::processEvents();
}

} // namespace

TEST(PanelWindow, CtrlZUndoesTheOwnersHistoryOnlyWithLocalUndoAndOnlyWhileThereIsAStep) {
    OwningWindow owner;
    int moved = 1;
    // The first callback undoes and the second redoes, so moved reads 0 after an undo and 1 after
    // a redo.
    owner.undo().registerUndo("Move", [&] { moved = 0; }, [&] { moved = 1; });

    auto* field = new QLineEdit;
    int closed = 0;
    // The test owns the returned panel. It is declared after owner and closed, so it is destroyed
    // first and its close callback never refers to a dead counter.
    std::unique_ptr<QWidget> panel(openPanelWindow({"Details", PanelWindowPlacement::centered({300, 320}), QSize(280, 300),
                                                    true, &owner.navigation(), field, [&] { ++closed; }}));
    ASSERT_TRUE(owner.context->panelWindows.contains(panel.get()));
    EXPECT_EQ(panel->minimumSize(), QSize(280, 300));
    field->setFocus();

    sendKey(field, Qt::Key_Z, Qt::AltModifier | Qt::ControlModifier); // left to normal handling
    EXPECT_EQ(moved, 1);
    sendKey(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(moved, 0);
    // Adding Shift turns the same key into redo, which runs the second callback and puts moved
    // back to 1.
    sendKey(field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(moved, 1);

    // With nothing to undo the key reaches the text field's own undo.
    owner.undo().clear();
    // The two letters arrive as one run of typing, which QLineEdit takes back in a single undo, so
    // one Ctrl+Z leaves the field empty.
    QTest::keyClicks(field, "ab");
    sendKey(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "");

    // A panel without local undo leaves the owner's history alone.
    owner.undo().registerUndo("Move", [&] { moved = 0; }, [&] { moved = 1; });
    auto* other = new QLineEdit;
    std::unique_ptr<QWidget> player(openPanelWindow({"Video Player", PanelWindowPlacement::centered({520, 420}),
                                                     std::nullopt, false, &owner.navigation(), other, {}}));
    other->setFocus();
    // The owner has a step waiting here, so moved staying at 1 shows that the false passed at
    // opening keeps the key away from it.
    sendKey(other, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(moved, 1);

    // Keys typed in a panel go through the owner's router, for the screen current at opening.
    const auto registration = KeyDispatcher::registration(panel.get());
    ASSERT_TRUE(registration);
    EXPECT_EQ(registration->router, &WindowState::of(owner.context->services())->keyRouter());
    EXPECT_EQ(registration->screen, owner.navigation().currentScreen());

    // Leaving the analysis closes the window's panels, which tell their screens once.
    owner.context->leaveProject();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(panel->isVisible());
}

TEST(PanelWindow, ClosingReportsOnceAndAPanelWithoutAWindowStillOpens) {
    // With no owner found, the panel still opens as a tool window but gets no key registration.
    NavigationState stray; // belongs to no registered window
    int closed = 0;
    std::unique_ptr<QWidget> panel(openPanelWindow({"Notes", PanelWindowPlacement::centered({400, 300}), std::nullopt,
                                                    true, &stray, new QWidget, [&] { ++closed; }}));
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->windowFlags() & Qt::Tool, Qt::Tool);
    EXPECT_FALSE(KeyDispatcher::registration(panel.get()));

    const QPoint centre = panel->screen()->availableGeometry().center();
    // Two pixels of slack absorb the integer rounding of the two centre points.
    EXPECT_LE((panel->frameGeometry().center() - centre).manhattanLength(), 2);

    panel->close();
    EXPECT_EQ(closed, 1);
    // A closed panel can be shown again, but its callback has already been used, so the second
    // close leaves the count at 1.
    panel->show();
    panel->close();
    EXPECT_EQ(closed, 1);
}

TEST(PanelWindow, AFrameIsTheWholeWindowsFrame) {
    NavigationState stray;
    const QRect frame(40, 60, 500, 400);
    std::unique_ptr<QWidget> panel(openPanelWindow({"Video Player", PanelWindowPlacement::frame(frame), QSize(300, 200),
                                                    false, &stray, new QWidget, {}}));
    QCoreApplication::processEvents();
    // The rectangle includes the title bar and borders, so the content area may be smaller than
    // 500 by 400.
    EXPECT_EQ(panel->frameGeometry(), frame);
}
