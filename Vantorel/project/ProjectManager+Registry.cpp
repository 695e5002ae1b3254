/*
 * Keeps the saved list of analyses in step with the bundles on disk, and lists, finds and deletes
 * them through it. Each change reads the whole registry, edits the copy and saves it back under
 * registryMutex_. Bundles are located by bookmark first and by stored path as a fallback. Access
 * started while resolving a bundle has to be ended by whoever asked for it.
 */
#include "project/ProjectManager.h"

#include <algorithm>
#include <system_error>

#include <QDir>
#include <QFutureWatcher>
#include <QImage>
#include <QtConcurrent/QtConcurrentRun>

#include "database/DatabaseManager.h"
#include "project/ProjectBookmark.h"
#include "project/OpenWindows.h"
#include "project/ProjectLog.h"
#include "records/Localized.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// Follows links, so a link to a missing folder counts as absent. Errors also give false.
bool pathExists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

// Returns a copy; edits to it reach the list through replaceEntry.
std::optional<ProjectRegistryEntry> findEntry(const std::vector<ProjectRegistryEntry>& entries,
                                              const std::string& projectId) {
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const auto& entry) { return entry.projectId == projectId; });
    if (found == entries.end()) return std::nullopt;
    return *found;
}

void replaceEntry(std::vector<ProjectRegistryEntry>& entries, const ProjectRegistryEntry& replacement) {
    for (auto& entry : entries)
        if (entry.projectId == replacement.projectId) {
            entry = replacement;
            return;
        }
}

// Permission failures of a deletion (the platform's "no permission to read or write").
bool isPermissionError(const std::error_code& error) {
    return error == std::errc::permission_denied || error == std::errc::operation_not_permitted ||
           error == std::errc::read_only_file_system;
}

} // namespace

// Callers such as addToRegistry already hold this lock when they get here, so registryMutex_ must
// be a recursive mutex.
std::vector<ProjectRegistryEntry> ProjectManager::readRegistry() const {
    std::lock_guard lock(registryMutex_);
    return ProjectRegistryFile::read(projectRegistryPath_);
}

bool ProjectManager::saveProjectRegistry(const std::vector<Entry>& entries) {
    std::lock_guard lock(registryMutex_);
    return ProjectRegistryFile::save(entries, projectRegistryPath_);
}

std::vector<fs::path> ProjectManager::bookmarkSearchFolders() const { return {projectsDirectory_}; }

// A null failureLine keeps a failure quiet. The empty result is still usable: an entry without a
// bookmark is found by its stored path.
std::optional<std::string> ProjectManager::makeBookmark(const fs::path& bundle, const std::string& projectId,
                                                        const char* failureLine) {
    std::error_code error;
    auto bookmark = ProjectBookmark::make(bundle, projectId, error);
    if (!bookmark && failureLine != nullptr)
        ProjectLog::project(DiagnosticSeverity::warning, std::string(failureLine) + logSafeDescription(error));
    return bookmark;
}

void ProjectManager::addToRegistry(const std::string& projectId, const fs::path& bundlePath, const std::string& name) {
    // Held from the read to the save; otherwise a change saved by another thread in between would
    // be overwritten.
    std::lock_guard lock(registryMutex_);
    auto entries = readRegistry();
    // Adding a known id again replaces its entry, which moves to the end and loses its cached
    // duration.
    std::erase_if(entries, [&](const auto& entry) { return entry.projectId == projectId; });
    Entry entry{projectId, bundlePath.string(), name, Date::now(),
                makeBookmark(bundlePath, projectId, "Failed to create bookmark: "), std::nullopt};
    entries.push_back(std::move(entry));
    saveProjectRegistry(entries);
}

void ProjectManager::refreshRegistryEntry(const std::string& projectId) {
    std::lock_guard lock(registryMutex_);
    auto entries = readRegistry();
    auto entry = findEntry(entries, projectId);
    if (!entry) return;
    entry->lastModified = Date::now();
    // The duration is read from the active database, so the project should be the one that
    // database holds.
    entry->cachedDuration = OpenWindows::activeDatabase().getProjectDurationText(projectId);
    replaceEntry(entries, *entry);
    saveProjectRegistry(entries);
}

void ProjectManager::refreshBookmark(const std::string& projectId, const fs::path& url) {
    std::lock_guard lock(registryMutex_);
    auto entries = readRegistry();
    auto entry = findEntry(entries, projectId);
    if (!entry) return;
    auto bookmark = makeBookmark(url, projectId, nullptr);
    // Without a new bookmark the old one is kept and nothing is saved.
    if (!bookmark) return;
    entry->bookmarkData = std::move(bookmark);
    replaceEntry(entries, *entry);
    saveProjectRegistry(entries);
}

// With no bookmark the stored path is used and no refresh is asked for. With one that doesn't
// resolve, the stored path is used and a refresh is asked for. Otherwise the resolved folder is
// used and access to it begins. When `accessing` is true the caller must call stopAccessing.
ProjectManager::ResolvedBundle ProjectManager::resolveBundle(const Entry& entry) const {
    if (!entry.bookmarkData) return {fs::path(entry.bundlePath), false, false};
    const auto resolved = ProjectBookmark::resolve(*entry.bookmarkData, bookmarkSearchFolders());
    if (!resolved) return {fs::path(entry.bundlePath), false, true};
    return {resolved->url, ProjectBookmark::startAccessing(resolved->url), resolved->stale};
}

std::vector<AnalysisProject> ProjectManager::listProjects(int limit) {
    std::vector<AnalysisProject> rows;
    for (const auto& entry : readRegistry()) {
        const ResolvedBundle bundle = resolveBundle(entry);
        const bool present = pathExists(bundle.url);
        // Saving the registry here doesn't disturb the loop, which runs over its own copy of the
        // entries.
        if (bundle.needsBookmarkRefresh && present) refreshBookmark(entry.projectId, bundle.url);
        if (!present) {
            if (bundle.accessing) ProjectBookmark::stopAccessing(bundle.url);
            continue;
        }
        AnalysisProject row;
        row.id = entry.projectId;
        row.title = entry.name;
        row.lastOpened = entry.lastModified;
        row.duration = entry.cachedDuration.value_or("");
        row.bundlePath = bundle.url.string();
        // The first entry by name becomes the thumbnail. Folders are listed too, so the first
        // entry may not be an image; the row then has a thumbnail name but no picture.
        const QDir thumbnails(QString::fromStdString((bundle.url / "thumbnails").string()));
        const QStringList files =
            thumbnails.entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                 QDir::Name);
        if (!files.isEmpty()) {
            row.thumbnailName = "thumbnails/" + files.front().toStdString();
            // Loaded before access to the bundle ends. QImage, unlike QPixmap, can be used off the
            // main thread, which listProjectsAsync relies on.
            QImage image(thumbnails.filePath(files.front()));
            if (!image.isNull()) row.thumbnail = std::move(image);
        }
        if (bundle.accessing) ProjectBookmark::stopAccessing(bundle.url);
        rows.push_back(std::move(row));
    }
    // Newest first; rows with equal dates keep their registry order. The limit is applied after
    // sorting, so it saves no disk work: with five bundles present and a limit of 2, all five are
    // read and the two newest returned.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.lastOpened > b.lastOpened; });
    // A negative limit gives an empty list; cast to size_t unchanged, -1 would become a huge
    // number and cut nothing.
    if (limit < 0) limit = 0;
    if (rows.size() > static_cast<size_t>(limit)) rows.resize(static_cast<size_t>(limit));
    return rows;
}

// The list is built on a pool thread, and `done` runs on the manager's own thread. The worker uses
// `this`, so the manager must outlive the run.
void ProjectManager::listProjectsAsync(int limit, std::function<void(std::vector<AnalysisProject>)> done) {
    auto future = QtConcurrent::run([this, limit] { return listProjects(limit); });
    auto* watcher = new QFutureWatcher<std::vector<AnalysisProject>>(this);
    connect(watcher, &QFutureWatcher<std::vector<AnalysisProject>>::finished, this,
            [watcher, done = std::move(done)] {
                done(watcher->result());
                watcher->deleteLater();
            });
    // Set after connecting, so a run that finishes quickly can't have its signal missed.
    watcher->setFuture(future);
}

// Tries the bookmark, then the stored path, and returns a folder that exists or nothing. No access
// is started here, and a stale bookmark is logged but not renewed.
std::optional<fs::path> ProjectManager::findProjectBundlePath(const std::string& projectId) {
    const auto entry = findEntry(readRegistry(), projectId);
    if (!entry) return std::nullopt;
    if (entry->bookmarkData) {
        if (const auto resolved = ProjectBookmark::resolve(*entry->bookmarkData, bookmarkSearchFolders())) {
            if (resolved->stale) ProjectLog::project(DiagnosticSeverity::warning, "Bookmark is stale for project: " + projectId);
            if (pathExists(resolved->url)) return resolved->url;
        } else {
            ProjectLog::project(DiagnosticSeverity::warning,
                       "Failed to resolve bookmark: " +
                           logSafeDescription(std::make_error_code(std::errc::no_such_file_or_directory)));
        }
    }
    if (pathExists(entry->bundlePath)) return fs::path(entry->bundlePath);
    return std::nullopt;
}

std::expected<void, ProjectError> ProjectManager::removeProject(const std::string& projectId) {
    if (OpenWindows::isOpen(projectId)) return std::unexpected(ProjectError::openInWindow());
    // Covers the read, the save and the deletion as one step; the save callback locks again on the
    // same thread.
    std::lock_guard lock(registryMutex_);
    auto result = ProjectRegistryFile::removeEntry(
        projectId, readRegistry(), [this](const auto& remaining) { return saveProjectRegistry(remaining); },
        [this](const Entry& entry) { return deleteBundle(entry); });
    // Other failures aren't logged here; deleteBundle logs its own.
    if (!result && result.error().kind() == ProjectError::Kind::projectNotFound)
        ProjectLog::project(DiagnosticSeverity::error, "Project not found in registry");
    return result;
}

std::expected<void, ProjectError> ProjectManager::deleteBundle(const Entry& entry) {
    const ResolvedBundle bundle = resolveBundle(entry);
    // Must be called by hand on each way out, after the last use of the folder.
    auto leave = [&] {
        if (bundle.accessing) ProjectBookmark::stopAccessing(bundle.url);
    };
    // A folder that is already gone counts as deleted, so its entry can still be removed.
    if (!pathExists(bundle.url)) {
        ProjectLog::project(DiagnosticSeverity::warning, "Project bundle not found: " + logSafeName(bundle.url));
        leave();
        return {};
    }
    // Only a folder that is this analysis's bundle is ever deleted: a registry entry may be stale or
    // edited, and its path may now hold something else entirely.
    if (!isBundleOf(bundle.url, entry.projectId)) {
        ProjectLog::project(DiagnosticSeverity::error, "Refusing to delete " + logSafeName(bundle.url) +
                                                  ": not the bundle of project " + entry.projectId);
        leave();
        return std::unexpected(ProjectError::notAProjectBundle());
    }
    DatabaseManager::shared().closeConnection((bundle.url / ProjectBundle::databaseFileName).string());
    std::error_code error;
    fs::remove_all(bundle.url, error);
    leave();
    if (!error) return {};
    ProjectLog::project(DiagnosticSeverity::error, "Failed to delete project bundle: " + logSafeDescription(error));
    if (isPermissionError(error))
        ProjectLog::project(DiagnosticSeverity::warning,
                   "Permission error - project removed from list but files may remain on disk");
    // Reported, not swallowed: the list no longer shows the analysis, and the user learns its files remain.
    return std::unexpected(ProjectError::databaseError(
        Localized::formatted("Project removed from list, but failed to delete files: %@", Localized::currentLocale(),
                             {error.message()})));
}

void ProjectManager::updateRegistryPath(const fs::path& from, const fs::path& to) {
    std::lock_guard lock(registryMutex_);
    auto entries = readRegistry();
    // Compares plain text, so `from` must be spelled exactly as it was registered; otherwise
    // nothing changes.
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const auto& entry) { return entry.bundlePath == from.string(); });
    if (found == entries.end()) return;
    found->bundlePath = to.string();
    // The old bookmark is replaced even if no new one can be made. The entry then has none, and
    // resolveBundle uses the new path.
    found->bookmarkData = makeBookmark(to, found->projectId, "Failed to create bookmark for migrated project: ");
    // Listings show an empty duration until refreshRegistryEntry fills it in again.
    found->cachedDuration.reset();
    saveProjectRegistry(entries);
}

// Built from the stored paths alone: bookmarks aren't resolved and existence isn't checked, so a
// path may name a file that has moved or gone.
std::vector<fs::path> ProjectManager::registeredDatabasePaths() const {
    std::vector<fs::path> paths;
    for (const auto& entry : readRegistry()) paths.push_back(fs::path(entry.bundlePath) / ProjectBundle::databaseFileName);
    return paths;
}

} // namespace vantorel
