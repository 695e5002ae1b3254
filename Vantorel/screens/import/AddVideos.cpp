/*
 * Takes the user from a file panel to videos copied into one game, in two asynchronous steps.
 * chooseAndAdd opens the panel and returns; the panel's answer starts the import, and the import's
 * answer goes to reportAddedVideos, which is also where an analysis closed in between ends up.
 * Since both steps outlive the call, their closures hold copies of what they need, apart from the
 * project manager, which is held by pointer and has to outlive them.
 */
#include "screens/import/AddVideos.h"

#include <algorithm>

#include "package/VideoFileTypes.h"
#include "project/ProjectLog.h"
#include "engines/tagging/ImportStore.h"
#include "project/ProjectManager.h"
#include "services/AppLanguage.h"
#include "ui/Alerts.h"
#include "ui/GlobalToast.h"

namespace vantorel {

namespace {

// The open panel's filter: every extension the import takes, in both cases.
QStringList addVideosNameFilters() {
    // Sorted in a copy, so the filter lists the patterns in a fixed order.
    std::vector<std::string> known(VideoFileTypes::extensions().begin(), VideoFileTypes::extensions().end());
    std::ranges::sort(known);
    QStringList patterns;
    for (const auto& extension : known) {
        const QString lower = QString::fromStdString(extension);
        // The extension "mp4" gives "*.mp4" and "*.MP4", since name filters can be case-sensitive;
        // a mixed "Mp4" is not among the patterns.
        patterns << "*." + lower << "*." + lower.toUpper();
    }
    return {AppLanguage::string("Videos") + " (" + patterns.join(' ') + ")"};
}

// Logs and shows the outcome of one import. `added` runs only on success, after the toast has been
// posted; a failure never reaches it.
void reportAddedVideos(const std::string& gameId, const ProjectManager::ImportResult& result, bool failureAsToast,
                       const std::function<void()>& added) {
    if (result) {
        const auto count = static_cast<long long>(result->size());
        ProjectLog::log(DiagnosticSeverity::success, DiagnosticSubsystem::app,
                        "imported " + std::to_string(count) + " video(s) into game " + gameId);
        postGlobalToast(ToastText::key(countedKey(count, "Added %lld video", "Added %lld videos"), {count}), DiagnosticSeverity::success);
        if (added) added();
        return;
    }
    const ProjectError& error = result.error();
    const std::string text = error.message(AppLanguage::currentLocale());
    // An analysis closed meanwhile may have taken its window along: no alert that nothing owns.
    if (failureAsToast || error.kind() == ProjectError::Kind::analysisClosed) {
        ProjectLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app, "importVideos failed for game " + gameId);
        postGlobalToast(ToastText::key("Couldn't add the video \u2014 %@", {text}), DiagnosticSeverity::error);
        return;
    }
    // The log gets the numeric error kind, while the user sees the localized text.
    ProjectLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app,
                    "Failed to import videos: ProjectError " + std::to_string(static_cast<int>(error.kind())));
    Alerts::tell(AppLanguage::string("Video Import Failed"), QString::fromStdString(text), Alert::Style::warning);
}

} // namespace

void chooseAndAdd(const std::string& gameId, const QString& message, const ProjectBundle& bundle,
                  const ImportStore& analysis, bool failureAsToast, std::function<void()> added,
                  ProjectManager* manager) {
    FilePanel panel;
    panel.message = message;
    panel.prompt = AppLanguage::string("Import");
    panel.nameFilters = addVideosNameFilters();
    panel.choosesFiles = true;
    panel.choosesDirectories = false;
    ProjectManager* projects = manager ? manager : &ProjectManager::shared();
    // The panel does not block: the analysis may close before the user answers.
    std::shared_ptr<bool> open = analysis.databaseOpenFlag(*projects);
    // `analysis` and `bundle` are references in the caller's hands, so the closure copies them.
    // `open` is shared rather than copied by value, so a close that happens while the panel is up
    // shows in it.
    FilePanels::presentSeveral(panel, [gameId, bundle, analysis, open, failureAsToast, added = std::move(added),
                                       projects](std::vector<std::filesystem::path> files) {
        if (files.empty()) return;
        // Reported as analysisClosed, which becomes a toast even when the caller asked for alerts.
        if (!*open) return reportAddedVideos(gameId, std::unexpected(ProjectError::analysisClosed()), failureAsToast, added);
        analysis.importVideos(*projects, std::move(files), gameId, bundle, VideoImportMode::copy, std::nullopt,
                              [gameId, failureAsToast, added](ProjectManager::ImportResult result) {
            reportAddedVideos(gameId, result, failureAsToast, added);
        });
    });
}

} // namespace vantorel
