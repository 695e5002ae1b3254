#pragma once

#include <QObject>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "project/ProjectBundle.h"
#include "project/ProjectSource.h"
#include "records/Clip.h"
#include "records/PlaylistClipOverride.h"

namespace vantorel {

class DatabaseManager;
class GameFootageAssets;
class TaskCancellation;

// Keeps the copies of clip videos that standalone playlists carry inside the analysis bundle:
// where a copy lives, copying existing media in, moving copies stored under absolute paths into the
// bundle, and cutting a clip's span from its game footage in the background, three at a time for
// the whole process and once per playlist and clip. Each result is written into the clip's
// playlist entry. Main thread only; the work itself runs on worker threads.
class ClipExtractionService : public QObject {
    Q_OBJECT
public:
    // How an extraction of one playlist entry ended.
    struct Settled {
        enum class Kind { verified, unextractable };
        Kind kind = Kind::verified;
        std::string mediaPath; // verified: the path that holds video
        bool operator==(const Settled&) const = default;
        static Settled verified(std::string path) { return {Kind::verified, std::move(path)}; }
        static Settled unextractable() { return {Kind::unextractable, {}}; }
    };
    struct MediaLocation {
        std::filesystem::path url;
        std::string relativePath;
    };

    static constexpr const char* kEmbeddedFolder = "embedded_clips";
    static constexpr const char* kExtractingLabel = "Extracting";

    explicit ClipExtractionService(QObject* parent = nullptr);
    // Cancels what runs and waits for its threads to end.
    ~ClipExtractionService() override;

    // The process's one service, made on first use and kept.
    static ClipExtractionService& shared();

    // An existing file for a stored path: absolute as it stands, otherwise inside the bundle.
    static std::optional<std::filesystem::path> existingMediaURL(const std::optional<std::string>& path,
                                                                 const std::optional<ProjectBundle>& bundle);
    // An existing file a stored path may be read from when media is copied or exported: relative
    // inside the bundle, or absolute inside the bundle or the application's data folder (stored
    // paths also arrive from other machines' packages).
    static std::optional<std::filesystem::path> confinedMediaURL(const std::optional<std::string>& path,
                                                                 const std::optional<ProjectBundle>& bundle);
    // The copy of a clip in a playlist's folder, the folder made when missing; none without a bundle.
    static std::optional<MediaLocation> embeddedMediaLocation(const std::string& playlistId, const std::string& clipId,
                                                              const std::string& extension,
                                                              const std::optional<ProjectBundle>& bundle);
    // Copies stored media into the playlist's folder; the relative path to store, or none.
    static std::optional<std::string> copyEmbeddedMedia(const std::optional<std::string>& fromPath,
                                                        const std::string& toPlaylistId, const std::string& clipId,
                                                        const std::optional<ProjectBundle>& bundle);

    // Starts the background work for one playlist entry and returns at once; repeated calls for
    // the same playlist and clip do nothing while it runs, or once it has settled.
    void requestExtraction(const Clip& clip, const std::optional<PlaylistClipOverride>& entry,
                           const std::string& playlistId, const std::string& projectId, const ProjectSource& source);
    // Cancels every running extraction of the playlist.
    void cancelExtractions(const std::string& playlistId);
    // Cancels every extraction that works on `database` and returns once none of them touches it
    // any more (at most the database call under way is waited for); their results are dropped.
    // Call it before that database goes.
    void releaseDatabase(const DatabaseManager& database);
    // The same for every service of the process; what owns a project database calls it on closing.
    static void releaseDatabaseEverywhere(const DatabaseManager& database);

    // Clip id → 0…1 of its running extraction.
    const std::map<std::string, double>& extractionProgress() const { return extractionProgress_; }
    // Clip id → the user-facing message of its last failure. For tests.
    const std::map<std::string, std::string>& extractionErrors() const { return extractionErrors_; }
    const std::map<std::string, Settled>& settled() const { return settled_; }
    size_t activeCount() const { return activeTasks_.size(); }
    bool isActive(const std::string& playlistId, const std::string& clipId) const {
        return activeTasks_.contains(extractionKey(playlistId, clipId));
    }
    static std::string extractionKey(const std::string& playlistId, const std::string& clipId) {
        return playlistId + "-" + clipId;
    }

signals:
    void extractionProgressChanged();
    void extractionErrorsChanged();
    // An extraction ended, whatever its outcome.
    void extractionFinished(const QString& playlistId, const QString& clipId);

private:
    struct ActiveTask;
    struct Threads;

    // The extraction itself, on its worker thread; it reaches the database only through the task.
    std::optional<Settled> performExtraction(const Clip& clip, const std::string& playlistId,
                                             const std::string& projectId, const ProjectSource& source,
                                             GameFootageAssets& assets, ActiveTask& task);
    void runTask(const std::shared_ptr<ActiveTask>& task, const std::string& key, const Clip& clip,
                 const std::optional<PlaylistClipOverride>& entry, const std::string& playlistId,
                 const std::string& projectId, const ProjectSource& source,
                 const std::optional<std::filesystem::path>& existing, GameFootageAssets& assets);
    void finishExtraction(const std::string& key, uint64_t task, const std::string& clipId,
                          const std::optional<Settled>& settled);
    void recordFailure(const std::string& clipId, const std::string& message);
    void setProgress(const std::string& key, const std::string& clipId, double fraction);

    std::map<std::string, double> extractionProgress_;
    std::map<std::string, std::string> extractionErrors_;
    std::map<std::string, std::shared_ptr<ActiveTask>> activeTasks_;
    std::map<std::string, Settled> settled_;
    std::shared_ptr<GameFootageAssets> footageAssets_;
    std::shared_ptr<Threads> threads_;
    uint64_t nextTask_ = 0;
};

} // namespace vantorel
