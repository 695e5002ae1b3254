#include "app/Application.h"

#include <QApplication>
#include <QPointer>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include "app/AccountSetup.h"
#include "app/AppDelegate.h"
#include "app/AudienceDisplaySetup.h"
#include "app/LiveCaptureHandOff.h"
#include "app/LiveCaptureHooks.h"
#include "app/PromptGuardHooks.h"
#include "app/OutsideClickFocus.h"
#include "ui/WheelScrollsThePage.h"
#include "ui/WindowFramesFit.h"
#include "app/ShellLog.h"
#include "app/RelaunchWindows.h"
#include "app/WelcomeWindow.h"
#include "app/WindowManager.h"
#include "app/ContentView.h"
#include "app/ProjectWindow.h"
#include "engines/configuration/ProjectConfigurationModel.h"
#include "engines/export/ExportManager.h"
#include "app/settings/PerformanceSettings.h"
#include "engines/export/FrameExtractor.h"
#include "engines/live/StandaloneSessionDatabase.h"
#include "engines/playbook/PlaybookManager.h"
#include "screens/playbook/PlaybookWindowController.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "screens/blueprints/ButtonFaces.h"
#include "screens/blueprints/LayerHierarchyMenu.h"
#include "screens/playlists/TimelinePlaylistRoute.h"
#include "screens/configuration/ProjectConfigurationView.h"
#include "state/NavigationState.h"
#include "state/WindowState.h"
#include "app/ShellMenuActions.h"
#include "app/commands/MenuBar.h"
#include "app/settings/SettingsPresentation.h"
#include "keys/KeyDispatcher.h"
#include "window/ProjectContext.h"
#include "window/ProjectOpenRouter.h"
#include "diagnostics/AppUpdateChecker.h"
#include "diagnostics/CrashSentinel.h"
#include "diagnostics/DiagnosticsLaunch.h"
#include "log/DiagnosticLog.h"
#include "log/LogFileWriter.h"
#include "diagnostics/WebEndpoints.h"
#include "platform/media/DesktopMediaTypes.h"
#include "container/ContainerBackup.h"
#include "container/LegacyDataSentinel.h"
#include "services/AppContainer.h"
#include "database/DatabaseManager.h"
#include "engines/roster/AppTeams.h"
#include "screens/video/FootageStage.h"
#include "screens/voice/StageVoiceOverPlayer.h"
#include "teams/GlobalTeamsManager.h"
#include "teams/TeamsAnalysisRoster.h"
#include "project/ProjectManager.h"
#include "screens/import/ImportFlow.h"
#include "records/Localized.h"
#include "services/AppLanguage.h"
#include "services/SettingsManager.h"
#include "support/Leftovers.h"
#include "ui/ThemeInputs.h"
#include "ui/ThemeManager.h"

// Resources compiled into a static library are registered by hand.
static void registerCompiledResources() { Q_INIT_RESOURCE(resources); }

namespace vantorel {

namespace {

// The application-wide teams database lives in the container; the readers of rosters below the
// teams area reach it through their hooks.
void installRosterHooks() {
    DatabaseManager::teamPlayers = [] {
        auto& teams = appTeams();
        return teams.players(teams.getTeams());
    };
    static TeamsAnalysisRoster analysisRoster(appTeams());
    ImportFlow::roster = &analysisRoster;
}

// A clip's voice note plays over the single-footage stages of the playlist screen and playbooks.
void installVoiceOver() {
    video::FootageStageBase::makeVoiceOver = [](const StageVoiceArm& arm, const std::filesystem::path& file,
                                                VoiceOverPicture& picture) -> std::unique_ptr<StageVoiceOver> {
        return StageVoiceOverPlayer::make(arm, file, picture);
    };
}

} // namespace

namespace {
constexpr int kRecentProjectsLimit = 10;
}

void Application::configureIdentity() {
    registerCompiledResources();
    QCoreApplication::setOrganizationName("Vantorel");
    QCoreApplication::setApplicationName("Vantorel");
    QCoreApplication::setApplicationVersion(VANTOREL_VERSION);
    QGuiApplication::setDesktopFileName("vantorel");
}

Application::LaunchSteps Application::LaunchSteps::standard() {
    LaunchSteps steps;
    steps.startUpdateChecker = [] { AppUpdateChecker::shared(); };
    steps.applyLanguage = [] {
        QSettings settings;
        AppLanguage::applyAtLaunch(settings);
        AppLanguage::installQtTranslations(AppLanguage::currentLocale());
    };
    steps.captureStandardOutput = [] { LogFileWriter::captureStandardStreams(); };
    // Movies' ".partial" files and export work folders the ledger noted, and the databases of
    // capture-studio sessions whose takes became analyses. The application runs once per user,
    // so nothing noted belongs to a run still going.
    steps.sweepLeftovers = [] {
        if (const auto container = AppContainer::directory()) Leftovers::setLedgerFolder(*container / "in-progress");
        const size_t files = Leftovers::sweep();
        const size_t sessions = StandaloneSessionDatabase::sweepFinished(StandaloneSessionDatabase::defaultRoot());
        if (files + sessions > 0)
            ShellLog::log(DiagnosticSeverity::info, "launch: removed " + std::to_string(files) +
                                                        " unfinished export files and " + std::to_string(sessions) +
                                                        " finished studio sessions");
    };
    steps.installCrashSentinel = [] { CrashSentinel::shared().installAtLaunch(); };
    steps.installCoreHooks = [] {
        installCoreLogHooks();
        DesktopMediaTypes::install();
        installRosterHooks();
        installVoiceOver();
        // Screens that come before the playlist screens reach them through hooks.
        installTimelinePlaylistRoute();
        LayerHierarchyMenu::installTimelineRoute();
        // The engines lay buttons out by the width the canvases draw them at.
        ButtonFace::measureLayoutWidths();
    };
    steps.installKeyMonitor = [] {
        if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
            KeyDispatcher::install(*application);
        installAudienceDisplay();
    };
    steps.createTheme = [] {
        // The kit reads the theme keys from the user defaults; the settings tell it when they change.
        static bool connected = false;
        if (!std::exchange(connected, true))
            QObject::connect(&SettingsManager::shared(), &SettingsManager::themeInputsChanged, qApp, [] {
                if (auto* inputs = dynamic_cast<SettingsThemeInputs*>(&ThemeInputSource::shared())) inputs->reload();
            });
        ThemeManager::shared();
    };
    // Tips keep their own state; the hourly frequency is part of their rule.
    steps.configureTips = [] {};
    steps.logLaunch = [] {
        ShellLog::log(DiagnosticSeverity::info, launchLine(VANTOREL_VERSION));
        ShellLog::log(DiagnosticSeverity::info, "backend: " + WebEndpoints::apiBase());
        const auto resources = Localized::resourcesDirectory();
        std::error_code error;
        if (std::filesystem::is_directory(resources / "l10n" / "app" / "en", error))
            ShellLog::log(DiagnosticSeverity::info, "resources: " + resources.string());
        else
            ShellLog::log(DiagnosticSeverity::warning, "translation catalogues not found in " + resources.string() +
                                                           ": every text shows in English");
    };
    steps.backupAndReportLegacyData = [] {
        // On a worker: a large database must not hold up the first window.
        const auto container = AppContainer::directory();
        (void)QtConcurrent::run([container] {
            ContainerBackup::runAtLaunch(container);
            LegacyDataSentinel::reportAtLaunch(container);
        });
    };
    steps.migrateLegacyProjects = [] { ProjectManager::shared().migrateAllLegacyProjects(); };
    steps.restoreAccount = [] { AccountSetup::install(); };
    return steps;
}

std::string Application::launchLine(const char* version) {
    return std::string("app launched (v") + (version && *version ? version : "?") + ")";
}

Application::Application() : windows_(std::make_unique<WindowManager>()) {
    windows_->installHooks();
    ImportFlow::install();
    ExportManager::savePresenter = ShellMenuActions::presentExportSavePanel;
    // Made now, so that the settings' Clear Cache always reaches it and its size shows there.
    FrameCacheManager::shared();
    PerformanceSettings::frameCacheUsage() = [] {
        const FrameCacheManager& cache = FrameCacheManager::shared();
        return std::pair{cache.currentFrameCacheSize(), cache.currentThumbnailCacheSize()};
    };
    PerformanceSettings::frameCacheChanged() = [](QObject* receiver, std::function<void()> changed) {
        QObject::connect(&FrameCacheManager::shared(), &FrameCacheManager::countsChanged, receiver, std::move(changed));
    };
    // Quitting asks about every open playbook with unsaved changes first.
    AppDelegate::settlePlaybooksBeforeQuit = [] {
        PlaybookController& playbooks = PlaybookController::shared();
        for (PlaybookManager* manager : playbooks.openManagers())
            if (!playbooks.confirmClosing(*manager)) return false;
        return true;
    };
    AppDelegate::flushPendingPlaybookDrawings = [] {
        PlaybookDrawings::flushDrawingsOfOpenPlaybooks(PlaybookController::shared().openManagers());
    };
    OutsideClickFocus::install();
    WheelScrollsThePage::install();
    WindowFramesFit::install();
    installMenuActions();
}

Application::~Application() {
    if (SettingsPresentation::application() == welcomeSettings_.get()) SettingsPresentation::setApplication(nullptr);
}

void Application::installMenuActions() {
    AppMenuActions actions = ShellMenuActions::table();
    actions.openRecent = [this](const std::string& projectId) {
        if (ProjectOpenRouter::activateApplication) ProjectOpenRouter::activateApplication();
        windows_->openProjectWindow(projectId);
        windows_->dismissWelcome();
    };
    // Open Recent lists the ten analyses opened last, read at start-up and again whenever a
    // project window is made (reading them loads their thumbnails, too slow for each opening of
    // the menu).
    auto recent = std::make_shared<std::vector<std::pair<std::string, std::string>>>();
    actions.recentProjects = [recent] { return *recent; };
    const auto readRecent = [recent] {
        ProjectManager::shared().listProjectsAsync(kRecentProjectsLimit, [recent](std::vector<AnalysisProject> projects) {
            recent->clear();
            for (const auto& project : projects) recent->emplace_back(project.id, project.title);
        });
    };
    windows_->projectWindowMade = readRecent;
    readRecent();
    MenuBar::setCommands(VantorelCommands(std::move(actions)));
    ProjectWindow::showConfiguration = [](ContentView& content) {
        ProjectContext& context = content.context();
        const auto& project = content.navigationState().currentProject();
        if (!project || project->id != context.id()) return;
        QPointer<ProjectContext> weakContext(&context);
        ProjectConfigurationModel model(context.database(), context.id(),
                                        [weakContext]() -> std::optional<ProjectBundle> {
                                            return weakContext ? weakContext->projectBundle() : std::nullopt;
                                        },
                                        &content.windowState().undoStack(), AppLanguage::currentLocale());
        ProjectConfigurationView sheet(model, project->name, content.window());
        sheet.exec();
        // Games, videos and angles may have changed under every screen.
        content.navigationState().loadGamesForCurrentProject();
        content.navigationState().requestRefresh();
    };
    // Project windows without settings of their own open the application's.
    ProjectWindow::showSettings = [](QWidget*) {
        if (auto* settings = SettingsPresentation::application()) settings->present(SettingsTab::general);
    };
}

namespace {
// Whether a launch has run the once-per-process steps already.
bool& launchedOnce() {
    static bool launched = false;
    return launched;
}
} // namespace

void Application::forgetEarlierLaunches() { launchedOnce() = false; }

void Application::launch(const LaunchSteps& steps) {
    const bool first = !std::exchange(launchedOnce(), true);
    const auto run = [](const std::function<void()>& step) {
        if (step) step();
    };
    run(steps.startUpdateChecker);
    run(steps.applyLanguage);
    if (first) run(steps.captureStandardOutput);
    run(steps.installCrashSentinel);
    run(steps.installCoreHooks);
    run(steps.installKeyMonitor);
    run(steps.createTheme);
    run(steps.configureTips);
    run(steps.logLaunch);
    if (first) run(steps.backupAndReportLegacyData);
    run(steps.migrateLegacyProjects);
    if (first) run(steps.restoreAccount);
    if (first) run(steps.sweepLeftovers);
    LiveCaptureHandOff::install();
    LiveCaptureHooks::install();
    PromptGuardHooks::install();
}

void Application::showWelcome() {
    WelcomeWindow& welcome = windows_->showWelcome();
    if (welcomeSettingsOwner_ == &welcome) return;
    // The Welcome window's settings offer no clearing of data; windows without settings of their
    // own open these.
    welcomeSettings_ = std::make_unique<SettingsPresentation>(&welcome, false);
    SettingsPresentation::setApplication(welcomeSettings_.get());
    MenuBar::attach(&welcome);
    welcomeSettingsOwner_ = &welcome;
}

WelcomeWindow* Application::welcomeWindow() const { return windows_->welcome(); }

void Application::reopenAfterRelaunch() {
    QSettings settings;
    const auto entries = RelaunchWindows::take(settings);
    if (entries.empty()) return;
    RelaunchWindows::reopen(entries, *windows_);
    windows_->dismissWelcome();
}

void Application::openFromOutside(const QStringList& items) {
    if (items.isEmpty()) {
        showWelcome();
        return;
    }
    AppDelegate::open(items);
}

QStringList itemsFromArguments(const QStringList& arguments) {
    QStringList items;
    bool onlyFiles = false; // after "--" every argument is a file, whatever it looks like
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!onlyFiles && argument == QStringLiteral("--")) {
            onlyFiles = true;
            continue;
        }
        if (!onlyFiles && argument.startsWith(u'-')) continue;
        if (argument.startsWith(QStringLiteral("vantorel:"), Qt::CaseInsensitive))
            items.append(argument);
        else if (argument.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) // the desktop's %U
            items.append(QUrl(argument).toLocalFile());
        else
            items.append(QFileInfo(argument).absoluteFilePath());
    }
    return items;
}

} // namespace vantorel
