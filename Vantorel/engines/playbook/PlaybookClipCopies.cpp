/*
 * Copies clips into a playlist along with their media, voice notes and drawings, and makes the
 * addition undoable. landCopies gives the copies new ids and file names, copyFiles runs copyItems
 * on a worker thread, and landCopied finishes on the main thread with the manifest, database rows
 * and drawings. Files go first, so that a copy whose file did not arrive can land without naming
 * it. The manager, or its playlist, may go away meanwhile, so it is held by QPointer and checked
 * again on return.
 */
#include "engines/playbook/PlaybookClipCopies.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include "engines/annotation/AnnotationManager.h"
#include "engines/annotation/PlaybookAnnotationStore.h"
#include "engines/export/ClipFootage.h"
#include "engines/playbook/PlaybookDatabase.h"
#include "engines/playbook/PlaybookVoiceNote.h"
#include "log/DiagnosticLog.h"
#include "services/AppLanguage.h"
#include "services/WindowUndoStack.h"
#include "support/FolderCopy.h"
#include "support/Uuid.h"
#include "ui/GlobalToast.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// Appends to the whole name, so "clip.mov" becomes "clip.mov.partial". Staying in the target's
// folder lets the final step be a rename.
fs::path copyPartialOf(const fs::path& target) {
    auto partial = target;
    partial += ".partial";
    return partial;
}

// Gives one spelling per folder for comparing, with links resolved as far as the path exists.
// Where the file system cannot answer, the path is tidied as text alone.
fs::path standardisedFolder(const fs::path& folder) {
    std::error_code failed;
    auto path = fs::weakly_canonical(folder, failed);
    return failed ? folder.lexically_normal() : path;
}

} // namespace

// Runs on the worker thread, so it works on its arguments and touches no manager state. One failed
// item does not stop the rest: the result lists what arrived and describes what did not. A source
// that does not exist is in neither list, though it still counts as progress.
PlaybookManager::CopiedItems PlaybookClipCopies::copyItems(const std::vector<FileCopy>& items,
                                                           const std::optional<fs::path>& folder,
                                                           const std::function<void(size_t)>& progress,
                                                           const TaskCancellation* cancellation) {
    CopiedItems result;
    if (items.empty()) return result;
    std::error_code ignored;
    // Makes one level only, so the playlist's folder must already be there. An error here is not
    // reported by itself; the copies into a folder that is not there then fail and are.
    if (folder) fs::create_directory(*folder, ignored);
    for (size_t i = 0; i < items.size(); ++i) {
        // Cancelling takes effect between items: one already being copied is finished and listed,
        // and the caller has to remove it.
        if (cancellation && cancellation->isCancelled()) break;
        const auto& item = items[i];
        // symlink_status looks at the link and not at what it points to; plain status would let a
        // link pass for a regular file below.
        const auto entry = fs::symlink_status(item.from, ignored);
        if (fs::exists(entry)) {
            // Through a ".partial" beside the target: a stopped or failed copy never leaves a torn file
            // under the name a manifest will give.
            std::error_code failure;
            const auto partial = copyPartialOf(item.to);
            // Checked first because the rename at the end could replace a file already under that
            // name.
            if (fs::exists(item.to, ignored)) failure = std::make_error_code(std::errc::file_exists);
            // Regular files and folders of them only: a link in a playlist from elsewhere would bring
            // in, or let a later write reach, a file outside the playbook.
            else if (!fs::is_regular_file(entry) && !fs::is_directory(entry))
                failure = std::make_error_code(std::errc::operation_not_permitted);
            if (!failure) {
                // A partial left by an earlier interrupted copy would make copy_file fail, and
                // would mix with the new content of a folder.
                fs::remove_all(partial, ignored);
                if (fs::is_directory(entry)) {
                    const FolderCopyResult tree = copyRegularTree(item.from, partial);
                    failure = tree.error;
                    // Skipped entries do not fail the copy: the folder lands without them and the
                    // log tells how many.
                    if (!failure && tree.skipped > 0)
                        DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::blueprint,
                                           "playbook clip copy: left behind " + std::to_string(tree.skipped) +
                                               " links or special files");
                } else {
                    fs::copy_file(item.from, partial, failure);
                }
            }
            // From here on the target has its full content under its real name.
            if (!failure) fs::rename(partial, item.to, failure);
            if (failure) {
                fs::remove_all(partial, ignored);
                result.failures.push_back(logSafeDescription(failure));
            } else {
                result.copied.insert(item.to);
            }
        }
        // Counts items dealt with, not items copied, so the progress reaches the total even when
        // some fail.
        if (progress) progress(i + 1);
    }
    return result;
}

// remove_all because a copied item can be a folder. Files already gone are no error.
void PlaybookClipCopies::removeFiles(const std::set<fs::path>& files) {
    std::error_code ignored;
    for (const auto& file : files) fs::remove_all(file, ignored);
}

// Called on the main thread, and `done` comes back there later, even when there is nothing to
// copy. It gets nullopt when the work was cancelled, the manager went away or another playbook is
// open; the files have then been removed. Otherwise it gets the targets that arrived, an empty set
// if none did.
void PlaybookClipCopies::copyFiles(std::vector<FileCopy> items, std::optional<fs::path> folder,
                                   const std::string& playlistId, const std::optional<CopySource>& source,
                                   const fs::path& playbookFolder, bool showingProgress,
                                   std::function<void(std::optional<std::set<fs::path>>)> done) {
    const auto total = static_cast<int>(items.size());
    const bool shows = showingProgress && total > 0;
    if (shows) playbook_.copyProgress.modify([&](auto& map) { map[playlistId] = ClipBatchProgress{0, total, {}, false}; });
    // Shared by the worker and the file work entries, so that it lives until the last of them lets
    // go.
    auto cancellation = std::make_shared<TaskCancellation>();
    const auto workId = playbook_.beginFileWork(playlistId, {true, [cancellation] { cancellation->cancel(); }});
    QPointer<PlaybookManager> sourceManager = source ? source->manager : nullptr;
    const bool readsSource = total > 0 && source && source->manager && source->playlistId;
    // The source playlist lists the work too, under the same id, so that cancelling from either
    // side stops the one copy.
    if (readsSource) source->manager->fileWork_[*source->playlistId][workId] = {false, [cancellation] { cancellation->cancel(); }};
    QPointer<PlaybookManager> self(&playbook_);
    const auto onProgress = [self, playlistId, workId, total, shows](size_t handled) {
        // copyItems reports on the worker thread. Posting to qApp moves the rest to the main
        // thread, where the manager's maps may be touched.
        QMetaObject::invokeMethod(qApp, [self, playlistId, workId, total, shows, handled] {
            if (!shows || !self) return;
            const auto work = self->fileWork_.find(playlistId);
            // Once the work is off the list, a report still queued must not put a progress entry
            // back for the playlist.
            if (work == self->fileWork_.end() || !work->second.contains(workId)) return;
            self->copyProgress.modify(
                [&](auto& map) { map[playlistId] = ClipBatchProgress{static_cast<int>(handled), total, {}, false}; });
        });
    };
    // Empty where nothing was listed at the source, so the end of the work takes off just what was
    // put on.
    const auto sourcePlaylist = readsSource ? source->playlistId : std::nullopt;
    (void)QtConcurrent::run([self, sourceManager, sourcePlaylist, items = std::move(items), folder, onProgress,
                             cancellation, workId, playlistId, playbookFolder, shows, done = std::move(done)] {
        auto copied = copyItems(items, folder, onProgress, cancellation.get());
        QMetaObject::invokeMethod(qApp, [self, sourceManager, sourcePlaylist, copied = std::move(copied), cancellation,
                                         folder, workId, playlistId, playbookFolder, shows, done] {
            // Ended before the target manager is checked: the source can belong to another
            // manager, which must not keep the entry when this one is gone.
            if (sourceManager && sourcePlaylist) sourceManager->endFileWork(workId, *sourcePlaylist);
            if (!self) {
                // With no manager left to write a manifest, nothing would ever name these files.
                removeFiles(copied.copied);
                if (done) done(std::nullopt);
                return;
            }
            self->endFileWork(workId, playlistId);
            if (shows) self->copyProgress.modify([&](auto& map) { map.erase(playlistId); });
            for (const auto& failure : copied.failures)
                DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::blueprint,
                                   "playbook clip copy: media not copied — " + failure);
            // The playbook is compared with the one open at the start, since its playlists are no
            // longer the ones at hand if the user has opened another.
            if (cancellation->isCancelled() || self->currentPlaybookURL.get() != playbookFolder) {
                removeFiles(copied.copied);
                // A copy already under way when its playlist was removed can write into the folder
                // while it goes: what it left behind goes too, if nothing else is in it.
                if (folder && self->currentPlaybookURL.get() == playbookFolder && !self->entryWithId(playlistId)) {
                    std::error_code ignored;
                    // fs::remove takes an empty folder only. The clips folder goes first, as the
                    // playlist's folder around it cannot be empty before that.
                    fs::remove(*folder, ignored);
                    fs::remove(folder->parent_path(), ignored);
                }
                if (done) done(std::nullopt);
                return;
            }
            if (done) done(copied.copied);
        });
    });
}

// Keeps the extension under a new unique name: "goal.mp4" gives "clip_", a UUID and ".mp4". A name
// without an extension, or ending in a bare dot, gets ".mov".
std::string PlaybookClipCopies::freshClipFileName(const std::string& oldName) {
    auto extension = fs::path(oldName).extension().string();
    if (extension.size() <= 1) extension = ".mov";
    return "clip_" + newUuidString() + extension;
}

// Prepares the copies and starts the file work; the playlist itself changes later, in landCopied.
// `placed` names the clip to land behind, and without it the copies go to the end. `done` gets the
// new ids, or nullopt if nothing landed, which for an unknown playlist or no clips happens before
// this returns.
void PlaybookClipCopies::landCopies(const std::vector<ClipInfo>& clips, const std::optional<CopySource>& source,
                                    const std::string& playlistId, const std::optional<ClipRow>& placed,
                                    const QString& actionName,
                                    std::function<void(std::optional<std::vector<std::string>>)> done) {
    const auto finish = [&done](std::optional<std::vector<std::string>> ids) {
        if (done) done(std::move(ids));
    };
    const auto* entry = playbook_.entryWithId(playlistId);
    const auto target = entry ? playbook_.playlistFolderURL(*entry) : std::nullopt;
    if (clips.empty() || !target) return finish(std::nullopt);
    const auto clipsFolder = *target / PlaylistFileManifest::kClipsFolder;
    const auto mediaFolder = *target / PlaylistFileManifest::kMediaFolder;
    // Within one folder the copy keeps the source's file names and shares the files; only another
    // folder needs files of its own.
    const bool copiesFiles = source && standardisedFolder(source->directory) != standardisedFolder(*target);

    std::vector<std::pair<ClipInfo, std::optional<std::string>>> copies; // with the source clip's id
    std::vector<FileCopy> files;
    bool anyVoice = false;
    for (const auto& clip : clips) {
        auto copy = clip;
        // A new id keeps the copy apart from its source, also within one playlist. The old id is
        // kept beside it for finding the drawings.
        copy.id = newUuidString();
        if (copiesFiles) {
            if (copy.mediaFilename && isPlainFileName(*copy.mediaFilename)) {
                const auto fresh = freshClipFileName(*copy.mediaFilename);
                files.push_back({source->directory / PlaylistFileManifest::kClipsFolder / *copy.mediaFilename,
                                 clipsFolder / fresh});
                copy.mediaFilename = fresh;
            } else {
                // A name isPlainFileName refuses is not joined to a path. The clip is still
                // copied, without its media.
                copy.mediaFilename.reset();
            }
            if (copy.voiceNote && isPlainFileName(copy.voiceNote->fileName)) {
                const auto fresh = PlaybookVoiceNoteFiles::voiceFileName(copy.voiceNote->fileName);
                files.push_back({source->directory / PlaylistFileManifest::kMediaFolder / copy.voiceNote->fileName,
                                 mediaFolder / fresh});
                copy.voiceNote->fileName = fresh;
                anyVoice = true;
            } else {
                copy.voiceNote.reset();
            }
        }
        copies.emplace_back(std::move(copy), clip.id);
    }
    if (copiesFiles && anyVoice) {
        std::error_code ignored;
        // copyItems makes the clips folder only, so the folder for voice notes has to exist before
        // the work starts.
        fs::create_directories(mediaFolder, ignored);
    }
    QPointer<PlaybookManager> self(&playbook_);
    // The playbook folder is taken now, so that copyFiles can tell on return whether the same
    // playbook is still open.
    copyFiles(std::move(files), clipsFolder, playlistId, source, *playbook_.currentPlaybookURL.get(), true,
              [self, copies = std::move(copies), copiesFiles, source, playlistId, placed, actionName, target = *target,
               done](std::optional<std::set<fs::path>> copied) mutable {
                  if (!copied || !self) {
                      if (done) done(std::nullopt);
                      return;
                  }
                  auto ids = self->clipCopies().landCopied(std::move(copies), copiesFiles, *copied, source, playlistId, placed,
                                                           actionName, target);
                  if (done) done(std::move(ids));
              });
}

// Puts the copies into the playlist once their files are in place. The manifest comes first, and
// while it has not been saved a failure removes the copied files and returns nullopt. After that
// the clips have landed: a failure to write drawings is logged and does not take them back.
std::optional<std::vector<std::string>> PlaybookClipCopies::landCopied(
    std::vector<std::pair<ClipInfo, std::optional<std::string>>> copies, bool copiesFiles,
    const std::set<fs::path>& copied, const std::optional<CopySource>& source, const std::string& playlistId,
    const std::optional<ClipRow>& placed, const QString& actionName, const fs::path& target) {
    // Skipped when the files are shared: `copied` is empty then, and every name would be cleared.
    if (copiesFiles)
        for (auto& [copy, from] : copies) {
            // The path is joined just as landCopies joined it for the target, since the set finds
            // equal paths only.
            if (copy.mediaFilename && !copied.contains(target / PlaylistFileManifest::kClipsFolder / *copy.mediaFilename))
                copy.mediaFilename.reset();
            if (copy.voiceNote && !copied.contains(target / PlaylistFileManifest::kMediaFolder / copy.voiceNote->fileName))
                copy.voiceNote.reset();
        }
    const auto manifestURL = target / PlaylistFileManifest::kManifestName;
    // Read now and not before the copying, because the playlist can have changed while the files
    // were on their way.
    auto manifest = PlaylistFileManifest::read(manifestURL);
    if (!manifest) {
        removeFiles(copied);
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::blueprint,
                           "playbook clip copy: target manifest unreadable — " + manifest.error().reason,
                           "check the playbook's drive is still connected and readable");
        postGlobalToast(ToastText::key("Couldn't add the clips — %@", {manifest.error().reason}), DiagnosticSeverity::error);
        return std::nullopt;
    }
    std::vector<ClipInfo> landing;
    for (const auto& [copy, from] : copies) landing.push_back(copy);
    int64_t start = 0;
    std::vector<ClipInfo> landed;
    if (placed) {
        const auto sorted = PlaybookItems::sortedByDisplayOrder(manifest->clips);
        const auto at = PlaybookItems::clipIndex(placed->id, placed->index, {}, sorted);
        // Lands right behind the placed clip: found at position 2, the copies start at 3. If that
        // clip has gone meanwhile, they go to the end.
        start = at ? static_cast<int64_t>(*at) + 1 : static_cast<int64_t>(sorted.size());
        if (!insertClips(landing, start, playlistId)) {
            removeFiles(copied);
            return std::nullopt;
        }
        landed = landing;
    } else {
        start = static_cast<int64_t>(manifest->clips.size());
        const auto appended = playbook_.appendingClips(landing, *manifest);
        if (!playbook_.items().commitAppendedClips(appended, manifestURL, playlistId)) {
            removeFiles(copied);
            return std::nullopt;
        }
        // Takes the clips as they stand in the appended manifest, not as they were handed in. With
        // two added to five, these are the last two of seven.
        landed.assign(appended.clips.end() - static_cast<std::ptrdiff_t>(landing.size()), appended.clips.end());
    }
    if (playbook_.database_) playbook_.database_->insertClipRows(playlistId, landed, true);

    if (source) {
        for (size_t i = 0; i < copies.size(); ++i) {
            const auto& from = copies[i].second;
            if (!from || !copies[i].first.id) continue;
            // The drawings are read from the source's file next, so edits its manager still holds
            // back must be written first.
            if (source->manager) source->manager->annotationManager().flushPendingSaves();
            const auto contents = PlaybookAnnotationStore::readAnnotations(source->directory / PlaybookAnnotationStore::kFileName);
            // Picks the rows of the source clip and keys them to the copy's new id, so both clips
            // have drawings of their own.
            const auto rows = PlaybookAnnotationStore::rekeyedDrawingRows(contents ? contents->rows : std::vector<AnnotationRow>{},
                                                                          *from, *copies[i].first.id);
            if (rows.empty()) continue;
            const auto selected = playbook_.drawings().selectedPlaylistDirectory();
            if (selected && standardisedFolder(*selected) == standardisedFolder(target)) {
                // The target is the selected playlist, so its rows go to the annotation manager
                // and not past it into the file.
                playbook_.annotationManager_->appendAnnotations(rows);
            } else {
                const auto file = target / PlaybookAnnotationStore::kFileName;
                const auto existing = PlaybookAnnotationStore::readAnnotations(file);
                auto all = existing ? existing->rows : std::vector<AnnotationRow>{};
                // The file is written as a whole, so the rows already there go in ahead of the new
                // ones, and its carriedOver mark is handed on with them.
                all.insert(all.end(), rows.begin(), rows.end());
                if (!PlaybookAnnotationStore(file).write(all, existing && existing->carriedOver))
                    DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::annotation,
                                       "playbook clip copy: drawings not written");
            }
            playbook_.hasUnsavedChanges = true;
        }
    }
    // Loads the selected playlist again after an append, so that the new clips show. Placed clips
    // went in through insertClips instead.
    if (!placed && playbook_.selectedPlaylistId_ == playlistId)
        if (const auto* entry = playbook_.entryWithId(playlistId)) playbook_.loadPlaylistContent(*entry);
    registerAddedClipsUndo(landed, start, playlistId, actionName);
    std::vector<std::string> ids;
    for (const auto& clip : landed) ids.push_back(clip.id.value_or(""));
    return ids;
}

// Undo finds the clips by id, so a single clip without one means no step at all, rather than a
// step that takes back part of the addition. Redo inserts the same values with their ids and file
// names at the same position and copies no files.
void PlaybookClipCopies::registerAddedClipsUndo(const std::vector<ClipInfo>& clips, int64_t start,
                                                const std::string& playlistId, const QString& actionName) {
    std::vector<std::string> ids;
    for (const auto& clip : clips) {
        if (!clip.id) return;
        ids.push_back(*clip.id);
    }
    if (ids.empty() || !playbook_.undoStack_) return;
    QPointer<PlaybookManager> self(&playbook_);
    // A step can outlive the manager on the undo stack; it then returns false, as it does when the
    // playlist cannot be changed.
    playbook_.undoStack_->registerStep(
        actionName, [self, ids, playlistId] { return self && self->clipCopies().removeClips(ids, playlistId); },
        [self, clips, start, playlistId] { return self && self->clipCopies().insertClips(clips, start, playlistId); });
}

// Loads the playlist's list afresh, inserts and saves it, returning false if either end fails. It
// serves both a placed landing and the redo of an addition.
bool PlaybookClipCopies::insertClips(const std::vector<ClipInfo>& clips, int64_t at, const std::string& playlistId) {
    auto loaded = playbook_.items().loadItems(playlistId);
    if (!loaded) return false;
    auto& list = loaded->clips;
    // The list can have become shorter since the position was noted: in a list of three, 7 becomes
    // 3, the end.
    const auto index = std::clamp<int64_t>(at, 0, static_cast<int64_t>(list.size()));
    list.insert(list.begin() + index, clips.begin(), clips.end());
    // Counted before the list is moved into saveClips, and passed on only once the save has
    // succeeded.
    const auto count = static_cast<int64_t>(list.size());
    if (!playbook_.items().saveClips(std::move(list), loaded->manifest, loaded->manifestURL, playlistId)) return false;
    playbook_.items().syncClipCount(count, playlistId);
    return true;
}

// Takes out all the clips or none: the list is saved after the last id was found, so a missing one
// returns false with nothing written.
bool PlaybookClipCopies::removeClips(const std::vector<std::string>& ids, const std::string& playlistId) {
    auto loaded = playbook_.items().loadItems(playlistId);
    if (!loaded) return false;
    auto& list = loaded->clips;
    for (const auto& id : ids) {
        // Compared as optionals, so a clip without an id matches nothing.
        const auto found = std::ranges::find(list, std::optional(id), &ClipInfo::id);
        if (found == list.end()) return false;
        list.erase(found);
    }
    const auto count = static_cast<int64_t>(list.size());
    if (!playbook_.items().saveClips(std::move(list), loaded->manifest, loaded->manifestURL, playlistId)) return false;
    playbook_.items().syncClipCount(count, playlistId);
    return true;
}

} // namespace vantorel
