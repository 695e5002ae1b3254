// A project window's settings open over that window, from its toolbar and from the menus, and
// their Shortcuts tab knows the hotkeys of the blueprint the window tags with.
#include <filesystem>
#include <stdexcept>
#include <string>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app/ContentView.h"
#include "app/ProjectWindow.h"
#include "app/WindowManager.h"
#include "app/commands/VantorelCommands.h"
#include "app/settings/GeneralSettings.h"
#include "app/settings/KeyboardShortcutsSettings.h"
#include "app/settings/SettingsPresentation.h"
#include "app/settings/SettingsWindow.h"
#include "app/settings/ShortcutRecorderField.h"
#include "database/DatabaseManager.h"
#include "engines/blueprints/ProjectBlueprint.h"
#include "keys/KeyChord.h"
#include "keys/ShortcutStore.h"
#include "project/ProjectManager.h"
#include "state/NavigationState.h"
#include "ui/Alerts.h"
#include "window/ProjectContext.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

struct ProjectWindowSettings : ::testing::Test {
    decltype(Alerts::present) previousAlerts = Alerts::present;
    fs::path made;

    void SetUp() override {
        QApplication::setQuitOnLastWindowClosed(false);
        ProjectManager::shared().saveProjectRegistry({});
        Alerts::present = [](const Alert&) { return 0; };
        ShortcutStore::shared().resetAll();
    }
    void TearDown() override {
        ShortcutStore::shared().resetAll();
        Alerts::present = previousAlerts;
        QApplication::setQuitOnLastWindowClosed(true);
        // A window still going away saves into its analysis as it goes: let it, then remove the
        // analysis, so that the next test finds its name free.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        DatabaseManager::queue().sync([] {});
        std::error_code ignored;
        if (!made.empty()) fs::remove_all(made, ignored);
        ProjectManager::shared().saveProjectRegistry({});
    }
    // The analysis "Finals", removed again after the test.
    ProjectBundle makeFinals() {
        auto bundle = ProjectManager::shared().createProject("Finals", "Basketball", std::nullopt);
        if (!bundle) throw std::runtime_error("could not make the analysis Finals");
        made = bundle->bundlePath;
        return *bundle;
    }
};

TEST_F(ProjectWindowSettings, RecordingAKeyABlueprintButtonHoldsShowsTheClashNotice) {
    const ProjectBundle finals = makeFinals();
    const ProjectBundle* bundle = &finals;
    WindowManager windows;
    ProjectWindow& window = windows.openProjectWindow(bundle->projectId);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.content().activeScreen() == AppScreen::velView; }, 30000));
    // The tagging screen gives a new analysis the sport's default blueprint.
    window.content().navigationState().navigate(AppScreen::moments);
    ProjectBlueprint& blueprint = window.content().context().projectBlueprint();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !blueprint.hotkeyBindings().empty(); }, 10000));
    const auto [button, hotkey] = blueprint.hotkeyBindings().front();
    ASSERT_EQ(hotkey.size(), 1u);

    // The toolbar's button opens the window's own settings, over the window.
    auto* gear = window.findChild<QToolButton*>("settingsButton");
    ASSERT_NE(gear, nullptr);
    gear->click();
    ASSERT_TRUE(window.settings().isPresented());
    EXPECT_EQ(window.settings().window()->parentWidget(), &window);
    window.settings().dismiss();

    // Help › Keyboard Shortcuts reaches the same settings through what the window publishes.
    ASSERT_TRUE(VantorelCommands::openSettings(window.focusedValues(), SettingsTab::shortcuts));
    SettingsWindow* settings = window.settings().window();
    ASSERT_NE(settings, nullptr);
    auto* shortcuts = qobject_cast<KeyboardShortcutsSettings*>(settings->tabContent());
    ASSERT_NE(shortcuts, nullptr);
    settings->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings));

    shortcuts->begin(KeyAction::mute);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shortcuts->recordingField() && shortcuts->recordingField()->hasFocus(); }, 10000));
    const auto letter = static_cast<Qt::Key>(Qt::Key_A + (std::toupper(hotkey[0]) - 'A'));
    QTest::keyClick(shortcuts->recordingField(), letter);
    QTest::qWait(1);
    EXPECT_EQ(ShortcutStore::shared().keymap().displayText(KeyAction::mute), hotkey);
    QLabel* notice = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (notice = shortcuts->findChild<QLabel*>("notice")) != nullptr; }, 5000));
    EXPECT_TRUE(notice->text().contains(QString::fromStdString(button))) << notice->text().toStdString();
    EXPECT_TRUE(notice->text().contains("the button takes priority")) << notice->text().toStdString();
    window.settings().dismiss();
}

// Settings › General of a project window offers Clear All Data: once confirmed, every analysis
// (its game row with it) is gone and the window is back on its home screen with the settings closed.
TEST_F(ProjectWindowSettings, ClearAllDataFromTheWindowsSettingsRemovesTheAnalysesAndGoesHome) {
    const ProjectBundle finals = makeFinals();
    const ProjectBundle* bundle = &finals;
    WindowManager windows;
    ProjectWindow& window = windows.openProjectWindow(bundle->projectId);
    ContentView& content = window.content();
    ASSERT_TRUE(QTest::qWaitFor([&] { return content.activeScreen() == AppScreen::velView; }, 30000));

    std::vector<QString> asked;
    Alerts::present = [&](const Alert& alert) {
        asked.push_back(alert.title);
        return static_cast<int>(alert.buttons.indexOf(QStringLiteral("Clear All")));
    };
    window.settings().present(SettingsTab::general);
    auto* general = qobject_cast<GeneralSettings*>(window.settings().window()->tabContent());
    ASSERT_NE(general, nullptr);
    auto* clearAll = general->findChild<QPushButton*>("clearAllData");
    ASSERT_NE(clearAll, nullptr) << "the project window's settings have the Data Management section";
    clearAll->click();
    EXPECT_EQ(asked, std::vector<QString>{QStringLiteral("Clear All Project Data")});
    EXPECT_EQ(general->clearDataResultLabel()->text(), QStringLiteral("Cleared 1 records and 1 projects"));
    EXPECT_FALSE(fs::exists(bundle->bundlePath));
    EXPECT_FALSE(content.navigationState().currentProjectId());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.settings().isPresented(); }, 10000));
    EXPECT_EQ(content.activeScreen(), AppScreen::home);
}

} // namespace
} // namespace vantorel
