/*
 * Drives the game data export from menu action to written file, with a real project window and
 * database but with alerts and file panels answered in code. The fixture swaps the process-wide
 * alert and save-panel hooks, creates a project, and puts everything back afterwards. The test
 * first exports with no game selected and expects a refusal, then fills two games, selects one and
 * compares the CSV text exactly. The export has to be idle before its result is read or its
 * project removed.
 */
#include <fstream>
#include <sstream>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <gtest/gtest.h>

#include "app/ContentView.h"
#include "app/ProjectWindow.h"
#include "app/ShellMenuActions.h"
#include "app/WelcomeWindow.h"
#include "app/WindowManager.h"
#include "database/DatabaseManager.h"
#include "engines/export/ExportManager.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "window/ProjectContext.h"
#include "project/ProjectManager.h"
#include "ui/Alerts.h"
#include "services/AppLanguage.h"
#include "state/NavigationState.h"
#include "testing/AnsweredFilePanels.h"
#include "testing/TempDir.h"

using namespace vantorel;
namespace fs = std::filesystem;

namespace {

// An analysis open in a real project window; alerts and save panels answered by the test.
struct GameDataExport : testing::Test {
    test::TempDir out;
    std::vector<QString> alerts;
    test::AnsweredFilePanels panels;
    // Both hooks are copied while the fixture is constructed, before SetUp replaces them, so
    // TearDown can restore the originals.
    std::function<int(const Alert&)> previousAlerts = Alerts::present;
    ExportSavePresenter previousPresenter = ExportManager::savePresenter;
    ProjectBundle bundle;

    void SetUp() override {
        QApplication::setQuitOnLastWindowClosed(false);
        Alerts::present = [this](const Alert& alert) {
            alerts.push_back(alert.title);
            return 0;
        };
        ExportManager::savePresenter = ShellMenuActions::presentExportSavePanel;
        auto made = ProjectManager::shared().createProject("Exports", "Basketball", std::nullopt);
        ASSERT_TRUE(made) << made.error().what();
        bundle = *made;
    }
    void TearDown() override {
        // A running export must end before the windows and the project bundle go away.
        ASSERT_TRUE(ExportManager::shared().waitForIdle());
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->parentWidget()) delete window;
        }
        // Runs pending deleteLater calls while the alert hook, which captures this fixture, is
        // still valid.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Alerts::present = previousAlerts;
        ExportManager::savePresenter = previousPresenter;
        QApplication::setQuitOnLastWindowClosed(true);
        std::error_code ignored;
        fs::remove_all(bundle.bundlePath, ignored);
        ProjectManager::shared().saveProjectRegistry({});
    }
    // Pumps events in slices of up to 20 ms for about 10 seconds; the condition is checked once
    // more at the end, so success in the last slice counts.
    static bool waitFor(const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
};

} // namespace

TEST_F(GameDataExport, ExportsTheCurrentGamesMomentsOnceAGameIsChosen) {
    WindowManager windows;
    ProjectWindow& window = windows.openProjectWindow(bundle.projectId);
    ContentView& content = window.content();
    ASSERT_TRUE(waitFor([&] { return content.navigationState().currentProject().has_value(); }));
    ProjectContext& context = content.context();

    // An analysis without a chosen game refuses.
    ShellMenuActions::exportGameData(GameDataFormat::csv, &context);
    EXPECT_EQ(alerts, std::vector<QString>{AppLanguage::string("No Project Open")});
    EXPECT_FALSE(ExportManager::shared().isExporting());

    auto& db = context.database();
    const auto game = db.createGame(bundle.projectId, "Game 1", 0, Date::now(), GameVideoMode::angles).value();
    const auto other = db.createGame(bundle.projectId, "Game 2", 1, Date::now(), GameVideoMode::angles).value();
    // The later moment is created first, so the expected rows show ordering by start time rather
    // than by insertion. Its note holds a comma to exercise quoting.
    ASSERT_TRUE(db.createTag("late", game, "Steal", 9000, 9500, std::nullopt, "tipped, then run").has_value());
    ASSERT_TRUE(db.createTag("early", game, "Block", 1000, 1800, std::nullopt, std::nullopt).has_value());
    // Belongs to the other game and must not appear in the file.
    ASSERT_TRUE(db.createTag("elsewhere", other, "Foul", 100, 200, std::nullopt, std::nullopt).has_value());
    content.navigationState().selectGame(db.getGame(game).value());
    ASSERT_TRUE(content.navigationState().currentGame().has_value());

    panels.answer = out / "game.csv";
    ShellMenuActions::exportGameData(GameDataFormat::csv, &context);
    ASSERT_TRUE(ExportManager::shared().waitForIdle());
    // One request in total also proves that the refused export never reached the save panel.
    ASSERT_EQ(panels.asked.size(), 1u);
    EXPECT_TRUE(panels.asked[0].saving);
    EXPECT_TRUE(panels.asked[0].proposedName.startsWith("Export_") && panels.asked[0].proposedName.endsWith(".csv"));
    EXPECT_FALSE(ExportManager::shared().progress().error);
    EXPECT_EQ(ExportManager::shared().lastOutputURL(), out / "game.csv");

    std::ifstream in(out / "game.csv");
    std::stringstream text;
    text << in.rdbuf();
    // Durations are in whole seconds: 1800 - 1000 = 800 ms prints as 0:00. A missing note becomes
    // an empty quoted field.
    EXPECT_EQ(text.str(), "Type,ID,Title/Category,Start (ms),End (ms),Duration,Tags/Notes\n"
                          "Moment,early,\"Block\",1000,1800,0:00,\"\"\n"
                          "Moment,late,\"Steal\",9000,9500,0:00,\"tipped, then run\"\n");
}
