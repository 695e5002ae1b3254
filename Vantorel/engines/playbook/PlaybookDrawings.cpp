/*
 * Connects the annotation manager to the drawing file of the selected playlist and brings in
 * drawings that project databases hold for the same clips. That search starts on the main thread,
 * reads the databases on a worker thread and returns to the main thread, where the result is filed
 * only if the playlist and its clips are still the same. Carried drawings are tied to a clip by a
 * key made from its id, so missing ids are stamped into the manifest before any are filed. The
 * manager's oldDrawingSearchesStarted_ keeps a folder from being searched twice at once.
 */
#include "engines/playbook/PlaybookDrawings.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include "database/DatabaseManager.h"
#include "engines/annotation/AnnotationManager.h"
#include "engines/annotation/PlaybookAnnotationStore.h"
#include "engines/annotation/base/Annotation.h"
#include "log/DiagnosticLog.h"
#include "records/AnnotationKeys.h"
#include "services/AppLanguage.h"
#include "support/Uuid.h"
#include "ui/GlobalToast.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// Nothing can be created below /dev/null, which is a device and not a folder. The scratch manager
// that only converts rows thus has a path that can't lead to a real database.
constexpr const char* kPlaybookCarryOverScratchDatabase = "/dev/null/playbook-carry-over-never-opened";

} // namespace

std::optional<fs::path> PlaybookDrawings::selectedPlaylistDirectory() const {
    if (!playbook_.currentPlaybookURL.get() || !playbook_.selectedPlaylistId_) return std::nullopt;
    const auto* entry = playbook_.entryWithId(*playbook_.selectedPlaylistId_);
    return entry ? playbook_.playlistFolderURL(*entry) : std::nullopt;
}

void PlaybookDrawings::attachAnnotationStore() {
    const auto folder = selectedPlaylistDirectory();
    if (!folder) {
        // Without this the manager would go on holding the store of the playlist selected before.
        playbook_.annotationManager_->attachStore(nullptr);
        return;
    }
    // The store is shared and its callback may run after the manager is gone. The QPointer turns
    // null then, so the callback does nothing.
    QPointer<PlaybookManager> self(&playbook_);
    playbook_.annotationManager_->attachStore(std::make_shared<PlaybookAnnotationStore>(
        *folder / PlaybookAnnotationStore::kFileName, [self] {
            if (self) self->hasUnsavedChanges = true;
        }));
}

void PlaybookDrawings::flushDrawingsOfOpenPlaybooks(const std::vector<PlaybookManager*>& managers) {
    // flushPendingSaves writes the store save first, then any project save the manager holds.
    for (PlaybookManager* manager : managers)
        if (manager) manager->annotationManager().flushPendingSaves();
}

// Works on the manifest as read from disk and fills in only the ids that are absent; existing ids
// stay, because drawings are keyed to them. The lists in memory change only after the write
// succeeded, so they never hold new ids that the manifest lacks.
bool PlaybookDrawings::stampItemIds(bool reportingFailure) {
    const auto hasId = [](const auto& item) { return item.id.has_value(); };
    // Ends here without touching the disk when there is nothing to stamp. Empty lists count as
    // complete, even with no playlist selected.
    if (std::ranges::all_of(playbook_.currentClips.get(), hasId) && std::ranges::all_of(playbook_.currentCustomItems.get(), hasId))
        return true;
    if (!playbook_.selectedPlaylistId_) return false;
    auto loaded = playbook_.items().loadItems(*playbook_.selectedPlaylistId_);
    if (!loaded) return false;
    for (auto& clip : loaded->manifest.clips)
        if (!clip.id) clip.id = newUuidString();
    for (auto& item : loaded->manifest.customItems)
        if (!item.id) item.id = newUuidString();
    try {
        loaded->manifest.write(loaded->manifestURL);
    } catch (const std::exception& failure) {
        // The flag decides how loud a failure is: an error with a toast when the caller asks for
        // it, otherwise a single info line in the log. The result is false either way.
        if (reportingFailure) {
            DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::blueprint, "playbook id stamp failed",
                               kWriteHint);
            postGlobalToast(ToastText::key("Couldn't save the clip change — %@", {AppLanguage::message(failure)}),
                            DiagnosticSeverity::error);
        } else {
            DiagnosticLog::log(DiagnosticSeverity::info, DiagnosticSubsystem::blueprint,
                               "Playbook: rows left without ids (" + logSafeDescription(failure) + ")");
        }
        return false;
    }
    // fileOldDrawings reads currentClips right after a true result and needs the new ids there.
    playbook_.publishItems(loaded->manifest.clips, loaded->manifest.customItems);
    return true;
}

// The position in currentClips goes into each span and comes back as clipIndex in the search
// result. The same list, built again later, shows whether the clips changed in the meantime.
std::vector<PlaybookAnnotationCarryOver::ClipSpan> PlaybookDrawings::clipSpans() const {
    std::vector<PlaybookAnnotationCarryOver::ClipSpan> spans;
    const auto& clips = playbook_.currentClips.get();
    for (size_t i = 0; i < clips.size(); ++i)
        spans.push_back({static_cast<int64_t>(i), clips[i].gameId, clips[i].startTimeMs, clips[i].endTimeMs});
    return spans;
}

void PlaybookDrawings::lookForOldDrawings() {
    const auto folder = selectedPlaylistDirectory();
    if (!folder || !playbook_.selectedPlaylistId_) return;
    const std::string key = folder->string();
    if (playbook_.oldDrawingSearchesStarted_.contains(key)) return;
    const auto file = *folder / PlaybookAnnotationStore::kFileName;
    // The mark in the file outlasts the manager, while the set of started searches lasts only as
    // long as the manager keeps it. The key is added after this check, so a folder already marked
    // never enters the set.
    if (const auto contents = PlaybookAnnotationStore::readAnnotations(file); contents && contents->carriedOver) return;
    auto spans = clipSpans();
    playbook_.oldDrawingSearchesStarted_.insert(key);
    auto databases = playbook_.storage_.projectDatabases ? playbook_.storage_.projectDatabases() : std::vector<fs::path>{};
    // The worker gets its own copies of the databases, spans, playlist id and path and doesn't
    // touch the manager. The pointer is followed only in the inner call, which runs on the
    // application object's thread.
    QPointer<PlaybookManager> self(&playbook_);
    (void)QtConcurrent::run([self, databases = std::move(databases), spans = std::move(spans),
                             playlistId = *playbook_.selectedPlaylistId_, file] {
        auto result = PlaybookAnnotationCarryOver::search(databases, spans);
        QMetaObject::invokeMethod(qApp, [self, result = std::move(result), spans, playlistId, file] {
            if (self) self->drawings().fileOldDrawings(result, spans, playlistId, file);
        });
    });
}

void PlaybookDrawings::fileOldDrawings(const PlaybookAnnotationCarryOver::SearchResult& result, const std::vector<PlaybookAnnotationCarryOver::ClipSpan>& clips,
                                       const std::string& playlistId, const fs::path& file) {
    // Results name clips by position, so they hold only for the list that was searched. If a clip
    // had been put in front meanwhile, index 0 would name a different clip and its drawings would
    // land on the wrong one.
    if (playbook_.selectedPlaylistId_ != playlistId || clipSpans() != clips) {
        playbook_.oldDrawingSearchesStarted_.erase(file.parent_path().string()); // shown again, it searches again
        return;
    }
    if (!result.found.empty()) {
        // Comes before the loop because the keys are built from clip ids. If stamping fails,
        // nothing is carried and the file doesn't get its mark.
        if (!stampItemIds(true)) return;
        DatabaseManager scratchDatabase(kPlaybookCarryOverScratchDatabase);
        AnnotationManager scratch(&scratchDatabase);
        // Filled once, before anything is carried: a clip that already has drawings is skipped,
        // while several drawings found for one clip all come along, since the set doesn't grow in
        // the loop.
        std::set<std::string> heldKeys;
        for (const auto& drawing : playbook_.annotationManager_->annotations()) heldKeys.insert(drawing->angleId);
        std::vector<AnnotationRow> carried;
        const auto& current = playbook_.currentClips.get();
        for (const auto& found : result.found) {
            if (found.clipIndex < 0 || found.clipIndex >= static_cast<int64_t>(current.size())) continue;
            const auto& clip = current[static_cast<size_t>(found.clipIndex)];
            if (!clip.id || heldKeys.contains(AnnotationSharedFields::playbookItemKey(*clip.id))) continue;
            // Each stored row is decoded into drawing objects, given its new key and encoded
            // again. The scratch manager does this, so half-converted drawings don't show up in
            // the playlist's own manager.
            auto drawings = scratch.decodeAnnotations({found.row.row()});
            for (auto& drawing : drawings)
                PlaybookAnnotationCarryOver::rekey(*drawing, *clip.id,
                                                   clips[static_cast<size_t>(found.clipIndex)].startMs);
            for (auto& row : scratch.encodeAnnotations(drawings)) carried.push_back(std::move(row));
        }
        playbook_.annotationManager_->appendAnnotations(carried);
        // The carried drawings must be in the file before it is read again below. The mark is
        // written together with the rows found there, so drawings still waiting to be saved would
        // be left out of that write.
        playbook_.annotationManager_->flushPendingSaves();
        DiagnosticLog::log(DiagnosticSeverity::info, DiagnosticSubsystem::annotation,
                           "Playbook: brought " + std::to_string(carried.size()) +
                               " earlier drawing(s) into this playlist");
    }
    // A complete search is recorded even when it found nothing, which stops lookForOldDrawings
    // early next time. After an incomplete one the mark stays unset, but the drawings already
    // found are kept, and heldKeys keeps a later search from adding to those clips again.
    if (result.complete) {
        const auto contents = PlaybookAnnotationStore::readAnnotations(file);
        if (!PlaybookAnnotationStore(file).write(contents ? contents->rows : std::vector<AnnotationRow>{}, true))
            DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::annotation,
                               "Playbook: couldn't record that earlier drawings were looked for");
    } else {
        DiagnosticLog::log(DiagnosticSeverity::info, DiagnosticSubsystem::annotation,
                           "Playbook: a project behind this playlist couldn't be read — earlier drawings will be "
                           "looked for again");
    }
}

} // namespace vantorel
