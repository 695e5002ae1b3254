/*
 * Runs the desktop shell inside one process and checks how its parts work together: launch,
 * project and Welcome windows, menus and their keys, opening files, quitting, relaunching and the
 * live-capture hand-off. The Shell fixture swaps the alert presenter and the log observer for
 * recorders and clears up windows, folders and registry entries afterwards; ShellMomentMenus
 * builds on it with an open window on three moments. A typical test makes an analysis on disk,
 * opens it through a WindowManager, pumps the event loop with waitFor until the window has caught
 * up, then acts and checks. The registry, the queue of documents, the settings and the replaceable
 * hooks belong to the whole process, so whatever a test replaces has to be put back before the
 * next one runs.
 */
#include <fstream>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QProcess>
#include <QSettings>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>

#include <gmock/gmock.h>

#include "screens/capturestudio/LiveCaptureStudioController.h"
#include "app/ShellMenuActions.h"
#include "app/AppDelegate.h"
#include "app/AppRelaunch.h"
#include "app/Application.h"
#include "app/commands/MenuBar.h"
#include "app/commands/VantorelCommands.h"
#include "app/commands/AppMenuActions.h"
#include "app/ContentView.h"
#include "app/LiveCaptureHandOff.h"
#include "app/ProjectWindow.h"
#include "app/RelaunchWindows.h"
#include "ui/ToastContainer.h"
#include "ui/ToastManager.h"
#include "state/WindowState.h"
#include "keys/KeyDispatcher.h"
#include "app/commands/MenuFocus.h"
#include "app/ShellLog.h"
#include "app/WelcomeWindow.h"
#include "app/WindowManager.h"
#include "screens/assistant/FloatingChatLayer.h"
#include "database/DatabaseManager.h"
#include "diagnostics/CrashSentinel.h"
#include "log/LogFileWriter.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/annotation/kinds/ArrowAnnotation.h"
#include "window/AnnotationWindowServices.h"
#include "window/ProjectContext.h"
#include "project/ProjectManager.h"
#include "window/ProjectOpenRouter.h"
#include "screens/home/HomeScreenView.h"
#include "screens/shell/MainNavigationBar.h"
#include "screens/wizard/CreateAnalysisWizardView.h"
#include "screens/wizard/VideoAssignmentSection.h"
#include "engines/wizard/WizardState.h"
#include <QPushButton>
#include "screens/playback/PlaybackController.h"
#include "screens/playback/PlaybackRules.h"
#include "screens/playback/PlaybackView.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "screens/timeline/TimelineViewer.h"
#include "ui/Alerts.h"
#include "screens/playbook/PlaybookWindowController.h"
#include "engines/playbook/PlaybookManager.h"
#include "ui/ModalGate.h"
#include "ui/ThemeColors.h"
#include "ui/ThemeManager.h"
#include "ui/ThemeInputs.h"
#include "ui/OpenExternally.h"
#include "services/SettingsManager.h"
#include "services/AppLanguage.h"
#include "services/NotificationCenter.h"
#include "support/Uuid.h"
#include "state/NavigationState.h"
#include "testing/TopLevelWindows.h"
#include "testing/TempDir.h"
#include "testing/TestMedia.h"

using namespace vantorel;
namespace fs = std::filesystem;

namespace {

// A clean registry and queue, recorded alerts and log lines, and every window and analysis a test
// made gone afterwards, also when it fails.
struct Shell : testing::Test {
    // Titles of the alerts presented so far, oldest first. Tests clear it between phases when they
    // want to count the alerts of the next step alone.
    std::vector<QString> alerts;
    // Button indexes handed out front first, one per alert; once the list is empty an alert gets
    // 0. With {1}, the first alert returns 1 and a second one returns 0.
    std::vector<int> answers;
    // Messages in the order the log observer received them. logged() compares whole messages, so a
    // test has to give the full text and not a part of it.
    std::vector<std::string> lines;
    // Copied while the fixture is constructed, which is before SetUp replaces the presenter. Taken
    // any later it would hold the recording lambda, whose captured pointer is dead once the test
    // object is gone.
    std::function<int(const Alert&)> previousAlerts = Alerts::present;

    void SetUp() override {
        // Tests hide and close their windows freely. With Qt's default, closing the last visible
        // one could make the QApplication shared by the whole run quit.
        QApplication::setQuitOnLastWindowClosed(false);
        // The registry feeds Open Recent and the home screen's recent list, so entries left in it
        // would change the titles and counts that tests compare.
        ProjectManager::shared().saveProjectRegistry({});
        AppDelegate::pendingURLs().clear();
        // Some tests wait for this flag to learn that a window has looked at the queue. Left true
        // by an earlier window, it would end that wait before anything had happened.
        AppDelegate::isViewReady = false;
        // A real dialog would wait for a user. The recorder answers at once, and it notes the
        // title before it picks the answer, so an alert is counted even when no answer was queued
        // for it.
        Alerts::present = [this](const Alert& alert) {
            alerts.push_back(alert.title);
            if (answers.empty()) return 0;
            const int answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        };
        // Captures this, like the presenter above, so TearDown has to take it out before the
        // fixture is destroyed.
        ShellLog::observer = [this](const DiagnosticEvent& event) { lines.push_back(event.message); };
    }
    void TearDown() override {
        // Windows go first, while the hooks still point at a live fixture: anything a closing
        // window logs or asks lands in vectors that exist. It also means the folders below are
        // removed after the windows that showed them.
        test::deleteTopLevelWindows();
        ShellLog::observer = nullptr;
        Alerts::present = previousAlerts;
        // An empty optional stands for no recorder at all, which is not the same value as an idle
        // one. A recording state left here would make a later test's quit ask its question.
        ProjectContext::recorderState = [] { return std::optional<RecorderState>(); };
        AppDelegate::pendingURLs().clear();
        QApplication::setQuitOnLastWindowClosed(true);
        std::error_code ignored;
        // The wizard and the live-capture hand-off make analyses that never pass through
        // makeAnalysis, so the registry is read for their folders before it is emptied. A folder
        // listed twice does no harm: the second remove_all finds nothing, and the error code keeps
        // it from throwing.
        for (const auto& entry : ProjectManager::shared().readRegistry()) made.push_back(entry.bundlePath);
        for (const auto& path : made) fs::remove_all(path, ignored);
        ProjectManager::shared().saveProjectRegistry({});
    }

    // Folders that TearDown deletes. makeAnalysis adds each one as soon as it exists, so a test
    // that fails right afterwards still leaves nothing on disk.
    std::vector<fs::path> made;
    // Throws when creation fails, because a GoogleTest ASSERT needs a function that returns void.
    // The exception ends the calling test as a failure, and TearDown still runs.
    ProjectBundle makeAnalysis(const std::string& name) {
        auto bundle = ProjectManager::shared().createProject(name, "Basketball", std::nullopt);
        if (!bundle) throw std::runtime_error("could not make the analysis " + name);
        made.push_back(bundle->bundlePath);
        return *bundle;
    }
    bool logged(const std::string& line) const { return std::ranges::find(lines, line) != lines.end(); }
    // Runs the event loop until `done` holds or two seconds pass.
    static bool waitFor(const std::function<bool()>& done, int timeoutMs = 2000) {
        QElapsedTimer clock;
        clock.start();
        // The condition is tried before the clock, so one that already holds returns true without
        // running any events, and one that came true in the last round still counts. Running out
        // of time only returns false; the caller has to assert on the result.
        while (!done()) {
            if (clock.elapsed() > timeoutMs) return false;
            // Handles what is queued for this thread, such as the results of background reads, for
            // about 20 ms at most; the short sleep then lets worker threads get on without a busy
            // loop. The limit is checked between rounds, so a handler that blocks can overrun it.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
};

// The titles File ▸ Open Recent lists.
std::vector<QString> openRecentTitles() {
    std::vector<QString> titles;
    // The entries are built anew on each call rather than read from some window's bar, so the
    // answer doesn't depend on a menu having been opened. With no analyses the placeholder row
    // comes back as a title: the result is {"No Recent Projects"}, not an empty vector.
    for (const MenuEntry& entry : MenuBar::commands().fileMenuItems({}))
        if (entry.title == "Open Recent")
            for (const MenuEntry& child : entry.children) titles.push_back(child.title);
    return titles;
}

// Counts visible windows only, because a closed window that still awaits its deletion remains
// among Qt's top-level widgets. The order is whatever Qt gives, so tests compare the contents only
// when they expect a single window.
std::vector<ProjectWindow*> projectWindows() {
    std::vector<ProjectWindow*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<ProjectWindow*>(widget); window && window->isVisible()) found.push_back(window);
    return found;
}

} // namespace

// Its own suite: a launch sets up the process-wide language and locale, which the test programs
// put back when a suite ends, and runs some steps only once, which they let run again.
using ShellStartUp = Shell;

// Starts from the standard steps and puts a recorder in place of each one checked here, so launch
// runs its own sequence without redirecting the output, installing a crash sentinel or moving old
// data. The language and log steps still call the original after recording, since the settings and
// log lines they produce are checked as well.
TEST_F(ShellStartUp, StartUpRunsItsStepsInOrderAndLogsTheLaunch) {
    std::vector<std::string> order;
    auto steps = Application::LaunchSteps::standard();
    // The returned closure takes name by value, because that parameter is gone when record
    // returns, and order by reference, because every step has to append to the same list.
    const auto record = [&](const char* name) { return [&order, name] { order.push_back(name); }; };
    // Copied out before the member is overwritten. Calling steps.applyLanguage from inside its own
    // replacement would recurse without end. The same goes for logLaunch further down.
    const auto language = steps.applyLanguage;
    steps.startUpdateChecker = record("updates");
    steps.applyLanguage = [&] {
        order.push_back("language");
        language();
    };
    steps.captureStandardOutput = record("stdout");
    steps.installCrashSentinel = record("sentinel");
    steps.installCoreHooks = record("hooks");
    steps.installKeyMonitor = record("keys");
    steps.createTheme = record("theme");
    steps.configureTips = record("tips");
    const auto logLaunch = steps.logLaunch;
    steps.logLaunch = [&] {
        order.push_back("log");
        logLaunch();
    };
    steps.backupAndReportLegacyData = record("backup");
    steps.migrateLegacyProjects = record("migrate");
    steps.restoreAccount = record("account");
    QSettings settings;
    // The setting holds a word, and the language step is expected to turn it into the code list
    // {"es"} that is read back after the launch.
    settings.setValue(AppLanguage::kSettingKey, "spanish");
    // A default-constructed QLocale copies the current default locale. It is taken before the
    // launch so that the end of the test can set it again.
    const QLocale previousLocale;

    Application app;
    app.launch(steps);
    EXPECT_THAT(order, testing::ElementsAre("updates", "language", "stdout", "sentinel", "hooks", "keys", "theme",
                                            "tips", "log", "backup", "migrate", "account"));
    EXPECT_EQ(settings.value(AppLanguage::kLanguagesKey).toStringList(), QStringList{"es"});
    // An assertion and not an expectation, because the next two checks index into the vector.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string("app launched (v") + VANTOREL_VERSION + ")");
    EXPECT_TRUE(lines[1].starts_with("backend: http"));

    // A second start in the same process captures nothing again and takes no second backup.
    order.clear();
    // The same steps object is used again, so what differs from the first run can only come from
    // what the process remembers. Just the output capture and the backup are required to stay out;
    // nothing is said of the other steps.
    app.launch(steps);
    EXPECT_THAT(order, testing::Not(testing::Contains("stdout")));
    EXPECT_THAT(order, testing::Not(testing::Contains("backup")));

    settings.remove(AppLanguage::kSettingKey);
    settings.remove(AppLanguage::kLanguagesKey);
    QLocale::setDefault(previousLocale);
    // An empty version turns into a question mark, so the line keeps its usual shape.
    EXPECT_EQ(Application::launchLine(""), "app launched (v?)");
}

// The Welcome window takes a new theme at once: its background and the home screen in it.
TEST_F(Shell, TheWelcomeWindowFollowsTheTheme) {
    Application app;
    WelcomeWindow& welcome = app.windows().showWelcome();
    // The bar's colour is checked below, so there must be one. It is attached only when the window
    // has none, which avoids a second bar for findChild to choose from.
    if (!welcome.findChild<QMenuBar*>()) MenuBar::attach(&welcome); // as the launch does
    const QString previous = SettingsManager::shared().themeMode();
    const auto setTheme = [](const QString& mode) {
        SettingsManager::shared().setThemeMode(mode);
        // After the mode is stored, the theme inputs are told to read the settings again. The cast
        // gives null when the source is of another kind; the reload is then skipped, and the wait
        // for the switch decides the outcome.
        if (auto* inputs = dynamic_cast<SettingsThemeInputs*>(&ThemeInputSource::shared())) inputs->reload();
    };
    const bool wasLight = ThemeManager::shared().isLightMode();
    // Picks the opposite of the present mode, so there is a real change to follow whichever theme
    // the run began with.
    setTheme(wasLight ? "Dark" : "Light");
    const bool switched = waitFor([&] { return ThemeManager::shared().isLightMode() != wasLight; });
    // Colours are measured while the new theme is in force and judged only after the old one has
    // been requested again. An assertion returning early therefore can't leave later tests in the
    // wrong theme.
    const QColor background = ThemeColors::current().primaryBackground;
    const QColor window = welcome.palette().color(QPalette::Window);
    const bool homeFollows = welcome.home() && welcome.home()->styleSheet().contains(background.name());
    QMenuBar* bar = welcome.findChild<QMenuBar*>();
    const QColor barColor = bar ? bar->palette().color(QPalette::Window) : QColor();
    setTheme(previous);
    ASSERT_TRUE(switched);
    EXPECT_EQ(window, background);
    EXPECT_TRUE(homeFollows);
    EXPECT_EQ(barColor, background);
    // Waits for the earlier theme to be back, so the next test doesn't begin in the middle of a
    // change.
    EXPECT_TRUE(waitFor([&] { return ThemeManager::shared().isLightMode() == wasLight; }));
    welcome.hide();
}

TEST_F(Shell, OpeningARecentAnalysisMakesItsWindowOnceAndClosesTheWelcomeWindow) {
    const auto finals = makeAnalysis("Finals");
    Application app;
    // Open Recent knows the analyses from the start, before any project window is made.
    EXPECT_TRUE(waitFor([] {
        for (const MenuEntry& entry : MenuBar::commands().fileMenuItems({}))
            if (entry.title == "Open Recent") // earlier tests of the suite leave analyses of their own
                return std::ranges::any_of(entry.children, [](const MenuEntry& child) { return child.title == "Finals"; });
        return false;
    }));
    WelcomeWindow& welcome = app.windows().showWelcome();
    // Asks the home screen to read the registry again, and the next line needs exactly one entry:
    // the analysis made above, in a registry that SetUp emptied.
    welcome.home()->reloadRecent();
    ASSERT_EQ(welcome.home()->recentProjects().size(), 1u);

    welcome.openProject(finals.projectId);
    auto windows = projectWindows();
    ASSERT_EQ(windows.size(), 1u);
    ContentView& content = windows[0]->content();
    // Directly after openProject the window knows which analysis it is bound to but is still
    // opening it. The flag is expected to have dropped by the time VelView is shown.
    EXPECT_TRUE(content.isOpeningBoundProject());
    EXPECT_TRUE(logged("welcome: opened project window for " + finals.projectId));
    // The Welcome window need not be gone when openProject returns, so its hiding is waited for.
    EXPECT_TRUE(waitFor([&] { return !welcome.isVisible(); }));

    // The window opens its analysis, moves to VelView and takes the analysis's name.
    EXPECT_TRUE(waitFor([&] { return content.activeScreen() == AppScreen::velView; }));
    EXPECT_FALSE(content.isOpeningBoundProject());
    EXPECT_EQ(content.openingProjectName(), "Finals");
    EXPECT_EQ(windows[0]->windowTitle(), "Finals");
    EXPECT_EQ(content.context().id(), finals.projectId);
    EXPECT_EQ(content.windowValue(), finals.projectId);
    EXPECT_TRUE(ProjectContext::isOpenInAnyWindow(finals.projectId));

    // The File menu's Open Recent lists it once a project window has been made.
    EXPECT_TRUE(waitFor([&] { return openRecentTitles() == std::vector<QString>{"Finals"}; }));

    // Asking again brings the same window forward, and counts as opening it.
    const auto lastOpened = [&] {
        // Reads the stored entry afresh on each call, so the two results can be compared. The time
        // is looked up by id and not by position, as nothing here fixes the order of the registry.
        for (const auto& entry : ProjectManager::shared().readRegistry())
            if (entry.projectId == finals.projectId) return entry.lastModified;
        return Date();
    };
    const Date before = lastOpened();
    // Puts a gap between the two openings. Without it both could get the same stamp on a fast
    // machine, and the strict comparison at the end would fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    WelcomeWindow& again = app.windows().showWelcome();
    again.openProject(finals.projectId);
    EXPECT_EQ(projectWindows().size(), 1u);
    EXPECT_GT(lastOpened(), before);
}

// Choosing an analysis in File ▸ Open Recent, as the menu item does.
void chooseRecent(const std::string& title) {
    // Runs the first entry with this title that has an action and leaves at once; a matching entry
    // without an action is passed over. Falling out of the loops marks the calling test as failed
    // but doesn't stop it.
    for (const MenuEntry& entry : MenuBar::commands().fileMenuItems({}))
        if (entry.title == "Open Recent")
            for (const MenuEntry& child : entry.children)
                if (child.title == QString::fromStdString(title) && child.action) return child.action();
    ADD_FAILURE() << title << " is not under Open Recent";
}

// Windows are found by what they show now: one that switched analyses, and one that opened an
// analysis from its home screen.
TEST_F(Shell, TheWindowShowingAnAnalysisIsTheOneFoundWhateverItWasMadeFor) {
    const auto finals = makeAnalysis("Finals");
    const auto rematch = makeAnalysis("Rematch");
    Application app;
    WindowManager& windows = app.windows();

    ProjectWindow& first = windows.openProjectWindow(finals.projectId);
    ContentView& content = first.content();
    // The generous limits cost nothing when all goes well, since waitFor returns as soon as its
    // condition holds. They only give a slow machine more time before the test is called a
    // failure.
    ASSERT_TRUE(waitFor([&] { return content.activeScreen() == AppScreen::velView; }, 30000));
    // Switches the window from Finals to Rematch, so what it was made for and what it shows now
    // differ. A lookup by the original id would give the wrong answer to both questions below:
    // Rematch has to lead back to this window, and Finals has to get a new one.
    content.navigationState().openProject(rematch.projectId);
    ASSERT_TRUE(waitFor([&] { return content.windowValue() == rematch.projectId; }, 10000));

    EXPECT_EQ(&windows.openProjectWindow(rematch.projectId), &first) << "the window now showing it";
    ProjectWindow& second = windows.openProjectWindow(finals.projectId);
    EXPECT_NE(&second, &first) << "the first window shows Finals no more";
    EXPECT_EQ(projectWindows().size(), 2u);
    ASSERT_TRUE(waitFor([&] { return second.content().windowValue() == finals.projectId; }, 30000));
    second.close();
    first.close();
    // Deletions asked for with deleteLater wait for an event loop to take over again, which
    // doesn't happen inside a test body. They are delivered by hand so that the closed windows are
    // out of the way before the second half.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // An empty window that opens an analysis from its home screen is the one Open Recent brings back.
    ProjectWindow& empty = windows.openProjectWindow(std::nullopt);
    // The window was made without an id, so its link to Finals comes solely from this navigation.
    // The wait makes sure the window reports the new value before anyone searches for it.
    empty.content().navigationState().openProject(finals.projectId);
    ASSERT_TRUE(waitFor([&] { return empty.content().windowValue() == finals.projectId; }, 10000));
    // Rematch is in the list too, so the title is counted instead of comparing the whole list. A
    // count of 1 also rules out Finals being listed twice.
    ASSERT_TRUE(waitFor([&] { return std::ranges::count(openRecentTitles(), QStringLiteral("Finals")) == 1; }));
    chooseRecent("Finals");
    EXPECT_EQ(projectWindows(), std::vector<ProjectWindow*>{&empty}) << "no second, empty window beside it";
    // Asks the manager directly after the menu has had its turn: both ways have to end at the same
    // window, and the count has to stay at 1.
    EXPECT_EQ(&windows.openProjectWindow(finals.projectId), &empty);
    EXPECT_EQ(projectWindows().size(), 1u);
}

// The standard editing keys act on the focused text field of a screen: Ctrl+A in the moments
// search selects its text, so Backspace then clears all of it.
TEST_F(Shell, CtrlASelectsTheTextOfTheFocusedSearchField) {
    const auto finals = makeAnalysis("Finals");
    Application app;
    ProjectWindow& window = app.windows().openProjectWindow(finals.projectId);
    ContentView& content = window.content();
    ASSERT_TRUE(waitFor([&] { return content.activeScreen() == AppScreen::velView; }, 30000));
    content.navigationState().navigate(AppScreen::moments);
    QLineEdit* search = nullptr;
    ASSERT_TRUE(waitFor([&] {
        // A window can hold several line edits, so the search field is told apart by its
        // visibility and its placeholder. The loop is repeated until the screen has put the field
        // up.
        for (QLineEdit* field : window.findChildren<QLineEdit*>())
            if (field->isVisible() && field->placeholderText() == "Search moments, players, hotkeys...") search = field;
        return search != nullptr;
    }, 10000));
    window.activateWindow();
    // Keyboard focus and shortcuts depend on the window being active, and the window system grants
    // that some time after the request. Keys sent too early could miss the field.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    search->setFocus();
    QTest::keyClicks(search, "drive");
    ASSERT_EQ(search->text(), "drive");
    // The selection is checked before Backspace is pressed. Had Ctrl+A done nothing, Backspace
    // would remove one letter and leave "driv" instead of an empty field.
    QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(search->selectedText(), "drive");
    QTest::keyClick(search, Qt::Key_Backspace);
    EXPECT_EQ(search->text(), "");
}

// Files queued before a window could take them bring the application forward once they are
// opened; with none queued, nothing is brought forward.
TEST_F(Shell, OpeningQueuedFilesBringsTheirWindowForward) {
    const auto finals = makeAnalysis("Finals");
    WindowManager windows;
    ProjectWindow& window = windows.openProjectWindow(std::nullopt);
    ASSERT_TRUE(waitFor([] { return AppDelegate::isViewReady; })); // the window has taken the (empty) queue
    // Something else held the focus, and has gone.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    // Hiding the other widget leaves the application without an active window. That is the
    // starting point for both checks, since any activation seen afterwards then stands out.
    elsewhere.hide();
    ASSERT_TRUE(waitFor([] { return QApplication::activeWindow() == nullptr; }));

    // Tells the window that the drain opened nothing. It must not push itself to the front in that
    // case, so there is still no active window afterwards.
    window.content().settleWindowsAfterDrain(false);
    EXPECT_EQ(QApplication::activeWindow(), nullptr) << "nothing was queued";

    AppDelegate::pendingURLs().push_back(finals.bundlePath);
    // The queue is empty as soon as this returns, while the activation arrives later through the
    // window system and has to be waited for. The window was made without an analysis; the queued
    // bundle is what gives it Finals.
    window.content().windowDidAppear();
    EXPECT_TRUE(AppDelegate::pendingURLs().empty());
    EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == &window; }, 10000));
    EXPECT_EQ(window.content().windowValue(), finals.projectId);
}

// A first run: the window was made before its analysis existed (the wizard makes it there).
// Open Recent lists each analysis as soon as a window shows it, not after a restart.
TEST_F(Shell, OpenRecentListsAnAnalysisMadeAndOpenedDuringTheRun) {
    Application app;
    ProjectWindow& window = app.windows().openProjectWindow(std::nullopt);
    // The reads of the analyses for Open Recent have come back, empty.
    ASSERT_TRUE(QTest::qWaitFor([] {
        // The manager's background reads show up as future watchers among its children. all_of
        // also holds when there are none, which likewise means that no read is still running.
        const auto reads = ProjectManager::shared().findChildren<QFutureWatcherBase*>();
        return std::ranges::all_of(reads, [](const QFutureWatcherBase* read) { return read->isFinished(); });
    }, 10'000));
    EXPECT_EQ(openRecentTitles(), std::vector<QString>{"No Recent Projects"});
    // Made only after the early reads came back empty. A list that was read once at start-up
    // couldn't contain it, so its title can get there only through the update that follows the
    // window showing it.
    const auto first = makeAnalysis("Opener");
    window.content().navigationState().openProject(first.projectId);
    EXPECT_TRUE(waitFor([&] { return openRecentTitles() == std::vector<QString>{"Opener"}; }));

    // A second window repeats the step while the list already has an entry, which shows that the
    // update isn't a matter of the first analysis alone.
    ProjectWindow& second = app.windows().openProjectWindow(std::nullopt);
    const auto next = makeAnalysis("Rematch");
    second.content().navigationState().openProject(next.projectId);
    EXPECT_TRUE(waitFor([&] {
        const auto titles = openRecentTitles();
        // Checks the size and one title instead of the whole vector, which leaves the order of the
        // two entries open.
        return titles.size() == 2u && std::ranges::count(titles, QStringLiteral("Rematch")) == 1;
    }));
}

TEST_F(Shell, TheLiveCaptureWindowHasTheMenusAndCtrlWClosesIt) {
    WindowManager windows;
    // A QPointer, because Ctrl+W may delete the studio window or merely hide it. The check after
    // the key press accepts either, and reads the widget only while it still exists.
    QPointer<QWidget> studio(&windows.showLiveCaptureStudio());
    ASSERT_NE(studio->findChild<QMenuBar*>(), nullptr);
    EXPECT_TRUE(LiveCaptureStudioController::shared().isWindowOpen());
    studio->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(studio.data()));
    QTest::keyClick(studio.data(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] { return studio.isNull() || !studio->isVisible(); }));
    // The controller keeps its own record of whether the window is open. It is waited for
    // separately, as it may change a little later than the widget disappears.
    EXPECT_TRUE(waitFor([&] { return !LiveCaptureStudioController::shared().isWindowOpen(); }));
}

TEST_F(Shell, AWindowForAnAnalysisThatIsGoneFallsBackToTheHomeScreen) {
    WindowManager windows;
    // A well-formed id that belongs to no analysis, as when a window is reopened for one deleted
    // in the meantime. SetUp emptied the registry, so the lookup can't find it.
    ProjectWindow& window = windows.openProjectWindow(std::string("9D0C0D1E-0000-4000-8000-00000000DEAD"));
    ContentView& content = window.content();
    EXPECT_TRUE(waitFor([&] { return !content.isOpeningBoundProject(); }));
    EXPECT_EQ(content.activeScreen(), AppScreen::home);
    // Having fallen back, the window also gives up the id it was asked for. It then counts as an
    // empty window and no longer as the one showing that analysis.
    EXPECT_FALSE(content.windowValue());
    EXPECT_EQ(window.windowTitle(), "Vantorel");

    ProjectWindow& empty = windows.openProjectWindow(std::string("lobby:1"));
    // No wait here, unlike above: a value of this form never starts an opening, so the flag has to
    // be false at once. The set of visited screens confirms it, as home is the only one in it.
    EXPECT_FALSE(empty.content().isOpeningBoundProject()) << "a value with a colon names no analysis";
    EXPECT_EQ(empty.content().visitedScreens(), std::set<AppScreen>{AppScreen::home});
}

TEST_F(Shell, AProjectWindowClosedOnAnyScreenAndThenDeletedGoesCleanly) {
    const auto finals = makeAnalysis("Finals");
    // In the first pass playback is the screen on show when the window closes; in the other two it
    // is built but hidden behind notes or tagging.
    for (AppScreen last : {AppScreen::playback, AppScreen::notes, AppScreen::tagging}) {
        // Each pass has a manager of its own that ends with the pass, so no window or bookkeeping
        // carries over to the next screen.
        WindowManager windows;
        ProjectWindow& window = windows.openProjectWindow(finals.projectId);
        ContentView& content = window.content();
        ASSERT_TRUE(waitFor([&] { return content.activeScreen() == AppScreen::velView; }));
        // Playback stays built behind the other screens: its teardown runs in every case.
        content.navigationState().navigate(AppScreen::playback);
        content.navigationState().navigate(last);
        // Follows the window through its closing. If the first delivery of deferred deletions
        // destroys it, the pointer turns null and the delete below does nothing; otherwise that
        // delete destroys it. Either way it is deleted once.
        QPointer<ProjectWindow> closing = &window;
        EXPECT_TRUE(window.close()) << toString(last);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete closing.data();
        // Destroying the window may itself schedule further deletions. They are delivered here, so
        // a crash in one of them shows up in the pass that caused it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(closing.isNull());
    }
}

// A window's player starts from the user's sound settings and is told of every new choice of the
// clip sound under voice notes, and of nothing else.
TEST_F(Shell, AWindowsPlayerTakesTheSoundSettingsAndFollowsTheClipSoundUnderVoiceNotes) {
    SettingsManager& settings = SettingsManager::shared();
    // The settings object is shared by the process, so the three values changed here are read
    // first and written back at the end.
    const bool enabled = settings.audioEnabled();
    const double volume = settings.audioVolume();
    const QString under = settings.clipSoundUnderVoice();
    settings.setAudioEnabled(false);
    settings.setAudioVolume(0.5);
    settings.setClipSoundUnderVoice("quiet");
    {
        // Built only after the settings were written, because the player takes its starting values
        // at this point. A content view on its own, with no analysis and no window around it, is
        // enough for that.
        ContentView window(std::nullopt);
        SyncedVideoPlayerManager& own = window.context().playerManager();
        EXPECT_TRUE(own.isMuted());
        EXPECT_DOUBLE_EQ(own.volume(), 0.5);

        PlaybackSettings read = PlaybackSettings::current();
        EXPECT_EQ(read.clipSoundUnderVoice(), ClipSoundUnderVoice::quiet);
        ASSERT_TRUE(read.followClipSoundUnderVoice);
        int told = 0;
        {
            QObject receiver;
            // The receiver decides how long the callback lives: the lambda writes to told by
            // reference, and destroying the receiver at the end of the inner block ends the calls.
            read.followClipSoundUnderVoice(&receiver, [&told] { ++told; });
            // Going from quiet to lower brings told from 0 to 1. The volume change that follows
            // must leave it at 1, since it is another setting.
            settings.setClipSoundUnderVoice("lower");
            EXPECT_EQ(told, 1);
            EXPECT_EQ(read.clipSoundUnderVoice(), ClipSoundUnderVoice::lower);
            settings.setAudioVolume(0.7);
            EXPECT_EQ(told, 1);
        }
        settings.setClipSoundUnderVoice("silent"); // the receiver is gone
        EXPECT_EQ(told, 1);
    }
    settings.setAudioEnabled(enabled);
    settings.setAudioVolume(volume);
    settings.setClipSoundUnderVoice(under);
}

TEST_F(Shell, KeptScreensSurviveNavigationAndOthersAreBuiltAgain) {
    const auto finals = makeAnalysis("Finals");
    WindowManager windows;
    ContentView& content = windows.openProjectWindow(finals.projectId).content();
    ASSERT_TRUE(waitFor([&] { return content.activeScreen() == AppScreen::velView; }));
    NavigationState& navigation = content.navigationState();

    navigation.navigate(AppScreen::playback);
    // QPointers turn null when their widget is deleted, so they can tell a screen that was kept
    // from one that was thrown away, even if a new one were built at the same address.
    QPointer<QWidget> playback = content.builtView(AppScreen::playback);
    navigation.navigate(AppScreen::notes);
    QPointer<QWidget> notes = content.builtView(AppScreen::notes);
    // Both have to be real widgets at this moment. Otherwise the later check that notes is null
    // would pass for a screen that had never been built.
    ASSERT_TRUE(playback && notes);
    // Leaving the playback screen hides it without destroying it. Its isOnScreen property follows
    // the navigation as well: false while notes is shown, true after the return.
    EXPECT_FALSE(playback->isVisible());
    EXPECT_FALSE(playback->property("isOnScreen").toBool());

    navigation.navigate(AppScreen::playback);
    EXPECT_EQ(content.builtView(AppScreen::playback), playback.data()) << "playback stays built";
    EXPECT_TRUE(playback->property("isOnScreen").toBool());
    EXPECT_TRUE(notes.isNull()) << "notes is built again on its next visit";

    navigation.navigate(AppScreen::tagging);
    QPointer<QWidget> tagging = content.builtView(AppScreen::tagging);
    navigation.navigate(AppScreen::moments);
    // Two screen values, one widget: the view built for tagging has to come back when moments is
    // asked for.
    EXPECT_EQ(content.builtView(AppScreen::moments), tagging.data()) << "tagging and moments share one view";
}

TEST_F(Shell, PresentToExternalDisplayGoesToTheTopmostCoverAndOtherwiseNeedsVideo) {
    const auto finals = makeAnalysis("Finals");
    WindowManager windows;
    ContentView& content = windows.openProjectWindow(finals.projectId).content();
    ASSERT_TRUE(waitFor([&] { return content.activeScreen() == AppScreen::velView; }));
    auto& display = ExternalDisplayController::shared();

    ProjectWindow::presentFromMenu(content); // an analysis without video has nothing to show
    EXPECT_FALSE(display.isActive());

    int toggles = 0;
    CoverPresentation presentation;
    // Counts instead of presenting, so the test can see who received the command without opening a
    // second display.
    presentation.toggle = [&] { ++toggles; };
    const QUuid cover = QUuid::createUuid();
    // While a cover is raised, the menu command belongs to it: its toggle runs once and the shared
    // display stays off. The id made above is what lower() later needs to take the same cover
    // away.
    content.windowState().covers().raise(cover, presentation);
    ProjectWindow::presentFromMenu(content);
    EXPECT_EQ(toggles, 1);
    EXPECT_FALSE(display.isActive());
    // Lowered before the test ends, because the toggle refers to a local counter that the window
    // would otherwise outlive.
    content.windowState().covers().lower(cover);
}

TEST_F(Shell, AProjectWindowGivesTheMenusItsNavigationUndoAndKeys) {
    const auto finals = makeAnalysis("Finals");
    WindowManager windows;
    ProjectWindow& window = windows.openProjectWindow(finals.projectId);
    ContentView& content = window.content();
    ASSERT_TRUE(waitFor([&] { return content.activeScreen() == AppScreen::velView; }));

    // The values describe the window as it is at the time of the call. After each change below
    // they are asked for again rather than reused.
    FocusedValues values = MenuFocus::forWindow(&window);
    ASSERT_TRUE(values.navigation);
    EXPECT_TRUE(values.navigation->hasProject);
    EXPECT_EQ(values.navigation->projectName, "Finals");
    EXPECT_EQ(values.navigation->currentScreen, "velView");
    values.navigation->navigate("playback");
    EXPECT_EQ(content.activeScreen(), AppScreen::playback);

    // Makes undo visible as a number. Registering the step runs neither closure, so the value
    // stays 1 until undo calls the first one and brings it to 0; redo would add one again.
    int steps = 1;
    // Ctrl+Z of the bar follows the stack without a menu being opened first.
    const auto undoKeyWorks = [&] {
        for (QAction* action : window.menuBar()->findChildren<QAction*>())
            if (action->shortcut() == QKeySequence(QStringLiteral("Ctrl+Z"))) return action->isEnabled();
        return false;
    };
    // The stack is empty at first, so the key has to be off. Without this check, a key that is
    // permanently enabled would pass the wait after the registration.
    EXPECT_FALSE(undoKeyWorks());
    content.windowState().undoStack().registerUndo("Star", [&] { --steps; }, [&] { ++steps; });
    EXPECT_TRUE(waitFor(undoKeyWorks));
    // Read again, because the values taken earlier describe the window before the step was
    // registered.
    values = MenuFocus::forWindow(&window);
    ASSERT_TRUE(values.windowUndo && values.windowUndo->canUndo);
    EXPECT_EQ(values.windowUndo->undoTitle, "Star");
    values.windowUndo->undo();
    EXPECT_EQ(steps, 0);
    // The only step has been taken back, so the key has to switch off again, once more without a
    // menu being opened.
    EXPECT_TRUE(waitFor([&] { return !undoKeyWorks(); }));
    EXPECT_TRUE(values.projectConfiguration);

    // The current screen's moment commands reach the menu through the window state: the playback
    // screen's own (nothing selected yet), then those of a newer publisher.
    ASSERT_TRUE(MenuFocus::forWindow(&window).moments);
    EXPECT_TRUE(MenuFocus::forWindow(&window).moments->selection.empty());
    // Plays the part of a screen that publishes menu commands. Only its lifetime matters: what it
    // publishes has to vanish when it is destroyed.
    auto screen = std::make_unique<QObject>();
    // The newer publisher takes over from the playback screen, so the selection the menu sees goes
    // from empty to the two ids given here.
    content.windowState().publishMomentMenu(screen.get(), [] {
        MomentMenuContext moments;
        moments.selection = {"m1", "m2"};
        return std::optional(moments);
    });
    ASSERT_TRUE(MenuFocus::forWindow(&window).moments);
    EXPECT_EQ(MenuFocus::forWindow(&window).moments->selection.size(), 2u);

    // So do the trim commands of the screen that owns trimming; with nothing selected, none can run.
    const auto cannotTrim = [&] {
        // Accepts both ways of having nothing to trim: no trim value at all, or one that says it
        // can't run.
        const auto idle = MenuFocus::forWindow(&window).trim;
        return !idle || !idle->canTrim;
    };
    EXPECT_TRUE(cannotTrim());
    std::pair<int64_t, int64_t> trimmed;
    TrimTarget target;
    target.owner = "playback";
    target.subject = [&] {
        TrimSubject subject;
        subject.startMs = 1000;
        subject.endMs = 5000;
        // The moment runs from 1000 to 5000 and the playhead stands at 3000. Trimming the end
        // moves it to the playhead and leaves the start alone, so apply receives 1000 and 3000.
        subject.playheadMs = [] { return std::optional<int64_t>(3000); };
        subject.apply = [&](int64_t start, int64_t end) { trimmed = {start, end}; };
        return std::optional(subject);
    };
    content.windowState().publishTrimTarget(screen.get(), target);
    auto trim = MenuFocus::forWindow(&window).trim;
    ASSERT_TRUE(trim && trim->canTrim);
    trim->run(TrimShortcut::trimOut);
    EXPECT_EQ(trimmed, (std::pair<int64_t, int64_t>{1000, 3000}));
    // Destroying the publisher is all that is needed to withdraw its target. No call tells the
    // window state, and the commands still have to go off.
    screen.reset();
    EXPECT_TRUE(cannotTrim());

    // The key dispatcher knows this window by its registration, and the router found there has to
    // be the very one in the window's state. With two different routers, keys and screens could
    // disagree about which screen is current.
    const auto registration = KeyDispatcher::registration(&window);
    ASSERT_TRUE(registration);
    EXPECT_EQ(registration->router, &content.windowState().keyRouter());
    EXPECT_EQ(registration->router->currentScreen(), AppScreen::playback);
    // The window's sheets find its router's modal gate.
    EXPECT_EQ(OpenDialogs::of(content.builtView(AppScreen::playback)), &registration->router->openDialogs);

    // The window's toasts show over whatever screen is current.
    content.context().toasts().show("Moment saved", DiagnosticSeverity::info);
    // Looks at direct children alone. A toast placed inside a screen would be hidden with that
    // screen, whereas a child of the content can lie over whichever one is shown.
    const auto capsules = content.findChildren<ToastNotification*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(capsules.size(), 1);
    EXPECT_TRUE(waitFor([&] { return capsules.front()->isVisible(); }));
}

// An analysis of three moments, each with a layer, open in a real window on its game; the bar's
// items are read as a key press reaches them, never by opening a menu.
struct ShellMomentMenus : Shell {
    // An optional, so that SetUp can make the manager after the base fixture is ready and TearDown
    // can end it before the base fixture clears up.
    std::optional<WindowManager> windows;
    // Not owned here. It points at the window the manager handed out and is good to use from SetUp
    // until TearDown resets the manager.
    ProjectWindow* window = nullptr;
    std::vector<Moment> moments;

    void SetUp() override {
        // Has to come first: it empties the registry and installs the recorders, and an analysis
        // made before it would be struck from the registry again.
        Shell::SetUp();
        const auto bundle = makeAnalysis("Finals");
        windows.emplace();
        window = &windows->openProjectWindow(bundle.projectId);
        NavigationState& navigation = content().navigationState();
        // The window shows its first screen once the analysis is open.
        ASSERT_TRUE(waitFor([&] { return content().activeScreen() == AppScreen::velView; }));
        // Writes through the connection of the open window, so the window's screens read from the
        // same database object that holds the new rows.
        DatabaseManager& db = content().context().database();
        const auto game = db.createGame(bundle.projectId, "Game 1", 0, Date::now(), GameVideoMode::angles).value();
        // Each moment lasts 2000 ms: block runs from 1000 to 3000, steal from 5000 to 7000 and
        // foul from 9000 to 11000. They don't overlap, their order in time is plain, and three
        // categories give the timeline three rows.
        for (const auto& [id, category, startMs] :
             {std::tuple{"block", "Block", 1000}, std::tuple{"steal", "Steal", 5000}, std::tuple{"foul", "Foul", 9000}}) {
            ASSERT_TRUE(db.createTag(id, game, category, startMs, startMs + 2000, std::nullopt, std::nullopt));
            // One layer for each moment, so the commands that clear layers have something to act
            // on whichever moment is selected.
            ASSERT_TRUE(db.addLayer(id, "Result", std::string("Made"), std::nullopt));
        }
        // The game didn't exist when the window opened its analysis, so it is chosen by hand. The
        // playback and timeline screens then have its moments to read.
        navigation.selectGame(db.getGame(game).value());
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    void TearDown() override {
        // Undoes SetUp in reverse, ending the manager while the base fixture's hooks are still in
        // place.
        windows.reset();
        Shell::TearDown();
    }
    ContentView& content() const { return window->content(); }

    // The playback screen, shown, with the analysis's moments read.
    PlaybackController& playback() {
        // Navigates, takes the controller from the built view, and waits until its session holds
        // the three moments from SetUp. Problems are thrown, since a function returning a
        // reference can't use ASSERT. The controller is reached through the view, so the reference
        // must not be kept across a change of theme or of analysis, both of which replace the
        // screen.
        content().navigationState().navigate(AppScreen::playback);
        if (content().activeScreen() != AppScreen::playback) throw std::runtime_error("the window did not go to playback");
        auto* view = qobject_cast<PlaybackView*>(content().builtView(AppScreen::playback));
        if (!view) throw std::runtime_error("no playback screen");
        PlaybackController& controller = view->controller();
        if (!waitFor([&] { return controller.session().allMoments->size() == 3; }, 10000))
            throw std::runtime_error("the playback screen never read the moments");
        return controller;
    }

    // What the bar's item shows: its title, or none while it is disabled.
    using Shown = std::optional<QString>;
    // Turns an action into what a user could make use of: a null pointer and a disabled item both
    // come out as no title. The result of a search can therefore be passed in without checking it
    // first.
    static Shown shown(const QAction* action) {
        if (!action || !action->isEnabled()) return std::nullopt;
        return action->text();
    }
    // Reads the actions under the bar without opening a menu, so an item that is refreshed only
    // when its menu opens would be caught out of date. Returns the first match, or null.
    QAction* itemWithKey(const QString& keys) const {
        for (QAction* action : window->menuBar()->findChildren<QAction*>())
            if (action->shortcut() == QKeySequence(keys)) return action;
        return nullptr;
    }
    // Matches the present text exactly. An item whose title changes with the selection, such as
    // the one that clears layers, is better found by its key.
    QAction* itemTitled(const QString& title) const {
        for (QAction* action : window->menuBar()->findChildren<QAction*>())
            if (action->text() == title) return action;
        return nullptr;
    }
    // Waits until the item with `keys` shows `expected`; the last state seen when it never does.
    Shown waitForKeyItem(const QString& keys, const Shown& expected) const {
        // The outcome of the wait is dropped because the state is read once more and returned. The
        // caller compares it with what it expected, so a failure prints what the item really
        // showed.
        waitFor([&] { return shown(itemWithKey(keys)) == expected; });
        return shown(itemWithKey(keys));
    }
};

TEST_F(ShellMomentMenus, AnAnalysisCreatedInTheWizardReplacesTheShownOneScreensAndPlayersIncluded) {
    (void)playback(); // the kept playback screen holds the first analysis's session
    NavigationState& navigation = content().navigationState();
    const std::string first = content().context().id();
    navigation.navigate(AppScreen::createAnalysisWizard);
    auto* wizard = qobject_cast<CreateAnalysisWizardView*>(content().builtView(AppScreen::createAnalysisWizard));
    ASSERT_NE(wizard, nullptr);
    // Watches the first analysis's playback screen, which has to be destroyed when the window
    // takes up the new analysis. It must exist now, or the null check later would prove nothing.
    const QPointer<QWidget> keptPlayback(content().builtView(AppScreen::playback));
    ASSERT_TRUE(keptPlayback);

    // Generates a small clip of two seconds at ten frames a second, 20 frames in all, so the
    // wizard has a real video to read.
    const auto clip = test::TestMedia::make("shell-wizard-clip.mp4",
                                            "-f lavfi -i testsrc2=size=160x90:rate=10:duration=2 -c:v libx264");
    const auto previousChooser = VideoAssignmentSection::chooseVideoFiles;
    // Takes the place of the file dialog. The lambda refers to a local variable, so the earlier
    // chooser is put back once the file has been read.
    VideoAssignmentSection::chooseVideoFiles = [&] { return std::vector<fs::path>{clip}; };
    wizard->state().analysisName = "Second";
    wizard->state().goToNextStep();
    ASSERT_TRUE(waitFor([&] { return wizard->findChild<VideoAssignmentSection*>() != nullptr; }));
    QTest::mouseClick(wizard->findChild<VideoAssignmentSection*>()->findChild<QPushButton*>(), Qt::LeftButton);
    // Videos are read in the background. The wait lasts until none is being read any more, and
    // only then is the list of imported videos looked at.
    ASSERT_TRUE(waitFor([&] { return wizard->state().videosBeingRead == 0; }, 20000));
    VideoAssignmentSection::chooseVideoFiles = previousChooser;
    ASSERT_EQ(wizard->state().importedVideos.size(), 1u);

    const auto previousModal = CreateAnalysisWizardView::showModal;
    QStringList asked;
    CreateAnalysisWizardView::showModal = [&](QWidget*, const QString& title, const QString&, const QStringList& buttons,
                                              bool) {
        // Chooses the button by its text and not by its place, so the answer stays right if the
        // order of the buttons changes. indexOf gives -1 if there is no such button.
        asked << title;
        return int(buttons.indexOf("This Window"));
    };
    wizard->handleCreateProject();
    // The result is stored so that the modal hook, which writes to a local list, can be put back
    // before the assertion gets a chance to leave the test.
    const bool adopted = waitFor([&] { return content().context().id() != first; }, 30000);
    CreateAnalysisWizardView::showModal = previousModal;
    ASSERT_TRUE(adopted);
    EXPECT_EQ(asked, QStringList{"Open New Project"});
    EXPECT_EQ(window->windowTitle(), "Second");
    EXPECT_TRUE(keptPlayback.isNull()) << "the first analysis's playback screen went with it";
    // Lets the loop run some more rounds, so that events queued around the switch arrive before
    // the test goes on. Work that still relied on the replaced screens would show itself here.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    // The new analysis's screens are built afresh and read its own data.
    navigation.navigate(AppScreen::playback);
    auto* view = qobject_cast<PlaybackView*>(content().builtView(AppScreen::playback));
    ASSERT_NE(view, nullptr);
    // The first analysis had three moments and the new one has none. An empty list therefore shows
    // that the new screen doesn't still hold the old session.
    EXPECT_TRUE(waitFor([&] { return view->controller().session().allMoments->empty(); }));
}

TEST_F(ShellMomentMenus, EveryScreenShowsTheNavigationBarAtItsTopAndTheMenuHidesItEverywhere) {
    NavigationState& navigation = content().navigationState();
    // The flag applies to all windows and outlives a test, so it is set to a known value at the
    // start and put back after the menu item has changed it.
    MainNavigationBar::setHiddenEverywhere(false);
    const auto barOf = [&](AppScreen screen) -> MainNavigationBar* {
        // The bar is looked up in the screen's present view on each call, because navigation can
        // destroy a view together with its bar. A screen that isn't built gives null.
        QWidget* view = content().builtView(screen);
        return view ? view->findChild<MainNavigationBar*>() : nullptr;
    };
    const std::vector<AppScreen> screens = {AppScreen::velView, AppScreen::moments,  AppScreen::playback,
                                            AppScreen::notes,   AppScreen::playlist, AppScreen::annotation,
                                            AppScreen::blueprints, AppScreen::rosterManagement};
    for (AppScreen screen : screens) {
        navigation.navigate(screen);
        ASSERT_EQ(content().activeScreen(), screen);
        MainNavigationBar* bar = barOf(screen);
        ASSERT_NE(bar, nullptr) << toString(screen);
        ASSERT_TRUE(waitFor([&] { return bar->isVisible(); })) << toString(screen);
        // Mapping the bar's own corner into the view has to give (0, 0). Together with the equal
        // widths this means the bar covers the whole upper edge, however deeply it is nested.
        EXPECT_EQ(bar->mapTo(content().builtView(screen), QPoint(0, 0)), QPoint(0, 0)) << "at the top edge";
        EXPECT_EQ(bar->width(), content().builtView(screen)->width());
        // activeItem gives the entry that belongs to the screen, and the pill for that entry has
        // to be marked. This ties the highlight to the navigation and not just to a click on the
        // bar.
        EXPECT_TRUE(bar->pill(MainNavItems::activeItem(screen))->property("active").toBool()) << toString(screen);
    }

    // View > Hide Navigation Bar: gone on every screen, "Show Nav" at the top centre instead.
    QAction* toggle = nullptr;
    for (QAction* action : window->menuBar()->findChildren<QAction*>())
        if (action->text() == "Hide Navigation Bar") toggle = action;
    ASSERT_NE(toggle, nullptr);
    // Triggered once, from whichever screen was visited last. The loop that follows visits other
    // screens to show that the choice holds beyond the one it was made on.
    toggle->trigger();
    for (AppScreen screen : {AppScreen::velView, AppScreen::moments, AppScreen::playback}) {
        navigation.navigate(screen);
        QWidget* view = content().builtView(screen);
        EXPECT_FALSE(barOf(screen)->isVisible()) << toString(screen);
        auto* showNav = view->findChild<ShowNavButton*>();
        ASSERT_NE(showNav, nullptr) << toString(screen);
        EXPECT_TRUE(waitFor([&] {
            // The distance from the top has to be exactly 8, while the centre may be off by up to
            // 2 pixels, which leaves room for halves lost in integer division. The position may
            // still be settling, hence the wait.
            return showNav->isVisible() && showNav->y() == 8 &&
                   std::abs(showNav->geometry().center().x() - view->width() / 2) <= 2;
        })) << toString(screen) << " at " << showNav->x() << " of " << view->width();
    }
    MainNavigationBar::setHiddenEverywhere(false);
    EXPECT_TRUE(barOf(AppScreen::playback)->isVisible());
}

TEST_F(ShellMomentMenus, ALightThemeReachesEveryScreenOfAnOpenWindowWhichKeepsWhatItShows) {
    (void)playback();
    // Points at the screen built with the old colours. It turning null is the sign that the screen
    // was really rebuilt and not just painted over.
    const QPointer<QWidget> before = content().builtView(AppScreen::playback);
    const QString previous = SettingsManager::shared().themeMode();
    // As the application's start-up connects them: the kit reads the theme keys again.
    const auto setTheme = [](const QString& mode) {
        SettingsManager::shared().setThemeMode(mode);
        if (auto* inputs = dynamic_cast<SettingsThemeInputs*>(&ThemeInputSource::shared())) inputs->reload();
    };
    setTheme("Light");
    // Waits for both halves of the change: the theme reporting light and the old screen being
    // gone. Looking up the view after the first half alone could still find the old one.
    const bool light = waitFor([&] { return ThemeManager::shared().isLightMode() && before.isNull(); });
    const auto colors = ThemeColors::current();
    auto* view = qobject_cast<PlaybackView*>(content().builtView(AppScreen::playback));
    const bool rebuilt = view != nullptr;
    const bool background = content().styleSheet().contains(colors.primaryBackground.name());
    const bool barFollows = view && view->findChild<MainNavigationBar*>()->styleSheet().contains(colors.secondaryBackground.name());
    // Taken from the rebuilt screen without waiting for another read, so the three moments have to
    // come from a session that the theme change left alone.
    const size_t shown = view ? view->controller().session().allMoments->size() : 0;
    // Put back before the first check, so no failure can leave the light theme behind. The last
    // wait expects a dark one, which means the test counts on the run having started in a dark
    // mode.
    setTheme(previous);
    EXPECT_TRUE(light) << "the screen built with the dark colours is built again";
    EXPECT_TRUE(rebuilt);
    EXPECT_TRUE(background);
    EXPECT_TRUE(barFollows);
    EXPECT_EQ(shown, 3u) << "the window's session outlives its screens";
    ASSERT_TRUE(waitFor([&] { return !ThemeManager::shared().isLightMode(); }));
}

TEST_F(ShellMomentMenus, TheHelpMenuSpeaksForItsOwnWindowWhicheverWindowIsActive) {
    content().navigationState().navigate(AppScreen::playback);
    std::vector<std::optional<std::string>> reported;
    // The command set serves all menu bars of the process. A copy is kept and set again right
    // after the trigger, because the replacement writes to a local vector.
    const VantorelCommands previous = MenuBar::commands();
    AppMenuActions actions;
    actions.saveDiagnosticReport = [&](const std::optional<std::string>& name, const std::optional<std::string>&) {
        reported.push_back(name);
    };
    MenuBar::setCommands(VantorelCommands(actions));
    QWidget other; // another window takes the activation, as a dialog or panel may
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // Brings the bar up to date while the other widget is active. Had the menu asked for the
    // active window, it would find no analysis there and the reported name would be empty instead
    // of Finals.
    MenuBar::refresh(window->menuBar());
    QAction* save = itemTitled("Save Diagnostic Report…");
    ASSERT_NE(save, nullptr);
    save->trigger();
    MenuBar::setCommands(previous);
    EXPECT_EQ(reported, (std::vector<std::optional<std::string>>{std::string("Finals")})) << "an analysis is open";
}

// Takes the web addresses the desktop would open, in place of the browser.
class OpenedAddresses {
public:
    std::vector<QString> paths;
    // Member initialisers run before the constructor's body, so previous_ already holds the
    // earlier opener when the recorder is installed. The recorder captures this, so the object
    // must not be copied or moved while it is in use.
    OpenedAddresses() {
        ExternalOpener::open = [this](const QUrl& url, std::function<void(bool)> answer) {
            // Keeps the path alone, so tests don't depend on the host or the query. Addresses with
            // another scheme are dropped but still get an answer.
            if (url.scheme() == QLatin1String("https")) paths.push_back(url.path());
            answer(true);
        };
    }
    // Putting the opener back in the destructor covers a test that leaves early through an
    // assertion as well.
    ~OpenedAddresses() { ExternalOpener::open = previous_; }

private:
    decltype(ExternalOpener::open) previous_ = ExternalOpener::open;
};

TEST_F(ShellMomentMenus, HelpForThisScreenOpensTheArticleOfTheWindowsScreen) {
    struct Case {
        AppScreen screen;
        const char* path;
    };
    // Five screens lead to the general help page, and three share the article on hotkeys. Tagging
    // and moments are the telling pair: they share one view yet expect different addresses, so the
    // choice has to follow the screen and not the widget.
    const std::vector<Case> cases = {
        {AppScreen::velView, "/help/desktop/present-in-the-film-room"},
        {AppScreen::tagging, "/help/desktop/tag-a-game-with-hotkeys"},
        {AppScreen::blueprints, "/help/desktop/tag-a-game-with-hotkeys"},
        {AppScreen::templates, "/help/desktop/tag-a-game-with-hotkeys"},
        {AppScreen::playlist, "/help/desktop/build-and-export-a-playlist"},
        {AppScreen::annotation, "/help/desktop/annotate-and-telestrate"},
        {AppScreen::playback, "/help"},
        {AppScreen::notes, "/help"},
        {AppScreen::moments, "/help"},
        {AppScreen::sorter, "/help"},
        {AppScreen::rosterManagement, "/help"},
        {AppScreen::home, "/help/getting-started/create-your-first-project"},
    };
    OpenedAddresses opened;
    for (const Case& c : cases) {
        content().navigationState().navigate(c.screen);
        ASSERT_EQ(content().activeScreen(), c.screen);
        // Refreshes the bar right away instead of waiting for the event loop, so the item acts for
        // the screen just navigated to.
        MenuBar::refresh(window->menuBar());
        QAction* help = itemTitled("Help for This Screen");
        ASSERT_NE(help, nullptr);
        help->trigger();
        ASSERT_EQ(opened.paths.size(), 1u) << toString(c.screen);
        // Takes the recorded path and leaves the list empty in one step, so the next case can
        // again ask for exactly one address.
        EXPECT_EQ(std::exchange(opened.paths, {}).front(), c.path) << toString(c.screen);
    }
}

TEST_F(ShellMomentMenus, TheMomentKeysAndTitlesFollowThePlaybackTableSelection) {
    PlaybackController& controller = playback();
    const QString clearAll = AppLanguage::string("Clear All Layers");
    const QString addToPlaylist = AppLanguage::string("Add to Playlist...");
    struct Case {
        std::set<std::string> selected;
        ShellMomentMenus::Shown clearLayers, addToPlaylist;
    };
    // The cases are steps in a row. From nothing selected, one moment enables both items; three
    // change the first title to the form with the number 3 filled in, while the playlist title
    // stays the same; and the empty set has to disable both again.
    const Case cases[] = {
        {{}, std::nullopt, std::nullopt},
        {{"steal"}, clearAll, addToPlaylist},
        {{"block", "steal", "foul"}, AppLanguage::string("Clear All Layers (%lld Moments)", std::nullopt, {3LL}),
         addToPlaylist},
        {{}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected.size());
        // Changes the selection in the controller and nothing else. The bar has to notice by
        // itself, which is why the checks below wait on the item instead of refreshing it.
        controller.selection().selectedMomentIds = c.selected;
        EXPECT_EQ(waitForKeyItem("Ctrl+Shift+K", c.clearLayers), c.clearLayers);
        EXPECT_EQ(waitForKeyItem("Ctrl+Alt+A", c.addToPlaylist), c.addToPlaylist);
    }
}

TEST_F(ShellMomentMenus, CtrlShiftKAsksToClearTheLayersOfAMomentJustSelected) {
    PlaybackController& controller = playback();
    const QString clearAll = AppLanguage::string("Clear All Layers");
    // The reload selected the first moment; the test starts from none.
    controller.selection().selectedMomentIds = {};
    // Waits until the key is seen to be off, so that its coming on afterwards is the work of the
    // selection made next and not of the one the reload made.
    ASSERT_EQ(waitForKeyItem("Ctrl+Shift+K", std::nullopt), std::nullopt);
    controller.selection().selectedMomentIds = {"foul"};
    ASSERT_EQ(waitForKeyItem("Ctrl+Shift+K", clearAll), clearAll);

    answers = {0}; // Cancel: the layers stay
    // Sent to the window and not to the table, so the bar's shortcut has to pick it up. The title
    // expected below is the one for a single moment, which also shows that the new selection was
    // counted.
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(alerts, (std::vector<QString>{clearLayersConfirmation(1).title}));
    EXPECT_EQ(content().context().database().getLayers("foul").size(), 1u);
}

TEST_F(ShellMomentMenus, ASelectionChangedUnderAnOpenPopupReachesTheBarWhenItCloses) {
    PlaybackController& controller = playback();
    const QString clearAll = AppLanguage::string("Clear All Layers");
    // The reload selected the first moment; the test starts from none.
    controller.selection().selectedMomentIds = {};
    ASSERT_EQ(waitForKeyItem("Ctrl+Shift+K", std::nullopt), std::nullopt);

    QMenu context(window);
    context.addAction(QStringLiteral("Star"));
    // popup() returns as soon as the menu is up, whereas exec() would hold the test until it
    // closed. The selection can then change while the popup is open.
    context.popup(window->mapToGlobal(QPoint(40, 40)));
    ASSERT_TRUE(waitFor([&] { return QApplication::activePopupWidget() == &context; }));
    controller.selection().selectedMomentIds = {"block"};
    // Proving that nothing happens leaves no condition to wait for, so the loop simply runs for 50
    // ms, giving an update that isn't held back the chance to show.
    QTest::qWait(50);
    EXPECT_EQ(shown(itemWithKey("Ctrl+Shift+K")), std::nullopt); // held back while the popup is open

    // Closing the popup has to release the update that was held back. The selection isn't touched
    // again, so the title can come only from the change made while the popup was open.
    context.close();
    EXPECT_EQ(waitForKeyItem("Ctrl+Shift+K", clearAll), clearAll);
}

TEST_F(ShellMomentMenus, NewMergedRowFollowsTheTimelinesRowSelection) {
    content().navigationState().navigate(AppScreen::moments);
    ASSERT_EQ(content().activeScreen(), AppScreen::moments);
    QWidget* screen = content().builtView(AppScreen::moments);
    auto* timeline = screen ? screen->findChild<TimelineViewer*>() : nullptr;
    ASSERT_TRUE(timeline);
    TimelineSession& session = timeline->session();
    // One row for each of the three categories. The names of the first two are read from the
    // session afterwards, so the test doesn't depend on how the rows are sorted.
    ASSERT_TRUE(waitFor([&] { return session.filteredTracks().size() == 3; }, 10000));
    const std::string first = session.filteredTracks()[0].name, second = session.filteredTracks()[1].name;
    const QString merge = AppLanguage::string("New Merged Row");
    const auto mergeShown = [&] { return shown(itemTitled(merge)); };

    const QString deleteRow = AppLanguage::string("Delete Row");
    session.selectRow(first);
    // Delete Row coming on shows that the bar has caught up with the selection. Only after that
    // does a disabled New Merged Row mean that one row isn't enough, and not that the bar is still
    // behind.
    EXPECT_TRUE(waitFor([&] { return shown(itemTitled(deleteRow)) == deleteRow; }));
    EXPECT_EQ(mergeShown(), std::nullopt);
    // With Ctrl held, the tap adds the second row to the first, and two rows can be merged. The
    // plain selectRow afterwards leaves a single row selected, so the item has to go off again.
    session.tapRowLabel(second, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] { return mergeShown() == merge; }));
    session.selectRow(second);
    EXPECT_TRUE(waitFor([&] { return mergeShown() == std::nullopt; }));
}

// Tab steps the moments screen's timeline through its moments as the window's keys arrive: the
// window's routing keeps an unclaimed Tab from moving the focus, and hands it to the timeline of
// the shown screen only.
TEST_F(ShellMomentMenus, TabStepsTheShownScreensTimelineThroughTheMoments) {
    content().navigationState().navigate(AppScreen::moments);
    ASSERT_EQ(content().activeScreen(), AppScreen::moments);
    QWidget* screen = content().builtView(AppScreen::moments);
    // Leaving the moments screen may destroy the viewer. The session is reached by reference
    // through it, so the last check reads the session only while this pointer is still set.
    QPointer<TimelineViewer> timeline = screen ? screen->findChild<TimelineViewer*>() : nullptr;
    ASSERT_TRUE(timeline);
    TimelineSession& session = timeline->session();
    ASSERT_TRUE(waitFor([&] { return session.filteredTracks().size() == 3; }, 10000));
    // Starts from no selection, so the first Tab has to land on the earliest moment and not on the
    // one after a leftover.
    session.setSelectedMomentIds({});
    const auto pressTab = [&] {
        // Hands the event straight to the dispatcher, which is where the window's routing is
        // decided; the result tells whether the key was taken there.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        return KeyDispatcher::shared().dispatch(tab, window);
    };

    // The moments come in order of time: the first press selects block at 1000 ms and the second
    // moves on to steal at 5000 ms, replacing the selection instead of adding to it.
    EXPECT_TRUE(pressTab());
    EXPECT_EQ(session.selectedMomentIds(), (std::set<std::string>{"block"}));
    EXPECT_TRUE(pressTab());
    EXPECT_EQ(session.selectedMomentIds(), (std::set<std::string>{"steal"}));

    content().navigationState().navigate(AppScreen::notes);
    pressTab();
    if (timeline) EXPECT_EQ(session.selectedMomentIds(), (std::set<std::string>{"steal"})) << "another screen's Tab";
}

// Undo on the playback screen has one path: the window's Edit menu, whose Ctrl+Z and
// Ctrl+Shift+Z follow the window's stack; the screen itself leaves the keys alone.
TEST_F(Shell, CtrlZOnThePlaybackScreenUndoesAStarThroughTheEditMenu) {
    const auto finals = makeAnalysis("Finals");
    std::string momentId;
    {
        // The rows are written and the connection is closed before a window opens the analysis, so
        // the window finds the moment in its first read.
        DatabaseManager database(finals.databasePath.string());
        ASSERT_TRUE(database.openProjectConnection(finals.databasePath.string()));
        const auto game = database.createGame(finals.projectId, "Opener", 0, Date::now(), GameVideoMode::angles);
        ASSERT_TRUE(game);
        const auto moment = database.createTag(newUuidString(), *game, "Drive", 1000, 3000,
                                               std::nullopt, std::nullopt);
        ASSERT_TRUE(moment);
        momentId = moment->id;
        database.checkpoint();
    }
    WindowManager windows;
    ProjectWindow& window = windows.openProjectWindow(finals.projectId);
    ContentView& content = window.content();
    ASSERT_TRUE(waitFor([&] { return content.activeScreen() == AppScreen::velView; }, 10000));
    content.navigationState().navigate(AppScreen::playback);
    auto* screen = qobject_cast<PlaybackView*>(content.builtView(AppScreen::playback));
    ASSERT_NE(screen, nullptr);
    PlaybackController& controller = screen->controller();
    // Searches by id on each call, because the list may be replaced after a change. The pointer is
    // good only until events run again, and null means that the moment hasn't been read yet.
    const auto held = [&]() -> const Moment* {
        const auto& all = controller.session().allMoments.get();
        const auto it = std::ranges::find(all, momentId, &Moment::id);
        return it == all.end() ? nullptr : &*it;
    };
    ASSERT_TRUE(waitFor([&] { return held() != nullptr; }, 10000));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    controller.toggleStar(*held());
    // The star isn't expected to show in the session at once, so it is waited for; the test for
    // null covers a moment at which the list is being read again.
    ASSERT_TRUE(waitFor([&] { return held() && held()->isStarred; }));
    const auto undoSteps = [&] { return content.windowState().undoStack().canUndo(); };
    ASSERT_TRUE(undoSteps());
    const auto menuKeyWorks = [&](const char* keys) {
        for (QAction* action : window.menuBar()->findChildren<QAction*>())
            if (action->shortcut() == QKeySequence(QString::fromLatin1(keys))) return action->isEnabled();
        return false;
    };
    // A Qt shortcut fires only while its action is enabled, and the bar follows the stack through
    // the event loop. Pressed before that, the key would do nothing.
    ASSERT_TRUE(waitFor([&] { return menuKeyWorks("Ctrl+Z"); }));
    QWidget* target = screen;
    // Sent to the playback screen, as if the user were working there. If the screen took the key
    // for itself, the menu's action would not run and the star would stay.
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] { return held() && !held()->isStarred; })) << "one step back unstars it";
    // Starring registered a single step, so one undo has to empty the stack. A second registered
    // step would leave it able to undo once more.
    EXPECT_FALSE(undoSteps());
    ASSERT_TRUE(waitFor([&] { return menuKeyWorks("Ctrl+Shift+Z"); }));
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(waitFor([&] { return held() && held()->isStarred; })) << "redo stars it again";
}

TEST_F(Shell, FileMenuActionsWithoutAnAnalysisSayWhatIsMissing) {
    using Request = ProjectImportExport::ImportRequest;
    ShellMenuActions::runImport(Request::sportscodeXML(), nullptr);
    // The null argument stands for a menu used with no analysis open. The export and the import
    // above have to answer with one alert each, in the order of the calls.
    ShellMenuActions::exportGameData(GameDataFormat::csv, nullptr);
    EXPECT_EQ(alerts, (std::vector<QString>{Request::sportscodeXML().resultTitle, AppLanguage::string("No Project Open")}));
    ShellMenuActions::exportToSportscode(nullptr); // only a log line
    EXPECT_EQ(alerts.size(), 2u);

    alerts.clear();
    answers = {1}; // Cancel
    ShellMenuActions::importReferencePlaylist();
    EXPECT_EQ(alerts, (std::vector<QString>{AppLanguage::string("No Playbook Open")}));
    answers = {0}; // Open Playbook: the playbook panel, cancelled here
    int panels = 0;
    const auto keptPanel = std::exchange(ProjectOpenRouter::openPlaybookPanel, [&panels] {
        ++panels;
        return std::optional<std::filesystem::path>();
    });
    ShellMenuActions::importReferencePlaylist();
    ProjectOpenRouter::openPlaybookPanel = keptPanel;
    EXPECT_EQ(panels, 1);
    // One alert comes from each of the two attempts: the first was cancelled, the second led to
    // the panel. Cancelling the panel itself adds none.
    EXPECT_EQ(alerts.size(), 2u);

    // A standalone playlist: a file that holds none is refused aloud.
    alerts.clear();
    const fs::path notAPlaylist = fs::temp_directory_path() / "vantorel-shell-not-a-playlist.json";
    // Valid JSON that describes no playlist. The temporary stream closes at the end of the
    // statement, so the text is on disk before the import reads it.
    std::ofstream(notAPlaylist) << "{}";
    const auto keptFilePanel = std::exchange(ProjectOpenRouter::openPlaylistFilePanel, [&notAPlaylist] {
        return std::optional<std::filesystem::path>(notAPlaylist);
    });
    ShellMenuActions::table().importStandalonePlaylist();
    ProjectOpenRouter::openPlaylistFilePanel = keptFilePanel;
    fs::remove(notAPlaylist);
    EXPECT_EQ(alerts, (std::vector<QString>{AppLanguage::string("Couldn't Open")}));

    // The menu's table runs the same actions.
    alerts.clear();
    // Goes through the table that the menu uses and not the function directly, with a null window
    // again, and has to end in the same kind of alert.
    ShellMenuActions::table().importGenericAnalysis({"public.json"}, "JSON", nullptr);
    EXPECT_EQ(alerts, (std::vector<QString>{Request::namedFile("JSON", {}).resultTitle}));
}

// Drawings keep their own history: on the annotation screen the Edit menu's Ctrl+Z steps it back.
TEST_F(Shell, CtrlZOnTheAnnotationScreenTakesBackTheLastDrawing) {
    const auto finals = makeAnalysis("Finals");
    WindowManager windows;
    ProjectWindow& window = windows.openProjectWindow(finals.projectId);
    ContentView& content = window.content();
    ASSERT_TRUE(waitFor([&] { return content.activeScreen() == AppScreen::velView; }, 10000));
    content.navigationState().navigate(AppScreen::annotation);
    ASSERT_TRUE(waitFor([&] { return content.activeScreen() == AppScreen::annotation; }));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    AnnotationWindowServices* services = AnnotationWindowServices::of(content.context().services());
    ASSERT_NE(services, nullptr);
    AnnotationManager& manager = services->manager();
    const auto menuKeyWorks = [&](const char* keys) {
        for (QAction* action : window.menuBar()->findChildren<QAction*>())
            if (action->shortcut() == QKeySequence(QString::fromLatin1(keys))) return action->isEnabled();
        return false;
    };
    // Nothing has been drawn yet, so the key starts out disabled. This gives meaning to the wait
    // for it after the drawing is added.
    EXPECT_FALSE(menuKeyWorks("Ctrl+Z"));
    AnnotationCommon common{"arrow-1", "Arrow", "", Qt::red, 4, 1, 0, 5000};
    // Added through the manager and not by mouse. The Edit menu is told nothing by the test, so
    // the key can come on only because the menu follows the manager's own history.
    manager.addAnnotation(std::make_shared<ArrowAnnotation>(common, QPointF(100, 100), QPointF(500, 500), EndCapStyle::rounded));
    ASSERT_EQ(manager.annotations().size(), 1u);
    ASSERT_TRUE(waitFor([&] { return menuKeyWorks("Ctrl+Z"); }));
    QTest::keyClick(content.builtView(AppScreen::annotation), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] { return manager.annotations().empty(); }));
    ASSERT_TRUE(waitFor([&] { return menuKeyWorks("Ctrl+Shift+Z"); }));
    QTest::keyClick(content.builtView(AppScreen::annotation), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(waitFor([&] { return manager.annotations().size() == 1; }));
}

TEST_F(Shell, DocumentsArrivingBeforeAWindowWaitAndSignInLinksNeverDo) {
    std::vector<QUrl> signIns;
    AppDelegate::signInCallback = [&](const QUrl& url) { signIns.push_back(url); };
    // Two items that take different ways. The document goes into the queue, as no window can show
    // it yet, while the sign-in link reaches the callback during this very call.
    AppDelegate::open({"/media/games/Finals.vantorel", "vantorel://auth?code=abc"});
    // The callback writes to a local vector, so it is taken out as soon as the call is over and
    // before anything can assert.
    AppDelegate::signInCallback = nullptr;

    ASSERT_EQ(AppDelegate::pendingURLs().size(), 1u);
    EXPECT_EQ(AppDelegate::pendingURLs()[0], fs::path("/media/games/Finals.vantorel"));
    // The message names the kind of file and not the file itself, so the names of a user's games
    // stay out of the log. The number in brackets is the size of the queue after adding.
    EXPECT_TRUE(logged("open: cold \u2014 queued <.vantorel file> (now 1 pending)"));
    ASSERT_EQ(signIns.size(), 1u);
    EXPECT_EQ(signIns[0].host(), "auth");

    // The Welcome window takes the whole queue when it comes on screen.
    Application app;
    WelcomeWindow& welcome = app.windows().showWelcome();
    welcome.appear();
    EXPECT_TRUE(AppDelegate::pendingURLs().empty());
    EXPECT_TRUE(AppDelegate::isViewReady);
    EXPECT_TRUE(logged("welcome.onAppear: draining 1 pending url(s)"));
    // A name without an extension gets the plain label, where one ending in .vantorel gives its
    // extension as in the message above.
    EXPECT_EQ(AppDelegate::documentLabel("/x/notes"), "<file>");
}

TEST_F(Shell, PlaylistFilesGivenAtLaunchThatCannotOpenMakeNoPlaybookAndShareOneAlert) {
    test::TempDir root;
    PlaybookController& playbooks = PlaybookController::shared();
    // Put back however the test ends: the managers it makes live in its own folder.
    const struct KeptMaker {
        // Holds the shared controller and the factory that std::exchange took out of it, and puts
        // the factory back when the scope ends, a failed assertion included. It is declared after
        // root, so it is destroyed first: the replacement factory refers to root and must not
        // outlive it.
        PlaybookController& playbooks;
        decltype(PlaybookController::makeManager) kept;
        ~KeptMaker() { playbooks.makeManager = kept; }
    } keptMaker{playbooks, std::exchange(playbooks.makeManager, [&root] {
        return std::make_unique<PlaybookManager>(PlaybookStorage::inFolder(
            root / "container",
            std::make_shared<QSettings>(QString::fromStdString((root / "defaults.ini").string()), QSettings::IniFormat)));
    })};
    std::vector<Alert> told;
    // Replaces the fixture's recorder, because the text of the alert matters here and not only its
    // title. TearDown restores the presenter from before both.
    Alerts::present = [&told](const Alert& alert) {
        told.push_back(alert);
        return 0;
    };
    // A pipe and an empty file named as playlists, then 200 paths where nothing is.
    const fs::path fifo = root / "Drills.vantorel-playlist";
    // Opening a pipe for reading blocks until someone writes to it. Code that opened it without
    // first looking at the kind of file would hang here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(root / "Empty.vantorel-playlist").flush();
    QStringList items{QString::fromStdString(fifo.string()), QString::fromStdString((root / "Empty.vantorel-playlist").string())};
    for (int i = 0; i < 200; ++i)
        items.append(QString::fromStdString((root / "gone" / ("Missing " + std::to_string(i) + ".vantorel-playlist")).string()));
    // The controller is shared, so windows from earlier tests may be open. The number is compared
    // with itself later instead of with zero.
    const size_t windowsBefore = playbooks.openWindows().size();

    // Called before there is any window, so all 202 paths wait in the queue and are handled
    // together when the Welcome window appears.
    AppDelegate::open(items);
    Application app;
    WelcomeWindow& welcome = app.windows().showWelcome();
    welcome.appear();
    ASSERT_TRUE(waitFor([&] { return !told.empty(); }));
    // One more round after the first alert, so that a second one already queued would arrive
    // before the count is checked.
    QCoreApplication::processEvents();

    ASSERT_EQ(told.size(), 1u) << "one alert for the whole launch";
    EXPECT_EQ(told[0].title, AppLanguage::string("Couldn't Open"));
    // Five paths are named and the rest are summed up: the pipe, the empty file and 200 paths with
    // nothing behind them make 202, and 202 less 5 leaves 197. The order is the one in which the
    // paths were given.
    EXPECT_EQ(told[0].text.split(u'\n'),
              (QStringList{"“Drills.vantorel-playlist” couldn't be opened: it is neither a file nor a folder.",
                           "“Empty.vantorel-playlist” is not a Vantorel playlist.",
                           "“Missing 0.vantorel-playlist” couldn't be opened: there is nothing at that path.",
                           "“Missing 1.vantorel-playlist” couldn't be opened: there is nothing at that path.",
                           "“Missing 2.vantorel-playlist” couldn't be opened: there is nothing at that path.",
                           "And 197 more."}));
    EXPECT_EQ(playbooks.openWindows().size(), windowsBefore);
    std::error_code none;
    // The folder may exist and be empty or not exist at all; both mean that no playbook was
    // written. is_empty reports an absent folder through the error code and returns false, so the
    // second half covers that case.
    EXPECT_TRUE(fs::is_empty(root / "container" / "Playbooks", none) || !fs::exists(root / "container" / "Playbooks"))
        << "no playbook was made";
    EXPECT_TRUE(welcome.isVisible()) << "the Welcome window stays behind the alert";

    // A later launch hands 50 more to the running one: one more alert, and the Welcome stays.
    told.clear();
    QStringList forwarded;
    for (int i = 0; i < 50; ++i)
        forwarded.append(QString::fromStdString((root / "elsewhere" / ("Forwarded " + std::to_string(i) + ".vantorel-playlist")).string()));
    // Handed in while the application is already running. All 50 paths lead nowhere, so five are
    // named and 45 are left for the last line.
    app.openFromOutside(forwarded);
    ASSERT_TRUE(waitFor([&] { return !told.empty(); }));
    QCoreApplication::processEvents();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].text.endsWith("And 45 more.")) << told[0].text.toStdString();
    EXPECT_TRUE(welcome.isVisible());
    EXPECT_EQ(playbooks.openWindows().size(), windowsBefore);
}

TEST_F(Shell, QuittingWhileRecordingAsksAndKeepRecordingCancels) {
    struct Case {
        RecorderState state;
        int answer;
        bool quits;
        const char* title;
    };
    // The answer is the index of the chosen button. With a recording in progress, 0 keeps it and
    // cancels the quit, while 1 lets the quit go ahead. A paused recording asks the same question
    // as a running one; one that is being saved has a title of its own.
    const Case cases[] = {
        {RecorderState::recording, 0, false, "A recording is in progress"},
        {RecorderState::paused, 1, true, "A recording is in progress"},
        {RecorderState::stopping, 0, false, "The recording is still being saved"},
    };
    for (const auto& c : cases) {
        alerts.clear();
        // Copies the state into the lambda, because the hook stays installed after this pass of
        // the loop.
        ProjectContext::recorderState = [state = c.state] { return std::optional(state); };
        answers = {c.answer};
        EXPECT_EQ(AppDelegate::shouldTerminate(), c.quits);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0], c.title);
    }
    alerts.clear();
    // An idle recorder has nothing to lose, so the quit goes ahead without an alert. No answer is
    // queued either, so a question here would show up in the list.
    ProjectContext::recorderState = [] { return std::optional(RecorderState::idle); };
    EXPECT_TRUE(AppDelegate::shouldTerminate());
    EXPECT_TRUE(alerts.empty());
}

TEST_F(Shell, ACleanQuitRemovesTheSessionMarker) {
    const auto logs = LogFileWriter::defaultLogsFolder();
    ASSERT_TRUE(logs);
    fs::create_directories(*logs);
    const fs::path marker = *logs / CrashSentinel::kMarkerName;
    // Writes the marker by hand instead of installing the sentinel, so the test covers only its
    // removal. The folder is made first, because the stream can't create one.
    std::ofstream(marker) << "running";
    AppDelegate::willTerminate();
    EXPECT_FALSE(fs::exists(marker));
}

TEST_F(Shell, ARelaunchStartsOneSuccessorAfterTheOldProcessEnds) {
    test::TempDir folder;
    const fs::path script = folder / "successor.sh";
    const fs::path ran = folder / "ran";
    // Appends to the file instead of overwriting it, so each start leaves a line of its own and
    // two successors would show as two lines.
    std::ofstream(script) << "#!/bin/sh\necho started >> '" << ran.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    QProcess waited;
    // Plays the old process: it lives for half a second, long enough to check that the successor
    // holds back.
    waited.start("/bin/sleep", {"0.5"});
    ASSERT_TRUE(waited.waitForStarted());
    AppRelaunch::successorProgram = [&] { return QString::fromStdString(script.string()); };
    AppRelaunch::waitedProcessId = [&] { return waited.processId(); };

    // A quit the recording guard refuses leaves nothing pending.
    ProjectContext::recorderState = [] { return std::optional(RecorderState::recording); };
    // Keeps the recording, so the quit is refused. The request has to be withdrawn as well, or an
    // ordinary quit much later would start a successor nobody expects.
    answers = {0};
    AppRelaunch::quitAndReopen();
    EXPECT_FALSE(AppRelaunch::isRequested);
    EXPECT_TRUE(logged("relaunch: terminate returned \u2014 the quit did not go ahead"));
    EXPECT_FALSE(AppRelaunch::openSuccessorIfAsked());

    // Sets the request directly, as quitting for real would end the test program along with the
    // test.
    AppRelaunch::isRequested = true;
    EXPECT_TRUE(AppRelaunch::openSuccessorIfAsked());
    EXPECT_FALSE(fs::exists(ran)) << "the successor waits for the old process";
    // Waits for the sleep to end and lets QProcess collect it, so its id no longer belongs to a
    // process.
    waited.waitForFinished();
    EXPECT_TRUE(waitFor([&] { return fs::exists(ran); }));
    // The condition can't come true, so this simply runs the loop for 300 ms and gives a second
    // successor the time to add its line before the file is read.
    waitFor([] { return false; }, 300);
    std::ifstream in(ran);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "started\n");
    // The flag and the two hooks belong to the process, and the hooks refer to locals. They are
    // set back to the running program and its own id before those go away.
    AppRelaunch::isRequested = false;
    AppRelaunch::successorProgram = [] { return QCoreApplication::applicationFilePath(); };
    AppRelaunch::waitedProcessId = [] { return QCoreApplication::applicationPid(); };
}

namespace {
std::string relaunchFileText(const fs::path& file) {
    // A file that can't be opened reads as empty text, so callers can poll for a file that doesn't
    // exist yet.
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
std::string relaunchStreamTarget(int fd) {
    // On Linux these links name what a descriptor is connected to, such as a file, a terminal or a
    // numbered pipe. Comparing two results shows whether a stream was redirected; a failed read
    // gives an empty string.
    std::error_code error;
    return fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error).string();
}
} // namespace

// The successor is started while this process's output still runs into the log's pipes, whose
// reader ends with this process; and the old process may linger as a zombie nobody collects.
TEST_F(Shell, ARelaunchSuccessorStartsWithTheStreamsOfBeforeTheLogAndAfterAZombie) {
    test::TempDir folder;
    const fs::path script = folder / "successor.sh";
    const fs::path ran = folder / "ran";
    // Asks for descriptor 1 of $$, the script's own shell, because inside the substitution the
    // output is a pipe to that shell. The result is written last, after a line to each stream: in
    // a pipe without a reader those lines would end the script before it got that far.
    std::ofstream(script) << "#!/bin/sh\nout=$(readlink /proc/$$/fd/1)\necho out\necho err >&2\necho \"$out\" > '" << ran.string()
                              << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    const std::string standardOutput = relaunchStreamTarget(STDOUT_FILENO);
    LogFileWriter::shared().captureStandardOutput(STDOUT_FILENO, "stdout");
    // Makes sure the capture really moved the stream. If it hadn't, the later check that the
    // stream is back where it was would pass without anything having been given back.
    ASSERT_NE(relaunchStreamTarget(STDOUT_FILENO), standardOutput);

    // The child ends at once and isn't collected until the end of the test, so it stays in the
    // process table as a zombie. _exit is used so that the copy doesn't run the parent's exit
    // handlers or write out its buffered output a second time.
    const pid_t zombie = ::fork();
    ASSERT_GE(zombie, 0);
    if (zombie == 0) ::_exit(0);
    // In the stat file the state letter follows the command name in brackets, and Z marks a
    // zombie. Waiting for it makes sure that the process has ended before the relaunch looks at
    // its id.
    ASSERT_TRUE(waitFor([&] { return relaunchFileText("/proc/" + std::to_string(zombie) + "/stat").find(") Z") != std::string::npos; }));
    AppRelaunch::successorProgram = [&] { return QString::fromStdString(script.string()); };
    AppRelaunch::waitedProcessId = [&] { return static_cast<qint64>(zombie); };
    AppRelaunch::isRequested = true;
    EXPECT_TRUE(AppRelaunch::openSuccessorIfAsked());
    EXPECT_EQ(relaunchStreamTarget(STDOUT_FILENO), standardOutput) << "the stream is given back before the start";
    // The id of a zombie still exists, so a successor that waited for it to disappear would never
    // start: nobody collects the child until later. Its state has to count as ended.
    EXPECT_TRUE(waitFor([&] { return !relaunchFileText(ran).empty(); })) << "an exited process counts as gone";
    // The script's output has to go where this program's output went before the capture. The
    // newline comes from echo.
    EXPECT_EQ(relaunchFileText(ran), standardOutput + "\n");
    ::waitpid(zombie, nullptr, 0);
    AppRelaunch::isRequested = false;
    AppRelaunch::successorProgram = [] { return QCoreApplication::applicationFilePath(); };
    AppRelaunch::waitedProcessId = [] { return QCoreApplication::applicationPid(); };
}

TEST_F(Shell, ARelaunchThatCannotStartItsSuccessorSaysSoAndKeepsRunning) {
    AppRelaunch::successorProgram = [] { return QStringLiteral("/nonexistent/vantorel"); };
    // Starts without a stored list of windows, so its absence at the end shows that the failed
    // attempt left nothing for the next launch to reopen.
    QSettings().remove(RelaunchWindows::kSettingKey);
    AppRelaunch::quitAndReopen();
    EXPECT_FALSE(AppRelaunch::isRequested);
    EXPECT_EQ(alerts, std::vector<QString>{AppLanguage::string("Vantorel can't restart by itself")});
    EXPECT_FALSE(QSettings().contains(RelaunchWindows::kSettingKey)) << "nothing waits to be reopened";
    EXPECT_TRUE(logged("relaunch: the successor could not be started: /nonexistent/vantorel"));
    // The failure has to come to light before the quit is asked for. Otherwise the application
    // could close with nothing to take its place.
    EXPECT_FALSE(logged("relaunch: asking to quit"));
    AppRelaunch::successorProgram = [] { return QCoreApplication::applicationFilePath(); };
}

TEST_F(Shell, ALiveCaptureBecomesOneAnalysisWithItsVideoAndMoments) {
    std::vector<std::string> openedIds;
    // Records the ids instead of opening windows. It refers to a local vector, so it is reset at
    // the end.
    LiveCaptureHandOff::openAnalysis = [&](const std::string& id) { openedIds.push_back(id); };
    LiveCaptureHandOff::install();
    LiveCaptureHandOff::install(); // a second window asks too: still handled once

    Moment closed;
    closed.momentCategory = "Shot";
    closed.startTimestampMs = 1000;
    closed.endTimestampMs = 2000;
    Moment open;
    open.momentCategory = "Rebound";
    // Has no end time, as for a moment still running when the capture stopped. It has to be
    // written like the other one and keep its end empty.
    open.startTimestampMs = 3000;
    const QVariantMap userInfo{
        {"videoURL", QUrl::fromLocalFile(QString::fromStdString(test::TestMedia::standardClip().string()))},
        {"moments", QVariant::fromValue(std::vector<Moment>{closed, open})}};
    // The result is checked right after the post, with no wait in between, so the notification has
    // to be handled within this call. Were both installations active, two ids would be recorded.
    NotificationCenter::shared().post(LiveCaptureHandOff::kNotification, userInfo);
    ASSERT_EQ(openedIds.size(), 1u);

    // The same minute again: the name is taken, so the second gets its own.
    const QDateTime when(QDate(2026, 3, 3), QTime(19, 5));
    // The time is written with a dot, so 19:05 becomes 19.05 and the name has no colon in it.
    EXPECT_EQ(LiveCaptureHandOff::analysisName(when), "Live Capture 03-03-2026 19.05");
    const auto first = LiveCaptureHandOff::handle(userInfo, when);
    const auto second = LiveCaptureHandOff::handle(userInfo, when);
    EXPECT_TRUE(first.videoImported);
    // Both moments count as written, the one without an end included, so none is reported as
    // skipped.
    EXPECT_EQ(first.momentsWritten, 2);
    EXPECT_EQ(first.momentsSkipped, 0);
    EXPECT_FALSE(second.projectId.empty());
    const auto bundle = ProjectManager::readBundle(*ProjectManager::shared().findProjectBundlePath(second.projectId));
    // The name for that minute was taken by the first hand-off, so the second gets a number behind
    // it. The two captures stay apart instead of sharing one analysis.
    EXPECT_EQ(bundle->name, "Live Capture 03-03-2026 19.05 (2)");

    DatabaseManager database(bundle->databasePath.string());
    ASSERT_TRUE(database.openProjectConnection(bundle->databasePath.string()));
    const auto game = database.getFirstGameId(second.projectId);
    ASSERT_TRUE(game);
    const auto moments = database.getMoments(*game);
    ASSERT_EQ(moments.size(), 2u);
    EXPECT_FALSE(moments[1].endTimestampMs) << "a moment without an end stays open";
    EXPECT_TRUE(fs::exists(test::TestMedia::standardClip())) << "the recording stays where it was";

    lines.clear();
    // No moments are given, and the video entry is plain text instead of a URL. The hand-off has
    // to end with a log line; the earlier lines were cleared so that it is known to come from this
    // call.
    LiveCaptureHandOff::handle({{"videoURL", "x"}});
    EXPECT_TRUE(logged("Missing data in OpenLiveCaptureInAnalysis notification"));
    LiveCaptureHandOff::openAnalysis = nullptr;
}

TEST_F(Shell, AClickOutsideTextFieldsEndsTheEditingAndStillReachesItsTarget) {
    Application app; // installs the click watcher
    QWidget window;
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    auto* button = new QPushButton("Go", &window);
    int clicks = 0;
    // Listens for pressed and not clicked, because only a press is sent and Qt reports a click
    // once the button is released.
    QObject::connect(button, &QPushButton::pressed, [&] { ++clicks; });
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addWidget(button);
    window.show();
    QApplication::setActiveWindow(&window);
    // Builds a left press near the target's corner and delivers it directly. sendEvent returns
    // after the event has passed the application's filters and the target, so the focus can be
    // checked at once.
    const auto press = [](QWidget* target) {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(2, 2), target->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    first->setFocus();
    ASSERT_TRUE(waitFor([&] { return first->hasFocus(); }));
    press(second);
    // Either field may hold the focus after a press that didn't come from the window system. What
    // counts is that the focus wasn't simply taken away.
    EXPECT_TRUE(QApplication::focusWidget() == first || QApplication::focusWidget() == second)
        << "another text field keeps the editing";
    first->setFocus();
    press(button);
    // The watcher ends the editing but must not swallow the press, so two things are checked: the
    // field has lost the focus, and the button below was reached exactly once.
    EXPECT_FALSE(first->hasFocus());
    EXPECT_EQ(clicks, 1);
}

TEST(LaunchArguments, LinksStayFilesBecomeAbsoluteAndOptionsAreLeftOut) {
    // Five arguments give three items. The program's name and the option are dropped, the link is
    // passed on unchanged, the file URL becomes a path with %20 turned into a space, and the
    // absolute path stays as it is.
    const QStringList items = itemsFromArguments(
        {"vantorel", "--verbose", "vantorel://auth?code=1", "file:///media/Game%20One.vantorel", "/abs/Two.vantorel"});
    EXPECT_EQ(items, (QStringList{"vantorel://auth?code=1", "/media/Game One.vantorel", "/abs/Two.vantorel"}));
    // After "--" a name that looks like an option is a file.
    EXPECT_EQ(itemsFromArguments({"vantorel", "-x", "--", "-x", "/abs/--help"}),
              (QStringList{QDir::current().absoluteFilePath("-x"), "/abs/--help"}));
}

TEST_F(Shell, AnAnalysisOpenedInTheSameWindowTakesTheChatOffTheClosingDatabase) {
    const auto first = makeAnalysis("First");
    const auto second = makeAnalysis("Second");
    // Gives each analysis a game while no window has it open. Each pass closes its connection at
    // the end, after the checkpoint.
    for (const auto& bundle : {first, second}) {
        DatabaseManager database(bundle.databasePath.string());
        ASSERT_TRUE(database.openProjectConnection(bundle.databasePath.string()));
        ASSERT_TRUE(database.createGame(bundle.projectId, "Opener", 0, Date::now(), GameVideoMode::angles));
        database.checkpoint();
    }
    WindowManager windows;
    ProjectWindow& window = windows.openProjectWindow(first.projectId);
    ContentView& content = window.content();
    ASSERT_TRUE(waitFor([&] { return content.floatingChat() != nullptr; }, 10000));
    // Watches the chat layer made for the first analysis. It has to be destroyed in the switch, as
    // it would otherwise go on using a database that is being closed.
    const QPointer<FloatingChatLayer> firstChat(content.floatingChat());

    answers = {0}; // "This Window"
    ProjectOpenRouter::open(second.projectId, content.context());
    ASSERT_TRUE(waitFor([&] { return content.context().id() == second.projectId; }, 10000));
    // The layer that held the first analysis's database went with it; the second gets its own.
    EXPECT_TRUE(firstChat.isNull());
    // The second analysis gets a layer of its own some time after the switch, so it is waited for
    // separately from the change of id.
    ASSERT_TRUE(waitFor([&] { return content.floatingChat() != nullptr; }, 10000));
}

TEST_F(Shell, OpeningAnotherAnalysisFromABoundWindowAsksWhereAndCancelOpensNothing) {
    const auto first = makeAnalysis("First");
    const auto second = makeAnalysis("Second");
    WindowManager windows;
    ProjectWindow& window = windows.openProjectWindow(first.projectId);
    ContentView& content = window.content();
    ASSERT_TRUE(waitFor([&] { return content.activeScreen() == AppScreen::velView; }));

    answers = {2}; // "Cancel"
    ProjectOpenRouter::open(second.projectId, content.context());
    // The question comes up through the event loop and not during the call above, so the list of
    // alerts is still allowed to be empty at first.
    ASSERT_TRUE(waitFor([&] { return !alerts.empty(); }));
    EXPECT_EQ(alerts[0], "Open in this window or a new window?");
    // Waits until the choice is settled. Checked any earlier, the unchanged id would only show
    // that nothing had happened yet, not that Cancel was obeyed.
    ASSERT_TRUE(waitFor([&] { return !content.context().pendingOpenChoice(); }));
    EXPECT_EQ(content.context().id(), first.projectId);
    EXPECT_EQ(projectWindows().size(), 1u);

    // The same request with the other answer, which also shows that a cancelled choice doesn't
    // stand in the way of a later one. The title and the window's value have to follow the new
    // analysis.
    answers = {0}; // "This Window"
    ProjectOpenRouter::open(second.projectId, content.context());
    ASSERT_TRUE(waitFor([&] { return content.context().id() == second.projectId; }));
    EXPECT_EQ(window.windowTitle(), "Second");
    EXPECT_EQ(content.windowValue(), second.projectId);
}

