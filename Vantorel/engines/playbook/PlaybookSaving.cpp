#include "engines/playbook/PlaybookSaving.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>

#include <QEventLoop>

#include "log/DiagnosticLog.h"
#include "engines/annotation/AnnotationManager.h"
#include "engines/playbook/PlaybookDatabase.h"
#include "ui/Alerts.h"
#include "services/AppLanguage.h"
#include "support/FolderCopy.h"
#include "support/Leftovers.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

constexpr const char* kNoPlaybook = "There is no open playbook to save.";

std::optional<fs::path> askWithSavePanel(const std::string& proposedName) {
    FilePanel panel;
    panel.message = AppLanguage::string("Choose a location to save your Playbook");
    panel.prompt = AppLanguage::string("Save Playbook");
    panel.nameFieldLabel = AppLanguage::string("Playbook Name:");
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
    if (!answer) loop.exec();
    return answer ? *answer : std::nullopt;
}

bool samePlace(const fs::path& a, const fs::path& b) {
    std::error_code ignored;
    const auto left = fs::weakly_canonical(a, ignored);
    const auto right = fs::weakly_canonical(b, ignored);
    return (left.empty() ? a.lexically_normal() : left) == (right.empty() ? b.lexically_normal() : right);
}

// Whether `inner` lies inside `outer` (or is it).
bool isWithin(const fs::path& inner, const fs::path& outer) {
    std::error_code ignored;
    const auto in = fs::weakly_canonical(inner, ignored);
    const auto out = fs::weakly_canonical(outer, ignored);
    auto relative = in.lexically_relative(out);
    return !relative.empty() && *relative.begin() != "..";
}

// Swaps `staging` in under `destination`'s name in one step, so that a whole copy, the earlier or
// the new one, is there at every instant; the earlier copy ends up under `staging`'s name.
std::error_code swapIntoPlace(const fs::path& staging, const fs::path& destination) {
    if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, destination.c_str(), RENAME_EXCHANGE) == 0) return {};
    const int exchangeError = errno;
    std::error_code failure;
    if (exchangeError == ENOENT && !fs::exists(fs::symlink_status(destination, failure))) {
        fs::rename(staging, destination, failure);
        return failure;
    }
    if (exchangeError != EINVAL && exchangeError != ENOSYS && exchangeError != ENOTSUP)
        return {exchangeError, std::generic_category()};
    // A file system without the exchange: the earlier copy steps aside whole before the new one comes in.
    auto previous = destination;
    previous += ".previous";
    fs::remove_all(previous, failure);
    if (!failure) fs::rename(destination, previous, failure);
    if (failure) return failure;
    fs::rename(staging, destination, failure);
    if (failure) {
        std::error_code ignored;
        fs::rename(previous, destination, ignored);
        return failure;
    }
    fs::rename(previous, staging, failure);
    return failure;
}

// Copies beside the destination first, so a failed copy leaves whatever was there before. Only
// folders and regular files are copied: a link inside the playbook, to a file or to a folder
// outside it, is left behind and counted, never followed.
FolderCopyResult copyFolderReplacing(const fs::path& source, const fs::path& destination) {
    FolderCopyResult copied;
    auto staging = destination;
    staging += ".partial";
    const Leftovers::Note noted(staging); // a killed save's copy goes at the next start
    fs::remove_all(staging, copied.error);
    if (copied.error) return copied;
    copied = copyRegularTree(source, staging);
    if (!copied.error) copied.error = swapIntoPlace(staging, destination);
    // After the swap the staging name holds the earlier copy; after a failure, the unfinished one.
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    return copied;
}

} // namespace

std::function<std::optional<fs::path>(const std::string&)> PlaybookManager::chooseSaveLocation = askWithSavePanel;

PlaybookManager::SaveOutcome PlaybookSaving::savePlaybookAs() {
    if (!playbook_.currentPlaybook.get() || !playbook_.currentPlaybookURL.get()) return SaveOutcome::failed(AppLanguage::utf8(kNoPlaybook));
    const auto chosen = PlaybookManager::chooseSaveLocation ? PlaybookManager::chooseSaveLocation(playbook_.currentPlaybook->value().name) : std::nullopt;
    if (!chosen) return SaveOutcome::cancelled();
    return savePlaybookTo(*chosen);
}

PlaybookManager::SaveOutcome PlaybookSaving::savePlaybookTo(const fs::path& destination) {
    if (!playbook_.currentPlaybookURL.get() || !playbook_.currentPlaybook.get()) return SaveOutcome::failed(AppLanguage::utf8(kNoPlaybook));
    const auto working = *playbook_.currentPlaybookURL.get();
    const auto target = withPlaybookExtension(destination);
    if (samePlace(target, working)) {
        playbook_.hasUnsavedChanges = false;
        return SaveOutcome::saved(target);
    }
    playbook_.annotationManager_->flushPendingSaves();
    // Copying into itself never ends, and replacing a folder that holds the working one deletes it.
    FolderCopyResult copied;
    if (isWithin(target, working) || isWithin(working, target))
        copied.error = std::make_error_code(std::errc::invalid_argument);
    else
        copied = copyFolderReplacing(working, target);
    const std::error_code failure = copied.error;
    if (failure) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::blueprint,
                           "Failed to save Playbook: " + logSafeDescription(failure), kWriteHint);
        return SaveOutcome::failed(AppLanguage::message(std::system_error(failure)));
    }
    if (copied.skipped > 0)
        DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::blueprint,
                           "Saved Playbook: left behind " + std::to_string(copied.skipped) +
                               " links or special files");
    playbook_.savedExternalURL = target;
    playbook_.hasUnsavedChanges = false;
    addRecentPlaybook(playbook_.currentPlaybook->value().name, target);
    return SaveOutcome::saved(target);
}

bool PlaybookSaving::confirmSaveBeforeClosing() {
    playbook_.annotationManager_->flushPendingSaves();
    if (!playbook_.currentPlaybook.get()) return true;
    if (!playbook_.hasUnsavedChanges) return true;
    if (playbook_.savedExternalURL.get() && playbook_.currentPlaybookURL.get() && samePlace(*playbook_.savedExternalURL.get(), *playbook_.currentPlaybookURL.get()))
        return true; // the changes are already where the playbook lives
    Alert alert;
    alert.title = AppLanguage::string("Save Playbook?");
    alert.style = Alert::Style::warning;
    if (playbook_.isAutoCreatedFromPlaylist && static_cast<int>(playbook_.playlists->size()) > playbook_.initialPlaylistCount_)
        alert.text = AppLanguage::string("Playlists were imported into this playbook. Would you like to save it as a new file?");
    else
        alert.text = AppLanguage::string("Do you want to save changes to “%@”?", std::nullopt,
                                         {playbook_.currentPlaybook->value().name});
    alert.buttons = {AppLanguage::string("Save Playbook"), AppLanguage::string("Don't Save"),
                     AppLanguage::string("Cancel")};
    alert.defaultButton = 0;
    switch (Alerts::present(alert)) {
    case 0: {
        const auto outcome = playbook_.savedExternalURL.get() ? savePlaybookTo(*playbook_.savedExternalURL.get()) : savePlaybookAs();
        return outcome.kind == SaveOutcome::Kind::saved;
    }
    case 1:
        return true;
    default:
        return false;
    }
}

void PlaybookSaving::closePlaybook() {
    playbook_.cancelWritingFileWork();
    playbook_.closeDatabase();
    playbook_.currentPlaybook = std::nullopt;
    playbook_.currentPlaybookURL = std::nullopt;
    playbook_.playlists = {};
    playbook_.resetPlaylistSelection();
    playbook_.hasUnsavedChanges = false;
    playbook_.isAutoCreatedFromPlaylist = false;
    playbook_.savedExternalURL = std::nullopt;
    playbook_.initialPlaylistCount_ = 0;
}

} // namespace vantorel
