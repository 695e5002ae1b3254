#include "engines/export/ClipExtractionService.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "database/DatabaseManager.h"
#include "database/PlaylistClipOverrideStore.h"
#include "database/StoredFilePath.h"
#include "diagnostics/DiagnosticLog.h"
#include "engines/export/ClipFootage.h"
#include "engines/playback/ConcurrencyLane.h"
#include "engines/playback/GameFootage.h"
#include "engines/playback/ProjectVideoSource.h"
#include "services/AppContainer.h"
#include "services/AppLanguage.h"

namespace fs = std::filesystem;

namespace vantorel {

namespace {

constexpr const char* kSourceNotFound = "Source video not found for game";
constexpr const char* kNoOutputFolder = "Could not create output directory";

void logError(std::string message) { DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::exporting, std::move(message)); }

// The error's domain and code, never its text.
std::string logDescription(const std::exception& error) {
    if (const auto* clip = dynamic_cast<const ClipFootageError*>(&error))
        return "ClipFootageError " + std::to_string(static_cast<int>(clip->kind()));
    if (dynamic_cast<const ExportSessionRunnerError*>(&error)) return "ExportSessionRunnerError 0";
    return logSafeDescription(error);
}

bool isFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// Ids become folder and file names: only a plain name may.
bool isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::vector<std::string> playlistClipIds(const std::string& playlistId, const std::string& projectId,
                                         DatabaseManager& database) {
    for (const Playlist& playlist : database.getPlaylists(projectId))
        if (playlist.id == playlistId) return playlist.clipIds;
    return {};
}

bool storeMediaPath(const ProjectSource& source, const std::string& playlistId, const std::string& projectId,
                    const std::string& clipId, const std::string& relativePath) {
    if (!source.database) return false;
    const PlaylistClipOverrideStore store{source.database};
    return store
        .set(PlaylistClipOverrideField::embeddedMediaPath(relativePath), playlistId, clipId,
             playlistClipIds(playlistId, projectId, *source.database))
        .has_value();
}

std::optional<GameFootage> footageForGame(const std::string& gameId, DatabaseManager* database,
                                          const std::optional<ProjectBundle>& bundle) {
    if (!database) return std::nullopt;
    const auto videos = projectVideoSource(*database)(gameId);
    auto parts = GameFootage::partsFor(videos, bundle ? std::optional(bundle->videosPath) : std::nullopt,
                                       AppContainer::applicationSupportDirectory());
    if (!parts) return std::nullopt;
    return GameFootage{std::move(*parts)};
}

} // namespace

struct ClipExtractionService::ActiveTask {
    uint64_t id = 0;
    TaskCancellation cancellation;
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
        ended.notify_all();
    }
    void waitForAll() {
        std::unique_lock lock(mutex);
        ended.wait(lock, [this] { return running == 0; });
    }
};

ClipExtractionService::ClipExtractionService(QObject* parent)
    : QObject(parent), footageAssets_(std::make_shared<GameFootageAssets>(true)), threads_(std::make_shared<Threads>()) {}

ClipExtractionService::~ClipExtractionService() {
    for (auto& [key, task] : activeTasks_) task->cancellation.cancel();
    threads_->waitForAll();
}

ClipExtractionService& ClipExtractionService::shared() {
    static auto* service = new ClipExtractionService();
    return *service;
}

std::optional<fs::path> ClipExtractionService::existingMediaURL(const std::optional<std::string>& path,
                                                                const std::optional<ProjectBundle>& bundle) {
    if (!path || path->empty()) return std::nullopt;
    if (path->front() == '/') return isFile(*path) ? std::optional(fs::path(*path)) : std::nullopt;
    if (!bundle) return std::nullopt;
    // A stored relative path may come from another machine's package: it must stay in the bundle.
    const fs::path candidate = (bundle->bundlePath / *path).lexically_normal();
    if (!isLexicallyInside(candidate, bundle->bundlePath) || !isFile(candidate)) return std::nullopt;
    return candidate;
}

std::optional<ClipExtractionService::MediaLocation> ClipExtractionService::embeddedMediaLocation(
    const std::string& playlistId, const std::string& clipId, const std::string& extension,
    const std::optional<ProjectBundle>& bundle) {
    if (!bundle) {
        logError("ClipExtractionService: No active project bundle for extraction");
        return std::nullopt;
    }
    if (!isPlainName(playlistId) || !isPlainName(clipId) || !isPlainName(extension)) {
        logError("ClipExtractionService: Failed to create dir: a playlist or clip id is not a plain name");
        return std::nullopt;
    }
    const fs::path folder = bundle->bundlePath / kEmbeddedFolder / playlistId;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        logError("ClipExtractionService: Failed to create dir: " + logSafeDescription(error));
        return std::nullopt;
    }
    const std::string name = clipId + "." + extension;
    return MediaLocation{folder / name, std::string(kEmbeddedFolder) + "/" + playlistId + "/" + name};
}

std::optional<std::string> ClipExtractionService::copyEmbeddedMedia(const std::optional<std::string>& fromPath,
                                                                     const std::string& toPlaylistId,
                                                                     const std::string& clipId,
                                                                     const std::optional<ProjectBundle>& bundle) {
    const auto source = existingMediaURL(fromPath, bundle);
    if (!source) return std::nullopt;
    std::string extension = source->extension().string();
    extension = extension.empty() ? "mov" : extension.substr(1);
    const auto location = embeddedMediaLocation(toPlaylistId, clipId, extension, bundle);
    if (!location) return std::nullopt;
    std::error_code same;
    if (fs::equivalent(*source, location->url, same)) return fromPath;

    const fs::path temporary = location->url.parent_path() / ("." + clipId + ".copying." + extension);
    std::error_code ignored;
    fs::remove(temporary, ignored);
    std::error_code error;
    fs::copy_file(*source, temporary, error);
    if (!error) {
        fs::remove(location->url, ignored);
        fs::rename(temporary, location->url, error);
    }
    if (error) {
        fs::remove(temporary, ignored);
        logError("ClipExtractionService: Couldn't copy embedded media for clip " + clipId + " — " +
                 logSafeDescription(error));
        return std::nullopt;
    }
    return location->relativePath;
}

bool ClipExtractionService::migrateLegacyClipIfNeeded(const PlaylistClipOverride& entry, const std::string& playlistId,
                                                      const std::string& projectId, const ProjectSource& source) {
    const auto& legacy = entry.embeddedMediaPath;
    if (!legacy || legacy->empty() || legacy->front() != '/' || !isFile(*legacy)) return false;
    // The file is deleted once moved: only a clip's video may be, never whatever a path names.
    if (!mediaHasVideo(*legacy)) return false;
    const auto location = embeddedMediaLocation(playlistId, entry.clipId, "mov", source.bundle);
    if (!location) return false;
    if (!isFile(location->url)) {
        try {
            installCopy(*legacy, location->url);
        } catch (const std::exception& error) {
            logError("ClipExtractionService: Legacy clip migration failed: " + logDescription(error));
            return false;
        }
    }
    if (!storeMediaPath(source, playlistId, projectId, entry.clipId, location->relativePath)) {
        // The entry still names the old file, so it stays where it is.
        logError("ClipExtractionService: Legacy clip migration failed: the playlist entry could not be updated");
        return false;
    }
    std::error_code ignored;
    fs::remove(*legacy, ignored);
    DiagnosticLog::log(DiagnosticSeverity::info, DiagnosticSubsystem::exporting,
                       "ClipExtractionService: Migrated legacy clip into bundle: " + location->relativePath);
    return true;
}

void ClipExtractionService::requestExtraction(const Clip& clip, const std::optional<PlaylistClipOverride>& entry,
                                              const std::string& playlistId, const std::string& projectId,
                                              const ProjectSource& source) {
    const std::string key = extractionKey(playlistId, clip.id);
    if (activeTasks_.contains(key)) return;
    const std::optional<std::string> storedPath = entry ? entry->embeddedMediaPath : std::nullopt;
    const auto existing = existingMediaURL(storedPath, source.bundle);
    if (const auto found = settled_.find(key); found != settled_.end()) {
        if (found->second.kind == Settled::Kind::unextractable) return;
        if (storedPath == found->second.mediaPath && existing) return;
    }

    auto task = std::make_shared<ActiveTask>();
    task->id = ++nextTask_;
    activeTasks_[key] = task;
    auto assets = footageAssets_;
    auto threads = threads_;
    threads->start();
    std::thread([this, task, assets, threads, clip, entry, playlistId, projectId, source, existing, storedPath, key] {
        const auto finish = [&](std::optional<Settled> settled) {
            QMetaObject::invokeMethod(
                this, [this, key, id = task->id, clipId = clip.id, settled] { finishExtraction(key, id, clipId, settled); },
                Qt::QueuedConnection);
        };
        if (task->cancellation.isCancelled()) {
            finish(std::nullopt);
        } else if (entry && migrateLegacyClipIfNeeded(*entry, playlistId, projectId, source)) {
            finish(std::nullopt);
        } else if (existing && mediaHasVideo(*existing)) {
            finish(Settled::verified(*storedPath));
        } else {
            std::optional<Settled> settled;
            {
                LaneSeat seat(ConcurrencyLane::clipExtraction());
                settled = performExtraction(clip, playlistId, projectId, source, *assets, task->cancellation);
            }
            finish(settled);
        }
        threads->end();
    }).detach();
}

std::optional<ClipExtractionService::Settled> ClipExtractionService::performExtraction(
    const Clip& clip, const std::string& playlistId, const std::string& projectId, const ProjectSource& source,
    GameFootageAssets& assets, TaskCancellation& cancellation) {
    if (cancellation.isCancelled()) return std::nullopt;
    const std::string key = extractionKey(playlistId, clip.id);
    const auto post = [this](std::function<void()> change) { QMetaObject::invokeMethod(this, std::move(change), Qt::QueuedConnection); };
    post([this, key, clipId = clip.id] { setProgress(key, clipId, 0); });

    const auto footage = footageForGame(clip.gameId, source.database, source.bundle);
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
        logError("ClipExtractionService: Extraction failed for a clip: " + logDescription(error));
        if (cancellation.isCancelled()) return std::nullopt;
        if (dynamic_cast<const ClipFootageError*>(&error)) return Settled::unextractable();
        return std::nullopt;
    }
    (void)storeMediaPath(source, playlistId, projectId, clip.id, location->relativePath);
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
    extractionProgress_.erase(clipId);
    if (activeTasks_.empty()) footageAssets_ = std::make_shared<GameFootageAssets>(true);
    emit extractionProgressChanged();
    const auto separator = key.size() - clipId.size() - 1;
    emit extractionFinished(QString::fromStdString(key.substr(0, separator)), QString::fromStdString(clipId));
}

void ClipExtractionService::recordFailure(const std::string& clipId, const std::string& message) {
    extractionErrors_[clipId] = message;
    extractionProgress_.erase(clipId);
    emit extractionErrorsChanged();
    emit extractionProgressChanged();
}

void ClipExtractionService::cancelExtractions(const std::string& playlistId) {
    const std::string prefix = playlistId + "-";
    for (auto it = activeTasks_.begin(); it != activeTasks_.end();) {
        if (it->first.starts_with(prefix)) {
            it->second->cancellation.cancel();
            it = activeTasks_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace vantorel
