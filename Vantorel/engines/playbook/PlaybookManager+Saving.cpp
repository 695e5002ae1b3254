/*
 * Saves the open playbook by copying its working folder to another place, asks about unsaved
 * changes before closing, and closes. The closing question leads to a save at the known external
 * place, or through the panel when there is none, and its result says whether closing may go on. A
 * save does not move the manager: `currentPlaybookURL` stays on the working folder and only
 * `savedExternalURL` records the copy. Closing itself saves nothing, so the question has to come
 * first.
 */
#include "engines/playbook/PlaybookManager.h"

#include <QEventLoop>

#include "log/DiagnosticLog.h"
#include "engines/annotation/AnnotationManager.h"
#include "engines/playbook/PlaybookDatabase.h"
#include "ui/Alerts.h"
#include "services/AppLanguage.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

constexpr const char* kNoPlaybook = "There is no open playbook to save.";

std::optional<fs::path> askWithSavePanel(const std::string& proposedName) {
    FilePanel panel;
    panel.message = AppLanguage::string("Choose a location to save your Playbook");
    panel.prompt = AppLanguage::string("Save Playbook");
    panel.saving = true;
    panel.choosesFiles = false;
    panel.choosesDirectories = true;
    panel.proposedName = QString::fromStdString(proposedName);
    // The closing question needs its answer before it returns, so wait here for the panel.
    std::optional<std::optional<fs::path>> answer;
    QEventLoop loop;
    FilePanels::present(panel, [&answer, &loop](std::optional<fs::path> chosen) {
        answer = std::move(chosen);
        loop.quit();
    });
    // The callback may already have run inside `present`; a `quit` before `exec` would have no
    // effect and the loop would then wait for an answer that has already come.
    if (!answer) loop.exec();
    // The outer optional tells whether an answer came, the inner one whether a place was chosen. A
    // loop that ends without an answer counts as cancelled.
    return answer ? *answer : std::nullopt;
}

bool samePlace(const fs::path& a, const fs::path& b) {
    std::error_code ignored;
    // Resolves links in the part of the path that exists, so a target not made yet can be compared
    // too. An error gives an empty path, and the comparison falls back to the normalized text.
    const auto left = fs::weakly_canonical(a, ignored);
    const auto right = fs::weakly_canonical(b, ignored);
    return (left.empty() ? a.lexically_normal() : left) == (right.empty() ? b.lexically_normal() : right);
}

// Whether `inner` lies inside `outer` (or is it).
bool isWithin(const fs::path& inner, const fs::path& outer) {
    std::error_code ignored;
    const auto in = fs::weakly_canonical(inner, ignored);
    const auto out = fs::weakly_canonical(outer, ignored);
    // "/a/b/c" against "/a/b" gives "c", the same folder gives ".", and "/a/x" against "/a/b"
    // gives "../x". Whole components are compared, so a folder named "..x" does not count as a
    // step up.
    auto relative = in.lexically_relative(out);
    return !relative.empty() && *relative.begin() != "..";
}

// Copies beside the destination first, so a failed copy leaves whatever was there before.
std::error_code copyFolderReplacing(const fs::path& source, const fs::path& destination) {
    std::error_code failure;
    // The suffix joins the last component, "Season" becoming "Season.partial", so staging shares
    // the destination's parent folder.
    auto staging = destination;
    staging += ".partial";
    // Clears what an interrupted earlier copy may have left; a missing folder is no error here.
    fs::remove_all(staging, failure);
    if (failure) return failure;
    fs::copy(source, staging, fs::copy_options::recursive, failure);
    // The old folder has to go first because a rename cannot replace a directory that has content.
    if (!failure) fs::remove_all(destination, failure);
    if (!failure) fs::rename(staging, destination, failure);
    if (failure) {
        std::error_code ignored;
        fs::remove_all(staging, ignored);
    }
    return failure;
}

} // namespace

std::function<std::optional<fs::path>(const std::string&)> PlaybookManager::chooseSaveLocation = askWithSavePanel;

PlaybookManager::SaveOutcome PlaybookManager::savePlaybookAs() {
    if (!currentPlaybook.get() || !currentPlaybookURL.get()) return SaveOutcome::failed(AppLanguage::utf8(kNoPlaybook));
    // An empty function is treated like a cancelled panel.
    const auto chosen = chooseSaveLocation ? chooseSaveLocation(currentPlaybook->value().name) : std::nullopt;
    if (!chosen) return SaveOutcome::cancelled();
    return savePlaybookTo(*chosen);
}

PlaybookManager::SaveOutcome PlaybookManager::savePlaybookTo(const fs::path& destination) {
    if (!currentPlaybookURL.get() || !currentPlaybook.get()) return SaveOutcome::failed(AppLanguage::utf8(kNoPlaybook));
    const auto working = *currentPlaybookURL.get();
    const auto target = withPlaybookExtension(destination);
    // Changes are written to the working folder as they happen, so saving onto it copies nothing
    // and only clears the mark.
    if (samePlace(target, working)) {
        hasUnsavedChanges = false;
        return SaveOutcome::saved(target);
    }
    // Waiting annotation saves go out before the copy, so that it does not miss what they write.
    annotationManager_->flushPendingSaves();
    // Copying into itself never ends, and replacing a folder that holds the working one deletes it.
    std::error_code failure;
    if (isWithin(target, working) || isWithin(working, target))
        failure = std::make_error_code(std::errc::invalid_argument);
    else
        failure = copyFolderReplacing(working, target);
    if (failure) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::blueprint,
                           "Failed to save Playbook: " + logSafeDescription(failure), kWriteHint);
        return SaveOutcome::failed(AppLanguage::message(std::system_error(failure)));
    }
    savedExternalURL = target;
    hasUnsavedChanges = false;
    addRecentPlaybook(currentPlaybook->value().name, target);
    return SaveOutcome::saved(target);
}

bool PlaybookManager::confirmSaveBeforeClosing() {
    annotationManager_->flushPendingSaves();
    if (!currentPlaybook.get()) return true;
    if (!hasUnsavedChanges) return true;
    // Holds for a playbook that was opened or created at a chosen place, until it is saved
    // elsewhere.
    if (savedExternalURL.get() && currentPlaybookURL.get() && samePlace(*savedExternalURL.get(), *currentPlaybookURL.get()))
        return true; // the changes are already where the playbook lives
    Alert alert;
    alert.title = AppLanguage::string("Save Playbook?");
    alert.style = Alert::Style::warning;
    if (isAutoCreatedFromPlaylist && static_cast<int>(playlists->size()) > initialPlaylistCount_)
        alert.text = AppLanguage::string("Playlists were imported into this playbook. Would you like to save it as a new file?");
    else
        alert.text = AppLanguage::string("Do you want to save changes to “%@”?", std::nullopt,
                                         {currentPlaybook->value().name});
    // The order sets the numbers in the switch below: 0 saves, 1 drops the question, and Cancel or
    // another result keeps the playbook open.
    alert.buttons = {AppLanguage::string("Save Playbook"), AppLanguage::string("Don't Save"),
                     AppLanguage::string("Cancel")};
    alert.defaultButton = 0;
    switch (Alerts::present(alert)) {
    case 0: {
        const auto outcome = savedExternalURL.get() ? savePlaybookTo(*savedExternalURL.get()) : savePlaybookAs();
        // A cancelled panel or a failed save also stops the closing.
        return outcome.kind == SaveOutcome::Kind::saved;
    }
    case 1:
        return true;
    default:
        return false;
    }
}

// The last opened path is kept, so `openLastOrCreateDefault` can return to this playbook. Manifest
// and folder are emptied before the selection, so code run by the selection change finds no open
// playbook.
void PlaybookManager::closePlaybook() {
    cancelWritingFileWork();
    closeDatabase();
    currentPlaybook = std::nullopt;
    currentPlaybookURL = std::nullopt;
    playlists = {};
    resetPlaylistSelection();
    hasUnsavedChanges = false;
    isAutoCreatedFromPlaylist = false;
    savedExternalURL = std::nullopt;
    initialPlaylistCount_ = 0;
}

} // namespace vantorel
