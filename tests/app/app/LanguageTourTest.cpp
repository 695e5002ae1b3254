// Every screen of a project window, in French and Spanish, at the window's default size: what it
// shows is in that language, never the English a catalogue translates.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

#include "app/ContentView.h"
#include "app/ProjectWindow.h"
#include "app/RelaunchWindows.h"
#include "app/WindowManager.h"
#include "app/settings/SettingsWindow.h"
#include "database/DatabaseManager.h"
#include "project/ProjectManager.h"
#include "support/Date.h"
#include "services/AppLanguage.h"
#include "state/NavigationState.h"
#include "ui/Alerts.h"
#include "window/ProjectContext.h"

using namespace vantorel;
namespace fs = std::filesystem;

namespace {

// The texts a user reads in `root`: labels, buttons and the hints of empty fields that are on screen.
// Each with the widget that shows it ("QLabel#title"), for the failure message.
std::vector<std::pair<QString, QString>> visibleTexts(QWidget* root) {
    std::vector<std::pair<QString, QString>> texts;
    const auto where = [](const QWidget* w) {
        return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('#') + w->objectName();
    };
    const auto shown = [root](QWidget* w) { return w->isVisibleTo(root) && w->window()->isVisible(); };
    for (auto* label : root->findChildren<QLabel*>())
        if (shown(label) && label->textFormat() != Qt::RichText && !Qt::mightBeRichText(label->text()))
            texts.emplace_back(label->text(), where(label));
    for (auto* button : root->findChildren<QAbstractButton*>())
        if (shown(button)) texts.emplace_back(button->text(), where(button));
    for (auto* field : root->findChildren<QLineEdit*>())
        if (shown(field) && field->text().isEmpty()) texts.emplace_back(field->placeholderText(), where(field));
    // The cells of lists and tables: names held in data are shown in the chosen language too.
    for (auto* view : root->findChildren<QAbstractItemView*>()) {
        const QAbstractItemModel* model = view->model();
        if (!shown(view) || !model) continue;
        for (int row = 0; row < std::min(model->rowCount(), 50); ++row)
            for (int column = 0; column < model->columnCount(); ++column)
                texts.emplace_back(model->index(row, column).data(Qt::DisplayRole).toString(), where(view));
    }
    return texts;
}

// Key caps, shown in the shortcut lists as the keys are printed; each is also a word the
// catalogues translate elsewhere ("Home", the home screen).
const std::set<QString> kTourKeyCaps = {"Esc", "Home", "End"};

// The texts shown as they are in English although `locale`'s catalogues word them otherwise.
std::set<QString> englishLeft(QWidget* root, const std::string& locale) {
    std::set<QString> left;
    for (const auto& [text, shownBy] : visibleTexts(root)) {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty() || kTourKeyCaps.contains(trimmed)) continue;
        const std::string key = trimmed.toStdString();
        if (AppLanguage::lookup(key, locale) != key) left.insert(trimmed + QStringLiteral(" (") + shownBy + QLatin1Char(')'));
    }
    return left;
}

std::string joined(const std::set<QString>& texts) {
    std::string out;
    for (const QString& t : texts) out += (out.empty() ? "\"" : ", \"") + t.toStdString() + "\"";
    return out;
}

// An analysis with one game and a tagged moment, and a clean registry afterwards.
struct LanguageTour : testing::Test {
    std::vector<fs::path> made;
    std::function<int(const Alert&)> previousAlerts = Alerts::present;

    void SetUp() override {
        QApplication::setQuitOnLastWindowClosed(false);
        ProjectManager::shared().saveProjectRegistry({});
        Alerts::present = [](const Alert&) { return 0; };
    }
    void TearDown() override {
        std::vector<QPointer<QWidget>> windows;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (!window->parentWidget()) windows.emplace_back(window);
        for (auto& window : windows) delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QSettings().remove(AppLanguage::kSettingKey);
        QSettings().remove(RelaunchWindows::kSettingKey);
        Alerts::present = previousAlerts;
        QApplication::setQuitOnLastWindowClosed(true);
        std::error_code ignored;
        for (const auto& entry : ProjectManager::shared().readRegistry()) made.push_back(entry.bundlePath);
        for (const auto& path : made) fs::remove_all(path, ignored);
        ProjectManager::shared().saveProjectRegistry({});
    }

    ProjectBundle analysisWithAMoment() {
        auto bundle = ProjectManager::shared().createProject("Finals", "Basketball", std::nullopt);
        if (!bundle) throw std::runtime_error("could not make the analysis");
        made.push_back(bundle->bundlePath);
        return *bundle;
    }
};

TEST_F(LanguageTour, NoScreenShowsTheEnglishItsLanguageTranslates) {
    const auto bundle = analysisWithAMoment();
    const std::vector<AppScreen> screens = {AppScreen::velView,    AppScreen::tagging,  AppScreen::playback,
                                            AppScreen::notes,      AppScreen::playlist, AppScreen::annotation,
                                            AppScreen::moments,    AppScreen::sorter,   AppScreen::blueprints,
                                            AppScreen::templates,  AppScreen::rosterManagement};
    for (const char* language : {"french", "spanish"}) {
        const std::string locale = language == std::string("french") ? "fr" : "es";
        QSettings().setValue(AppLanguage::kSettingKey, language);
        AppLanguage::reloadCatalogues();
        WindowManager windows;
        ProjectWindow& window = windows.openProjectWindow(bundle.projectId);
        window.resize(ProjectWindow::kDefaultSize);
        ContentView& content = window.content();
        ASSERT_TRUE(QTest::qWaitFor([&] { return content.activeScreen() == AppScreen::velView; })) << language;
        DatabaseManager& db = content.context().database();
        if (db.getGames(bundle.projectId).value_or(std::vector<Game>{}).empty()) {
            const auto game = db.createGame(bundle.projectId, "Game 1", 0, Date::now(), GameVideoMode::angles).value();
            ASSERT_TRUE(db.createTag("shot", game, "Half Court Offence", 1000, 3000, std::nullopt, std::nullopt));
            ASSERT_TRUE(db.addLayer("shot", "Result", std::string("Made"), std::nullopt));
        }
        NavigationState& navigation = content.navigationState();
        navigation.selectGame(db.getGames(bundle.projectId).value().front());
        for (AppScreen screen : screens) {
            navigation.navigate(screen);
            ASSERT_EQ(content.activeScreen(), screen) << toString(screen);
            QWidget* view = content.builtView(screen);
            ASSERT_NE(view, nullptr) << toString(screen);
            QTest::qWait(150); // lets the screen read its data
            EXPECT_EQ(joined(englishLeft(&window, locale)), "") << language << " on " << toString(screen);
        }

        // The settings window, each tab.
        // The window owns it and takes it along when it closes.
        auto& settings = *new SettingsWindow(&window, nullptr, false);
        settings.show();
        for (SettingsTab tab : {SettingsTab::general, SettingsTab::appearance, SettingsTab::performance, SettingsTab::shortcuts}) {
            settings.selectTab(tab);
            QTest::qWait(50);
            EXPECT_EQ(joined(englishLeft(&settings, locale)), "") << language << " in the settings, " << toString(tab).toStdString();
        }
        settings.close();
    }
}

TEST_F(LanguageTour, ARelaunchOpensTheAnalysesThatWereOpenOnTheirScreens) {
    const auto bundle = analysisWithAMoment();
    QSettings stored;
    {
        WindowManager windows;
        ProjectWindow& window = windows.openProjectWindow(bundle.projectId);
        ContentView& content = window.content();
        ASSERT_TRUE(QTest::qWaitFor([&] { return content.activeScreen() == AppScreen::velView; }));
        content.navigationState().navigate(AppScreen::playback);
        ASSERT_EQ(content.activeScreen(), AppScreen::playback);
        // A window without an analysis has nothing to bring back.
        ProjectWindow& empty = windows.openProjectWindow(std::string("lobby:1"));
        ASSERT_TRUE(empty.isVisible());
        RelaunchWindows::store(RelaunchWindows::openNow(), stored);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const auto entries = RelaunchWindows::take(stored);
    ASSERT_EQ(entries, (std::vector<RelaunchWindows::Entry>{{bundle.projectId, AppScreen::playback}}));
    EXPECT_TRUE(RelaunchWindows::take(stored).empty()) << "only the start right after the relaunch reopens them";

    WindowManager windows;
    RelaunchWindows::reopen(entries, windows);
    ProjectWindow* reopened = windows.projectWindow(bundle.projectId);
    ASSERT_NE(reopened, nullptr);
    ContentView& content = reopened->content();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const auto& project = content.navigationState().currentProject();
        return project && project->id == bundle.projectId && content.activeScreen() == AppScreen::playback;
    })) << toString(content.activeScreen());
}

TEST_F(LanguageTour, StoredRelaunchEntriesSkipWhatCannotBeRead) {
    QSettings stored;
    stored.setValue(RelaunchWindows::kSettingKey,
                    QStringList{"A\tplayback", "no-screen", "\tnotes", "B\tsomewhere", "C\ttagging"});
    EXPECT_EQ(RelaunchWindows::take(stored), (std::vector<RelaunchWindows::Entry>{{"A", AppScreen::playback},
                                                                                  {"B", AppScreen::home},
                                                                                  {"C", AppScreen::tagging}}));
}

} // namespace
