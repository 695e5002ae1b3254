#pragma once

#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>

#include "project/ProjectBundle.h"
#include "project/ProjectError.h"
#include "project/ProjectRegistryFile.h"
#include "project/VideoImportJob.h"
#include "project/StagedVideo.h"
#include "records/AnalysisProject.h"

namespace vantorel {

class DatabaseManager;

// The one object through which analyses are created, opened, listed, moved and removed, with the
// registry of known analyses. Lives on the main thread; the listing may also run on a worker.
class ProjectManager : public QObject {
    Q_OBJECT
public:
    using Entry = ProjectRegistryEntry;

    struct ResolvedBundle {
        std::filesystem::path url;
        bool accessing = false;
        bool needsBookmarkRefresh = false;
    };

    static ProjectManager& shared();

    // Projects folder and registry inside `container`, else inside `applicationSupport`.
    ProjectManager(std::filesystem::path applicationSupport, std::optional<std::filesystem::path> container);
    ~ProjectManager() override;

    // ---- State ----
    const std::optional<ProjectBundle>& currentProject() const { return currentProject_; }
    bool isProjectOpen() const { return isProjectOpen_; } // for tests
    const std::optional<std::filesystem::path>& currentProjectURL() const { return currentProjectURL_; } // for tests
    const std::filesystem::path& projectsDirectory() const { return projectsDirectory_; }
    const std::filesystem::path& projectRegistryPath() const { return projectRegistryPath_; }

    std::vector<VideoImportJob> videoImports;
    std::map<std::string, std::deque<std::function<void()>>> importTurns;

    void setCurrentProject(std::optional<ProjectBundle> bundle, std::optional<std::filesystem::path> url,
                           bool isAccessingSecurityScope);

    // ---- Bundles ----
    // The folder name for an analysis name; always ends in ".vantorel".
    static std::string bundleFileName(const std::string& name);
    static std::expected<ProjectBundle, ProjectError>
    readBundle(const std::filesystem::path& bundle);

    std::expected<ProjectBundle, ProjectError>
    createProject(const std::string& name, const std::string& sport, const std::optional<std::string>& season,
                  const std::optional<std::string>& competition = std::nullopt,
                  const std::optional<std::filesystem::path>& customDirectory = std::nullopt);
    std::expected<ProjectBundle, ProjectError> openProject(const std::filesystem::path& bundle);

    // ---- Registry ----
    std::vector<Entry> readRegistry() const;
    bool saveProjectRegistry(const std::vector<Entry>& entries);
    void addToRegistry(const std::string& projectId, const std::filesystem::path& bundlePath, const std::string& name);
    void refreshRegistryEntry(const std::string& projectId);
    void refreshBookmark(const std::string& projectId, const std::filesystem::path& url);
    ResolvedBundle resolveBundle(const Entry& entry) const;
    // Newest first, at most `limit`; bundles that cannot be found are left out (and stay registered).
    std::vector<AnalysisProject> listProjects(int limit);
    // The same off the calling thread; `done` is called on this object's thread.
    void listProjectsAsync(int limit, std::function<void(std::vector<AnalysisProject>)> done);
    std::optional<std::filesystem::path> findProjectBundlePath(const std::string& projectId);
    std::expected<void, ProjectError> removeProject(const std::string& projectId);
    std::expected<void, ProjectError> deleteBundle(const Entry& entry);
    void updateRegistryPath(const std::filesystem::path& from, const std::filesystem::path& to);
    std::vector<std::filesystem::path> registeredDatabasePaths() const;

    // ---- Legacy bundles and clearing ----
    std::expected<std::filesystem::path, ProjectError> migrateProject(const std::filesystem::path& legacy);
    void migrateAllLegacyProjects();
    // Bundles and legacy items deleted.
    int clearAllProjects();

    // ---- Video import (ProjectManager+VideoImport.cpp) ----
    using StageResult = std::expected<std::vector<StagedVideo>, ProjectError>;
    using ImportResult = std::expected<std::vector<std::string>, ProjectError>;
    // Copies or moves `files` into a new staging folder of the bundle, one after another off the
    // main thread, and measures each; `staged` gets the count after each file, `done` the result,
    // both on this object's thread. With `reusingIn`, a file of identical content already in that
    // game is used where it lies. The first failure puts back what was staged.
    void stageVideos(std::vector<std::filesystem::path> files, const ProjectBundle& bundle, VideoImportMode mode,
                     std::optional<std::string> reusingIn, std::function<void(int)> staged,
                     std::function<void(StageResult)> done);
    // Moves staged videos into "videos/<game id>-<name>" and writes their rows (angle "baseline").
    // The ids of the rows written, in order; fails only when none was written.
    ImportResult recordStagedVideos(const std::vector<StagedVideo>& staged, const std::string& gameId,
                                    const ProjectBundle& bundle, DatabaseManager& database,
                                    std::optional<int64_t> sequenceOrder);
    // The same, one entry per staged video: its row id, or none when it was skipped.
    std::vector<std::optional<std::string>> recordEachStagedVideo(const std::vector<StagedVideo>& staged,
                                                                  const std::string& gameId,
                                                                  const ProjectBundle& bundle,
                                                                  DatabaseManager& database,
                                                                  std::optional<int64_t> sequenceOrder,
                                                                  std::vector<std::string>* failures = nullptr,
                                                                  std::vector<std::filesystem::path>* placed = nullptr);
    // Puts staged videos back off the main thread; `done` runs on this object's thread.
    void discard(std::vector<StagedVideo> staged, std::map<size_t, std::filesystem::path> placedAt,
                 std::function<void()> done);
    // Adds files to one game under the game's turn: angle check (without a sequence order),
    // staging, recording.
    void importVideos(std::vector<std::filesystem::path> files, const std::string& gameId,
                      const ProjectBundle& bundle, DatabaseManager& database, VideoImportMode mode,
                      std::optional<int64_t> sequenceOrder, std::function<void(ImportResult)> done);
    // A database about to be destroyed: imports holding it make no further call on it. Their staged
    // copies are put back, their turn passes on and they fail as closed. Told to every manager.
    static void releaseDatabaseEverywhere(const DatabaseManager& database);
    void releaseDatabase(const DatabaseManager& database);
    // True while `database` has not been released; shared by every import that uses it. A caller
    // that keeps the database past an answer of the user holds it meanwhile.
    std::shared_ptr<bool> databaseOpenFlag(const DatabaseManager& database);
    // Runs `proceed` once the caller holds the turn of `key`; every turn taken is passed once.
    void waitForTurn(const std::string& key, std::function<void()> proceed);
    void passTurn(const std::string& key);

    // Whether `folder` is the bundle of `projectId`: a ".vantorel" folder whose metadata names it.
    static bool isBundleOf(const std::filesystem::path& folder, const std::string& projectId);

signals:
    void currentProjectChanged();
    void videoImportsChanged();

private:
    static std::set<ProjectManager*>& liveManagers(); // main thread only
    void finishVideoImport(const VideoImportJob& job);
    void stageNextVideo(std::shared_ptr<struct VideoStagingRun> run);
    // Where a bookmark may look for a moved bundle besides its old parent folder.
    std::vector<std::filesystem::path> bookmarkSearchFolders() const;
    std::optional<std::string> makeBookmark(const std::filesystem::path& bundle, const std::string& projectId,
                                            const char* failureLine);
    std::filesystem::path uniqueMigrationTarget(const std::filesystem::path& legacy) const;

    std::optional<ProjectBundle> currentProject_;
    bool isProjectOpen_ = false;
    std::filesystem::path projectsDirectory_;
    std::filesystem::path projectRegistryPath_;
    std::optional<std::filesystem::path> currentProjectURL_;
    bool isAccessingSecurityScopedResource_ = false;
    // The registry is read, changed and replaced whole; a listing on a worker may refresh bookmarks.
    mutable std::recursive_mutex registryMutex_;
    std::map<const DatabaseManager*, std::weak_ptr<bool>> databasesInUse_;
};

} // namespace vantorel
