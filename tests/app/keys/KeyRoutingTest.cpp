/*
 * Tests the way of a key from the platform to a handler. The first half calls WindowKeyRouter
 * directly and records in a log which entries were asked and in what order: window entries,
 * presentation and screen entries, with the limits set by typing, open dialogs and terminal
 * entries. The second half uses KeyDispatchTest, which installs the KeyDispatcher on the
 * application and sends keys to real widgets, to check that menus, sheets, modal dialogs, text
 * fields and popup lists keep the keys that are theirs.
 */
#include <gtest/gtest.h>

#include <limits>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "keys/KeyDispatcher.h"
#include "keys/WindowKeyRouter.h"

namespace vantorel {
namespace {

using M = KeyModifiers;
const AppScreen kPlaybackScreen = static_cast<AppScreen>(4);
const AppScreen kNotes = static_cast<AppScreen>(5);

// The window stays unset, so these keys are routed by screen alone.
RoutedKey routedKey(KeyChord chord, bool typing = false) {
    RoutedKey key;
    key.chord = std::move(chord);
    key.isTyping = typing;
    return key;
}

// Builds an entry that writes its name to the log when asked and answers with consumes. The log is
// held by reference and must live as long as keys are routed; the fresh token is what unregister
// later needs.
WindowKeyRouter::Entry entry(std::vector<std::string>& log, std::string name, bool consumes, int64_t priority = 0,
                             bool whileTyping = false, bool terminal = false) {
    WindowKeyRouter::Entry e;
    e.token = QUuid::createUuid();
    e.priority = priority;
    e.whileTyping = whileTyping;
    e.terminal = terminal;
    e.handle = [&log, name, consumes](const RoutedKey&) {
        log.push_back(name);
        return consumes;
    };
    return e;
}

TEST(WindowKeyRouter, ScreenEntriesByPriorityThenRegistrationOrder) {
    WindowKeyRouter router;
    std::vector<std::string> log;
    router.addScreenEntry(entry(log, "A", false), kPlaybackScreen);
    router.addScreenEntry(entry(log, "B", false), kPlaybackScreen);
    router.addScreenEntry(entry(log, "high", false, 10), kPlaybackScreen);
    router.addScreenEntry(entry(log, "notes", true), kNotes);
    // Nobody on this screen consumes the key, so the whole list is asked: priority 10 first, then
    // the two with priority 0 in the order they were added. The entry on the other screen would
    // consume it but is not asked.
    EXPECT_FALSE(router.route(routedKey(KeyChord::character("K")), kPlaybackScreen));
    EXPECT_EQ(log, (std::vector<std::string>{"high", "A", "B"}));

    // A terminal entry stops the routing; while typing only whileTyping entries are asked and a
    // terminal entry that is not asked stops nothing.
    WindowKeyRouter typing;
    log.clear();
    // Has the highest priority and refuses the key. When nothing is typed it is asked first and
    // ends the routing, so the other two are never reached and route still returns false.
    typing.addScreenEntry(entry(log, "terminal", false, 5, false, true), kPlaybackScreen);
    typing.addScreenEntry(entry(log, "typing", false, 0, true), kPlaybackScreen);
    typing.addScreenEntry(entry(log, "plain", false), kPlaybackScreen);
    EXPECT_FALSE(typing.route(routedKey(KeyChord::character("K"), true), kPlaybackScreen));
    EXPECT_EQ(log, (std::vector<std::string>{"typing"}));
    log.clear();
    EXPECT_FALSE(typing.route(routedKey(KeyChord::character("K")), kPlaybackScreen));
    EXPECT_EQ(log, (std::vector<std::string>{"terminal"}));
}

TEST(WindowKeyRouter, DialogsTabAndEscapeRules) {
    WindowKeyRouter router;
    std::vector<std::string> log;
    router.addScreenEntry(entry(log, "screen", false), kPlaybackScreen);
    const KeyChord tab = KeyChord::named(NamedKey::tab);
    EXPECT_TRUE(router.route(routedKey(tab), kPlaybackScreen));                      // unclaimed Tab swallowed
    // Shift+Tab falls under the same rule as Tab.
    EXPECT_TRUE(router.route(routedKey(KeyChord::named(NamedKey::tab, M::shift)), kPlaybackScreen));
    EXPECT_FALSE(router.route(routedKey(tab, true), kPlaybackScreen));               // still works in text inputs
    EXPECT_FALSE(router.route(routedKey(tab), kNotes));                        // no entries: passes
    EXPECT_FALSE(router.route(routedKey(tab), std::nullopt));
    // One id in the set is enough to count as an open dialog, whoever put it there.
    router.openDialogs.insert(QUuid::createUuid());
    log.clear();
    EXPECT_FALSE(router.route(routedKey(tab), kPlaybackScreen)); // a dialog is open: no screen, no Tab rule
    EXPECT_TRUE(log.empty());
}

TEST(WindowKeyRouter, PresentationComesBeforeTheScreenAndEscapeFirstHooksBeforeIt) {
    WindowKeyRouter router;
    std::vector<std::string> log;
    bool presenting = true;
    // Stays true through the whole test, so the skipped calls further down are due to typing and
    // to the open dialog, not to the presentation having ended.
    router.presentation.isPresenting = [&](const WindowKeyRouter&) { return presenting; };
    router.presentation.handle = [&](const RoutedKey& key) {
        log.push_back("presentation");
        return key.chord.isNamed(NamedKey::escape) || key.chord == KeyChord::character("K");
    };
    auto hooked = entry(log, "screen", false);
    // Answers false, which passes Escape on. The log then shows the hook, followed by the
    // presentation, which consumes the key before the screen's own handler.
    hooked.escapeFirst = [&] {
        log.push_back("escapeFirst");
        return false;
    };
    router.addScreenEntry(hooked, kPlaybackScreen);
    EXPECT_TRUE(router.route(routedKey(KeyChord::named(NamedKey::escape)), kPlaybackScreen));
    EXPECT_EQ(log, (std::vector<std::string>{"escapeFirst", "presentation"}));
    log.clear();
    EXPECT_TRUE(router.route(routedKey(KeyChord::character("K")), kPlaybackScreen));
    // The hook is for Escape only, so K goes straight to the presentation.
    EXPECT_EQ(log, (std::vector<std::string>{"presentation"}));
    log.clear();
    EXPECT_FALSE(router.route(routedKey(KeyChord::character("K"), true), kPlaybackScreen)); // typing: skipped
    EXPECT_TRUE(log.empty());
    router.openDialogs.insert(QUuid::createUuid());
    EXPECT_FALSE(router.route(routedKey(KeyChord::character("K")), kPlaybackScreen));
    EXPECT_TRUE(log.empty());
}

TEST(WindowKeyRouter, ModalCoverSwallowsEverythingButCtrlKeys) {
    WindowKeyRouter router;
    std::vector<std::string> log;
    // The largest priority puts the cover before every other entry, and being terminal keeps keys
    // it lets go from reaching the entries below.
    auto cover = entry(log, "cover", false, std::numeric_limits<int64_t>::max(), false, true);
    // Replaces the logging handler. X is taken by the inner handler; K is refused by it, yet the
    // wrapper still reports it as consumed. Ctrl+S comes back unconsumed, which leaves it to the
    // menus, but as the cover is terminal it does not reach "below" either.
    cover.handle = WindowKeyRouter::modalHandler([](const RoutedKey& key) { return key.chord == KeyChord::character("X"); });
    router.addScreenEntry(cover, kPlaybackScreen);
    router.addScreenEntry(entry(log, "below", true), kPlaybackScreen);
    EXPECT_TRUE(router.route(routedKey(KeyChord::character("X")), kPlaybackScreen));
    EXPECT_TRUE(router.route(routedKey(KeyChord::character("K")), kPlaybackScreen));
    EXPECT_TRUE(router.route(routedKey(KeyChord::named(NamedKey::escape, M::shift)), kPlaybackScreen));
    EXPECT_FALSE(router.route(routedKey(KeyChord::character("S", M::command)), kPlaybackScreen));
    EXPECT_FALSE(router.route(routedKey(KeyChord::character("S", M::command | M::shift)), kPlaybackScreen));
    EXPECT_TRUE(log.empty());
    // Unregistering goes by token, so the local entry works although the router was given it by
    // value in the call above.
    router.unregister(cover.token);
    EXPECT_TRUE(router.route(routedKey(KeyChord::character("K")), kPlaybackScreen));
    EXPECT_EQ(log, (std::vector<std::string>{"below"}));
    // Without a handler of its own the wrapper still holds the keys.
    EXPECT_TRUE(WindowKeyRouter::modalHandler({})(routedKey(KeyChord::named(NamedKey::space))));
}

TEST(RoutedKey, AModalEditorSwallowsAllButReturnTabAndEscapeWhenNothingIsTyped) {
    struct Case {
        KeyChord chord;
        bool typing;
        bool swallowed;
    };
    // Return, Tab and Escape pass with or without Shift where listed, and nothing is swallowed
    // while typing. Unlike the modal cover above, this rule also swallows Ctrl+K.
    const Case cases[] = {
        {KeyChord::named(NamedKey::space), false, true},
        {KeyChord::character("K"), false, true},
        {KeyChord::character("K", M::command), false, true},
        {KeyChord::named(NamedKey::left), false, true},
        {KeyChord::named(NamedKey::returnKey), false, false},
        {KeyChord::named(NamedKey::returnKey, M::shift), false, false},
        {KeyChord::named(NamedKey::tab), false, false},
        {KeyChord::named(NamedKey::tab, M::shift), false, false},
        {KeyChord::named(NamedKey::escape), false, false},
        {KeyChord::character("K"), true, false},
        {KeyChord::named(NamedKey::space), true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(routedKey(c.chord, c.typing).isSwallowable(), c.swallowed) << c.chord.displayText() << " typing " << c.typing;
}

// Real windows on the offscreen platform, keys sent as the platform sends them.
class KeyDispatchTest : public ::testing::Test {
protected:
    // Runs before each test, so the dispatcher is installed repeatedly on the one application
    // object. The window must be active before keys are sent, as focus depends on it; if the wait
    // fails, the assertion keeps the test body from running.
    void SetUp() override {
        KeyDispatcher::install(*qApp);
        window.setCentralWidget(new QPushButton("focus"));
        field = new QLineEdit(&window);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        KeyDispatcher::registerWindow(&window, &router, std::nullopt);
    }

    // The router asks for the screen each time through this lambda, so a test switches screens by
    // assigning to the member. screen is initialized after the router, so the lambda must not be
    // called while the router is being constructed. The window is declared later still and is
    // therefore destroyed while the router exists.
    WindowKeyRouter router{[this] { return screen; }};
    std::optional<AppScreen> screen = kPlaybackScreen;
    QMainWindow window;
    QLineEdit* field = nullptr;
};

TEST_F(KeyDispatchTest, AConsumedKeyNeverReachesAMenuShortcut) {
    int menuRuns = 0;
    auto* action = new QAction("Refresh", &window);
    // Uses the same key the screen handler takes, so menuRuns and seen together show who got it.
    action->setShortcut(QKeySequence("Ctrl+R"));
    window.addAction(action);
    QObject::connect(action, &QAction::triggered, [&] { ++menuRuns; });
    std::vector<KeyChord> seen;
    WindowKeyRouter::Entry e;
    e.token = QUuid::createUuid();
    e.handle = [&](const RoutedKey& key) {
        // Recorded before the decision, so refused keys are counted too and a second delivery of
        // the same key would show.
        seen.push_back(key.chord);
        return key.chord == KeyChord::character("R", M::command) && screen == kPlaybackScreen;
    };
    router.addScreenEntry(e, kPlaybackScreen);
    window.centralWidget()->setFocus();

    QTest::keyClick(window.centralWidget(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(menuRuns, 0);
    ASSERT_EQ(seen.size(), 1u); // once per key, however far the key travels
    screen = kNotes;             // nothing registered there: the menu gets the key
    QTest::keyClick(window.centralWidget(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(menuRuns, 1);
    screen = kPlaybackScreen;
    // The handler refuses K, but it must still have been asked.
    QTest::keyClick(window.centralWidget(), Qt::Key_K);
    EXPECT_EQ(seen.back(), KeyChord::character("K"));
}

TEST_F(KeyDispatchTest, SheetsKeepTheirKeysAndChildWindowsRouteThroughTheirParent) {
    std::vector<RoutedKey> seen;
    WindowKeyRouter::Entry e;
    e.token = QUuid::createUuid();
    e.handle = [&](const RoutedKey& key) {
        seen.push_back(key);
        return true;
    };
    router.addScreenEntry(e, kPlaybackScreen);

    // A tool panel is a window of its own with the main window as its parent. It is not
    // registered, so its keys find the router only by way of the parent, and the routed key
    // involves both.
    QWidget panel(&window, Qt::Tool);
    panel.show();
    QTest::keyClick(&panel, Qt::Key_K);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].involves(&panel));
    EXPECT_TRUE(seen[0].involves(&window));

    QDialog sheet(&window);
    // Being modal is what separates the sheet from the panel: its field gets the letter, and the
    // handler that takes everything is not asked.
    sheet.setModal(true);
    auto* sheetField = new QLineEdit(&sheet);
    sheet.show();
    QTest::keyClick(sheetField, Qt::Key_J);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(sheetField->text(), "j");
}

TEST_F(KeyDispatchTest, AModalDialogHoldsTheKeysWhereverTheFocusStayed) {
    std::vector<KeyChord> seen;
    WindowKeyRouter::Entry e;
    e.token = QUuid::createUuid();
    e.handle = [&](const RoutedKey& key) {
        seen.push_back(key.chord);
        return true;
    };
    router.addScreenEntry(e, kPlaybackScreen);
    window.centralWidget()->setFocus();

    // A file or message dialog of the system, application-modal; without a window manager the
    // focus may stay on the window behind it, so its keys still arrive there.
    QDialog fileDialog;
    fileDialog.setWindowModality(Qt::ApplicationModal);
    fileDialog.show();
    // Makes sure the dialog really is the modal one, since otherwise the next check would test
    // nothing.
    ASSERT_EQ(QApplication::activeModalWidget(), &fileDialog);
    // The keys are sent straight to the widget behind the dialog to imitate focus that stayed
    // there.
    for (auto key : {Qt::Key_K, Qt::Key_1, Qt::Key_Space}) QTest::keyClick(window.centralWidget(), key);
    EXPECT_TRUE(seen.empty()) << "no hotkey behind the dialog";
    fileDialog.hide();
    QTest::keyClick(window.centralWidget(), Qt::Key_K);
    EXPECT_EQ(seen.size(), 1u);

    // The window's own sheets and popovers register through its gate.
    OpenDialogs::attach(&window, &router.openDialogs);
    // The gate is looked up from a child widget, as a sheet would do it. Opening the tracker
    // blocks the routing through the router's openDialogs set, and closing it lets keys through
    // again: the count stays at 1 and then becomes 2.
    ModalGateTracker sheet(OpenDialogs::of(window.centralWidget()));
    sheet.setOpen(true);
    QTest::keyClick(window.centralWidget(), Qt::Key_K);
    EXPECT_EQ(seen.size(), 1u);
    sheet.setOpen(false);
    QTest::keyClick(window.centralWidget(), Qt::Key_K);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(KeyDispatchTest, EscapeInATextFieldReachesItThenEndsTheEditing) {
    std::vector<std::string> log;
    router.addScreenEntry(entry(log, "screen", true), kPlaybackScreen);
    // The screen entry consumes every key it is asked about, so an empty log proves that it was
    // not asked.
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    QTest::keyClicks(field, "ab");
    EXPECT_EQ(field->text(), "ab"); // typing never reaches a plain screen entry
    EXPECT_TRUE(log.empty());
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(field->hasFocus()); // the field sees Escape first
    // Focus is given up only after the key has been delivered, so the test waits for it instead of
    // checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !field->hasFocus(); }, 5000));
    EXPECT_TRUE(log.empty());
}

TEST_F(KeyDispatchTest, WindowEntriesComeFirstAndATerminalListStopsBeforeTheScreen) {
    std::vector<std::string> log;
    router.addScreenEntry(entry(log, "screen", true), kPlaybackScreen);
    // Refuses the key but is terminal: K is not consumed by the window, and the screen's entry
    // still does not see it.
    auto windowEntry = entry(log, "window", false, 0, false, true);
    router.addWindowEntry(windowEntry, &window);
    window.centralWidget()->setFocus();
    QTest::keyClick(window.centralWidget(), Qt::Key_K);
    EXPECT_EQ(log, (std::vector<std::string>{"window"}));
    router.unregister(windowEntry.token);
    // Removing the last entry removes the window's list, and the screen is asked again.
    EXPECT_EQ(router.windowEntries(&window), nullptr);
    log.clear();
    QTest::keyClick(window.centralWidget(), Qt::Key_K);
    EXPECT_EQ(log, (std::vector<std::string>{"screen"}));
}

TEST_F(KeyDispatchTest, AnOpenMenuKeepsItsKeysFromAScreenThatTakesEveryKey) {
    std::vector<std::string> log;
    // This entry takes all keys, so a menu key that got through to it would appear in the log and
    // leave the menu unmoved.
    router.addScreenEntry(entry(log, "screen", true), kPlaybackScreen);
    QMenu* file = window.menuBar()->addMenu("File");
    QAction* open = file->addAction("Open");
    QMenu* exports = file->addMenu("Export");
    exports->addAction("Movie");
    QAction* closeItem = file->addAction("Close");
    int closes = 0;
    QObject::connect(closeItem, &QAction::triggered, [&] { ++closes; });
    QMenu* edit = window.menuBar()->addMenu("Edit");
    edit->addAction("Undo");
    window.centralWidget()->setFocus();
    // Opens the menu with a click in the middle of its title, so no key is involved before the
    // ones under test.
    const auto openFile = [&] {
        QTest::mouseClick(window.menuBar(), Qt::LeftButton, {},
                          window.menuBar()->actionGeometry(file->menuAction()).center());
    };

    openFile();
    ASSERT_TRUE(file->isVisible());
    // The first Down selects the first item and the second moves to the submenu, which Right then
    // opens.
    QTest::keyClick(file, Qt::Key_Down);
    EXPECT_EQ(file->activeAction(), open);
    QTest::keyClick(file, Qt::Key_Down);
    EXPECT_EQ(file->activeAction(), exports->menuAction());
    QTest::keyClick(file, Qt::Key_Right);
    EXPECT_TRUE(exports->isVisible());
    // Escape closes only the innermost menu, so File has to stay open.
    QTest::keyClick(exports, Qt::Key_Escape);
    EXPECT_FALSE(exports->isVisible());
    EXPECT_TRUE(file->isVisible());
    // Moves on to Close, which has no submenu. Right on Export would open its submenu again
    // instead of going to the next menu.
    QTest::keyClick(file, Qt::Key_Down);
    QTest::keyClick(file, Qt::Key_Right); // the menu hands the key to the bar, which opens the next menu
    EXPECT_TRUE(edit->isVisible());
    EXPECT_FALSE(file->isVisible());
    // Leaves no popup open, so that the second round starts from the same state as the first.
    edit->close();

    openFile();
    ASSERT_TRUE(file->isVisible());
    // With no item selected yet, Up goes to the last one.
    QTest::keyClick(file, Qt::Key_Up);
    EXPECT_EQ(file->activeAction(), closeItem);
    // Return must run the item once and close the menu, without the screen seeing the key.
    QTest::keyClick(file, Qt::Key_Return);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(file->isVisible());
    EXPECT_TRUE(log.empty());

    QTest::keyClick(window.centralWidget(), Qt::Key_K); // closed, the screen has its keys again
    EXPECT_EQ(log, (std::vector<std::string>{"screen"}));
}

TEST_F(KeyDispatchTest, AnOpenChoiceListKeepsItsArrowsAndReturn) {
    std::vector<std::string> log;
    router.addScreenEntry(entry(log, "screen", true), kPlaybackScreen);
    auto* choice = new QComboBox(window.centralWidget());
    // Filling an empty box selects the first item, so the index starts at 0.
    choice->addItems({"Low", "Medium", "High"});
    choice->show();
    choice->showPopup();
    // Without an open popup the keys below would not test the list.
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    QWidget* list = choice->view();
    // Down moves from Low to Medium and Return accepts it, giving index 1. A key taken by the
    // screen would leave the index at 0.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(choice->currentIndex(), 1);
    EXPECT_TRUE(log.empty());
}

} // namespace
} // namespace vantorel
