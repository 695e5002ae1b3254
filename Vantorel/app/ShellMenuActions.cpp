/*
 * Carries out the menu commands that open, import and export projects, playlists and playbooks. A
 * table of small closures passes each command to a static function, which checks that the context,
 * playlist or playbook it needs is there, asks for a path where one is needed, and hands the work
 * to a manager, router or controller. Some panels answer through a callback, so what such a
 * callback needs later is either copied into it or held through a QPointer and tested again.
 * Others return the chosen path directly. A cancelled panel ends the command without a message.
 */
#include "app/ShellMenuActions.h"

#include <QApplication>
#include <QPointer>

#include "database/DatabaseManager.h"
#include "log/DiagnosticLog.h"
#include "engines/export/ExportManager.h"
#include "engines/playbook/PlaybookManager.h"
#include "screens/playbook/PlaybookWindowController.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/playlist/PlaylistFileExporter.h"
#include "engines/playlist/PlaylistManager.h"
#include "playlist/PlaylistFileManifest.h"
#include "window/PlaylistFileImportRun.h"
#include "window/ProjectContext.h"
#include "window/ProjectOpenRouter.h"
#include "ui/Alerts.h"
#include "screens/shell/MainNavigationBar.h"
#include "services/AppLanguage.h"
#include "state/NavigationState.h"
#include "ui/ToastManager.h"

namespace vantorel {

namespace {

// Finds the context whose window is exactly this one; a child widget would not match. With no
// match the active context is used, so the result can belong to another window, or be null when
// none is active.
ProjectContext* contextOf(QWidget* window) {
    for (const auto& [id, context] : ProjectContext::registry())
        if (context->window == window) return context;
    return ProjectContext::active();
}

// A null context and a context whose window has been destroyed are treated alike: the active
// window stands in. That can be null too, so callers must accept having no parent window.
QWidget* windowOf(ProjectContext* context) {
    QWidget* window = context ? context->window.data() : nullptr;
    return window ? window : QApplication::activeWindow();
}

} // namespace

// The closures capture nothing, so the table does not depend on the state at the time it is built.
// Hooks and shared controllers are looked up when a command runs.
AppMenuActions ShellMenuActions::table() {
    AppMenuActions actions;
    // The picker takes a window rather than a context, and the context is looked up again from
    // that window once the user has answered.
    actions.openAnalysisPicker = [](ProjectContext* context) { openAnalysisPicker(windowOf(context)); };
    actions.showProjectInFinder = [](ProjectContext* context) { showProjectInFolder(context); };
    actions.importFromSportscode = [](ProjectContext* context) {
        runImport(ProjectImportExport::ImportRequest::sportscodeXML(), context);
    };
    actions.importGenericAnalysis = [](const std::vector<std::string>& contentTypes, const std::string& formatName,
                                       ProjectContext* context) {
        const QString name = QString::fromStdString(formatName);
        // The desktop knows files by pattern: a JSON import reads .json, any other named format
        // plain text files.
        const bool json = std::ranges::find(contentTypes, "public.json") != contentTypes.end();
        // For a format named “Stats”, the filter reads “Stats (*.json)” when the content types
        // include public.json, and “Stats (*.csv *.txt)” otherwise, also when the list is empty.
        const QStringList filters{json ? name + QStringLiteral(" (*.json)") : name + QStringLiteral(" (*.csv *.txt)")};
        runImport(ProjectImportExport::ImportRequest::namedFile(name, filters), context);
    };
    actions.importSynergyFolder = [](ProjectContext* context) {
        runImport(ProjectImportExport::ImportRequest::synergyFolder(), context);
    };
    actions.exportToSportscode = [](ProjectContext* context) { exportToSportscode(context); };
    actions.exportGameData = [](GameDataFormat format, ProjectContext* context) { exportGameData(format, context); };
    actions.importReferencePlaylist = [] { importReferencePlaylist(); };
    actions.importStandalonePlaylist = [] { importStandalonePlaylist(); };
    actions.newLiveCapture = [] {
        // The hook is empty until the window manager installs it, and calling an empty
        // std::function throws, hence the test. Until then the command does nothing.
        if (MainNavigationBar::openLiveCaptureStudio) MainNavigationBar::openLiveCaptureStudio();
    };
    actions.importPlaylistFile = [](ProjectContext* context) { importPlaylistFile(context); };
    actions.exportCurrentPlaylist = [](PlaylistManager* manager) { exportCurrentPlaylist(manager); };
    actions.createNewPlaybook = [] { PlaybookController::shared().createNewPlaybook(); };
    actions.openPlaybook = [] { openPlaybook(); };
    return actions;
}

void ShellMenuActions::openAnalysisPicker(QWidget* window) {
    FilePanel panel;
    panel.message = AppLanguage::string("Select a Vantorel project to open");
    panel.prompt = AppLanguage::string("Open");
    panel.choosesFiles = false;
    panel.choosesDirectories = true;
    panel.parent = window;
    QPointer<QWidget> asking(window);
    FilePanels::present(panel, [asking](std::optional<std::filesystem::path> url) {
        if (!url) return;
        if (ProjectOpenRouter::activateApplication) ProjectOpenRouter::activateApplication();
        // The context is resolved now, not when the panel was opened, so it reflects the registry
        // at the time of the answer. If the asking window has closed meanwhile, or there was none,
        // null is passed; a dead window must not reach contextOf, whose fallback would pick the
        // active context instead.
        ProjectOpenRouter::handleOpenedURL(*url, asking ? contextOf(asking) : nullptr);
    });
}

void ShellMenuActions::showProjectInFolder(ProjectContext* context) {
    // A context that has no bundle is passed over silently, like a missing context.
    if (context && context->projectBundle()) ProjectImportExport::showInFolder(context->projectBundle()->bundlePath);
}

void ShellMenuActions::runImport(const ProjectImportExport::ImportRequest& request, ProjectContext* context) {
    if (context) {
        context->importExport().beginImport(request);
        return;
    }
    // The title and the message come from the request, so a new kind of import must bring its own
    // wording for the case without a project. There is no context to supply a parent, so the
    // active window is used.
    Alerts::tell(request.resultTitle, request.noProjectMessage, Alert::Style::informational,
                 QApplication::activeWindow());
}

void ShellMenuActions::exportToSportscode(ProjectContext* context) {
    if (context) {
        context->importExport().exportToSportscode();
        return;
    }
    DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app, "No project or game open for export");
}

void ShellMenuActions::exportGameData(GameDataFormat format, ProjectContext* context) {
    const NavigationState* navigation = context ? NavigationState::of(context->navigationState()) : nullptr;
    // The order of the tests matters: a null context gives null navigation, which stops the later
    // calls. Past this guard the context is known to be non-null, and the code below dereferences
    // it without asking again.
    if (!navigation || !navigation->currentProject() || !navigation->currentGame()) {
        Alerts::tell(AppLanguage::string("No Project Open"),
                     AppLanguage::string("Please open a project and game first before exporting."),
                     Alert::Style::informational, windowOf(context));
        return;
    }
    std::vector<Moment> moments = context->database().getMoments(navigation->currentGame()->id);
    ExportOptions options;
    // Only csv is matched by name; every other value of the format becomes JSON, so a format added
    // later would be written as JSON until it gets a case here.
    options.format = format == GameDataFormat::csv ? VideoExportFormat::csv : VideoExportFormat::json;
    options.content = ExportContent::allMoments;
    const ProjectSource source{&context->database(), context->projectBundle(), std::nullopt};
    auto& manager = ExportManager::shared();
    // The job owns its options, its moments and the project id, so it does not depend on this
    // function's locals or on which project the window shows when it runs. The moments are moved
    // in and must not be used here afterwards.
    manager.begin([&manager, options, moments = std::move(moments), projectId = navigation->currentProject()->id,
                   source] { manager.runExport(options, {}, moments, std::nullopt, projectId, source); });
}

void ShellMenuActions::presentExportSavePanel(const ExportSaveRequest& request,
                                              std::function<void(std::optional<std::filesystem::path>)> done) {
    FilePanel panel;
    panel.saving = true;
    // With directory “/exports” and name “clips.csv” the panel is offered “/exports/clips.csv”;
    // without a directory just “clips.csv”.
    const auto proposed = request.directory ? *request.directory / request.proposedName
                                            : std::filesystem::path(request.proposedName);
    panel.proposedName = QString::fromStdString(proposed.string());
    if (!request.nameFilter.empty()) panel.nameFilters = {QString::fromStdString(request.nameFilter)};
    // Choosing a folder overrides the saving mode set above, so this block has to come after it.
    if (request.choosesFolder) {
        panel.saving = false;
        panel.choosesFiles = false;
        panel.choosesDirectories = true;
    }
    panel.parent = QApplication::activeWindow();
    FilePanels::present(panel, std::move(done));
}

void ShellMenuActions::exportCurrentPlaylist(PlaylistManager* manager) {
    QWidget* window = QApplication::activeWindow();
    // A missing manager and a manager without a current playlist both give an empty optional, so
    // one message covers both. The optional is a separate copy that the panel's callback can take
    // along.
    const std::optional<Playlist> playlist = manager ? manager->currentPlaylist.get() : std::nullopt;
    if (!playlist) {
        Alerts::tell(AppLanguage::string("No Playlist Active"),
                     AppLanguage::string("Please open a playlist first before exporting."), Alert::Style::informational,
                     window);
        return;
    }
    FilePanel panel;
    panel.message = AppLanguage::string("Export playlist as Vantorel Playlist file");
    panel.nameFieldLabel = AppLanguage::string("Export As:");
    panel.saving = true;
    panel.choosesFiles = true;
    // A slash cannot be part of a file name here; the name proposed keeps the rest of the title.
    QString proposed = QString::fromStdString(playlist->name);
    // A playlist called “Home/Away” is proposed as “Home-Away”, followed by a dot and the
    // extension.
    proposed.replace(QLatin1Char('/'), QLatin1Char('-'));
    panel.proposedName = proposed + QLatin1Char('.') + QString::fromLatin1(PlaylistFileManifest::kExtension);
    panel.defaultSuffix = QString::fromLatin1(PlaylistFileManifest::kExtension);
    panel.nameFilters = {AppLanguage::string("Vantorel Playlist") + QStringLiteral(" (*.vantorel-playlist)")};
    panel.parent = window;
    // The panel answers later: the manager may be gone by then, and the playlist it showed is the one
    // the user asked to export.
    QPointer<PlaylistManager> asked(manager);
    FilePanels::present(panel, [asked, playlist = *playlist, window = QPointer<QWidget>(window)](
                                   std::optional<std::filesystem::path> url) {
        if (!url || !asked) return;
        const ProjectSource source{&asked->database(), asked->bundle(), std::nullopt};
        // Stays empty on success. The exporter reports trouble by throwing: the raw text goes to
        // the log, the worded message to the user.
        std::optional<std::string> failure;
        try {
            PlaylistFileExporter::exportReference(playlist, asked->enrichedClips.get(),
                                                  asked->originalMomentNumbers.get(), asked->customItems.get(),
                                                  playlist.projectId, source, *url);
        } catch (const std::exception& error) {
            DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::playlist,
                               std::string("playlist file export failed: ") + error.what());
            failure = AppLanguage::message(error);
        }
        // The result is shown from a later turn of the event loop, after the panel's callback has
        // returned. Everything the message needs is therefore captured by value, and the window
        // through a QPointer that turns null if it closes first.
        QMetaObject::invokeMethod(
            qApp, [failure, name = playlist.name, file = *url, window] {
                if (failure) {
                    Alerts::tell(AppLanguage::string("Export Failed"), QString::fromStdString(*failure),
                                 Alert::Style::warning, window);
                    return;
                }
                Alert done;
                done.title = AppLanguage::string("Playlist Exported");
                done.text = AppLanguage::string("The playlist “%@” has been exported.", std::nullopt, {name});
                done.buttons = {AppLanguage::string("Show in Folder"), AppLanguage::string("OK")};
                done.defaultButton = 1; // Return only closes the message
                done.parent = window;
                // The answer is the index of the button: 0 is “Show in Folder”, 1 is “OK”.
                // Reordering the buttons means changing this test and the default button with
                // them.
                if (Alerts::present(done) == 0) ProjectImportExport::showInFolder(file);
            },
            Qt::QueuedConnection);
    });
}

void ShellMenuActions::importReferencePlaylist() {
    // The manifest serves as the sign that a playbook is open.
    if (PlaybookManager::shared().manifest()) {
        if (const auto file = ProjectOpenRouter::openPlaylistFilePanel()) ProjectOpenRouter::openPlaylistOrPlaybookFile(*file);
        return;
    }
    Alert alert;
    alert.title = AppLanguage::string("No Playbook Open");
    alert.text = AppLanguage::string(
        "Please open or create a Playbook first. A Reference Playlist imports its metadata structure into the active Playbook.");
    alert.buttons = {AppLanguage::string("Open Playbook"), AppLanguage::string("Cancel")};
    alert.parent = QApplication::activeWindow();
    // This only opens a playbook. The import is not resumed afterwards; the user chooses the
    // command again.
    if (Alerts::present(alert) == 0) openPlaybook();
}

void ShellMenuActions::importStandalonePlaylist() {
    const auto file = ProjectOpenRouter::openPlaylistFilePanel();
    if (!file) return;
    // The panel picks files: a bundle folder is chosen by the manifest inside it.
    const auto from = file->filename() == PlaylistFileManifest::kManifestName ? file->parent_path() : *file;
    QString failure;
    if (PlaybookController::shared().openPlaylistFileInNewWindow(from, &failure)) return;
    // A reason given by the controller is shown as it is; when it leaves the text empty, a general
    // message names the chosen file or folder.
    Alerts::tell(AppLanguage::string("Couldn't Open"),
                 !failure.isEmpty() ? failure
                                    : AppLanguage::string("“%@” is not a Vantorel playlist.", std::nullopt,
                                                          {from.filename().string()}),
                 Alert::Style::warning, QApplication::activeWindow());
}

void ShellMenuActions::openPlaybook() {
    if (const auto url = ProjectOpenRouter::openPlaybookPanel()) PlaybookController::shared().openPlaybook(*url);
}

void ShellMenuActions::importPlaylistFile(ProjectContext* context) {
    const NavigationState* navigation = context ? NavigationState::of(context->navigationState()) : nullptr;
    // Without an open project this returns silently, unlike the game data export, which shows a
    // message.
    if (!navigation || !navigation->currentProject()) return;
    FilePanel panel;
    panel.message = AppLanguage::string("Select a .vantorel-playlist file to import");
    // The file panel picks files only: a bundle folder is chosen by the manifest inside it.
    panel.nameFilters = {AppLanguage::string("Vantorel Playlist") + QStringLiteral(" (*.vantorel-playlist *.json)")};
    panel.parent = windowOf(context);
    QPointer<ProjectContext> asked(context);
    // The project id is fixed when the panel opens, so the import goes to the project the user
    // started from even if the window shows another by the time of the answer. If the context is
    // gone by then, nothing is imported.
    FilePanels::present(panel, [asked, projectId = navigation->currentProject()->id](
                                   std::optional<std::filesystem::path> url) {
        if (url && asked) PlaylistFileImportRun::start(*url, projectId, *asked);
    });
}

} // namespace vantorel
