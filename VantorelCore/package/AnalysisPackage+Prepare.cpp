/*
 * Turns a package folder into a description that can be shown and then imported, without opening
 * the package's own database in the process. The database is first copied to a scratch folder, and
 * its schema is compared with that of a freshly created one to recognise packages from a newer
 * version. The project is then picked, its contents counted, and each stored media path matched to
 * a file in the package. Media that cannot be found is still listed, without a location, so the
 * caller can decide what to do about it.
 */
#include <fstream>
#include <sstream>

#include <sqlite3.h>

#include "container/BundleVideoPath.h"
#include "database/Connection.h"
#include "database/DatabaseManager.h"
#include "database/SQLiteQuery.h"
#include "package/AnalysisPackage.h"
#include "support/Uuid.h"

namespace vantorel::AnalysisPackage {

namespace fs = std::filesystem;
using Kind = Failure::Kind;

namespace {

constexpr std::string_view kReferenceName = "reference.db";

// The file a stored path names inside one of the package's folders; none when its last component
// names no file ("", "." or ".."), which would otherwise point at the folder or its parent.
// A link (the file or the folder holding it) counts as no file: media inside a package must be
// regular files inside it, or an import would copy a file of the user's into the bundle.
std::optional<fs::path> candidateIn(const fs::path& folder, const std::string& stored) {
    const fs::path name = fs::path(stored).filename();
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    std::error_code ec;
    // symlink_status describes the link itself and not its target, which is what lets both tests
    // turn links away.
    if (!fs::is_directory(fs::symlink_status(folder, ec))) return std::nullopt;
    if (!fs::is_regular_file(fs::symlink_status(folder / name, ec))) return std::nullopt;
    return folder / name;
}

// A file that is absent or whose size cannot be read keeps an empty location and 0 bytes, which is
// how missingFiles recognises it.
PackagedFile located(std::string stored, PackagedFile::Kind kind, PackagedFile::Row row,
                     const std::optional<fs::path>& candidate) {
    PackagedFile file{std::move(stored), kind, std::move(row), std::nullopt, 0};
    if (candidate) {
        if (const auto size = fileSize(*candidate)) {
            file.location = *candidate;
            file.bytes = *size;
        }
    }
    return file;
}

// A read-only connection outside the engine, closed with its owner.
std::optional<Connection> openReadOnly(const fs::path& file) {
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
    // SQLite usually hands out a handle even when opening fails, and it must still be closed; so
    // it gets its owner before the result is checked.
    Connection connection(handle);
    if (rc != SQLITE_OK) return std::nullopt;
    return connection;
}

} // namespace

// One unknown migration or table is enough: {m1, m2, m3} against {m1, m2} is newer. An older
// package that lacks some of the reference's entries is not, and differing columns in a known
// table are not considered.
bool SchemaSummary::isNewerThan(const SchemaSummary& reference) const {
    for (const auto& migration : migrations)
        if (!reference.migrations.contains(migration)) return true;
    for (const auto& [table, _] : columns)
        if (!reference.columns.contains(table)) return true;
    return false;
}

std::string PackagedFile::displayName() const {
    return BundleVideoPath::displayName(fs::path(storedPath).filename().string());
}

// Carried files are left out, as only `files` come from paths stored in the database.
std::vector<PackagedFile> Prepared::missingFiles() const {
    std::vector<PackagedFile> missing;
    for (const auto& file : files)
        if (!file.location) missing.push_back(file);
    return missing;
}

// Missing files add 0, so this is the size of what was found.
int64_t Prepared::totalBytes() const {
    int64_t total = 0;
    for (const auto& file : files) total += file.bytes;
    for (const auto& file : carriedFiles) total += file.bytes;
    return total;
}

// One failed query makes the whole summary empty, which includes a database without a
// schema_migrations table.
std::optional<SchemaSummary> readSchema(sqlite3* db) {
    const auto tables = SQLiteQuery::strings(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
    const auto migrations = SQLiteQuery::strings(db, "SELECT migration_name FROM schema_migrations");
    if (!tables || !migrations) return std::nullopt;
    SchemaSummary summary;
    summary.migrations.insert(migrations->begin(), migrations->end());
    for (const auto& table : *tables) {
        const auto columns = SQLiteQuery::strings(db, "SELECT name FROM pragma_table_info(?1)", {table});
        if (!columns) return std::nullopt;
        summary.columns[table] = std::set<std::string>(columns->begin(), columns->end());
    }
    return summary;
}

// Learns the app's current schema by creating an empty database in `folder`, reading it and
// deleting it again. It enters the database queue itself, and prepare calls it before starting its
// own queue block.
std::optional<SchemaSummary> referenceSchema(const fs::path& folder) {
    const fs::path file = folder / kReferenceName;
    const std::string path = file.string();
    auto summary = DatabaseManager::queue().sync([&]() -> std::optional<SchemaSummary> {
        if (!DatabaseManager::openProjectConnectionInternal(path, DatabaseManager::OpenMode::create)) return std::nullopt;
        sqlite3* db = DatabaseManager::openConnection(path);
        auto read = db ? readSchema(db) : std::nullopt;
        // Closed before the files are removed below, and also when no schema could be read.
        DatabaseManager::closeConnectionInternal(path);
        return read;
    });
    (void)removeDatabaseFiles(file, true);
    return summary;
}

// False also means "could not tell": a package that cannot be opened or read, or a temporary
// folder that cannot be made, gives the same answer as an older package.
bool isMadeByNewerVersion(const fs::path& database) {
    const auto connection = openReadOnly(database);
    if (!connection) return false;
    const auto package = readSchema(connection->handle());
    if (!package) return false;
    std::error_code ec;
    // The UUID keeps simultaneous checks from sharing a folder.
    const fs::path folder = fs::temp_directory_path(ec) / ("vantorel-newer-check-" + newUuidString());
    if (ec || !fs::create_directories(folder, ec) || ec) return false;
    const auto reference = referenceSchema(folder);
    removeQuietly(folder);
    return reference && package->isNewerThan(*reference);
}

// Lists one entry per stored path, so two rows naming the same file give two entries. The paths
// must cover those that restoreStoredPaths rewrites: importAnalysis demands a mapping for each
// entry here, and the restore fails on footage or a voice note without one.
std::optional<std::vector<PackagedFile>> packagedFiles(const std::string& projectId, sqlite3* db, const fs::path& folder) {
    const SQLiteQuery::Parameters id{projectId};
    const auto videos = SQLiteQuery::rows(
        db, "SELECT video_id, file_path FROM videos WHERE game_id IN (SELECT game_id FROM games WHERE project_id = ?1)", id);
    const auto items = SQLiteQuery::rows(db,
                                         "SELECT id, media_path, media_thumbnail_path, item_type FROM playlist_custom_items "
                                         "WHERE playlist_id IN (SELECT playlist_id FROM playlists WHERE project_id = ?1)",
                                         id);
    const auto voiceNotes = SQLiteQuery::rows(
        db,
        "SELECT id, voice_note_path FROM playlist_clip_overrides WHERE playlist_id IN "
        "(SELECT playlist_id FROM playlists WHERE project_id = ?1) AND voice_note_path IS NOT NULL",
        id);
    // A failed query returns nothing at all, since a partial list would look like a package with
    // fewer files.
    if (!videos || !items || !voiceNotes) return std::nullopt;

    using FileKind = PackagedFile::Kind;
    using RowKind = PackagedFile::Row::Kind;
    const fs::path videosFolder = folder / kVideosDirectory;
    const fs::path mediaFolder = folder / kMediaDirectory;
    std::vector<PackagedFile> files;
    for (const auto& row : *videos)
        if (row[0] && row[1] && !row[1]->empty())
            files.push_back(located(*row[1], FileKind::footage, {RowKind::video, *row[0]}, candidateIn(videosFolder, *row[1])));
    for (const auto& row : *items) {
        if (!row[0]) continue;
        if (row[1] && !row[1]->empty()) {
            // Comparing with an optional lets a null type count as a picture without a separate
            // test.
            const FileKind kind = row[3] == std::optional<std::string>("video") ? FileKind::playlistVideo : FileKind::playlistPicture;
            files.push_back(located(*row[1], kind, {RowKind::playlistMedia, *row[0]}, candidateIn(mediaFolder, *row[1])));
        }
        if (row[2] && !row[2]->empty())
            files.push_back(located(*row[2], FileKind::playlistPicture, {RowKind::playlistThumbnail, *row[0]},
                                    candidateIn(mediaFolder, *row[2])));
    }
    for (const auto& row : *voiceNotes)
        if (row[0] && row[1] && !row[1]->empty())
            files.push_back(located(*row[1], FileKind::voiceNote, {RowKind::voiceNote, *row[0]}, candidateIn(mediaFolder, *row[1])));
    return files;
}

// Rejections come in three kinds: not a package when its basic parts are absent or make no sense,
// made by a newer version, and unreadable when a later step fails. The package folder itself is
// only read.
std::expected<Prepared, Failure> prepare(const fs::path& folder, const fs::path& scratch) {
    const Failure notAPackage = Failure::plain(Kind::notAPackage);
    const Failure unreadable = Failure::plain(Kind::unreadable);
    std::error_code ec;
    if (!fs::exists(folder / kDatabaseName, ec)) return std::unexpected(notAPackage);
    Metadata metadata;
    // Metadata that cannot be decoded throws, and is treated the same as having no metadata file.
    try {
        std::ifstream in(folder / kMetadataName, std::ios::binary);
        if (!in) return std::unexpected(notAPackage);
        std::stringstream text;
        text << in.rdbuf();
        metadata = Metadata::decoded(text.str());
    } catch (const std::exception&) {
        return std::unexpected(notAPackage);
    }
    // Checked before the copy, so a newer format costs no disk work. Metadata without a version
    // goes on to the schema comparison.
    if (metadata.formatVersion && *metadata.formatVersion > kFormatVersion)
        return std::unexpected(Failure::plain(Kind::madeByNewerVersion));

    // Each call gets its own subfolder of `scratch`. It is not removed here, because the result's
    // databaseCopy points into it; cleaning up is left to the caller.
    const fs::path working = scratch / newUuidString();
    fs::create_directories(working, ec);
    if (ec) return std::unexpected(Failure::reading(ec, Place::chosenLocation, kDatabaseName));
    const fs::path copy = working / kDatabaseName;
    if (const auto copied = copyDatabaseFiles(folder / kDatabaseName, copy))
        return std::unexpected(Failure::reading(copied, Place::chosenLocation, kDatabaseName));
    const auto reference = referenceSchema(working);
    if (!reference) return std::unexpected(unreadable);
    auto carried = carriedFiles(folder);

    const std::string path = copy.string();
    auto result = DatabaseManager::queue().sync([&]() -> std::expected<Prepared, Failure> {
        if (!DatabaseManager::openProjectConnectionInternal(path, DatabaseManager::OpenMode::existing))
            return std::unexpected(notAPackage);
        sqlite3* db = DatabaseManager::openConnection(path);
        if (db == nullptr) return std::unexpected(unreadable);
        const auto schema = readSchema(db);
        if (!schema || schema->columns.empty() || !schema->columns.contains("projects")) return std::unexpected(notAPackage);
        // The format number alone does not settle it: a package may use a known format and still
        // hold tables or migrations this app lacks.
        if (schema->isNewerThan(*reference)) return std::unexpected(Failure::plain(Kind::madeByNewerVersion));
        const auto projects = SQLiteQuery::rows(db, "SELECT project_id, name, season FROM projects");
        if (!projects || projects->empty()) return std::unexpected(notAPackage);
        const SQLiteQuery::Row* chosen = nullptr;
        // The id in the metadata decides. If it matches no row, a lone project is accepted anyway,
        // but with several there is no telling which was meant and the package is refused.
        for (const auto& row : *projects)
            if (row[0] == metadata.projectId) {
                chosen = &row;
                break;
            }
        if (chosen == nullptr && projects->size() == 1) chosen = &projects->front();
        // Id and name are dereferenced below, so a null in either is refused here. The season may
        // be null.
        if (chosen == nullptr || !(*chosen)[0] || !(*chosen)[1]) return std::unexpected(notAPackage);

        Prepared prepared;
        prepared.projectId = *(*chosen)[0];
        prepared.name = *(*chosen)[1];
        prepared.season = (*chosen)[2];
        const SQLiteQuery::Parameters id{prepared.projectId};
        const auto games = SQLiteQuery::integer(db, "SELECT COUNT(*) FROM games WHERE project_id = ?1", id);
        const auto moments = SQLiteQuery::integer(
            db, "SELECT COUNT(*) FROM tags WHERE game_id IN (SELECT game_id FROM games WHERE project_id = ?1)", id);
        if (!games || !moments) return std::unexpected(unreadable);
        // Media is looked up in the package's own folder, as only the database was copied.
        auto files = packagedFiles(prepared.projectId, db, folder);
        if (!files) return std::unexpected(unreadable);
        prepared.folder = folder;
        prepared.databaseCopy = copy;
        prepared.metadata = metadata;
        prepared.gameCount = *games;
        prepared.momentCount = *moments;
        prepared.files = std::move(*files);
        prepared.carriedFiles = std::move(carried);
        return prepared;
    });
    // Checkpointed into one file, which the import attaches and a second copy copies.
    DatabaseManager::queue().sync([&] { DatabaseManager::closeConnectionInternal(path); });
    // Each return from the queue block passes through the close above, so a rejected package does
    // not leave its copy open.
    return result;
}

} // namespace vantorel::AnalysisPackage
