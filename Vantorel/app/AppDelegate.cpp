/*
 * Decides where documents and links from outside go, and whether the application may quit. open
 * sends sign-in links to their callback and passes everything else to ProjectOpenRouter, at once
 * or through its pending queue, as canDeliverLive allows. Quitting has two phases: shouldTerminate
 * asks and can still refuse, while willTerminate saves, checkpoints and starts a requested
 * relaunch with no way back. requestQuit enters the first phase, as does mayEndSession when it may
 * ask; stopRunningJobs serves both.
 */
#include "app/AppDelegate.h"

#include <QApplication>
#include <QMainWindow>
#include <QSettings>
#include <QTimer>
#include <QWidget>

#include "app/AppRelaunch.h"
#include "app/InstallLocation.h"
#include "app/ShellLog.h"
#include "database/DatabaseManager.h"
#include "diagnostics/DiagnosticsLaunch.h"
#include "engines/live/StandaloneSessionDatabase.h"
#include "screens/capturestudio/StudioTakeSaving.h"
#include "engines/export/ExportManager.h"
#include "window/PlaylistFileImportRun.h"
#include "window/ProjectContext.h"
#include "project/ProjectManager.h"
#include "window/ProjectOpenRouter.h"
#include "ui/Alerts.h"
#include "services/AppLanguage.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

bool isSignInCallback(const QUrl& url) { return url.scheme() == "vantorel" && url.host() == "auth"; }

// Hidden windows count too, tooltips and popups don't. The number only feeds log lines.
int applicationWindowCount() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isWindow() && widget->windowType() != Qt::ToolTip && widget->windowType() != Qt::Popup) ++count;
    return count;
}

// Text for a user's item: a link of our scheme, or a file path.
QUrl asUrl(const QString& item) {
    if (item.startsWith(QStringLiteral("vantorel:"), Qt::CaseInsensitive)) return QUrl(item);
    return QUrl::fromLocalFile(item);
}

// Returns the index of the chosen button: 0 keeps running, 1 quits. Callers go on only at exactly
// 1, so every other result keeps the application open. answeredBy receives a function with which
// code can answer in the user's place.
int askAboutQuitting(const char* message, const char* informative, const char* keep, const char* quit = "Quit Anyway",
                     std::function<void(std::function<void(int)>)> answeredBy = {}) {
    return Alerts::present(Alert{AppLanguage::string(message), AppLanguage::string(informative),
                                 Alert::Style::informational,
                                 {AppLanguage::string(keep), AppLanguage::string(quit)}, 0, nullptr,
                                 std::move(answeredBy)});
}

// An export that ends while the quit asks about it answers the question: nothing is left to stop,
// so the quit goes on (the second button).
int askAboutQuittingDuringExport() {
    QMetaObject::Connection ended;
    const int answer = askAboutQuitting(
        "An export is still running", "Quitting now stops it, and the file it was writing is removed.", "Wait",
        "Stop and Quit", [&ended](std::function<void(int)> answer) {
            ExportManager& exports = ExportManager::shared();
            // Connected before the check below: an export ending between the two would otherwise
            // go unnoticed, and the question would stay up with nothing left to stop.
            ended = QObject::connect(&exports, &ExportManager::isExportingChanged, &exports, [answer](bool exporting) {
                if (!exporting) answer(1);
            });
            if (!exports.isExporting()) answer(1);
        });
    // The export manager is both sender and context, so the connection would outlast this
    // question, and the end of a later export would answer one that is already over.
    QObject::disconnect(ended);
    return answer;
}

// Long enough for a movie session to notice the cancel and remove what it was writing.
constexpr int kStopJobTimeoutMs = 30000;

} // namespace

bool AppDelegate::isViewReady = false;
std::function<void(const QUrl&)> AppDelegate::signInCallback;
std::function<bool()> AppDelegate::settlePlaybooksBeforeQuit = [] { return true; };
std::function<void()> AppDelegate::flushPendingPlaybookDrawings = [] {};

std::vector<fs::path>& AppDelegate::pendingURLs() { return ProjectOpenRouter::pendingURLs; }

bool AppDelegate::canDeliverLive() {
    // The flag alone is not enough: a window that can take documents must also be visible at this
    // moment.
    if (!isViewReady) return false;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->isWindow() &&
            (qobject_cast<QMainWindow*>(widget) || widget->objectName() == QStringLiteral("welcome")))
            return true;
    return false;
}

void AppDelegate::didFinishLaunching(bool launchedByDocument) {
    QSettings().setValue(QStringLiteral("NSQuitAlwaysKeepsWindows"), false);
    bool installPrompt = false;
    // A launch with documents skips this check, so installPrompt stays false and the permissions
    // are primed. If the check does prompt, priming is left out of this launch.
    if (!launchedByDocument) installPrompt = InstallLocation::checkAtLaunch();
    if (!installPrompt) CapturePermissions::primeOnce();
    diagnosticsDidFinishLaunching(installPrompt);
    // A studio take whose question was never answered comes back before anything else is done.
    QTimer::singleShot(0, qApp, [] { UnfinishedTakeOffer::offerAll(StandaloneSessionDatabase::defaultRoot()); });
    ShellLog::log(DiagnosticSeverity::info, "launch: finished, pendingURLs=" + std::to_string(pendingURLs().size()) +
                                                ", isViewReady=" + (isViewReady ? "true" : "false") +
                                                ", windows=" + std::to_string(applicationWindowCount()));
}

std::string AppDelegate::documentLabel(const fs::path& path) {
    const std::string extension = path.filename().extension().string();
    return extension.size() > 1 ? "<" + extension + " file>" : "<file>";
}

void AppDelegate::open(const QStringList& items) {
    ShellLog::log(DiagnosticSeverity::info, "open: " + std::to_string(items.size()) + " url(s), canDeliverLive=" +
                                                (canDeliverLive() ? "true" : "false") +
                                                ", windows=" + std::to_string(applicationWindowCount()));
    for (const QString& item : items) {
        const QUrl url = asUrl(item);
        if (isSignInCallback(url)) {
            // A sign-in link is never a document and never waits in the queue.
            if (signInCallback)
                signInCallback(url);
            else
                ShellLog::log(DiagnosticSeverity::warning, "open: a sign-in link arrived before the account session started");
            continue;
        }
        // A vantorel: link other than the sign-in one is no local file, so its whole text travels
        // on as the path.
        const fs::path path = url.isLocalFile() ? fs::path(url.toLocalFile().toStdString())
                                                : fs::path(url.toString().toStdString());
        // Asked again for each item, since opening one document can change which windows are
        // there. Queued items keep the order in which they arrived.
        if (canDeliverLive()) {
            ShellLog::log(DiagnosticSeverity::info, "open: warm \u2014 opening " + documentLabel(path));
            ProjectOpenRouter::handleOpenedURL(path, ProjectContext::active());
        } else {
            pendingURLs().push_back(path);
            ShellLog::log(DiagnosticSeverity::info, "open: cold \u2014 queued " + documentLabel(path) + " (now " +
                                                        std::to_string(pendingURLs().size()) + " pending)");
        }
    }
}

// The first refusal returns at once and the remaining questions are not asked. With a recording
// and an export both running, choosing to keep the recording leaves the export untouched.
bool AppDelegate::shouldTerminate() {
    if (settlePlaybooksBeforeQuit && !settlePlaybooksBeforeQuit()) return false;
    const auto recording = ProjectContext::recordingQuitState();
    if (recording != RecordingGuard::free) {
        const bool saving = recording == RecordingGuard::saving;
        const int answer =
            askAboutQuitting(saving ? "The recording is still being saved" : "A recording is in progress",
                             saving ? "Quitting now loses it. Wait a moment, then quit."
                                    : "Quitting now loses the recording. Stop it first to keep it.",
                             "Keep Recording");
        if (answer != 1) return false;
    }
    if (!ProjectManager::shared().videoImports.empty()) {
        const int answer = askAboutQuitting("Videos are still being added",
                                            "Quitting now stops the copy. The videos not yet added will need adding again.",
                                            "Keep Adding");
        if (answer != 1) return false;
    }
    if (ExportManager::shared().isExporting()) {
        if (askAboutQuittingDuringExport() != 1) return false;
        // Waits for the export before the quit goes on. If it ended by itself during the question,
        // there is no export left to cancel here.
        stopRunningJobs();
    }
    if (PlaylistFileImportRun::running() > 0) {
        const int answer = askAboutQuitting("An import is still running",
                                            "Quitting now stops it, and nothing of it is kept.", "Wait", "Stop and Quit");
        if (answer != 1) return false;
        stopRunningJobs();
    }
    return true;
}

bool AppDelegate::hasRunningJobs() {
    return ExportManager::shared().isExporting() || PlaylistFileImportRun::running() > 0;
}

// Can be called repeatedly, as a kind of job that isn't running is skipped. Each wait is given
// 30000 ms, so with both kinds stuck this blocks the caller for about a minute, then logs and
// returns anyway.
void AppDelegate::stopRunningJobs() {
    if (ExportManager::shared().isExporting()) {
        ExportManager::shared().cancel();
        if (!ExportManager::shared().waitForIdle(kStopJobTimeoutMs))
            ShellLog::log(DiagnosticSeverity::warning, "quit: the running export did not stop in time");
    }
    if (PlaylistFileImportRun::running() > 0) {
        PlaylistFileImportRun::stopAll();
        if (!PlaylistFileImportRun::waitForAll(kStopJobTimeoutMs))
            ShellLog::log(DiagnosticSeverity::warning, "quit: the running import did not stop in time");
    }
}

bool AppDelegate::mayEndSession(bool allowsInteraction) {
    if (allowsInteraction) return shouldTerminate();
    // Nobody can be asked: what runs stops, so that nothing half written stays behind.
    stopRunningJobs();
    return true;
}

// After false the event loop goes on. AppRelaunch relies on the result to withdraw its request and
// forget the windows it stored.
bool AppDelegate::requestQuit() {
    if (!shouldTerminate()) return false;
    QCoreApplication::quit();
    return true;
}

// The order matters: jobs stop first so that they no longer write, then pending saves and drawings
// are flushed, and only then are the databases checkpointed, so that the checkpoint covers what
// was just flushed. Nothing here can refuse or ask.
void AppDelegate::willTerminate() {
    stopRunningJobs();
    for (const auto& [id, context] : ProjectContext::registry()) context->services().flushPendingSaves();
    if (flushPendingPlaybookDrawings) flushPendingPlaybookDrawings();
    DatabaseManager::shared().checkpointAllConnections();
    DatabaseManager::shared().checkpoint();
    diagnosticsWillTerminate();
    // Comes last because a requested relaunch releases the standard streams that feed the log, and
    // its successor waits for this process to exit.
    AppRelaunch::openSuccessorIfAsked();
}

} // namespace vantorel
