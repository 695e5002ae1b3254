/*
 * Takes a playlist out of the open playbook. The shortened manifest is written first; only when
 * that succeeds are file work, folder, database rows and published state dealt with, so a failed
 * write leaves the playlist whole.
 */
#include "engines/playbook/PlaybookManager.h"

#include <cassert>
#include "engines/playbook/PlaybookRecordKeeping.h"
#include "services/MainThread.h"

#include "engines/annotation/AnnotationManager.h"
#include "engines/playbook/PlaybookDatabase.h"
#include "log/DiagnosticLog.h"
#include "ui/GlobalToast.h"

namespace vantorel {

namespace fs = std::filesystem;

void PlaybookManager::removePlaylist(const std::string& id) {
    assert(onMainThread());
    if (!currentPlaybook.get() || !currentPlaybookURL.get()) return;
    auto playbook = *currentPlaybook.get();
    const auto entry = std::ranges::find_if(playbook.playlists, [&](const auto& e) { return e.id == id; });
    if (entry == playbook.playlists.end()) return;
    // Copied because the erase below invalidates the iterator, and the folder name is needed
    // later.
    const PlaybookPlaylistEntry removed = *entry;
    playbook.playlists.erase(entry);
    // Numbers follow the place in the manifest's list: removing the second of three entries leaves
    // 0 and 1.
    for (size_t i = 0; i < playbook.playlists.size(); ++i) playbook.playlists[i].displayOrder = static_cast<int64_t>(i);
    playbook.modifiedAt = wholeSecondNow();
    if (const auto failure = playbook.write(*currentPlaybookURL.get())) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::blueprint,
                           "playbook playlist removal: index not written — " + logSafeDescription(failure), kWriteHint);
        postGlobalToast(ToastText::key("Couldn't remove the playlist — the playbook couldn't be written"),
                        DiagnosticSeverity::error);
        return;
    }
    // Running tasks are cancelled and waiting annotation saves flushed before the folder they may
    // use is deleted.
    cancelFileWork(id);
    annotationManager_->flushPendingSaves();
    // Only a plain folder name of this playbook is removed; remove_all takes a link away, never
    // what it points to.
    if (isSingleFolderName(removed.bundleDirectoryName)) {
        // A failed delete is ignored, since the manifest no longer lists the playlist.
        std::error_code ignored;
        fs::remove_all(*currentPlaybookURL.get() / removed.bundleDirectoryName, ignored);
    }
    if (database_) database_->deletePlaylist(id);
    auto sorted = playbook.playlists;
    sortEntries(sorted);
    currentPlaybook = std::move(playbook);
    playlists = std::move(sorted);
    hasUnsavedChanges = true;
    if (selectedPlaylistId_ == id) {
        // The selection is emptied before observers are told, so they already read none.
        const auto previous = std::exchange(selectedPlaylistId_, std::nullopt);
        notifyChanged();
        selectedPlaylistChanged(previous);
        clearCurrentItems();
    }
}

} // namespace vantorel
