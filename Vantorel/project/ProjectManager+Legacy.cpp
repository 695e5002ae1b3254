/*
 * Moves old ".proj" folders to the current bundle extension and wipes all registered analyses.
 * Migration is a rename within the same folder followed by an update of the registry entry, so the
 * list keeps pointing at the moved bundle. Clearing walks the registry first, then sweeps the
 * projects folder for leftovers with old extensions, and ends by saving an empty registry.
 */
#include "project/ProjectManager.h"

#include <fmt/format.h>
#include <system_error>

#include "database/DatabaseManager.h"
#include "project/ProjectBookmark.h"
#include "project/ProjectLog.h"
#include "records/Localized.h"
#include "support/Uuid.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// Looks at the entry itself without following links, so a dangling symbolic link still counts as a
// taken name. A path whose status can't be read counts as absent.
bool entryExists(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

} // namespace

// Counts up from 2 until a name is free: for "Final.proj" it tries "Final (2).vantorel", then
// "Final (3).vantorel".
fs::path ProjectManager::uniqueMigrationTarget(const fs::path& legacy) const {
    const fs::path parent = legacy.parent_path();
    const std::string stem = legacy.stem().string();
    for (int n = 2;; ++n) {
        const fs::path candidate = parent / fmt::format("{} ({}){}", stem, n, ProjectBundle::extension);
        if (!entryExists(candidate)) return candidate;
    }
}

std::expected<fs::path, ProjectError> ProjectManager::migrateProject(const fs::path& legacy) {
    if (legacy.extension() != ".proj") {
        ProjectLog::project(DiagnosticSeverity::error, "Not a .proj bundle, skipping migration");
        return std::unexpected(ProjectError::invalidProjectBundle());
    }
    const bool accessing = ProjectBookmark::startAccessing(legacy);
    // Ends the access on every return below. It keeps a reference to the caller's path, which must
    // outlive this call.
    struct Leave {
        const fs::path& url;
        bool accessing;
        ~Leave() {
            if (accessing) ProjectBookmark::stopAccessing(url);
        }
    } leave{legacy, accessing};

    if (!entryExists(legacy)) return std::unexpected(ProjectError::projectNotFound());
    fs::path target = legacy.parent_path() / (legacy.stem().string() + ProjectBundle::extension);

    if (entryExists(target)) {
        // The twin is only the same analysis when both name the same project id; anything else is
        // a different analysis and moves to a name of its own instead of being deleted.
        const auto legacyId = ProjectBookmark::bundleProjectId(legacy);
        const auto twinId = ProjectBookmark::bundleProjectId(target);
        // Both ids must be readable and equal before the old folder is removed. If either is
        // missing, both folders stay and the old one gets a numbered name.
        if (legacyId && twinId && idsEqual(*legacyId, *twinId)) {
            ProjectLog::project(DiagnosticSeverity::warning, ".vantorel version already exists, removing old .proj");
            std::error_code ignored;
            fs::remove_all(legacy, ignored);
            return target;
        }
        target = uniqueMigrationTarget(legacy);
    }
    std::error_code error;
    fs::rename(legacy, target, error);
    if (error) {
        ProjectLog::project(DiagnosticSeverity::error, "Migration failed: " + logSafeDescription(error));
        return std::unexpected(ProjectError::databaseError(
            Localized::formatted("Migration failed: %@", Localized::currentLocale(), {error.message()})));
    }
    // Runs after the rename has succeeded, so a failed rename leaves the entry naming the folder
    // that is still there.
    updateRegistryPath(legacy, target);
    return target;
}

void ProjectManager::migrateAllLegacyProjects() {
    std::vector<fs::path> legacy;
    std::error_code error;
    // Paths are gathered before any is migrated, because renaming entries during the scan could
    // make the iterator skip or repeat them. A scan error stops the whole pass before anything is
    // moved.
    for (fs::directory_iterator it(projectsDirectory_, error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == ".proj") legacy.push_back(it->path());
    if (error) {
        ProjectLog::project(DiagnosticSeverity::error, "Error scanning for legacy projects: " + logSafeDescription(error));
        return;
    }
    // One failed bundle is logged and the rest are still tried.
    for (const auto& item : legacy)
        if (auto migrated = migrateProject(item); !migrated)
            ProjectLog::project(DiagnosticSeverity::warning,
                       "Failed to migrate " + logSafeName(item) + ": " + logSafeDescription(migrated.error()));
}

int ProjectManager::clearAllProjects() {
    // Drops the current project before its files go, but keeps its URL and access flag for now;
    // the URL is cleared at the end.
    setCurrentProject(std::nullopt, currentProjectURL_, isAccessingSecurityScopedResource_);
    int count = 0;
    auto removeBundle = [&](const fs::path& folder, const std::string& projectId) {
        // Only a folder that is this analysis's bundle is deleted, whatever the registry says.
        if (!isBundleOf(folder, projectId)) {
            ProjectLog::project(DiagnosticSeverity::warning, "Not deleting " + logSafeName(folder) + ": not a project bundle");
            return;
        }
        // The connection is closed first so that no open database is left on files about to
        // disappear.
        DatabaseManager::shared().closeConnection((folder / ProjectBundle::databaseFileName).string());
        std::error_code failed;
        fs::remove_all(folder, failed);
        if (failed)
            ProjectLog::project(DiagnosticSeverity::warning,
                       "Failed to delete " + logSafeName(folder) + ": " + logSafeDescription(failed));
        else
            ++count;
    };

    for (const auto& entry : readRegistry()) {
        std::optional<ProjectBookmark::Resolved> resolved;
        if (entry.bookmarkData) resolved = ProjectBookmark::resolve(*entry.bookmarkData, bookmarkSearchFolders());
        // A bookmark that resolves decides the folder, even if nothing exists there. The
        // registered path is used when there is no bookmark or it doesn't resolve.
        if (resolved) {
            const bool accessing = ProjectBookmark::startAccessing(resolved->url);
            if (entryExists(resolved->url)) removeBundle(resolved->url, entry.projectId);
            if (accessing) ProjectBookmark::stopAccessing(resolved->url);
        } else if (entryExists(entry.bundlePath)) {
            removeBundle(entry.bundlePath, entry.projectId);
        }
    }

    std::error_code error;
    std::vector<fs::path> legacy;
    // Runs after the registered bundles are gone, so a registered ".proj" folder already deleted
    // isn't counted twice. These entries are chosen by extension alone, directly inside the
    // projects folder. Unlike the migration scan, an error here still lets the paths found so far
    // be deleted.
    for (fs::directory_iterator it(projectsDirectory_, error), end; !error && it != end; it.increment(error))
        if (const auto extension = it->path().extension(); extension == ".velproj" || extension == ".proj")
            legacy.push_back(it->path());
    if (error)
        ProjectLog::project(DiagnosticSeverity::warning, "Error scanning projects directory: " + logSafeDescription(error));
    for (const auto& item : legacy) {
        std::error_code failed;
        fs::remove_all(item, failed);
        if (failed)
            ProjectLog::project(DiagnosticSeverity::warning,
                       "Failed to delete " + logSafeName(item) + ": " + logSafeDescription(failed));
        else
            ++count;
    }

    // Entries go even when their folder was refused or couldn't be deleted. With three entries,
    // one of them refused, and one leftover ".proj", the result is 2 + 1 = 3.
    saveProjectRegistry({});
    setCurrentProject(std::nullopt, std::nullopt, isAccessingSecurityScopedResource_);
    return count;
}

} // namespace vantorel
