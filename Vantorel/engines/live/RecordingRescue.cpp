/*
 * Settles a finished live take: it is either imported into a game of the open analysis or moved to
 * the keep-aside folder with a toast. importOrKeep first deals with the takes that cannot be
 * imported, then has ProjectManager stage the file and, in the callback, record it in the
 * database. When either step fails, the callback looks for where the file is now and keeps that
 * copy aside. Every route through importOrKeep ends in one call of the finish step, so the
 * caller's done runs whatever the outcome.
 */
#include "engines/live/RecordingRescue.h"

#include <QDesktopServices>
#include <QPointer>
#include <QUrl>

#include "engines/live/LiveRecordingManager.h"
#include "log/DiagnosticLog.h"
#include "project/ProjectBundle.h"
#include "project/ProjectManager.h"
#include "support/NoReplaceMove.h"
#include "ui/ToastManager.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// The default argument is evaluated where the function is called, so the log names the failing
// caller and not this helper.
void logRescue(DiagnosticSubsystem subsystem, std::string message,
               std::source_location where = std::source_location::current()) {
    DiagnosticLog::log(DiagnosticSeverity::error, subsystem, std::move(message), std::nullopt, where);
}

bool rescuedFileExists(const fs::path& file) {
    std::error_code ignored;
    return fs::exists(file, ignored);
}

void removeEmptyRescueFolder(const fs::path& folder) {
    std::error_code ignored;
    // The directory test comes first because is_empty is also true for a zero-length regular file,
    // which must not be deleted here. Errors read as false, so a folder that cannot be examined
    // stays.
    if (fs::is_directory(folder, ignored) && fs::is_empty(folder, ignored)) fs::remove(folder, ignored);
}

void keepAsideAndTell(const fs::path& file, ToastManager& toasts) {
    // When the move fails, kept is empty and the original path is shown instead, so the user still
    // learns where the recording is.
    const auto kept = RecordingRescue::keep(file, LiveRecordingManager::keepAsideFolder());
    RecordingRescue::tell(toasts, kept.value_or(file));
}

} // namespace

// This default opens the folder holding the file through the desktop's own handler; it does not
// select the file.
std::function<void(const fs::path&)> RecordingRescue::revealFile = [](const fs::path& file) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.parent_path().string())));
};

std::optional<fs::path> RecordingRescue::keep(const fs::path& file, const fs::path& folder) {
    std::error_code failure;
    auto moved = moveUnderFreeName(file, folder, {}, &failure);
    if (!moved) logRescue(DiagnosticSubsystem::liveCapture, "A recording could not be kept aside: " + logSafeDescription(failure));
    return moved;
}

void RecordingRescue::tell(ToastManager& toasts, const fs::path& recording) {
    const fs::path folder = LiveRecordingManager::keepAsideFolder();
    const bool safe = recording.lexically_normal().string().starts_with(folder.lexically_normal().string());
    const char* message = safe ? "The recording couldn’t be saved where it belongs. It is safe in Videos ▸ Vantorel Recordings."
                               : "The recording couldn’t be saved where it belongs. Copy it somewhere safe from the file manager window now open.";
    toasts.report(ToastText::key(message), DiagnosticSeverity::error);
    // Calling an empty std::function throws, so a hook that has been cleared simply shows nothing.
    if (revealFile) revealFile(recording);
}

void RecordingRescue::importOrKeep(const LiveTake& take, const std::optional<std::string>& gameId,
                                   ToastManager& toasts, const std::optional<ProjectBundle>& bundle,
                                   DatabaseManager* database, std::function<void()> done) {
    // Holds its own copy of done, so the staging callback can take finish along and call it after
    // this function has returned.
    const auto finish = [done] {
        if (done) done();
    };
    if (!take.file) return finish();
    const fs::path file = *take.file;
    // A take already kept aside is not moved a second time; the user is only told about it.
    if (take.keptAside) {
        tell(toasts, file);
        return finish();
    }
    if (!gameId) {
        logRescue(DiagnosticSubsystem::liveCapture, "A live take finished with no game to put it in");
        keepAsideAndTell(file, toasts);
        return finish();
    }
    if (!bundle || !database) {
        logRescue(DiagnosticSubsystem::liveCapture, "A live take finished in a window with no analysis");
        keepAsideAndTell(file, toasts);
        return finish();
    }
    // The toast manager may be gone when staging ends. The guarded pointer then reads null, and
    // the file is still kept aside, just without a toast.
    QPointer<ToastManager> toastGuard(&toasts);
    // Fetched while the database pointer is known to be usable; the callback reads this flag
    // before it dereferences database.
    auto keepFlag = ProjectManager::shared().databaseOpenFlag(*database);
    ProjectManager::shared().stageVideos(
        {file}, *bundle, VideoImportMode::move, *gameId, {},
        [toastGuard, file, game = *gameId, bundle = *bundle, database, keepFlag, finish](ProjectManager::StageResult staged) {
            const auto keepAside = [&](const fs::path& what) {
                if (toastGuard) keepAsideAndTell(what, *toastGuard);
                else RecordingRescue::keep(what, LiveRecordingManager::keepAsideFolder());
            };
            if (!staged || staged->empty()) {
                logRescue(DiagnosticSubsystem::liveCapture, "Failed to import live recording into project: " +
                                                                (staged ? std::string("nothing staged")
                                                                        : "ProjectError " + std::to_string(static_cast<int>(staged.error().kind()))));
                if (rescuedFileExists(file)) keepAside(file);
                return finish();
            }
            const StagedVideo video = staged->front();
            if (*keepFlag) {
                const auto recorded = ProjectManager::shared().recordStagedVideos({video}, game, bundle, *database,
                                                                                  std::nullopt);
                if (recorded) return finish();
                logRescue(DiagnosticSubsystem::liveCapture,
                          std::string("Failed to import live recording into project: ProjectError ") + std::to_string(static_cast<int>(recorded.error().kind())));
            } else {
                logRescue(DiagnosticSubsystem::liveCapture,
                          "Failed to import live recording into project: the analysis closed");
            }
            // Recording may already have moved the file before it failed, so the staged path is
            // tried first and this one second. With game "g1" and file name "clip.mov" it is
            // videos/g1-clip.mov inside the bundle.
            const fs::path inBundle = bundle.bundlePath / "videos" / (game + "-" + video.fileName);
            const fs::path found = rescuedFileExists(video.file) ? video.file : inBundle;
            if (!rescuedFileExists(found)) return finish();
            keepAside(found);
            // Inner folder first: its parent can only become empty once it is gone. Either one
            // stays if it still holds other files.
            if (video.stagingFolder) {
                removeEmptyRescueFolder(*video.stagingFolder);
                removeEmptyRescueFolder(video.stagingFolder->parent_path());
            }
            finish();
        });
}

} // namespace vantorel
