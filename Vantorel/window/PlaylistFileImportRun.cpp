/*
 * Runs playlist imports on worker threads and brings each outcome back to the main thread through
 * a queued call. The count of running imports is touched only on the main thread, while one atomic
 * flag, shared with the workers, carries the request to stop. To end the imports early, stopAll
 * raises the flag and waitForAll then processes events until the queued ends have run.
 */
#include "window/PlaylistFileImportRun.h"

#include <atomic>
#include <memory>
#include <optional>
#include <variant>

#include <QColor>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include "database/DatabaseManager.h"
#include "engines/playlist/PlaylistFileImporter.h"
#include "engines/playlist/PlaylistManager.h"
#include "log/DiagnosticLog.h"
#include "services/AppLanguage.h"
#include "state/NavigationState.h"
#include "ui/ToastManager.h"
#include "window/ProjectContext.h"
#include "state/WindowServices.h"

namespace vantorel {

namespace {

// Long enough for any copy; the outcome's toast replaces it.
constexpr double kImportProgressSeconds = 3600;

// What the worker hands back: the result, or the failure as the importer raised it.
struct ImportFailed {
    // Empty when something other than a PlaylistImportFailure was thrown; `what` then carries the
    // text.
    std::optional<PlaylistImportFailure> failure;
    std::string what;
};
using ImportOutcome = std::variant<PlaylistImportResult, ImportFailed>;

// The imports under way (main thread only) and the request to stop them, shared with their workers.
struct RunningImports {
    // Raised in start and lowered in the queued end, so an import counts as running until the main
    // thread has handled its outcome.
    int count = 0;
    // Shared ownership lets a worker go on reading the flag whatever becomes of the struct.
    std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
};
RunningImports& runningImports() {
    static RunningImports imports;
    return imports;
}

struct ImportStopped {};
using ImportEnd = std::variant<PlaylistImportResult, ImportFailed, ImportStopped>;

// Runs on the worker thread and turns the exceptions it catches into a value, because the outcome
// has to travel to the main thread.
ImportEnd importOffTheMainThread(const std::filesystem::path& from, const std::string& projectId,
                                 const std::string& databasePath, const std::optional<ProjectBundle>& bundle,
                                 const std::atomic<bool>* stop) {
    // A lease of its own keeps the analysis's database open even if the window closes meanwhile.
    auto database = DatabaseManager::leasing(databasePath);
    if (!database) return ImportFailed{PlaylistImportFailure::playlistNotStored(database.error().message()), {}};
    try {
        return PlaylistFileImporter::importPlaylist(from, projectId, {&*database, bundle, std::nullopt}, stop);
    } catch (const PlaylistImportStopped&) {
        // Caught apart from the failures, so that a requested stop is not shown to the user as an
        // error.
        return ImportStopped{};
    } catch (const PlaylistImportFailure& failure) {
        // Stands before the std::exception handler so that the failure keeps its domain and code
        // for the log.
        return ImportFailed{failure, {}};
    } catch (const std::exception& error) {
        return ImportFailed{std::nullopt, error.what()};
    }
}

void announceImport(const ImportOutcome& outcome, ProjectContext& context) {
    if (const auto* result = std::get_if<PlaylistImportResult>(&outcome)) {
        // Reloads the project the window shows now, which may differ from the one imported into if
        // the window has moved on meanwhile.
        const NavigationState* navigation = NavigationState::of(context.navigationState());
        if (PlaylistManager* manager = context.services().playlistManager();
            manager && navigation && navigation->currentProject())
            manager->loadPlaylists(navigation->currentProject()->id);
        DiagnosticLog::log(DiagnosticSeverity::success, DiagnosticSubsystem::app, "playlist file imported");
        context.toasts().display(result->summary().displayText(), QStringLiteral("checkmark.circle.fill"),
                                 QColor(QStringLiteral("#5adc8c")));
        return;
    }
    const auto& failed = std::get<ImportFailed>(outcome);
    // A failure without a code is wrapped in a runtime_error, so both kinds get their text from
    // AppLanguage.
    const std::string message =
        failed.failure ? AppLanguage::message(*failed.failure) : AppLanguage::message(std::runtime_error(failed.what));
    DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app,
                       failed.failure ? "playlist import failed: " + failed.failure->domain() + " " +
                                            std::to_string(failed.failure->code())
                                      : "playlist import failed: " + failed.what);
    context.toasts().display(AppLanguage::string("Import failed: %@", std::nullopt, {message}),
                             QStringLiteral("exclamationmark.octagon.fill"), QColor(QStringLiteral("#ff5252")));
}

} // namespace

void PlaylistFileImportRun::start(const std::filesystem::path& url, const std::string& projectId,
                                  ProjectContext& context, Done done) {
    // A bundle is any folder holding the manifest, whatever the folder's name.
    const auto from = url.filename() == PlaylistFileManifest::kManifestName ? url.parent_path() : url;
    context.toasts().display(AppLanguage::string("Importing…"), QStringLiteral("square.and.arrow.down"),
                             QColor(QStringLiteral("#2979ff")), kImportProgressSeconds);
    // The worker only carries this pointer; it is tested and used on the main thread, where the
    // context could have gone in the meantime.
    QPointer<ProjectContext> window(&context);
    ++runningImports().count;
    (void)QtConcurrent::run([window, from, projectId, databasePath = context.database().databasePath(),
                             bundle = context.projectBundle(), done = std::move(done), stop = runningImports().stop] {
        auto end = importOffTheMainThread(from, projectId, databasePath, bundle, stop.get());
        QMetaObject::invokeMethod(
            qApp,
            [window, end = std::move(end), done] {
                RunningImports& imports = runningImports();
                // Done before the window is checked, so a closed window still lowers the count.
                // The flag is shared by all imports: lowering it while another still runs would
                // let that one carry on after a stop request.
                if (--imports.count == 0) imports.stop->store(false);
                if (std::holds_alternative<ImportStopped>(end)) {
                    DiagnosticLog::log(DiagnosticSeverity::info, DiagnosticSubsystem::app, "playlist import stopped");
                    // A stopped import ends here, without announceImport and without a call to
                    // `done`.
                    return;
                }
                const ImportOutcome outcome = std::holds_alternative<PlaylistImportResult>(end)
                                                  ? ImportOutcome(std::get<PlaylistImportResult>(end))
                                                  : ImportOutcome(std::get<ImportFailed>(end));
                if (!window) return;
                announceImport(outcome, *window);
                if (done) done(std::holds_alternative<PlaylistImportResult>(outcome));
            },
            Qt::QueuedConnection);
    });
}

int PlaylistFileImportRun::running() { return runningImports().count; }

// Only raises the flag and returns at once; the workers may still be busy afterwards.
void PlaylistFileImportRun::stopAll() { runningImports().stop->store(true); }

bool PlaylistFileImportRun::waitForAll(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    // The count falls in calls queued to this thread, so events must be processed here: a plain
    // blocking wait would never see it reach 0. Each pass takes at most about 50 ms before the
    // deadline is looked at again.
    while (runningImports().count > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return runningImports().count == 0;
}

} // namespace vantorel
