/*
 * Finds, copies and cuts the clip videos that playlists keep inside a project bundle. A request
 * registers a task under a playlist-and-clip key and starts a detached worker, which first moves a
 * copy stored under an absolute path, then accepts an existing file that holds video, and
 * otherwise cuts the span from game footage. Workers leave the service's maps alone: they queue
 * calls back to the service's thread, where finishExtraction drops the task and stores the
 * outcome. Database access goes through the task's mutex, so releaseDatabase has to run before a
 * database is destroyed.
 */
#include "engines/export/ClipExtractionService.h"

#include <algorithm>
#include <condition_variable>
#include <set>
#include <mutex>
#include <thread>

#include "database/DatabaseManager.h"
#include "database/PlaylistClipOverrideStore.h"
#include "database/StoredFilePath.h"
#include "log/DiagnosticLog.h"
#include "movie/MediaProbe.h"
#include "engines/export/ClipFootage.h"
#include "engines/export/GameFootageLookup.h"
#include "engines/playback/ConcurrencyLane.h"
#include "engines/playback/GameFootage.h"
#include "services/AppContainer.h"
#include "services/AppLanguage.h"

namespace fs = std::filesystem;

namespace vantorel {

namespace {

constexpr const char* kSourceNotFound = "Source video not found for game";
constexpr const char* kNoOutputFolder = "Could not create output directory";

void logExtractionError(std::string message) { DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::exporting, std::move(message)); }

// The error's domain and code, never its text.
std::string logDescription(const std::exception& error) {
    // The two known types are tested first; any other exception falls through to
    // logSafeDescription.
    if (const auto* clip = dynamic_cast<const ClipFootageError*>(&error))
        return "ClipFootageError " + std::to_string(static_cast<int>(clip->kind()));
    if (dynamic_cast<const ExportSessionRunnerError*>(&error)) return "ExportSessionRunnerError 0";
    return logSafeDescription(error);
}

bool isFile(const fs::path& path) {
    // With an error_code the query does not throw: a path that cannot be examined counts as no
    // file.
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// Ids become folder and file names: only a plain name may.
bool isPlainName(const std::string& name) {
    // Without these tests an id such as "../x" would lead a joined path out of its folder, and an
    // embedded null would cut the name short in system calls.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// An unknown playlist gives an empty list, the same as a playlist without clips.
std::vector<std::string> playlistClipIds(const std::string& playlistId, const std::string& projectId,
                                         DatabaseManager& database) {
    for (const Playlist& playlist : database.getPlaylists(projectId))
        if (playlist.id == playlistId) return playlist.clipIds;
    return {};
}

bool storeMediaPath(DatabaseManager* database, const std::string& playlistId, const std::string& projectId,
                    const std::string& clipId, const std::string& relativePath) {
    if (!database) return false;
    const PlaylistClipOverrideStore store{database};
    return store
        .set(PlaylistClipOverrideField::embeddedMediaPath(relativePath), playlistId, clipId,
             playlistClipIds(playlistId, projectId, *database))
        .has_value();
}

// A copy stored under an absolute path, copied to its place in the bundle (file work only, no
// database): where it went, or none when there is nothing to move or the copy failed.
std::optional<ClipExtractionService::MediaLocation> installLegacyCopy(const PlaylistClipOverride& entry,
                                                                       const std::string& playlistId,
                                                                       const std::optional<ProjectBundle>& bundle) {
    const auto& legacy = entry.embeddedMediaPath;
    // Only an absolute path to an existing file is a copy to move. The empty test must stay ahead
    // of front(), which is undefined on an empty string.
    if (!legacy || legacy->empty() || legacy->front() != '/' || !isFile(*legacy)) return std::nullopt;
    // The file is deleted once moved: only a clip's video may be, never whatever a path names.
    if (!mediaHasVideo(*legacy)) return std::nullopt;
    // The target is named .mov whatever the old file's extension was, the same place
    // performExtraction writes to.
    auto location = ClipExtractionService::embeddedMediaLocation(playlistId, entry.clipId, "mov", bundle);
    if (!location) return std::nullopt;
    // A file already at the target is taken as it is, so a retry after a failed entry update does
    // not copy again.
    if (!isFile(location->url)) {
        try {
            installCopy(*legacy, location->url);
        } catch (const std::exception& error) {
            logExtractionError("ClipExtractionService: Legacy clip migration failed: " + logDescription(error));
            return std::nullopt;
        }
    }
    return location;
}

// Points the entry at the moved copy, then deletes the legacy file; false when the entry could not
// be updated (the old file then stays, as the entry still names it).
bool recordLegacyMove(const PlaylistClipOverride& entry, const ClipExtractionService::MediaLocation& location,
                      const std::string& playlistId, const std::string& projectId, DatabaseManager* database) {
    if (!storeMediaPath(database, playlistId, projectId, entry.clipId, location.relativePath)) {
        logExtractionError("ClipExtractionService: Legacy clip migration failed: the playlist entry could not be updated");
        return false;
    }
    // Older versions kept these copies in the application's own folder; a path anywhere else is
    // the user's file, which is copied and left where it is.
    const fs::path legacy = fs::path(*entry.embeddedMediaPath).lexically_normal();
    const auto dataFolder = AppContainer::applicationSupportDirectory();
    // The path was normalised above so that ".." parts are resolved before this comparison. A
    // failed removal is ignored, as the entry already names the new copy.
    if (dataFolder && isLexicallyInside(legacy, *dataFolder)) {
        std::error_code ignored;
        fs::remove(legacy, ignored);
    }
    DiagnosticLog::log(DiagnosticSeverity::info, DiagnosticSubsystem::exporting,
                       "ClipExtractionService: Migrated legacy clip into bundle: " + location.relativePath);
    return true;
}

// Every service of the process, so that a closing database can be released from all of them.
std::vector<ClipExtractionService*>& liveServices() {
    // The constructor adds to this list and the destructor removes from it without a lock, so
    // services must be made, destroyed and released on one thread.
    static std::vector<ClipExtractionService*> services;
    return services;
}

} // namespace

// One extraction under way. Its worker reaches the project database only through `withDatabase`,
// so that releasing the database waits at most for the call under way and then keeps it out.
struct ClipExtractionService::ActiveTask {
    // Tells this run from a later one under the same key; finishExtraction compares it before it
    // erases anything.
    uint64_t id = 0;
    TaskCancellation cancellation;

    // Runs `use` on the database unless it was released; false when it was (or there is none).
    bool withDatabase(const std::function<void(DatabaseManager&)>& use) {
        // The mutex is held for the whole of `use`, which is what makes release() wait. It is not
        // recursive, so `use` must not call withDatabase or release on the same task.
        std::lock_guard lock(databaseMutex_);
        if (!database_) return false;
        use(*database_);
        return true;
    }
    // Before the worker starts.
    void useDatabase(DatabaseManager* database) {
        // No lock is needed here: the worker thread is created after these writes and therefore
        // sees them.
        owner_ = database;
        database_ = database;
    }
    // Main thread; never waits for the worker.
    bool uses(const DatabaseManager& database) const { return owner_ == &database; }
    // Cancels the task and keeps it away from its database from now on; waits while the worker
    // is in a database call, so that it sees the cancellation once that call ends.
    void release() {
        cancellation.cancel();
        std::lock_guard lock(databaseMutex_);
        database_ = nullptr;
    }

private:
    std::mutex databaseMutex_;
    // Guarded by databaseMutex_ once the worker runs. Null means released, or that the request
    // came without a database.
    DatabaseManager* database_ = nullptr;
    // Serves as an identity only and is not dereferenced. It stays unchanged after release(), so
    // uses() can read it without the mutex.
    const DatabaseManager* owner_ = nullptr;
};

// Counts the worker threads still running, so the service can wait for them before it goes.
struct ClipExtractionService::Threads {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;

    void start() {
        std::lock_guard lock(mutex);
        ++running;
    }
    void end() {
        std::lock_guard lock(mutex);
        --running;
        // The worker holds its own shared pointer to this object, so the mutex and condition still
        // exist if the waiting destructor finishes right after the wake-up.
        ended.notify_all();
    }
    void waitForAll() {
        std::unique_lock lock(mutex);
        // Each ending worker wakes the wait, which goes back to sleep until the count is zero;
        // with nothing running it returns at once.
        ended.wait(lock, [this] { return running == 0; });
    }
};

ClipExtractionService::ClipExtractionService(QObject* parent)
    : QObject(parent), footageAssets_(std::make_shared<GameFootageAssets>(true)), threads_(std::make_shared<Threads>()) {
    liveServices().push_back(this);
}

ClipExtractionService::~ClipExtractionService() {
    std::erase(liveServices(), this);
    // Cancelling every task before the wait lets them wind down together. Tasks that a cancel or
    // release already took out of the map are still counted in threads_, so the wait covers those
    // as well. Calls the workers queued on this object are discarded by Qt when it is destroyed.
    for (auto& [key, task] : activeTasks_) task->cancellation.cancel();
    threads_->waitForAll();
}

ClipExtractionService& ClipExtractionService::shared() {
    // The pointer is never deleted, so the destructor and its wait do not run for this instance
    // when the process exits.
    static auto* service = new ClipExtractionService();
    return *service;
}

std::optional<fs::path> ClipExtractionService::existingMediaURL(const std::optional<std::string>& path,
                                                                const std::optional<ProjectBundle>& bundle) {
    if (!path || path->empty()) return std::nullopt;
    if (path->front() == '/') {
        // An absolute path may name any file: only media (a movie, a picture, a recording) is taken,
        // as exports copy what this gives. FFmpeg reads plain text as ANSI art: that is no media.
        if (!isFile(*path)) return std::nullopt;
        // A file that cannot be probed is refused. Otherwise one audio stream, or one video stream
        // whose codec is not on the text list, is enough.
        const auto media = probeMediaLength(*path);
        const bool isMedia = media && std::ranges::any_of(media->streams, [](const MediaStreamInfo& stream) {
            static const std::set<std::string> textArt{"ansi", "bintext", "xbin", "idf"};
            return stream.kind == MediaStreamKind::audio ||
                   (stream.kind == MediaStreamKind::video && !textArt.contains(stream.codecName));
        });
        return isMedia ? std::optional(fs::path(*path)) : std::nullopt;
    }
    if (!bundle) return std::nullopt;
    // A stored relative path may come from another machine's package: it must stay in the bundle.
    const fs::path candidate = (bundle->bundlePath / *path).lexically_normal();
    // The test works on the normalised path: "embedded_clips/../../x" resolves to a place above
    // the bundle and gives none.
    if (!isLexicallyInside(candidate, bundle->bundlePath) || !isFile(candidate)) return std::nullopt;
    return candidate;
}

std::optional<fs::path> ClipExtractionService::confinedMediaURL(const std::optional<std::string>& path,
                                                                const std::optional<ProjectBundle>& bundle) {
    // Relative paths get their bundle check in existingMediaURL, so only absolute ones go on to
    // the folder tests below. Those are checked for place and existence but not probed for
    // streams.
    if (!path || path->empty() || path->front() != '/') return existingMediaURL(path, bundle);
    const fs::path file = fs::path(*path).lexically_normal();
    const bool inBundle = bundle && isLexicallyInside(file, bundle->bundlePath);
    const auto dataFolder = AppContainer::applicationSupportDirectory();
    if (!inBundle && !(dataFolder && isLexicallyInside(file, *dataFolder))) return std::nullopt;
    return isFile(file) ? std::optional(file) : std::nullopt;
}

std::optional<ClipExtractionService::MediaLocation> ClipExtractionService::embeddedMediaLocation(
    const std::string& playlistId, const std::string& clipId, const std::string& extension,
    const std::optional<ProjectBundle>& bundle) {
    if (!bundle) {
        logExtractionError("ClipExtractionService: No active project bundle for extraction");
        return std::nullopt;
    }
    // Checked before anything is created, so a refused id leaves no folder behind.
    if (!isPlainName(playlistId) || !isPlainName(clipId) || !isPlainName(extension)) {
        logExtractionError("ClipExtractionService: Failed to create dir: a playlist or clip id is not a plain name");
        return std::nullopt;
    }
    const fs::path folder = bundle->bundlePath / kEmbeddedFolder / playlistId;
    std::error_code error;
    // A folder that already exists is not an error, so repeated calls for one playlist pass.
    fs::create_directories(folder, error);
    if (error) {
        logExtractionError("ClipExtractionService: Failed to create dir: " + logSafeDescription(error));
        return std::nullopt;
    }
    const std::string name = clipId + "." + extension;
    // Gives the same file in two forms: the full path for file work and the one to store, such as
    // "embedded_clips/p1/c7.mov", which stays valid when the bundle is moved.
    return MediaLocation{folder / name, std::string(kEmbeddedFolder) + "/" + playlistId + "/" + name};
}

std::optional<std::string> ClipExtractionService::copyEmbeddedMedia(const std::optional<std::string>& fromPath,
                                                                     const std::string& toPlaylistId,
                                                                     const std::string& clipId,
                                                                     const std::optional<ProjectBundle>& bundle) {
    const auto source = confinedMediaURL(fromPath, bundle);
    if (!source) {
        // Asked again only to tell two cases apart: a missing file is passed over silently, while
        // one that exists in a place not allowed is logged.
        if (existingMediaURL(fromPath, bundle))
            logExtractionError("ClipExtractionService: Refused to copy embedded media from outside the bundle for clip " + clipId);
        return std::nullopt;
    }
    std::string extension = source->extension().string();
    // extension() includes the dot, so ".mp4" becomes "mp4", and a name without one is treated as
    // mov. A name ending in a bare dot leaves an empty extension, which embeddedMediaLocation
    // refuses.
    extension = extension.empty() ? "mov" : extension.substr(1);
    const auto location = embeddedMediaLocation(toPlaylistId, clipId, extension, bundle);
    if (!location) return std::nullopt;
    std::error_code same;
    // Media already in its place needs no copy, and the stored path is handed back unchanged. A
    // target that does not exist yet compares as false, and the copy goes ahead.
    if (fs::equivalent(*source, location->url, same)) return fromPath;

    // The copy is built beside the target, so the final rename stays within one folder and no
    // half-written file appears under the real name.
    const fs::path temporary = location->url.parent_path() / ("." + clipId + ".copying." + extension);
    std::error_code ignored;
    // copy_file refuses to overwrite by default, so a leftover from an interrupted run would make
    // every later copy fail.
    fs::remove(temporary, ignored);
    std::error_code error;
    fs::copy_file(*source, temporary, error);
    if (!error) {
        fs::remove(location->url, ignored);
        fs::rename(temporary, location->url, error);
    }
    // Copy and rename report into the same variable, so a failure of either one lands here and the
    // temporary is cleared away.
    if (error) {
        fs::remove(temporary, ignored);
        logExtractionError("ClipExtractionService: Couldn't copy embedded media for clip " + clipId + " — " +
                 logSafeDescription(error));
        return std::nullopt;
    }
    return location->relativePath;
}

void ClipExtractionService::requestExtraction(const Clip& clip, const std::optional<PlaylistClipOverride>& entry,
                                              const std::string& playlistId, const std::string& projectId,
                                              const ProjectSource& source) {
    const std::string key = extractionKey(playlistId, clip.id);
    // A running task keeps its key in the map, which is what limits each playlist and clip to one
    // extraction at a time.
    if (activeTasks_.contains(key)) return;
    const std::optional<std::string> storedPath = entry ? entry->embeddedMediaPath : std::nullopt;
    const auto existing = existingMediaURL(storedPath, source.bundle);
    if (const auto found = settled_.find(key); found != settled_.end()) {
        // This outcome is final for the life of the service, as nothing takes entries out of
        // settled_.
        if (found->second.kind == Settled::Kind::unextractable) return;
        // A verified outcome counts only while the entry still names that path and the file is
        // there. A changed path or a deleted file starts the work anew.
        if (storedPath == found->second.mediaPath && existing) return;
    }

    auto task = std::make_shared<ActiveTask>();
    task->id = ++nextTask_;
    task->useDatabase(source.database);
    activeTasks_[key] = task;
    // The worker gets the database only through its task, which a closing database releases.
    ProjectSource detached{nullptr, source.bundle, source.blueprint};
    // The worker's own pointer keeps these assets alive even after finishExtraction has put a new
    // set in footageAssets_.
    auto assets = footageAssets_;
    auto threads = threads_;
    // Counted before the thread exists: if the worker counted itself, a destructor running early
    // could see zero and leave while the worker is about to start.
    threads->start();
    std::thread([this, task, assets, threads, clip, entry, playlistId, projectId, detached, existing, key] {
        runTask(task, key, clip, entry, playlistId, projectId, detached, existing, *assets);
        // Must stay the last step, because the destructor may complete as soon as the count drops
        // and `this` is then gone.
        threads->end();
    }).detach();
}

void ClipExtractionService::runTask(const std::shared_ptr<ActiveTask>& task, const std::string& key, const Clip& clip,
                                    const std::optional<PlaylistClipOverride>& entry, const std::string& playlistId,
                                    const std::string& projectId, const ProjectSource& source,
                                    const std::optional<fs::path>& existing, GameFootageAssets& assets) {
    // Each way out of this method goes through here, so a task is always reported back. An empty
    // outcome leaves settled_ as it was, and a later request may try again.
    const auto finish = [&](std::optional<Settled> settled) {
        QMetaObject::invokeMethod(
            this, [this, key, id = task->id, clipId = clip.id, settled] { finishExtraction(key, id, clipId, settled); },
            Qt::QueuedConnection);
    };
    if (task->cancellation.isCancelled()) return finish(std::nullopt);
    if (entry) {
        if (const auto moved = installLegacyCopy(*entry, playlistId, source.bundle)) {
            bool recorded = false;
            task->withDatabase([&](DatabaseManager& database) {
                recorded = recordLegacyMove(*entry, *moved, playlistId, projectId, &database);
            });
            // After a recorded move the run ends without an outcome: the entry held here still
            // names the old path, and a later request with the updated entry does the verifying.
            // If the move was not recorded and nothing was cancelled, work goes on with the file
            // the entry names.
            if (recorded || task->cancellation.isCancelled()) return finish(std::nullopt);
        }
    }
    // `existing` was found through the entry's stored path, so both the entry and its path are
    // present here.
    if (existing && mediaHasVideo(*existing)) return finish(Settled::verified(*entry->embeddedMediaPath));
    std::optional<Settled> settled;
    {
        // Only the cutting takes a seat in the lane; the move and the video check above run
        // without one. The block ends before finish(), so the seat is given up first.
        LaneSeat seat(ConcurrencyLane::clipExtraction());
        settled = performExtraction(clip, playlistId, projectId, source, assets, *task);
    }
    finish(settled);
}

std::optional<ClipExtractionService::Settled> ClipExtractionService::performExtraction(
    const Clip& clip, const std::string& playlistId, const std::string& projectId, const ProjectSource& source,
    GameFootageAssets& assets, ActiveTask& task) {
    TaskCancellation& cancellation = task.cancellation;
    // Time may have passed while the worker waited for its seat, so the cancellation is looked at
    // again.
    if (cancellation.isCancelled()) return std::nullopt;
    const std::string key = extractionKey(playlistId, clip.id);
    const auto post = [this](std::function<void()> change) { QMetaObject::invokeMethod(this, std::move(change), Qt::QueuedConnection); };
    post([this, key, clipId = clip.id] { setProgress(key, clipId, 0); });

    std::optional<GameFootage> footage;
    task.withDatabase([&](DatabaseManager& database) { footage = footageForGame(clip.gameId, &database, source.bundle); });
    // A released database also leaves the footage empty. Testing the cancellation first keeps that
    // case from being reported as a missing source video.
    if (cancellation.isCancelled()) return std::nullopt;
    if (!footage) {
        post([this, clipId = clip.id, message = AppLanguage::utf8(kSourceNotFound)] { recordFailure(clipId, message); });
        return std::nullopt;
    }
    const auto location = embeddedMediaLocation(playlistId, clip.id, "mov", source.bundle);
    if (!location) {
        post([this, clipId = clip.id, message = AppLanguage::utf8(kNoOutputFolder)] { recordFailure(clipId, message); });
        return std::nullopt;
    }
    try {
        extractClipFootage(
            ClipMediaSource::gameFootage({*footage, clip.startTimeMs, clip.endTimeMs}), location->url, assets,
            kExtractingLabel,
            [post, this, key, clipId = clip.id](const std::string&, double fraction) {
                post([this, key, clipId, fraction] { setProgress(key, clipId, fraction); });
            },
            &cancellation);
    } catch (const std::exception& error) {
        post([this, clipId = clip.id, message = AppLanguage::message(error)] { recordFailure(clipId, message); });
        logExtractionError("ClipExtractionService: Extraction failed for a clip: " + logDescription(error));
        // Must come before the type test, or a cut stopped by cancellation could be stored as
        // unextractable and block later requests.
        if (cancellation.isCancelled()) return std::nullopt;
        // Only this error type settles the entry for good; after any other exception the same
        // entry can be requested again.
        if (dynamic_cast<const ClipFootageError*>(&error)) return Settled::unextractable();
        return std::nullopt;
    }
    // Whether the entry could be updated does not change what the file holds.
    const bool reached = task.withDatabase([&](DatabaseManager& database) {
        (void)storeMediaPath(&database, playlistId, projectId, clip.id, location->relativePath);
    });
    // When the database was released during the cut, the entry was not written and the result is
    // dropped. A release that comes after the write does not undo the outcome.
    if (!reached && cancellation.isCancelled()) return std::nullopt;
    return Settled::verified(location->relativePath);
}

void ClipExtractionService::setProgress(const std::string& key, const std::string& clipId, double fraction) {
    // A report that arrives after its extraction ended is dropped.
    if (!activeTasks_.contains(key)) return;
    extractionProgress_[clipId] = fraction;
    emit extractionProgressChanged();
}

void ClipExtractionService::finishExtraction(const std::string& key, uint64_t task, const std::string& clipId,
                                             const std::optional<Settled>& settled) {
    // A cancelled task may end after a new request for the same entry started: that one stays.
    if (const auto found = activeTasks_.find(key); found != activeTasks_.end() && found->second->id == task)
        activeTasks_.erase(found);
    if (settled) settled_[key] = *settled;
    // On a failure recordFailure has already removed this, and erasing a missing key does nothing.
    extractionProgress_.erase(clipId);
    // Once no task is left a fresh set takes over, and the old one is freed when the last worker
    // still holding it lets go.
    if (activeTasks_.empty()) footageAssets_ = std::make_shared<GameFootageAssets>(true);
    emit extractionProgressChanged();
    // The playlist id is cut from the key by length, so hyphens inside either id do no harm:
    // "p1-c7" has 5 characters, 5 - 2 - 1 = 2, and the first 2 are "p1".
    const auto separator = key.size() - clipId.size() - 1;
    emit extractionFinished(QString::fromStdString(key.substr(0, separator)), QString::fromStdString(clipId));
}

void ClipExtractionService::recordFailure(const std::string& clipId, const std::string& message) {
    // The worker queues this ahead of its finishExtraction call, so the message is in place when
    // extractionFinished is emitted.
    extractionErrors_[clipId] = message;
    extractionProgress_.erase(clipId);
    emit extractionErrorsChanged();
    emit extractionProgressChanged();
}

void ClipExtractionService::releaseDatabase(const DatabaseManager& database) {
    for (auto it = activeTasks_.begin(); it != activeTasks_.end();) {
        if (it->second->uses(database)) {
            // May block while the worker is inside a database call. The task then leaves the map,
            // so the key can be requested again, and the old worker's late finish no longer
            // matches by id.
            it->second->release();
            it = activeTasks_.erase(it);
        } else {
            ++it;
        }
    }
}

void ClipExtractionService::releaseDatabaseEverywhere(const DatabaseManager& database) {
    for (ClipExtractionService* service : liveServices()) service->releaseDatabase(database);
}

void ClipExtractionService::cancelExtractions(const std::string& playlistId) {
    // The hyphen keeps longer ids apart: cancelling "p1" looks for "p1-" and leaves "p10-c2"
    // running.
    const std::string prefix = playlistId + "-";
    for (auto it = activeTasks_.begin(); it != activeTasks_.end();) {
        if (it->first.starts_with(prefix)) {
            // Unlike releaseDatabase this does not wait, so a worker may still complete a database
            // call already under way.
            it->second->cancellation.cancel();
            it = activeTasks_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace vantorel
