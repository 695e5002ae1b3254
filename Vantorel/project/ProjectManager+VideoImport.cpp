/*
 * Brings video files into an analysis in two stages: files are first staged in a folder inside the
 * bundle, then recorded as rows of a game. importVideos drives the whole path and holds one turn
 * per project and game, so imports into the same game run one after another. Slow file work goes
 * to a small thread pool and its result returns to the main thread, where videoImports,
 * importTurns and the open flags are changed without a lock. After each wait an import asks its
 * open flag before using the database, which may have been released meanwhile.
 */
#include "project/ProjectManager.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include "database/DatabaseManager.h"
#include "records/AngleLengths.h"
#include "platform/power/KeepAwake.h"
#include "project/VideoStaging.h"
#include "movie/MediaProbe.h"
#include "project/ProjectLog.h"
#include "services/AppLanguage.h"
#include "support/Uuid.h"
#include "container/BundleVideoPath.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

constexpr const char* kKeepAwakeReason = "Adding videos to an analysis";

// Copies and moves run here, never on the main thread; two at once at most, so that a large copy
// does not starve the other workers of the process.
QThreadPool& copyQueue() {
    // The pool is never deleted, because its destructor would wait for running copies while the
    // process exits.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(2);
        return p;
    }();
    return *pool;
}

// Runs `work` on the copy queue and hands its result to `then` on the main thread, unless `owner`
// (a main-thread object) has gone by then.
template <typename Work, typename Then>
void onCopyQueue(QObject* owner, Work work, Then then) {
    // The guard turns null when the owner is destroyed. In that case the work still runs to its
    // end, but its result is dropped and `then` is not called.
    QPointer<QObject> guard(owner);
    copyQueue().start([guard, work = std::move(work), then = std::move(then)]() mutable {
        auto result = work();
        // The pointer is read only on the main thread: read here, the owner could be destroyed
        // between the check and the post. The application outlives it.
        QMetaObject::invokeMethod(QCoreApplication::instance(),
                                  [guard, then = std::move(then), result = std::move(result)]() mutable {
                                      if (guard) then(std::move(result));
                                  },
                                  Qt::QueuedConnection);
    });
}

} // namespace

// The state of one stageVideos call. The callbacks of stageNextVideo share it through a
// shared_ptr, so it lives until the last of them has finished; only the main thread touches it.
struct VideoStagingRun {
    std::vector<fs::path> files;
    ProjectBundle bundle;
    VideoImportMode mode = VideoImportMode::copy;
    std::optional<std::string> reusingIn;
    std::function<void(int)> staged;
    std::function<void(ProjectManager::StageResult)> done;
    // A copy of the entry in videoImports, matched by id. A change here shows in the list only
    // after it is written back.
    VideoImportJob job;
    // Doubles as the cursor: its size is the index of the next file to stage.
    std::vector<StagedVideo> result;
    std::unique_ptr<KeepAwake> awake;
};

void ProjectManager::stageVideos(std::vector<fs::path> files, const ProjectBundle& bundle, VideoImportMode mode,
                                 std::optional<std::string> reusingIn, std::function<void(int)> staged,
                                 std::function<void(StageResult)> done) {
    const fs::path root = bundle.videosPath / VideoStaging::kIncomingFolder;
    // The folders of running jobs are handed to the sweep so that it can tell them from leftovers.
    // A job must therefore stay in videoImports for as long as its copies run.
    std::set<fs::path> running;
    for (const auto& job : videoImports) running.insert(job.folder);
    VideoStaging::clearAbandonedStaging(root, running);

    auto run = std::make_shared<VideoStagingRun>();
    run->files = std::move(files);
    run->bundle = bundle;
    run->mode = mode;
    run->reusingIn = std::move(reusingIn);
    run->staged = std::move(staged);
    run->done = std::move(done);
    // The job id and the folder name are two separate UUIDs, so the folder can't be derived from
    // the id.
    run->job = {newUuidString(), bundle.projectId, int(run->files.size()), (root / newUuidString()).string(), 0};
    std::error_code ignored;
    fs::create_directories(run->job.folder, ignored);
    videoImports.push_back(run->job);
    emit videoImportsChanged();
    run->awake = std::make_unique<KeepAwake>(QString::fromUtf8(kKeepAwakeReason));

    // With an empty file list this calls `done` before stageVideos returns. Otherwise `done` comes
    // later, from the event loop.
    stageNextVideo(run);
}

// Stages one file and then calls itself from the completion callback, so the files of a run never
// overlap. With three files it is entered with result sizes 0, 1, 2 and 3, and the last entry
// finishes the run.
void ProjectManager::stageNextVideo(std::shared_ptr<VideoStagingRun> run) {
    const size_t index = run->result.size();
    if (index == run->files.size()) {
        // The job leaves the list before `done` runs, so the callback already sees it as finished.
        // Staged files still in the folder keep that folder from being removed here.
        finishVideoImport(run->job);
        run->awake.reset();
        run->done(std::move(run->result));
        return;
    }
    const fs::path source = run->files[index];
    std::optional<fs::path> existing;
    if (run->reusingIn)
        existing = run->bundle.bundlePath / BundleVideoPath::relativePath(BundleVideoPath::videosFolder,
                                                                         *run->reusingIn, source.filename().string());
    // The worker gets plain copies of these values, so it never reads `run` while the main thread
    // may be changing it.
    const fs::path jobFolder = run->job.folder;
    const fs::path thumbnails = run->bundle.thumbnailsPath;
    const VideoImportMode mode = run->mode;
    onCopyQueue(this, [=] { return VideoStaging::stageOne(source, jobFolder, mode, existing, thumbnails); },
                [this, run, source](std::expected<StagedVideo, std::error_code> one) {
        if (!one) {
            ProjectLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::project,
                            "Failed to import video: " + logSafeDescription(one.error()));
            // The text is built now because `one` is gone by the time the discard finishes.
            const std::string text =
                one.error() == VideoStaging::notAVideo()
                    ? AppLanguage::string(VideoStaging::kNotAVideoText, std::nullopt, {source.filename().string()}).toStdString()
                    : one.error().message();
            // If the third of three files fails, the two staged before it are put back first, and
            // only then does the job end and the error reach the caller. If the first file fails,
            // there is nothing to put back and the callback runs at once.
            discard(std::move(run->result), {}, [this, run, text] {
                finishVideoImport(run->job);
                run->awake.reset();
                run->done(std::unexpected(ProjectError::videoImportFailed(text)));
            });
            return;
        }
        run->result.push_back(std::move(*one));
        run->job.done = int(run->result.size());
        // The entry is looked up by id, since other jobs may have been added or removed during the
        // copy and shifted its position.
        for (auto& job : videoImports)
            if (job.id == run->job.id) job = run->job;
        emit videoImportsChanged();
        if (run->staged) run->staged(run->job.done);
        stageNextVideo(run);
    });
}

// Takes the job out of the list and removes its folder, then the incoming folder above it, each
// only when empty. The order matters: the parent can't be empty while the job folder is still in
// it. Staged videos waiting to be recorded, or other jobs' folders, thus survive.
void ProjectManager::finishVideoImport(const VideoImportJob& job) {
    std::erase_if(videoImports, [&](const VideoImportJob& j) { return j.id == job.id; });
    std::error_code ignored;
    const fs::path folder(job.folder);
    if (fs::is_directory(folder, ignored) && fs::is_empty(folder, ignored)) fs::remove(folder, ignored);
    const fs::path root = folder.parent_path();
    if (fs::is_directory(root, ignored) && fs::is_empty(root, ignored)) fs::remove(root, ignored);
    emit videoImportsChanged();
}

std::vector<std::optional<std::string>>
ProjectManager::recordEachStagedVideo(const std::vector<StagedVideo>& staged, const std::string& gameId,
                                      const ProjectBundle& bundle, DatabaseManager& database,
                                      std::optional<int64_t> sequenceOrder, std::vector<std::string>* failures,
                                      std::vector<fs::path>* placed) {
    std::vector<std::string> noted;
    auto ids = VideoStaging::recordEach(staged, gameId, bundle, database, sequenceOrder, noted, placed);
    // The result has an entry without an id for each video that was not saved, so the ids are
    // counted instead of taking the size of the list.
    const auto saved = std::ranges::count_if(ids, [](const auto& id) { return id.has_value(); });
    // An empty batch is not a failure; it falls to the other branch and is logged as 0 saved.
    if (!staged.empty() && saved == 0) {
        ProjectLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::project,
                        "importVideos: imported NOTHING of " + std::to_string(staged.size()) +
                            " file(s) into project " + bundle.projectId + ", game " + gameId + " \u2014 " +
                            (noted.empty() ? std::string("the database rejected every row") : noted.front()));
    } else {
        if (!noted.empty()) {
            std::string joined;
            for (const auto& f : noted) joined += (joined.empty() ? "" : "; ") + f;
            ProjectLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::project,
                            "importVideos: " + std::to_string(saved) + " of " + std::to_string(staged.size()) +
                                " saved; failed \u2014 " + joined);
        }
        ProjectLog::log(DiagnosticSeverity::info, DiagnosticSubsystem::project,
                        "importVideos: saved " + std::to_string(saved) + " video(s) into project " +
                            bundle.projectId + ", game " + gameId);
    }
    // Recording may have emptied the job folders that finishVideoImport had to leave, so they are
    // cleared at this point.
    VideoStaging::removeEmptyStagingFolders(staged);
    // `noted` is moved out last because the log lines above still read it.
    if (failures) *failures = std::move(noted);
    return ids;
}

// Drops the gaps that recordEachStagedVideo leaves: ids {a, none, c} become {a, c} and count as
// success. An error is returned only when there was something to record and no row was written;
// the first noted failure then supplies its text.
ProjectManager::ImportResult ProjectManager::recordStagedVideos(const std::vector<StagedVideo>& staged,
                                                                const std::string& gameId,
                                                                const ProjectBundle& bundle,
                                                                DatabaseManager& database,
                                                                std::optional<int64_t> sequenceOrder) {
    std::vector<std::string> failures;
    const auto each = recordEachStagedVideo(staged, gameId, bundle, database, sequenceOrder, &failures);
    std::vector<std::string> ids;
    for (const auto& id : each)
        if (id) ids.push_back(*id);
    if (!staged.empty() && ids.empty())
        return std::unexpected(ProjectError::videoImportFailed(
            failures.empty() ? std::string("the database rejected every row") : failures.front()));
    return ids;
}

// With nothing staged, `done` runs at once on the caller's stack; otherwise it runs later from the
// event loop. Callers must cope with both.
void ProjectManager::discard(std::vector<StagedVideo> staged, std::map<size_t, fs::path> placedAt,
                             std::function<void()> done) {
    if (staged.empty()) {
        if (done) done();
        return;
    }
    onCopyQueue(this, [staged = std::move(staged), placedAt = std::move(placedAt)] {
        VideoStaging::discard(staged, placedAt);
        // onCopyQueue hands a value to its second function, so the work has to return something;
        // the value itself is ignored.
        return true;
    }, [done = std::move(done)](bool) { if (done) done(); });
}

// A key present in importTurns means the turn is taken, even when its queue is empty. If A takes
// the turn, the queue is {}; B then waits and makes it {B}. When A passes, B is popped and runs
// while the key stays, and when B passes, the key is erased.
void ProjectManager::waitForTurn(const std::string& key, std::function<void()> proceed) {
    if (const auto it = importTurns.find(key); it != importTurns.end()) {
        it->second.push_back(std::move(proceed));
        return;
    }
    importTurns[key];
    proceed();
}

void ProjectManager::passTurn(const std::string& key) {
    const auto it = importTurns.find(key);
    if (it == importTurns.end()) return;
    if (it->second.empty()) {
        importTurns.erase(it);
        return;
    }
    // The waiter is taken out of the queue before it runs, because it may finish at once and call
    // passTurn itself, which can erase the entry that `it` points to.
    auto waiter = std::move(it->second.front());
    it->second.pop_front();
    waiter();
}

std::set<ProjectManager*>& ProjectManager::liveManagers() {
    static std::set<ProjectManager*> managers;
    return managers;
}

// The map holds only weak pointers, so a flag lives as long as some import or other caller keeps
// it. Expired entries are swept on each call; callers that overlap on one database get the same
// flag, and one release reaches them all.
std::shared_ptr<bool> ProjectManager::databaseOpenFlag(const DatabaseManager& database) {
    std::erase_if(databasesInUse_, [](const auto& entry) { return entry.second.expired(); });
    auto& slot = databasesInUse_[&database];
    if (auto flag = slot.lock()) return flag;
    auto flag = std::make_shared<bool>(true);
    slot = flag;
    return flag;
}

void ProjectManager::releaseDatabase(const DatabaseManager& database) {
    const auto it = databasesInUse_.find(&database);
    if (it == databasesInUse_.end()) return;
    // Holders keep their own shared pointer, so they can still read the flag after the entry is
    // gone.
    if (const auto flag = it->second.lock()) *flag = false;
    // A database made later at the same address starts with a flag of its own.
    databasesInUse_.erase(it);
}

void ProjectManager::releaseDatabaseEverywhere(const DatabaseManager& database) {
    for (ProjectManager* manager : liveManagers()) manager->releaseDatabase(database);
}

void ProjectManager::importVideos(std::vector<fs::path> files, const std::string& gameId, const ProjectBundle& bundle,
                                  DatabaseManager& database, VideoImportMode mode,
                                  std::optional<int64_t> sequenceOrder, std::function<void(ImportResult)> done) {
    ProjectLog::log(DiagnosticSeverity::info, DiagnosticSubsystem::project,
                    "importVideos: " + std::to_string(files.size()) + " file(s) -> project " + bundle.projectId +
                        ", game " + gameId + ", mode " + std::string(toString(mode)));
    const std::string key = bundle.projectId + "/" + gameId;
    // Staging can take minutes; the window may close its analysis meanwhile. Every step after a
    // wait asks this flag before it touches the database.
    const std::shared_ptr<bool> open = databaseOpenFlag(database);
    DatabaseManager* db = &database;
    // Each path below ends here exactly once, directly or through `closed`, which keeps the turn
    // from being lost or passed twice. The next waiting import starts before `done` of this one is
    // called.
    auto finish = [this, key, done](ImportResult result) {
        passTurn(key);
        done(std::move(result));
    };
    auto closed = [gameId, finish] {
        ProjectLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::project,
                        "importVideos: the analysis was closed; nothing recorded into game " + gameId);
        finish(std::unexpected(ProjectError::analysisClosed()));
    };
    auto stageAndRecord = [this, files, gameId, bundle, db, open, mode, sequenceOrder, finish, closed] {
        stageVideos(files, bundle, mode, gameId, nullptr,
                    [this, gameId, bundle, db, open, sequenceOrder, finish, closed](StageResult staged) {
            if (!staged) return finish(std::unexpected(staged.error()));
            if (!*open) return discard(std::move(*staged), {}, closed); // as after a failed import
            finish(recordStagedVideos(*staged, gameId, bundle, *db, sequenceOrder));
        });
    };
    waitForTurn(key, [this, files, gameId, db, open, sequenceOrder, finish, closed, stageAndRecord] {
        if (!*open) return closed();
        // The length comparison is for angles of the same game. It is skipped when the caller
        // gives a sequence order, or when a video already in the game has one.
        if (sequenceOrder) return stageAndRecord();
        const auto videos = db->getVideosForGame(gameId);
        std::vector<int64_t> lengths;
        bool merged = false;
        for (const auto& v : videos.value_or(std::vector<DatabaseManager::VideoInfo>{})) {
            merged = merged || v.sequenceOrder.has_value();
            lengths.push_back(v.durationMs);
        }
        if (merged) return stageAndRecord();
        // Durations are read from the files on the worker, before staging, so a refused import has
        // copied or moved nothing.
        onCopyQueue(this, [files] {
            std::vector<int64_t> out;
            for (const auto& f : files) out.push_back(videoDurationMs(f));
            return out;
        }, [files, gameId, lengths, open, finish, closed, stageAndRecord](std::vector<int64_t> added) mutable {
            if (!*open) return closed();
            // Old and new lengths are judged as one list: an existing 5400000 ms and an added
            // 5399000 ms are passed as {5400000, 5399000}. Added files are therefore also compared
            // with each other.
            lengths.insert(lengths.end(), added.begin(), added.end());
            if (const auto mismatch = AngleLengths::mismatch(lengths)) {
                ProjectLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::project,
                                "importVideos: refused " + std::to_string(files.size()) + " file(s) into game " +
                                    gameId + " \u2014 angles " + std::to_string(mismatch->shortestMs) + "ms to " +
                                    std::to_string(mismatch->longestMs) + "ms");
                return finish(std::unexpected(ProjectError::notOneGame(mismatch->advice(AppLanguage::currentLocale()))));
            }
            stageAndRecord();
        });
    });
}

} // namespace vantorel
