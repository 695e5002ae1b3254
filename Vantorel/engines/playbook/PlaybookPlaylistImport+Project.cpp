/*
 * Adds analysis playlists and clips from a project to the open playbook. A new playlist is written
 * and listed empty at first, then a background worker fills its folder with clip files and hands
 * the outcome back to the application's thread, where the manifest is completed. Adding clips to
 * an existing playlist takes the same path through plan, fill and finish. Project data is read
 * before the worker starts, and manifests are read again after it ends, because the playlist may
 * have changed in the meantime. Progress rows and file work are keyed by playlist id and have to
 * be cleared when the worker's outcome arrives.
 */
#include "engines/playbook/PlaybookPlaylistImport.h"
#include "engines/playbook/PlaybookRecordKeeping.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include "database/DatabaseManager.h"
#include "engines/annotation/PlaybookAnnotationStore.h"
#include "engines/export/ClipExtractionService.h"
#include "engines/export/GameFootageLookup.h"
#include "engines/playbook/PlaybookDatabase.h"
#include "engines/playbook/PlaybookFillReport.h"
#include "log/DiagnosticLog.h"
#include "playlist/MomentNumbers.h"
#include "services/AppLanguage.h"
#include "support/Uuid.h"
#include "ui/GlobalToast.h"
#include "support/TextDecoding.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPlaybookAddFailedToast = "Couldn't add the playlist — %@";

void toastPlaybookAddFailure(const std::exception& failure) {
    postGlobalToast(ToastText::key(kPlaybookAddFailedToast, {AppLanguage::message(failure)}), DiagnosticSeverity::error);
}

} // namespace

// Looks up footage once for each game that has some: five clips from two such games cost two
// lookups. A game without footage gets no entry in the map, so callers must treat a missing key as
// no footage.
std::map<std::string, GameFootage> PlaybookPlaylistImport::footageByGame(const std::vector<PlaylistClipWithMetadata>& clips,
                                                                   DatabaseManager* database,
                                                                   const std::optional<ProjectBundle>& bundle) {
    std::map<std::string, GameFootage> footage;
    for (const auto& entry : clips) {
        if (footage.contains(entry.clip.gameId)) continue;
        if (auto found = footageForGame(entry.clip.gameId, database, bundle)) footage.emplace(entry.clip.gameId, *found);
    }
    return footage;
}

// Runs in two stages. This part creates the folder, a manifest without clips, the index entry and
// the database row at once, so the playlist is visible while its clips are still being prepared.
// The worker then cuts the clips, and finishAddingPlaylist writes the full manifest.
void PlaybookPlaylistImport::addPlaylistFromProject(const Playlist& playlist, const std::vector<PlaylistClipWithMetadata>& clips,
                                                    const std::vector<PlaylistCustomItem>& customItems,
                                                    const std::string& projectId, DatabaseManager* projectDatabase,
                                                    const std::optional<ProjectBundle>& projectBundle) {
    if (!playbook_.currentPlaybook.get() || !playbook_.currentPlaybookURL.get()) {
        logPlaybookError("No Playbook open");
        return;
    }
    const fs::path playbookFolder = *playbook_.currentPlaybookURL.get();
    PlaybookPlaylistEntry entry;
    entry.id = newUuidString();
    entry.name = withoutControlCharacters(playlist.name);
    entry.purpose = toString(playlist.purpose);
    playbook_.drawFreeFolderName(entry, [](const auto& e) { return playlistFolderName(e.name, e.id); });
    const fs::path folder = playbookFolder / entry.bundleDirectoryName;
    std::error_code created;
    fs::create_directories(folder / PlaylistFileManifest::kClipsFolder, created);
    if (created) {
        logPlaybookError("Failed to create clips directory: " + logSafeDescription(created));
        return;
    }
    // This manifest has no clips yet. It must be on disk before the index names the folder, so
    // that a listed playlist can be read while the worker runs; finishAddingPlaylist later reads
    // it back and adds to it.
    PlaylistFileManifest first;
    first.type = PlaylistFileManifest::kStandalone;
    first.playlist = {playlist.name, entry.purpose, std::nullopt};
    first.overlayConfig = playlist.overlayConfig;
    const fs::path manifestURL = folder / PlaylistFileManifest::kManifestName;
    try {
        first.write(manifestURL);
    } catch (const std::exception& failure) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::blueprint,
                           "playbook playlist bundle could not be created: " + logSafeDescription(failure), kWriteHint);
        toastPlaybookAddFailure(failure);
        std::error_code ignored;
        fs::remove_all(folder, ignored); // listed nowhere
        return;
    }
    std::map<std::string, std::string> gameNames;
    if (projectDatabase)
        if (auto games = projectDatabase->getGames(projectId))
            for (const auto& game : *games) gameNames[game.id] = game.displayName();
    ensureDrawingsFile(folder); // carried over: an analysis playlist brings no earlier drawings

    // The index is changed as a copy and written before memory is touched. When the write fails,
    // the folder is removed and the open playbook still matches its file.
    auto playbook = *playbook_.currentPlaybook.get();
    entry.displayOrder = static_cast<int64_t>(playbook.playlists.size());
    entry.importedAt = wholeSecondNow();
    // Stays zero until the clips are really there; syncClipCount sets the final number at the end.
    entry.clipCount = 0;
    playbook.playlists.push_back(entry);
    playbook.modifiedAt = entry.importedAt;
    if (const auto failure = playbook.write(playbookFolder)) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::blueprint,
                           "playbook manifest write failed: " + logSafeDescription(failure));
        toastPlaybookAddFailure(std::system_error(failure));
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        return;
    }
    // The index keeps its playlists in the order they were appended, while the manager's list
    // holds a separately sorted copy.
    auto sorted = playbook.playlists;
    sortEntries(sorted);
    playbook_.currentPlaybook = std::move(playbook);
    playbook_.playlists = std::move(sorted);
    playbook_.hasUnsavedChanges = true;
    if (playbook_.database_) playbook_.database_->insertPlaylist(entry);

    // The set asks for each game's moments once, however many clips share the game. Without a
    // project database the numbers stay empty and the clips are still planned.
    std::set<std::string> gameIds;
    for (const auto& row : clips) gameIds.insert(row.clip.gameId);
    const auto numbers = projectDatabase ? momentNumbers(gameIds, [projectDatabase](const std::string& id) {
        return projectDatabase->getMoments(id);
    }) : std::map<std::string, int64_t>{};
    // Media paths, moment numbers and footage are all resolved here, before the worker starts. The
    // worker then captures the finished plan and not the raw database pointer, whose lifetime this
    // class does not control.
    const auto plan = PlaybookPlaylistFiller::plan(
        clips, customItems, gameNames, numbers,
        [projectBundle](const std::optional<std::string>& path) {
            return ClipExtractionService::existingMediaURL(path, projectBundle);
        },
        footageByGame(clips, projectDatabase, projectBundle));
    // Puts a progress row in place before the worker's first report. Its total counts the clips
    // and leaves the custom items out, so twelve clips and two items start at 0 of 12.
    playbook_.extractionProgress.modify(
        [&](auto& map) { map[entry.id] = ClipBatchProgress{0, static_cast<int>(clips.size()), {}, false}; });

    // The token is shared by the cancel callback, the worker and the final step, so it lives until
    // the last of them is done. The returned work id is needed again to end this piece of work.
    auto cancellation = std::make_shared<TaskCancellation>();
    const auto workId = playbook_.beginFileWork(entry.id, {true, [cancellation] { cancellation->cancel(); }});
    QPointer<PlaybookManager> self(&playbook_);
    const auto report = [self, id = entry.id](const ClipBatchProgress& progress) {
        if (self) self->extractionProgress.modify([&](auto& map) { map[id] = progress; });
    };
    (void)QtConcurrent::run([self, plan, folder, report, cancellation, entry, workId, playbookFolder,
                             overlay = playlist.overlayConfig] {
        auto outcome = PlaybookPlaylistFiller::fill(plan.clips, plan.customItems,
                                                    folder / PlaylistFileManifest::kClipsFolder,
                                                    folder / PlaylistFileManifest::kMediaFolder, 3, report,
                                                    cancellation.get());
        // Posts the result to the thread qApp lives in, since the manager's state and the toasts
        // belong there and not on the pool thread. The QPointer is tested inside the posted call,
        // because the manager can be destroyed while the clips are being cut.
        QMetaObject::invokeMethod(qApp, [self, outcome = std::move(outcome), cancellation, entry, workId,
                                         playbookFolder, overlay] {
            if (!self) return;
            self->playlistImport().finishAddingPlaylist(outcome, cancellation->isCancelled(), entry, workId, playbookFolder, overlay);
        });
    });
}

// Completes the playlist once its files are prepared. The manifest is written through the folder
// given at the start, so the clips are recorded even if the user has opened another playbook
// since. Each return goes through done, which clears the progress row and ends the file work.
void PlaybookPlaylistImport::finishAddingPlaylist(const PlaybookPlaylistFiller::Outcome& outcome, bool cancelled,
                                                  const PlaybookPlaylistEntry& entry, const std::string& workId,
                                                  const fs::path& playbookFolder, const std::optional<OverlayConfig>& overlay) {
    const auto done = [&] {
        playbook_.extractionProgress.modify([&](auto& map) { map.erase(entry.id); });
        playbook_.endFileWork(workId, entry.id);
    };
    // Cancelling keeps the entry that was listed at the start, with the manifest it has on disk;
    // no clip is recorded.
    if (cancelled) return done();
    // When another playbook is open by now, its database, clip count and selection must not
    // receive rows from this one, so these steps are skipped and just the files are finished.
    const bool samePlaybook = playbook_.currentPlaybookURL.get() == playbookFolder;
    if (samePlaybook && playbook_.database_) playbook_.database_->insertClipRows(entry.id, outcome.clips);
    PlaybookFillReport::reportUnplayable(outcome);

    const fs::path manifestURL = playbookFolder / entry.bundleDirectoryName / PlaylistFileManifest::kManifestName;
    // Reads the manifest again instead of using the one written at the start, so whatever was
    // added to the playlist during the fill goes into the merge. Writing the outcome alone would
    // lose it.
    auto stored = PlaylistFileManifest::read(manifestURL);
    const std::optional<PlaylistFileManifest> meanwhile = stored ? std::optional(*stored) : std::nullopt;
    auto appended = playbook_.appendingItems(meanwhile, outcome.clips, outcome.customItems, overlay);
    PlaylistFileManifest complete;
    complete.type = PlaylistFileManifest::kStandalone;
    complete.playlist = {entry.name, entry.purpose, std::nullopt};
    complete.overlayConfig = appended.overlayConfig;
    complete.clips = std::move(appended.clips);
    complete.customItems = std::move(appended.customItems);
    try {
        complete.write(manifestURL);
    } catch (const std::exception& failure) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::blueprint,
                           "playbook playlist manifest write failed: " + logSafeDescription(failure),
                           "remove the playlist and add it again once the drive is writable");
        postGlobalToast(ToastText::key("The playlist was added but its clips couldn't be saved — %@",
                                       {AppLanguage::message(failure)}),
                        DiagnosticSeverity::error);
        return done();
    }
    if (samePlaybook) {
        playbook_.items().syncClipCount(static_cast<int64_t>(complete.clips.size()), entry.id);
        // Content is loaded when nothing is selected or this playlist is. With another playlist
        // selected, loading would replace what the user is looking at.
        if (!playbook_.selectedPlaylistId_ || playbook_.selectedPlaylistId_ == entry.id) playbook_.loadPlaylistContent(entry);
        DiagnosticLog::log(DiagnosticSeverity::success, DiagnosticSubsystem::blueprint, "playlist added to playbook");
        postGlobalToast(ToastText::key("Added “%@” to the Playbook", {entry.name}), DiagnosticSeverity::success);
    }
    done();
}

// Prepares clips for a playlist that already exists. The callback gets false when the playlist or
// its manifest cannot be read at the start. After a completed fill it gets true only if clips were
// appended and no clip failed or lacked footage.
void PlaybookPlaylistImport::addClipsFromProject(const std::vector<PlaylistClipWithMetadata>& clips,
                                                 const std::string& projectId, const std::string& toPlaylistId,
                                                 DatabaseManager* projectDatabase,
                                                 const std::optional<ProjectBundle>& projectBundle,
                                                 std::function<void(bool added)> done) {
    // This pointer is used during this call only. The worker captures a copy of the entry, because
    // the playlist list can change before the fill ends.
    const auto* entry = playbook_.entryWithId(toPlaylistId);
    const auto folder = entry ? playbook_.playlistFolderURL(*entry) : std::nullopt;
    // Holds the callback by reference, so it may be used only before the callback is moved into
    // the worker below.
    const auto failed = [&done] {
        if (done) done(false);
    };
    if (!folder) {
        logPlaybookError("addClipsFromProject: no playlist " + toPlaylistId + " in the open playbook");
        return failed();
    }
    const fs::path playbookFolder = *playbook_.currentPlaybookURL.get();
    const auto clipsFolder = *folder / PlaylistFileManifest::kClipsFolder;
    std::error_code ignored;
    fs::create_directories(clipsFolder, ignored);
    const auto manifest = PlaylistFileManifest::read(*folder / PlaylistFileManifest::kManifestName);
    if (!manifest) {
        logPlaybookError("addClipsFromProject: Could not read manifest for playbook " + toPlaylistId);
        return failed();
    }
    // New clips continue after the existing clips and custom items, which share one order. With a
    // base of 5, three new clips get 5, 6 and 7.
    const auto base = PlaybookItems::nextDisplayOrder(manifest->clips, manifest->customItems);
    std::map<std::string, std::string> gameNames;
    if (projectDatabase)
        if (auto games = projectDatabase->getGames(projectId))
            for (const auto& game : *games) gameNames[game.id] = game.displayName();
    std::set<std::string> gameIds;
    for (const auto& row : clips) gameIds.insert(row.clip.gameId);
    const auto numbers = projectDatabase ? momentNumbers(gameIds, [projectDatabase](const std::string& id) {
        return projectDatabase->getMoments(id);
    }) : std::map<std::string, int64_t>{};
    auto plan = PlaybookPlaylistFiller::plan(
                    clips, {}, gameNames, numbers,
                    [projectBundle](const std::optional<std::string>& path) {
                        return ClipExtractionService::existingMediaURL(path, projectBundle);
                    },
                    footageByGame(clips, projectDatabase, projectBundle))
                    .clips;
    // Plan rows and project clips are matched by index here, so the plan must keep one row for
    // each clip in the same order.
    std::set<std::string> taken;
    for (size_t i = 0; i < plan.size(); ++i) {
        plan[i].displayOrder = base + static_cast<int64_t>(i);
        // Named after the project clip; a clip added before under that name keeps its movie.
        auto name = "clip_" + clips[i].clip.id + ".mov";
        // The disk check cannot see names given out earlier in this loop, since no movie has been
        // written yet. Without the set, a clip listed twice in one batch would have both rows
        // point at the same file.
        if (!isPlainFileName(name) || fs::exists(clipsFolder / name, ignored) || taken.contains(name))
            name = PlaybookClipCopies::freshClipFileName(name);
        taken.insert(name);
        plan[i].destFilename = name;
    }
    auto cancellation = std::make_shared<TaskCancellation>();
    const auto workId = playbook_.beginFileWork(toPlaylistId, {true, [cancellation] { cancellation->cancel(); }});
    QPointer<PlaybookManager> self(&playbook_);
    const auto report = [self, toPlaylistId](const ClipBatchProgress& progress) {
        if (self) self->extractionProgress.modify([&](auto& map) { map[toPlaylistId] = progress; });
    };
    const auto media = *folder / PlaylistFileManifest::kMediaFolder;
    (void)QtConcurrent::run([self, plan, clipsFolder, media, report, cancellation, workId, toPlaylistId,
                             playbookFolder, entry = *entry, done = std::move(done)] {
        auto outcome = PlaybookPlaylistFiller::fill(plan, {}, clipsFolder, media, 3, report, cancellation.get());
        QMetaObject::invokeMethod(qApp, [self, outcome = std::move(outcome), cancellation, workId, toPlaylistId,
                                         playbookFolder, entry, done] {
            if (!self) return;
            // The work and its progress row are closed before the checks below, so a cancelled
            // fill or a switched playbook does not leave the playlist marked as busy.
            self->endFileWork(workId, toPlaylistId);
            self->extractionProgress.modify([&](auto& map) { map.erase(toPlaylistId); });
            // The entry belongs to the playbook that was open at the start. If a different folder
            // is open now, the clips must not be added to it.
            if (cancellation->isCancelled() || self->currentPlaybookURL.get() != playbookFolder) return;
            const bool added = self->playlistImport().finishAddingClips(outcome, entry);
            // Partial success counts as false: if two of three clips were prepared, those two stay
            // in the playlist but the caller hears that the batch was not complete.
            if (done) done(added && outcome.failedClipTitles.empty() && outcome.noFootageClipTitles.empty());
        });
    });
}

// Appends the prepared clips to the manifest as it stands now, not as it was when the plan was
// made, so edits made during the fill survive. It returns true when at least one clip was appended
// and the commit went through.
bool PlaybookPlaylistImport::finishAddingClips(const PlaybookPlaylistFiller::Outcome& outcome,
                                               const PlaybookPlaylistEntry& entry) {
    PlaybookFillReport::reportUnplayable(outcome);
    const auto folder = playbook_.playlistFolderURL(entry);
    const auto manifestURL = folder.value_or(fs::path()) / PlaylistFileManifest::kManifestName;
    const auto manifest = PlaylistFileManifest::read(manifestURL);
    if (!folder || !manifest) {
        logPlaybookError("addClipsFromProject: the playlist could not be read after preparing its clips");
        return false;
    }
    // Remembers where the new clips begin. With four clips before and six after, the last two are
    // the added ones; this holds as long as appendingClips puts new clips at the end.
    const auto start = static_cast<int64_t>(manifest->clips.size());
    const auto appended = playbook_.appendingClips(outcome.clips, *manifest);
    const std::vector<ClipInfo> added(appended.clips.begin() + start, appended.clips.end());
    if (playbook_.database_) playbook_.database_->insertClipRows(entry.id, added, true);
    if (!playbook_.items().commitAppendedClips(appended, manifestURL, entry.id)) return false;
    if (playbook_.selectedPlaylistId_ == entry.id) playbook_.loadPlaylistContent(entry);
    // Registered after the commit, so there is no undo step for clips that never reached the
    // manifest. The start index and the added clips tell the undo which rows are concerned.
    playbook_.clipCopies().registerAddedClipsUndo(added, start, entry.id, AppLanguage::string(added.size() == 1 ? "Add Clip" : "Add Clips"));
    return !added.empty();
}

} // namespace vantorel
