/*
 * Creates and opens project bundles, which are folders holding a database, a metadata file and
 * subfolders for media, and keeps the state of the current project. Creation builds the folder,
 * then the database, whose new row supplies the project id, then the metadata, and finally reads
 * the bundle back through readBundle, which opening uses as well. Both set the current project
 * only after every fallible step has succeeded, then emit the change and update the registry. Each
 * manager also enters itself in the set of live managers, through which a database release reaches
 * it.
 */
#include "project/ProjectManager.h"

#include <system_error>

#include <fcntl.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include "support/AtomicFile.h"
#include "support/JsonReading.h"
#include "services/AppContainer.h"
#include "database/DatabaseManager.h"
#include "project/ProjectBookmark.h"
#include "project/OpenWindows.h"
#include "project/ProjectLog.h"
#include "records/Localized.h"
#include "support/Uuid.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// Both values are only written into new metadata; readBundle does not check them.
constexpr const char* kMetadataVersion = "1.0";
constexpr const char* kBundleFormat = "folder";

// Plain comparisons don't depend on the locale and accept the negative char values that UTF-8
// bytes can have, which std::isspace does not.
bool isTrimmed(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Text made only of blanks gives an empty string, because the first loop runs `begin` up to `end`.
std::string trimmed(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isTrimmed(text[begin])) ++begin;
    while (end > begin && isTrimmed(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// The folder's birth time where the file system keeps one, else its change time.
std::pair<Date, Date> folderDates(const fs::path& folder, std::error_code& error) {
    // The word `struct` is required here, since the function statx hides the type of the same
    // name.
    struct statx info{};
    if (::statx(AT_FDCWD, folder.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) != 0) {
        error = std::error_code(errno, std::generic_category());
        return {};
    }
    const auto toDate = [](const struct statx_timestamp& t) {
        // Whole seconds and nanoseconds are joined into one fraction: 10 s and 500000000 ns give
        // 10.5.
        return Date::fromUnixSeconds(static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9);
    };
    // The call can succeed without filling each requested field, so the mask has to be asked
    // before a timestamp is used.
    const Date created = (info.stx_mask & STATX_BTIME) ? toDate(info.stx_btime) : Date::now();
    const Date modified = (info.stx_mask & STATX_MTIME) ? toDate(info.stx_mtime) : Date::now();
    return {created, modified};
}

std::string errorText(const std::error_code& error) { return error.message(); }

} // namespace

// The manager is created on first use and never deleted, so its destructor does not run during
// static destruction at exit. Without a container or a support directory, it falls back to the
// temporary folder.
ProjectManager& ProjectManager::shared() {
    static auto* manager = [] {
        const auto container = AppContainer::directory();
        return new ProjectManager(AppContainer::applicationSupportDirectory().value_or(fs::temp_directory_path()),
                                  container);
    }();
    return *manager;
}

ProjectManager::ProjectManager(fs::path applicationSupport, std::optional<fs::path> container) {
    const fs::path base = container.value_or(applicationSupport);
    projectsDirectory_ = base / "Projects";
    projectRegistryPath_ = base / ProjectRegistryFile::fileName;
    std::error_code ignored;
    fs::create_directories(projectsDirectory_, ignored);
    // Without this entry releaseDatabaseEverywhere would pass this manager by, and its imports
    // would go on using a released database. The destructor takes the pointer out again so that
    // the set never holds a dead one.
    liveManagers().insert(this);
}

ProjectManager::~ProjectManager() { liveManagers().erase(this); }

// Whether a project is open follows from the bundle alone; passing none closes it. The signal is
// emitted even when nothing changed.
void ProjectManager::setCurrentProject(std::optional<ProjectBundle> bundle, std::optional<fs::path> url,
                                       bool isAccessingSecurityScope) {
    currentProject_ = std::move(bundle);
    currentProjectURL_ = std::move(url);
    isAccessingSecurityScopedResource_ = isAccessingSecurityScope;
    isProjectOpen_ = currentProject_.has_value();
    emit currentProjectChanged();
}

// Turns a free name into one folder name. " ..Game 1/2" becomes " ..Game 1_2", then loses its
// leading blank and dots and ends as "Game 1_2" plus the extension. A name such as "..." has
// nothing left and becomes "Analysis". Different names can give the same folder, which
// createProject then reports as existing.
std::string ProjectManager::bundleFileName(const std::string& name) {
    std::string safe;
    safe.reserve(name.size());
    // The replaced characters are all ASCII, so going byte by byte can't split a multi-byte UTF-8
    // character.
    for (const char c : name) safe += std::string_view(":/\\?%*|\"<>").find(c) != std::string_view::npos ? '_' : c;
    // Leading dots and blanks go together, however they alternate, so no name yields a hidden folder.
    safe = trimmed(safe);
    while (!safe.empty() && (safe.front() == '.' || isTrimmed(safe.front()))) safe.erase(safe.begin());
    safe = trimmed(safe);
    if (safe.empty()) safe = "Analysis";
    return safe + ProjectBundle::extension;
}

// Builds the bundle from its metadata and from where the folder lies now. An unreadable file is
// reported as a database error, while readable metadata of the wrong shape is an invalid bundle;
// openProject relies on that difference.
std::expected<ProjectBundle, ProjectError> ProjectManager::readBundle(const fs::path& bundle) {
    const auto read = readJsonFile(bundle / ProjectBundle::metadataFileName);
    if (!read) {
        ProjectLog::project(DiagnosticSeverity::error, "Project metadata could not be read: " + read.error().reason);
        return std::unexpected(ProjectError::databaseError(read.error().reason));
    }
    const nlohmann::json& metadata = *read;
    if (!metadata.is_object()) {
        ProjectLog::project(DiagnosticSeverity::error, "Project metadata is not a JSON object");
        return std::unexpected(ProjectError::invalidProjectBundle());
    }
    // The types are checked first because get<std::string>() below throws on a value that is not
    // text.
    for (const char* key : {"project_id", "name", "sport"})
        if (!metadata.contains(key) || !metadata[key].is_string()) {
            ProjectLog::project(DiagnosticSeverity::error, fmt::format("Project metadata lacks the text \"{}\"", key));
            return std::unexpected(ProjectError::invalidProjectBundle());
        }

    std::error_code error;
    const auto [created, modified] = folderDates(bundle, error);
    if (error) return std::unexpected(ProjectError::databaseError(errorText(error)));

    ProjectBundle result;
    result.projectId = metadata["project_id"].get<std::string>();
    result.name = metadata["name"].get<std::string>();
    result.sport = metadata["sport"].get<std::string>();
    // Season is optional: a missing key and the null that createProject writes both leave it
    // unset.
    if (const auto season = metadata.find("season"); season != metadata.end() && season->is_string())
        result.season = season->get<std::string>();
    // Paths come from the given folder and not from the metadata, so a bundle stays readable after
    // it is moved.
    result.bundlePath = bundle;
    result.databasePath = bundle / ProjectBundle::databaseFileName;
    result.videosPath = bundle / "videos";
    result.thumbnailsPath = bundle / "thumbnails";
    result.exportsPath = bundle / "exports";
    result.createdDate = created;
    result.lastModifiedDate = modified;
    return result;
}

// After the folder exists, a failure at any later step removes it again, so the same name can be
// tried once more. The current project stays as it was until the bundle has been read back.
std::expected<ProjectBundle, ProjectError>
ProjectManager::createProject(const std::string& name, const std::string& sport,
                              const std::optional<std::string>& season, const std::optional<std::string>& /*competition*/,
                              const std::optional<fs::path>& customDirectory) {
    const fs::path base = customDirectory.value_or(projectsDirectory_);
    const bool accessing = customDirectory && ProjectBookmark::startAccessing(*customDirectory);
    // Ends folder access on each return path, but only if it was really started. It refers to the
    // caller's `customDirectory`, which outlives this local object.
    struct ScopeExit {
        const std::optional<fs::path>& folder;
        bool accessing;
        ~ScopeExit() {
            if (accessing) ProjectBookmark::stopAccessing(*folder);
        }
    } leaveScope{customDirectory, accessing};

    const fs::path bundle = base / bundleFileName(name);
    std::error_code error;
    // symlink_status looks at the link itself, so even a link whose target is gone counts as
    // taken.
    if (fs::exists(fs::symlink_status(bundle, error))) {
        ProjectLog::project(DiagnosticSeverity::error, "A project already exists at the chosen location");
        return std::unexpected(ProjectError::projectAlreadyExists());
    }
    const fs::path databasePath = bundle / ProjectBundle::databaseFileName;

    // Closes the connection registered for this path, then deletes the whole folder. It may be
    // called only while the bundle does not exist yet or was made by this call.
    auto cleanUp = [&](const std::string& logDetail, const ProjectError& failure) {
        ProjectLog::project(DiagnosticSeverity::error, "Error creating project: " + logDetail);
        DatabaseManager::shared().closeConnection(databasePath.string());
        std::error_code ignored;
        fs::remove_all(bundle, ignored);
        return std::unexpected(ProjectError::databaseError(failure.message()));
    };
    auto cleanUpFileError = [&](const std::error_code& failure) {
        return cleanUp(logSafeDescription(failure), ProjectError::databaseError(failure.message()));
    };

    // The bundle must be new: an existing folder is never adopted or removed by a failed creation.
    if (!fs::create_directories(base, error) && error) return cleanUpFileError(error);
    if (!fs::create_directory(bundle, error)) {
        // False without an error means that something created the folder after the check above. It
        // belongs to someone else, so this path returns without cleanUp.
        if (!error) error = std::make_error_code(std::errc::file_exists);
        ProjectLog::project(DiagnosticSeverity::error, "Error creating project: " + logSafeDescription(error));
        return std::unexpected(ProjectError::databaseError(error.message()));
    }
    for (const fs::path sub : {"videos", "thumbnails", "exports", "exports/clips"}) {
        fs::create_directories(bundle / sub, error);
        if (error) return cleanUpFileError(error);
    }

    // A connection of its own is used for creation, so the database of the active window is left
    // alone.
    DatabaseManager database(databasePath.string());
    std::optional<ProjectError> databaseFailure;
    if (auto opened = database.openProjectConnection(databasePath.string(), DatabaseManager::OpenMode::create);
        !opened) {
        databaseFailure = ProjectError::databaseError(opened.error().message());
    }
    std::string projectId;
    if (!databaseFailure) {
        auto created = database.createProject(name, sport, season);
        if (created)
            projectId = *created;
        else
            databaseFailure = ProjectError::databaseError(created.error().message());
    }
    if (databaseFailure) {
        DatabaseManager::shared().closeConnection(databasePath.string());
        std::error_code ignored;
        fs::remove_all(bundle, ignored);
        return std::unexpected(*databaseFailure);
    }

    // The metadata can only be written now, since its project id comes from the row just created.
    nlohmann::ordered_json metadata = {{"project_id", projectId},
                                       {"name", name},
                                       {"sport", sport},
                                       {"season", season ? nlohmann::ordered_json(*season) : nlohmann::ordered_json()},
                                       {"version", kMetadataVersion},
                                       {"created_date", Date::now().iso8601()},
                                       {"bundle_format", kBundleFormat}};
    // The returned error code converts to true only on failure.
    if (const auto failed = writeFileReplacing(bundle / ProjectBundle::metadataFileName, metadata.dump(2)))
        return cleanUpFileError(failed);

    auto read = readBundle(bundle);
    if (!read) return cleanUp(read.error().what(), read.error());

    currentProject_ = *read;
    isProjectOpen_ = true;
    emit currentProjectChanged();
    addToRegistry(projectId, bundle, name);
    return *read;
}

// Folder access started here is kept after success and recorded in the state; each failure goes
// through `fail`, which gives it back.
std::expected<ProjectBundle, ProjectError> ProjectManager::openProject(const fs::path& bundle) {
    ProjectLog::project(DiagnosticSeverity::info, "openProject: " + logSafeName(bundle));
    const bool accessing = ProjectBookmark::startAccessing(bundle);
    auto fail = [&](ProjectError error) {
        if (accessing) ProjectBookmark::stopAccessing(bundle);
        return std::unexpected(std::move(error));
    };
    std::error_code error;
    if (!fs::exists(bundle, error)) {
        ProjectLog::project(DiagnosticSeverity::error, "Project bundle not found");
        return fail(ProjectError::projectNotFound());
    }
    // A missing folder was reported above as not found; a folder that lacks its database or
    // metadata is an invalid bundle.
    if (!fs::exists(bundle / ProjectBundle::databaseFileName, error) ||
        !fs::exists(bundle / ProjectBundle::metadataFileName, error)) {
        ProjectLog::project(DiagnosticSeverity::error, "Invalid project bundle - missing required files");
        return fail(ProjectError::invalidProjectBundle());
    }
    auto read = readBundle(bundle);
    if (!read) {
        ProjectLog::project(DiagnosticSeverity::error, "Error opening project: " + logSafeDescription(read.error()));
        // Malformed metadata is passed on as a database error with the same message, so callers
        // get invalidProjectBundle only for missing files.
        if (read.error().kind() == ProjectError::Kind::invalidProjectBundle)
            return fail(ProjectError::databaseError(read.error().message()));
        return fail(read.error());
    }
    // A database that cannot be opened is not an open analysis.
    DatabaseManager& database = OpenWindows::activeDatabase();
    // The database is opened before any member changes, so a failure leaves the previous project
    // as the current one.
    if (auto opened = database.openProjectConnection(read->databasePath.string()); !opened) {
        ProjectLog::project(DiagnosticSeverity::error, "Error opening project database: " + opened.error().message());
        return fail(ProjectError::databaseError(opened.error().message()));
    }
    currentProject_ = *read;
    isProjectOpen_ = true;
    currentProjectURL_ = bundle;
    isAccessingSecurityScopedResource_ = accessing;
    emit currentProjectChanged();
    refreshRegistryEntry(read->projectId);
    (void)database.touchProject(read->projectId);
    return *read;
}

// The extension is compared first, so metadata is looked up only for folders that can be bundles.
// A folder without a readable id is not a match.
bool ProjectManager::isBundleOf(const fs::path& folder, const std::string& projectId) {
    if (folder.extension() != ProjectBundle::extension) return false;
    const auto id = ProjectBookmark::bundleProjectId(folder);
    return id && idsEqual(*id, projectId);
}

} // namespace vantorel
