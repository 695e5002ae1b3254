/*
 * Moves one analysis between a bundle's database and a package folder, in both directions. Export
 * stages a trimmed database in a scratch folder, turns the media entries it gets back into a copy
 * list, copies the files and only then finishes the package. Import copies files first and brings
 * in rows afterwards, so a failed copy leaves the database rows as they were. Creating a new
 * bundle wraps that same import between opening a fresh database and writing the metadata. The
 * database steps wait on the database queue, so calls must start outside it.
 */
#include "package/PackageTransfer.h"

#include "container/BundleVideoPath.h"
#include "database/DatabaseManager.h"
#include "database/SQLiteQuery.h"
#include "database/StoredFilePath.h"
#include "support/Uuid.h"

namespace vantorel::PackageTransfer {

namespace fs = std::filesystem;
using namespace AnalysisPackage;
using Kind = Failure::Kind;

namespace {

// Plain values copied out of the project row, so the export can build its metadata later without
// going back to the connection.
struct ProjectFacts {
    std::string name;
    std::string sport;
    std::optional<std::string> season;
    Date created;
};

// The result is empty when there is no connection, the query fails, no row matches or the name is
// null. The caller reports all four as noSuchAnalysis.
std::optional<ProjectFacts> projectFacts(DatabaseManager& database, const std::string& projectId) {
    return DatabaseManager::queue().sync([&]() -> std::optional<ProjectFacts> {
        sqlite3* db = database.connection();
        if (db == nullptr) return std::nullopt;
        const auto rows = SQLiteQuery::rows(db, "SELECT name, sport, season, created_at FROM projects WHERE project_id = ?1",
                                            {projectId});
        if (!rows || rows->empty() || !rows->front()[0]) return std::nullopt;
        const auto& row = rows->front();
        // The column counts Unix milliseconds. A null or a text that does not parse falls back to
        // the current time, so the metadata still gets a date.
        const auto createdMs = row[3] ? SQLiteQuery::parseInteger(*row[3]) : std::nullopt;
        return ProjectFacts{*row[0], row[1].value_or("basketball"), row[2],
                            createdMs ? Date::fromUnixMilliseconds(*createdMs) : Date::now()};
    });
}

// Where a stored path of the bundle lies: absolute as it stands, relative under the bundle (a
// bare name in its videos folder); none for text that climbs out of the bundle.
std::optional<fs::path> storedFile(const std::string& stored, const fs::path& bundle) {
    if (stored.find('/') == std::string::npos) return BundleVideoPath::resolve(stored, bundle);
    const fs::path text(stored);
    if (text.is_absolute()) return text.lexically_normal();
    // With the bundle at /b, "media/a.png" gives /b/media/a.png, while "../a.png" lands outside /b
    // and gives nothing.
    const fs::path joined = bundle / text;
    if (!isLexicallyInside(joined, bundle)) return std::nullopt;
    return joined.lexically_normal();
}

} // namespace

// Footage goes to the videos folder and the other kinds to the media folder. Only the last path
// component is kept, so footage located at /p/videos/x/a.mp4 becomes "videos/a.mp4". The import
// uses this text both as copy target and as new stored path, which keeps the two in step.
std::string bundlePath(const PackagedFile& file) {
    const std::string folder = file.kind == PackagedFile::Kind::footage ? kVideosDirectory : kMediaDirectory;
    return folder + "/" + (file.location ? file.location->filename().string() : fs::path(file.storedPath).filename().string());
}

std::optional<Failure> exportAnalysis(DatabaseManager& database, const std::string& projectId, const fs::path& destination,
                                      const fs::path& scratch, const std::string& appVersion, const Observer& observer) {
    const auto facts = projectFacts(database, projectId);
    if (!facts) return Failure::plain(Kind::noSuchAnalysis);
    // Relative stored paths are resolved against the folder that holds the database file.
    const fs::path bundle = fs::path(database.databasePath()).parent_path();
    // A fresh subfolder per call meets writeDatabase's demand that nothing exists at its target,
    // and lets the cleanup delete this call's work without touching the rest of the scratch
    // folder.
    const fs::path working = scratch / newUuidString();
    std::error_code ec;
    fs::create_directories(working, ec);
    if (ec) return Failure::reading(ec, Place::thisDevice, kDatabaseName);
    const fs::path staged = working / kDatabaseName;
    const auto cleanUp = [&] { removeQuietly(working); };

    const auto entries = writeDatabase(database, projectId, staged);
    if (!entries) {
        cleanUp();
        return entries.error();
    }
    std::vector<CopyItem> items;
    for (const auto& entry : *entries) {
        // One path that cannot be resolved ends the export here, before anything is copied to the
        // destination.
        const auto source = storedFile(entry.storedPath, bundle);
        if (!source) {
            cleanUp();
            return Failure{Kind::missingFile, Place::thisDevice, BundleVideoPath::displayName(entry.storedPath)};
        }
        items.push_back({*source, entry.packagePath});
    }
    for (const auto& carried : carriedFiles(bundle)) items.push_back({carried.source, carried.packagePath});

    auto copied = copyFiles(items, destination, Place::thisDevice, Place::chosenLocation, observer.progress,
                            observer.isCancelled);
    std::optional<Failure> failure;
    // The package is finished only after a complete copy. On failure this function leaves the
    // destination in place, where a repeated copy can skip files that already have their planned
    // size.
    if (!copied) failure = copied.error();
    else
        failure = finish(*copied, staged, Metadata::make(projectId, facts->name, facts->sport, facts->season, Maker::desktop,
                                                         appVersion, facts->created),
                         Place::chosenLocation);
    // Must come after finish, which still reads the staged database.
    cleanUp();
    return failure;
}

std::expected<ImportedAnalysis, Failure> importInto(DatabaseManager& database, const fs::path& bundle,
                                                    const Prepared& prepared, const std::string& name, bool replacing,
                                                    const Observer& observer) {
    // The loop below dereferences each file's location, so files without one have to be turned
    // away first.
    if (const auto missing = prepared.missingFiles(); !missing.empty())
        return std::unexpected(Failure{Kind::missingFile, Place::chosenLocation, missing.front().displayName()});
    std::vector<CopyItem> items;
    std::map<std::string, std::string> storedPaths;
    for (const auto& file : prepared.files) {
        // Checked again here: the package may have changed since it was prepared.
        std::error_code ec;
        // symlink_status does not follow links, so a symbolic link is reported as missing instead
        // of having its target copied. A file that has vanished fails the same test.
        if (!fs::is_regular_file(fs::symlink_status(*file.location, ec)))
            return std::unexpected(Failure{Kind::missingFile, Place::chosenLocation, file.displayName()});
        const std::string path = bundlePath(file);
        items.push_back({*file.location, path});
        // Keyed by the text the package's rows hold, so importAnalysis can swap each for the path
        // inside this bundle.
        storedPaths[file.storedPath] = path;
    }
    for (const auto& carried : prepared.carriedFiles) items.push_back({carried.source, carried.packagePath});
    auto copied = copyFiles(items, bundle, Place::chosenLocation, Place::thisDevice, observer.progress, observer.isCancelled);
    if (!copied) return std::unexpected(copied.error());

    auto imported = importAnalysis(database, prepared, name, replacing, storedPaths);
    // Old files go only once the new rows are in, and only those deletableFiles returns. A failed
    // import changes no rows, so the files they name must stay.
    if (imported)
        for (const auto& file : database.deletableFiles(imported->replacedFiles)) removeQuietly(file);
    return imported;
}

std::expected<ImportedAnalysis, Failure> importAsNewBundle(const fs::path& bundle, const Prepared& prepared,
                                                           const std::string& name, const std::string& appVersion,
                                                           const Observer& observer) {
    std::error_code ec;
    // A dangling link counts as existing too. This check has to come before the fail helper can
    // run, because that helper deletes the whole folder and must not delete one that was there
    // before.
    if (fs::exists(fs::symlink_status(bundle, ec))) return std::unexpected(Failure::plain(Kind::unreadable));
    fs::create_directories(bundle, ec);
    if (ec) return std::unexpected(Failure::reading(ec, Place::thisDevice, name));
    const std::string path = (bundle / kDatabaseName).string();
    const auto fail = [&](Failure failure) {
        // The connection is closed on the queue before the folder goes, so the database file is
        // not removed under an open connection.
        DatabaseManager::queue().sync([&] { DatabaseManager::closeConnectionInternal(path); });
        removeQuietly(bundle);
        return std::unexpected(std::move(failure));
    };
    const bool made = DatabaseManager::queue().sync([&] {
        return DatabaseManager::openProjectConnectionInternal(path, DatabaseManager::OpenMode::create).has_value();
    });
    if (!made) return fail(Failure::plain(Kind::unreadable));
    // The lambda ends the DatabaseManager's lifetime before either path below closes the
    // connection. Replacing is false because the database has just been created.
    auto imported = [&] {
        DatabaseManager database(path);
        return importInto(database, bundle, prepared, name, false, observer);
    }();
    if (!imported) return fail(imported.error());
    for (const char* folder : {"videos", "thumbnails", "exports/clips"}) fs::create_directories(bundle / folder, ec);
    // The metadata describes the new bundle, with this app version and the chosen name, but keeps
    // the package's creation date when it has one.
    Metadata metadata = Metadata::make(prepared.projectId, name, prepared.metadata.sport, prepared.season, Maker::desktop,
                                       appVersion, Date::now());
    if (prepared.metadata.createdDate) metadata.createdDate = prepared.metadata.createdDate;
    // An error_code tests true when it holds an error. Failing here discards the whole bundle,
    // including rows already imported.
    if (const auto written = writeDurably(metadata.encoded(), bundle / kMetadataName))
        return fail(Failure::reading(written, Place::thisDevice, kMetadataName));
    DatabaseManager::queue().sync([&] { DatabaseManager::closeConnectionInternal(path); });
    return imported;
}

} // namespace vantorel::PackageTransfer
