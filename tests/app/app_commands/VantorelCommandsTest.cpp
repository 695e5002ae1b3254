/*
 * Checks the application menus at two levels: as plain MenuEntry data built from a FocusedValues,
 * and as a live Qt menu bar attached to a window. The data tests fill in just the focus fields
 * they need, look items up by title and compare enabled state, wording and actions. The bar tests
 * publish a callback that supplies a window's values, then show, activate or notify and count how
 * often the callback is read. Rebuilds are deferred to the event loop, so these tests wait before
 * they look. Commands, language and key dispatch are shared by the whole process, and tests that
 * replace the commands or language put them back through a local guard.
 */
#include <gtest/gtest.h>

#include <map>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <QMainWindow>
#include <QUuid>

#include "app/commands/MenuBar.h"
#include "app/commands/VantorelCommands.h"
#include "keys/KeyDispatcher.h"
#include "keys/RoutedKey.h"
#include "keys/WindowKeyRouter.h"
#include "services/AppLanguage.h"
#include "services/NotificationCenter.h"
#include "services/SettingsManager.h"
#include "state/AppScreen.h"
#include "window/ProjectImportExport.h"

namespace vantorel {
namespace {

// Depth-first search: an entry is compared before its children, so with duplicate titles the first
// in menu order wins. The pointer refers into the given vector and is valid only while that vector
// is neither changed nor destroyed.
const MenuEntry* find(const std::vector<MenuEntry>& entries, const QString& title) {
    for (const auto& e : entries) {
        if (e.title == title) return &e;
        if (const MenuEntry* inner = find(e.children, title)) return inner;
    }
    return nullptr;
}

// For items a test requires to exist. A missing title throws, which ends that test with the title
// in the message, where a null from find would have to be checked by each caller.
const MenuEntry& entry(const std::vector<MenuModel>& menus, const QString& title) {
    for (const auto& menu : menus)
        if (const MenuEntry* e = find(menu.entries, title)) return *e;
    throw std::runtime_error("no menu item " + title.toStdString());
}

TEST(VantorelCommands, UndoTitlesFollowTheHistoryThatCanUndo) {
    int annotationUndos = 0, windowUndos = 0;
    FocusedValues f;
    // This history can undo but not redo, and has a name for its undo step. The annotation history
    // on the next line can also undo but carries no name, so the title shows which of the two was
    // picked.
    f.windowUndo = WindowUndoActions{true, false, "Delete Moment", std::nullopt, [&] { ++windowUndos; }, {}};
    f.annotationUndo = AnnotationUndoActions{nullptr, true, false, [&] { ++annotationUndos; }, {}};
    VantorelCommands commands;
    auto items = commands.undoRedoItems(f);
    // Both histories can undo here. The annotation one wins, hence the plain title, and running
    // the item must leave the window's counter at 0.
    EXPECT_EQ(items[0].title, "Undo");
    EXPECT_TRUE(items[0].enabled);
    items[0].action();
    EXPECT_EQ(annotationUndos, 1);
    EXPECT_EQ(windowUndos, 0);

    // The annotation history is still present but has nothing to undo, so the item falls through
    // to the window's history and takes its step name: "Undo" becomes "Undo Delete Moment".
    f.annotationUndo->canUndo = false;
    items = commands.undoRedoItems(f);
    EXPECT_EQ(items[0].title, "Undo Delete Moment");
    items[0].action();
    EXPECT_EQ(windowUndos, 1);
    EXPECT_EQ(items[1].title, "Redo");
    EXPECT_FALSE(items[1].enabled);

    // With no history in focus the items still exist under their plain titles, merely disabled, so
    // the menu keeps its shape.
    items = commands.undoRedoItems(FocusedValues{});
    EXPECT_EQ(items[0].title, "Undo");
    EXPECT_FALSE(items[0].enabled);
}

TEST(VantorelCommands, ItemsNeedingAnAnalysisAreDisabledWithoutOne) {
    VantorelCommands commands;
    const auto menus = commands.menus(FocusedValues{});
    for (const char* title : {"Import Sportscode XML...", "Import CSV...", "Import JSON...", "Import Synergy...",
                              "Export Sportscode XML...", "Export CSV...", "Export JSON...", "Export Playlist...",
                              "Show Project in Folder", "Import Roster CSV...", "Present to External Display",
                              "Copy Clips", "Paste Clips", "Edit Project Configuration...",
                              "Import Playlist into Analysis..."})
        EXPECT_FALSE(entry(menus, title).enabled) << title;
    for (const char* title : {"Import Standalone Playlist...", "Import Reference Playlist...", "Settings...", "Refresh",
                              "Create New Analysis", "Vantorel Help"})
        EXPECT_TRUE(entry(menus, title).enabled) << title;
    // An empty list of recent projects is represented by a disabled placeholder item, not by an
    // empty submenu.
    EXPECT_FALSE(entry(menus, "No Recent Projects").enabled);

    FocusedValues withProject;
    withProject.navigation = MenuNavigation{};
    withProject.navigation->hasProject = true;
    const auto open = commands.menus(withProject);
    EXPECT_TRUE(entry(open, "Import CSV...").enabled);
    EXPECT_TRUE(entry(open, "Show Project in Folder").enabled);
    EXPECT_TRUE(entry(open, "Import Playlist into Analysis...").enabled);
    // An open project alone is not enough for this export, unlike the items above, which need
    // nothing but hasProject.
    EXPECT_FALSE(entry(open, "Export Playlist...").enabled);
}

TEST(VantorelCommands, MomentMenuCountsTheSelection) {
    VantorelCommands commands;
    FocusedValues f;
    f.moments = MomentMenuContext{};
    f.moments->selection = {"A"};
    // The leading 1 is the number of selected rows. The row items depend on it, while the moment
    // items depend on the selection set above, so the two can be varied separately.
    f.tracks = TrackSelectionFocus{1, {}, {}};
    auto items = commands.momentMenuItems(f);
    EXPECT_TRUE(find(items, "Edit Note")->enabled);
    EXPECT_TRUE(find(items, "Edit Layers")->enabled);
    EXPECT_TRUE(find(items, "Clear All Layers")->enabled);
    EXPECT_TRUE(find(items, "Delete Row")->enabled);
    // Merging needs at least two rows; with a count of 1 the item is present under its plain title
    // but disabled.
    EXPECT_FALSE(find(items, "New Merged Row")->enabled);
    EXPECT_FALSE(find(items, "Align to Playhead")->enabled);
    EXPECT_FALSE(find(items, "Trim In")->enabled);

    f.moments->selection = {"A", "B", "C"};
    f.tracks->count = 2;
    items = commands.momentMenuItems(f);
    EXPECT_FALSE(find(items, "Edit Note")->enabled);
    EXPECT_FALSE(find(items, "Edit Layers")->enabled);
    // The count is part of the title, so finding the item by its full text is itself the check.
    // Editing a note or layers takes exactly one moment, while clearing layers works on all three.
    EXPECT_NE(find(items, "Clear All Layers (3 Moments)"), nullptr);
    EXPECT_TRUE(find(items, "New Merged Row")->enabled);
    EXPECT_NE(find(items, "Delete 2 Rows"), nullptr);
    // The two row items start counting at different points: for 2 rows the titles are "New Merged
    // Row" and "Delete 2 Rows", for 3 rows "New Merged Row (3)" and "Delete 3 Rows".
    f.tracks->count = 3;
    items = commands.momentMenuItems(f);
    EXPECT_NE(find(items, "New Merged Row (3)"), nullptr);
    EXPECT_NE(find(items, "Delete 3 Rows"), nullptr);

    items = commands.momentMenuItems(FocusedValues{});
    // Separators are entries of the same vector but not commands, so their enabled flag is not
    // looked at.
    for (const auto& e : items)
        if (e.kind != MenuEntry::Kind::separator) {
            EXPECT_FALSE(e.enabled) << e.title.toStdString();
        }
}

// "Help for This Screen" opens, for every screen a window can show, the page of the help table.
TEST(VantorelCommands, EveryScreensHelpPageIsTheOneOfTheHelpTable) {
    const std::map<AppScreen, QString> pages = {
        {AppScreen::home, "help/getting-started/create-your-first-project"},
        {AppScreen::createAnalysisWizard, "help/getting-started/create-your-first-project"},
        {AppScreen::velView, "help/desktop/present-in-the-film-room"},
        {AppScreen::tagging, "help/desktop/tag-a-game-with-hotkeys"},
        {AppScreen::codeWindow, "help/desktop/tag-a-game-with-hotkeys"},
        {AppScreen::blueprints, "help/desktop/tag-a-game-with-hotkeys"},
        {AppScreen::templates, "help/desktop/tag-a-game-with-hotkeys"},
        {AppScreen::liveCapture, "help/desktop/tag-a-game-with-hotkeys"},
        {AppScreen::playlist, "help/desktop/build-and-export-a-playlist"},
        {AppScreen::annotation, "help/desktop/annotate-and-telestrate"},
        {AppScreen::playback, "help"},
        {AppScreen::notes, "help"},
        {AppScreen::moments, "help"},
        {AppScreen::sorter, "help"},
        {AppScreen::rosterManagement, "help"},
    };
    // Comparing sizes first makes a screen added to kAllAppScreens without a row in this table
    // fail here, before pages.at() would throw for it.
    ASSERT_EQ(pages.size(), kAllAppScreens.size());
    for (AppScreen screen : kAllAppScreens)
        EXPECT_EQ(VantorelCommands::helpPath(std::string(toString(screen))), pages.at(screen)) << toString(screen);
}

TEST(VantorelCommands, HelpPagesByScreenAndEveryFileImportTitledAsTheXmlImport) {
    EXPECT_EQ(VantorelCommands::helpPath("notes"), "help");
    EXPECT_EQ(VantorelCommands::helpPath("codeWindow"), "help/desktop/tag-a-game-with-hotkeys");
    // No screen name at all leads to the same page as the home screen, not to the general "help"
    // page that screens such as notes get.
    EXPECT_EQ(VantorelCommands::helpPath(std::nullopt), "help/getting-started/create-your-first-project");
    using Request = ProjectImportExport::ImportRequest;
    // The result title is the same for each kind of import, whatever the format; the request's
    // message is printed to tell which one failed.
    for (const Request& request : {Request::namedFile("CSV", {}), Request::namedFile("JSON", {}), Request::synergyFolder(),
                                   Request::sportscodeXML()})
        EXPECT_EQ(request.resultTitle, "Sportscode Import") << request.message.toStdString();
}

// Searches the menus at any depth below the bar and compares the raw action text, so an ampersand
// that marks a letter or is doubled must be part of the title. A rebuild can replace actions, so
// look them up again after one instead of keeping the pointer.
QAction* actionNamed(QMenuBar* bar, const QString& title) {
    for (QMenu* menu : bar->findChildren<QMenu*>())
        for (QAction* a : menu->actions())
            if (a->text() == title) return a;
    return nullptr;
}

// Gives the window its menu bar and shows it as the active window; null when it never became
// active.
QMenuBar* shownWithBar(QWidget& window) {
    // A layout constructed with a widget as its parent installs itself on that widget, so the
    // window already has one when the bar is attached.
    new QVBoxLayout(&window);
    QMenuBar* bar = MenuBar::attach(&window);
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window) ? bar : nullptr;
}

TEST(MenuBar, EachWindowsBarSpeaksForItsOwnWindow) {
    QWidget first, second;
    for (QWidget* w : {&first, &second}) new QVBoxLayout(w);
    bool firstHasSelection = true;
    // The callback captures firstHasSelection by reference, so each read sees its current value.
    // Changing the variable notifies nobody; the bar learns of it only when it next reads.
    MenuFocus::publish(&first, [&] {
        FocusedValues f;
        PlaylistMenuContext playlist;
        playlist.hasSelection = firstHasSelection;
        f.playlist = playlist;
        return f;
    });
    QMenuBar* bar = MenuBar::attach(&first);
    MenuBar::attach(&second);
    first.show();
    first.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&first));
    // Gives the event loop a moment, so that a rebuild requested by the activation has run before
    // the actions are looked up.
    QTest::qWait(10);
    ASSERT_NE(actionNamed(bar, "Copy Clips"), nullptr);
    EXPECT_TRUE(actionNamed(bar, "Copy Clips")->isEnabled());
    EXPECT_EQ(actionNamed(bar, "Copy Clips")->shortcut(), QKeySequence("Ctrl+Alt+C"));
    EXPECT_EQ(actionNamed(bar, "Settings...")->shortcut(), QKeySequence("Ctrl+,"));

    second.show();
    second.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&second));
    QTest::qWait(10);
    EXPECT_TRUE(actionNamed(bar, "Copy Clips")->isEnabled()); // the first window's state, whichever is active

    // Opening a menu reads the state again.
    firstHasSelection = true;
    first.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&first));
    QTest::qWait(10);
    firstHasSelection = false;
    // Only direct children are listed, so submenus cannot shift the index. Position 2 is Edit,
    // after the application menu and File.
    QMenu* edit = bar->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly).at(2);
    // Emitting the signal stands in for the user opening the menu, without a popup. The next line
    // checks at once with no wait, so the state must be read again within the signal itself.
    emit edit->aboutToShow();
    EXPECT_FALSE(actionNamed(bar, "Copy Clips")->isEnabled());
}

TEST(MenuBar, RequestsMadeInOneTurnGiveOneRebuild) {
    QWidget window;
    int reads = 0; // one per rebuild: each reads the window's values once
    MenuFocus::publish(&window, [&] {
        ++reads;
        return FocusedValues();
    });
    QMenuBar* bar = shownWithBar(window);
    ASSERT_TRUE(bar);
    // Showing and activating the window request rebuilds of their own. They must be over before
    // the count is taken, or they would be mistaken for the effect of the requests below.
    QTest::qWait(20);
    const int before = reads;
    for (int i = 0; i < 5; ++i) MenuBar::refreshSoon(bar);
    EXPECT_EQ(reads, before); // not during the caller's own event
    ASSERT_TRUE(QTest::qWaitFor([&] { return reads > before; }, 5000));
    // Five requests made before control returns to the event loop collapse into a single read.
    EXPECT_EQ(reads - before, 1);
    // A request made after that rebuild must cause a new one. This fails if the mark for a pending
    // rebuild were left set once the rebuild had run.
    MenuBar::refreshSoon(bar);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reads - before > 1; }, 5000));
    EXPECT_EQ(reads - before, 2);
}

TEST(MenuBar, ANewMomentMakesEveryBarReadItsWindowAgain) {
    QWidget window;
    int reads = 0;
    MenuFocus::publish(&window, [&] {
        ++reads;
        return FocusedValues();
    });
    QMenuBar* bar = shownWithBar(window);
    ASSERT_TRUE(bar);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(); // the rebuilds showing asked for
    const int before = reads;
    // The negative half: this notification does not concern the menus, so even after several
    // rounds of events the window's values have not been read again.
    NotificationCenter::shared().post(QStringLiteral("NoteCreated"));
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(reads, before);
    NotificationCenter::shared().post(QStringLiteral("TagCreated"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return reads > before; }, 5000));
}

TEST(MenuBar, AnOpenMenuKeepsItsSubmenusWhenTheFocusMoves) {
    QWidget window;
    QMenuBar* bar = shownWithBar(window);
    ASSERT_TRUE(bar);
    QMenu* file = bar->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly).at(1);
    // A QPointer becomes null when its menu is deleted, which is how this test notices that a
    // rebuild has thrown the submenu away. A plain pointer would dangle instead.
    const auto submenuOf = [&](const QString& title) -> QPointer<QMenu> {
        for (QAction* a : file->actions())
            if (a->text() == title) return a->menu();
        return nullptr;
    };
    file->popup(window.mapToGlobal(QPoint(0, 0)));
    QTest::qWait(20);
    const QPointer<QMenu> exports = submenuOf("Export");
    ASSERT_TRUE(exports);

    // The open menu takes the focus; the submenu the user is about to open must survive it.
    emit qApp->focusWindowChanged(nullptr);
    QTest::qWait(20);
    EXPECT_TRUE(exports);
    // Being alive is not enough: the File menu must still refer to the very same submenu, not to a
    // fresh one with the same title.
    EXPECT_EQ(submenuOf("Export"), exports);

    file->close();
    // The same signal that was held back while the menu was open now leads to a rebuild, seen by
    // the old submenu's deletion.
    emit qApp->focusWindowChanged(nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !exports; }, 5000)); // closed, the bar follows the focus again
}

TEST(MenuBar, AltAndALetterOpenEachMenuAndTitlesShowAmpersandsAsTyped) {
    AppMenuActions actions;
    std::string opened;
    // Each pair is an identifier followed by the name to show. The menu displays the second and
    // must hand the first to openRecent.
    actions.recentProjects = [] { return std::vector<std::pair<std::string, std::string>>{{"P1", "Lakers & Celtics"}}; };
    actions.openRecent = [&](const std::string& id) { opened = id; };
    // The commands are shared by all bars, so they are set before the window exists and its bar is
    // first built.
    MenuBar::setCommands(VantorelCommands(actions));
    // Locals are destroyed in reverse order: the window first, then this guard, and only then the
    // variables captured by the lambdas above. The default commands also come back when an ASSERT
    // leaves the test early.
    struct Restore {
        ~Restore() { MenuBar::setCommands(VantorelCommands()); }
    } restore;
    QWidget window;
    QMenuBar* bar = shownWithBar(window);
    ASSERT_TRUE(bar);

    QStringList titles;
    for (QAction* menu : bar->actions()) titles.append(menu->text());
    // View is reached by its second letter, because V already belongs to the application menu.
    EXPECT_EQ(titles, (QStringList{"&Vantorel", "&File", "&Edit", "&Moment", "V&iew", "&Help"}));

    QMenu* file = bar->actions().at(1)->menu();
    // The key goes to the window and not to the bar, as it would when the user types while working
    // in the window.
    QTest::keyClick(&window, Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(file->isVisible());
    // Qt reads a single ampersand in an action's text as the mark of its letter and shows a
    // doubled one as a literal character. The name "Lakers & Celtics" therefore has to be stored
    // as "Lakers && Celtics".
    QAction* recent = actionNamed(bar, "Lakers && Celtics");
    ASSERT_NE(recent, nullptr);
    recent->trigger();
    EXPECT_EQ(opened, "P1");
    file->close();
}

// Every menu of the bar opens by Alt and its own plain letter in each language, also where the
// screen takes that letter itself (M mutes the video): keys reach the screens first, but Alt and a
// letter are the menus'. No item shows or wants the Super key.
TEST(MenuBar, EachMenuOpensByItsOwnLetterInEveryLanguageEvenWhereTheScreenTakesTheLetter) {
    KeyDispatcher::install(*qApp);
    struct Restore {
        ~Restore() { SettingsManager::shared().setAppLanguage("system"); }
    } restore;
    for (const char* language : {"english", "french", "spanish"}) {
        SCOPED_TRACE(language);
        SettingsManager::shared().setAppLanguage(language);
        QMainWindow window;
        window.setCentralWidget(new QWidget);
        window.centralWidget()->setFocusPolicy(Qt::StrongFocus);
        QMenuBar* bar = MenuBar::attach(&window);
        // The router asks this callback which screen is showing; it always answers velView, the
        // screen the entry below is registered for.
        WindowKeyRouter router{[] { return std::optional(AppScreen::velView); }};
        std::vector<KeyChord> screenKeys;
        WindowKeyRouter::Entry screen;
        screen.token = QUuid::createUuid();
        // Records each chord that reaches the screen, then claims it only if the keymap has an
        // action for it in the velView scope. An Alt chord that gets this far leaves a trace even
        // if the screen declines it.
        screen.handle = [&](const RoutedKey& key) {
            screenKeys.push_back(key.chord);
            return key.keymap.action(key.chord, KeyScope::velView).has_value();
        };
        router.addScreenEntry(screen, AppScreen::velView);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        KeyDispatcher::registerWindow(&window, &router, std::nullopt);
        window.centralWidget()->setFocus();

        QString letters;
        for (QAction* menu : bar->actions()) {
            const QString title = menu->text();
            const qsizetype mark = title.indexOf(u'&');
            // An assertion and not an expectation, because the next line reads the character after
            // the mark and a title without one would give index 0.
            ASSERT_GE(mark, 0) << title.toStdString();
            const QChar letter = title[mark + 1].toLower();
            EXPECT_TRUE(letter >= u'a' && letter <= u'z') << title.toStdString();
            // Letters are collected in lower case as the loop goes, so two menus sharing one are
            // caught whichever comes first.
            EXPECT_FALSE(letters.contains(letter)) << title.toStdString();
            letters += letter;
        }
        // Removing the mark must give back the translated word exactly, which shows that the
        // letter is taken from inside the title and not appended to it.
        EXPECT_EQ(bar->actions().at(3)->menu()->title().remove(u'&'), AppLanguage::string("Moment"));
        for (qsizetype i = 0; i < letters.size(); ++i) {
            QMenu* menu = bar->actions().at(i)->menu();
            SCOPED_TRACE(menu->title().toStdString());
            // Turns the letter into its Qt key by its distance from 'a': for 'f' that is 5, and
            // Key_A + 5 is Key_F. This works because Qt numbers the letter keys consecutively, and
            // the checks above keep the letter within a to z.
            QTest::keyClick(window.centralWidget(), static_cast<Qt::Key>(Qt::Key_A + (letters[i].unicode() - u'a')),
                            Qt::AltModifier);
            EXPECT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 1000));
            for (QAction* item : menu->actions()) {
                EXPECT_FALSE(item->shortcut()[0].keyboardModifiers() & Qt::MetaModifier) << item->text().toStdString();
                EXPECT_FALSE(item->shortcut().toString().contains("Meta")) << item->text().toStdString();
            }
            // An open menu takes the keyboard. It is closed and both activation and focus are
            // given back, so that the next Alt chord again starts from the screen's widget.
            menu->close();
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            window.centralWidget()->setFocus();
            QTest::qWait(10);
        }
        // None of the Alt chords may have been offered to the screen. The message is evaluated
        // only when the check fails, so front() is not called on an empty vector.
        EXPECT_TRUE(screenKeys.empty()) << screenKeys.front().displayText();
        // Without Alt the letter is the screen's.
        QTest::keyClick(window.centralWidget(), Qt::Key_M);
        ASSERT_EQ(screenKeys.size(), 1u);
        EXPECT_EQ(screenKeys[0], KeyChord::character("M"));
    }
}

TEST(MenuBar, TheMomentMenuShowsTheTrimKeysAsThisDesktopPressesThem) {
    VantorelCommands commands;
    FocusedValues f;
    // Nothing is in focus, so this also shows that items carry their chord whether or not they can
    // be used at the moment.
    const auto menus = commands.menus(f);
    const struct {
        const char* title;
        const char* keys;
    } cases[] = {{"Trim In", "Ctrl+Alt+I"},           {"Trim Out", "Ctrl+Alt+O"},
                 {"Trim to Playhead", "Ctrl+Alt+P"},  {"Extend Start Time", "Ctrl+Alt+Shift+I"},
                 {"Extend End Time", "Ctrl+Alt+Shift+O"}, {"Edit Note", "Ctrl+Alt+N"},
                 {"Add to Playlist...", "Ctrl+Alt+A"}, {"Compare Side by Side", "Ctrl+Alt+Shift+C"},
                 {"Copy Clips", "Ctrl+Alt+C"},         {"Cut Clips", "Ctrl+Alt+X"},
                 {"Paste Clips", "Ctrl+Alt+V"}};
    for (const auto& c : cases) {
        // Titles are passed through the translation, so the lookup works in whichever language is
        // set when the test runs.
        const MenuEntry& e = entry(menus, AppLanguage::string(c.title));
        ASSERT_TRUE(e.chord) << c.title;
        // The chord is checked in both its forms: as the sequence Qt compares with key presses,
        // and on the next line as the text shown to the user.
        EXPECT_EQ(MenuBar::keySequence(*e.chord), QKeySequence(c.keys)) << c.title;
        EXPECT_EQ(e.chord->displayText(), c.keys);
    }
}

} // namespace
} // namespace vantorel

namespace vantorel {
namespace {

// The sorter and the live capture screen of the window's analysis have no pill of their own:
// the View menu leads to them (the latter only with an analysis open).
TEST(VantorelCommands, TheViewMenuLeadsToTheSorterAndToLiveCaptureInTheAnalysis) {
    struct Case {
        const char* title;
        bool hasProject;
        bool enabled;
        const char* screen;
    };
    const Case cases[] = {
        {"Sorter", false, true, "sorter"},
        {"Live Capture in This Analysis", true, true, "liveCapture"},
        {"Live Capture in This Analysis", false, false, ""},
    };
    VantorelCommands commands;
    for (const Case& c : cases) {
        FocusedValues f;
        f.navigation = MenuNavigation{};
        f.navigation->hasProject = c.hasProject;
        std::string went;
        // Stands in for the window's navigation and keeps the name of the screen asked for, so
        // nothing really has to be opened.
        f.navigation->navigate = [&went](const std::string& screen) { went = screen; };
        const auto items = commands.viewMenuItems(f);
        const MenuEntry* entry = find(items, c.title);
        ASSERT_TRUE(entry) << c.title;
        EXPECT_EQ(entry->enabled, c.enabled) << c.title;
        // A disabled item is not run, so the screen name in its row is just a filler.
        if (!entry->enabled) continue;
        entry->action();
        // Lets navigation that is posted to the event loop arrive before its result is compared.
        QCoreApplication::processEvents();
        EXPECT_EQ(went, c.screen);
    }
}

} // namespace
} // namespace vantorel
