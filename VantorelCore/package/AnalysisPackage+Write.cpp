/*
 * Writes one project into a fresh package database and reports which files have to travel with it.
 * writeDatabase creates the file with the full schema, closes it, then attaches it to the live
 * connection as a second schema. In one transaction copyProjectRows moves the rows across and
 * rewriteStoredPaths turns the stored file paths in the package into package-relative ones. The
 * returned entries pair each old path with its new one. The database work runs on the
 * DatabaseManager queue, and the live `main` schema is just read.
 */
#include <algorithm>
#include <set>
#include <unordered_set>

#include <fmt/format.h>

#include "container/BundleVideoPath.h"
#include "database/DatabaseManager.h"
#include "database/SQLiteQuery.h"
#include "support/DiagnosticEvent.h"
#include "package/AnalysisPackage.h"
#include "package/ProjectRowScope.h"

namespace vantorel::AnalysisPackage {

namespace fs = std::filesystem;

namespace {

// A path that ends in a slash has no last component and gives an empty string.
std::string lastComponent(const std::string& path) { return fs::path(path).filename().string(); }

std::string lowered(std::string text) {
    // std::tolower is undefined for negative values, hence the unsigned char parameter for bytes
    // above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Tells a failed statement from one without rows: an empty result still counts as success.
bool run(sqlite3* db, const std::string& sql, const SQLiteQuery::Parameters& parameters = {}) {
    return SQLiteQuery::rows(db, sql, parameters).has_value();
}

// On the queue: whether the connection of `path` now keeps no journal beside the file.
bool setDeleteJournal(const std::string& path) {
    sqlite3* db = DatabaseManager::openConnection(path);
    if (db == nullptr) return false;
    // SQLite answers with the mode now in force, which may differ from the one asked for, so the
    // answer itself is compared.
    const auto mode = SQLiteQuery::strings(db, "PRAGMA journal_mode = DELETE");
    return mode && !mode->empty() && lowered(mode->front()) == "delete";
}

} // namespace

// The schema name is fixed, so a connection holds one package at a time and a second attach takes
// the place of the first.
bool attach(const fs::path& file, sqlite3* db) {
    (void)SQLiteQuery::rows(db, "DETACH DATABASE package"); // a leftover of an earlier failure
    if (!SQLiteQuery::rows(db, "ATTACH DATABASE ?1 AS package", {file.string()})) {
        CoreDiagnostics::database(DiagnosticSeverity::warning, "An analysis package database could not be attached");
        return false;
    }
    return true;
}

void detach(sqlite3* db) {
    if (!SQLiteQuery::rows(db, "DETACH DATABASE package"))
        CoreDiagnostics::database(DiagnosticSeverity::warning, "An analysis package database could not be detached");
}

// Columns present in both schemas, in the order of `a`. The result is empty when a query fails and
// also when either schema lacks the table, because table_info then yields no rows.
std::vector<std::string> sharedColumns(std::string_view table, std::string_view a, std::string_view b, sqlite3* db) {
    constexpr std::string_view kColumns = "SELECT name FROM pragma_table_info(?1, ?2)";
    const auto inB = SQLiteQuery::strings(db, kColumns, {std::string(table), std::string(b)});
    const auto inA = SQLiteQuery::strings(db, kColumns, {std::string(table), std::string(a)});
    if (!inA || !inB) return {};
    const std::set<std::string> there(inB->begin(), inB->end());
    std::vector<std::string> shared;
    for (const auto& column : *inA)
        if (there.contains(column)) shared.push_back(column);
    return shared;
}

// Copies column by column name, so a column known to one schema alone is left out instead of
// shifting the others. No shared column at all counts as failure. Rows inserted before a failure
// stay until the caller's transaction deals with them.
bool copyProjectRows(const std::string& projectId, std::string_view schema, sqlite3* db) {
    for (const auto& table : ProjectRowScope::referencedTables()) {
        const std::string columns = fmt::format("{}", fmt::join(sharedColumns(table.name, "main", schema, db), ", "));
        if (columns.empty()) return false;
        // OR REPLACE lets a referenced row overwrite one with the same key in the target. The
        // insert for owned tables below has no such clause, so a clash there fails the copy.
        if (!run(db,
                 fmt::format("INSERT OR REPLACE INTO {0}.{1} ({2}) SELECT {2} FROM main.{1} WHERE {3}", schema,
                             table.name, columns, ProjectRowScope::referencedCondition(table, "main")),
                 {projectId}))
            return false;
    }
    for (const auto& table : ProjectRowScope::ownedTables()) {
        const std::string columns = fmt::format("{}", fmt::join(sharedColumns(table.name, "main", schema, db), ", "));
        if (columns.empty()) return false;
        if (!run(db,
                 fmt::format("INSERT INTO {0}.{1} ({2}) SELECT {2} FROM main.{1} WHERE {3}", schema, table.name,
                             columns, ProjectRowScope::scopeCondition(table, "main")),
                 {projectId}))
            return false;
    }
    return true;
}

// Pass the package schema: the UPDATEs go to `schema`, so `main` would lose its real paths. Rows
// without a usable path are skipped, keep their value and add no entry.
std::optional<std::vector<FileEntry>> rewriteStoredPaths(std::string_view schema, sqlite3* db) {
    std::vector<FileEntry> entries;
    const std::string s(schema);

    const auto videos = SQLiteQuery::rows(db, "SELECT video_id, game_id, file_path FROM " + s + ".videos");
    if (!videos) return std::nullopt;
    std::unordered_set<std::string> taken;
    for (const auto& row : *videos) {
        if (!row[0] || !row[1] || !row[2] || row[2]->empty()) continue;
        const std::string path = BundleVideoPath::uniquePath(kVideosDirectory, *row[1], lastComponent(*row[2]), taken);
        // Added in lower case, so the set holds one form for names that differ just in the case of
        // their letters.
        taken.insert(lowered(path));
        if (!run(db, "UPDATE " + s + ".videos SET file_path = ?1 WHERE video_id = ?2", {path, *row[0]}))
            return std::nullopt;
        entries.push_back({*row[2], path});
    }

    const auto items = SQLiteQuery::rows(db, "SELECT id, media_path, media_thumbnail_path FROM " + s +
                                                 ".playlist_custom_items");
    if (!items) return std::nullopt;
    for (const auto& row : *items) {
        if (!row[0]) continue;
        // The array follows the SELECT, where column i + 1 belongs to columns[i]. The "thumb-"
        // part keeps an item's two files apart: for id p1, /x/a.jpg and /y/a.jpg become p1-a.jpg
        // and p1-thumb-a.jpg in the media folder.
        const std::pair<const char*, const char*> columns[] = {{"media_path", ""}, {"media_thumbnail_path", "thumb-"}};
        for (size_t i = 0; i < 2; ++i) {
            const auto& value = row[i + 1];
            if (!value || value->empty()) continue;
            const std::string path = std::string(kMediaDirectory) + "/" + *row[0] + "-" + columns[i].second +
                                     lastComponent(*value);
            if (!run(db, fmt::format("UPDATE {}.playlist_custom_items SET {} = ?1 WHERE id = ?2", s, columns[i].first),
                     {path, *row[0]}))
                return std::nullopt;
            entries.push_back({*value, path});
        }
    }

    const auto voiceNotes = SQLiteQuery::rows(
        db, "SELECT id, voice_note_path FROM " + s + ".playlist_clip_overrides WHERE voice_note_path IS NOT NULL");
    if (!voiceNotes) return std::nullopt;
    for (const auto& row : *voiceNotes) {
        if (!row[0] || !row[1] || row[1]->empty()) continue;
        // The row id in front keeps recordings with the same file name apart.
        const std::string path = std::string(kMediaDirectory) + "/" + *row[0] + "-" + lastComponent(*row[1]);
        if (!run(db, "UPDATE " + s + ".playlist_clip_overrides SET voice_note_path = ?1 WHERE id = ?2", {path, *row[0]}))
            return std::nullopt;
        entries.push_back({*row[1], path});
    }

    // Thumbnails outside the package's thumbnails folder are cleared, since such a path means
    // nothing on another device. A NULL path makes the condition NULL, so that row is not touched.
    for (const char* table : {"videos", "clips"})
        if (!run(db, fmt::format("UPDATE {}.{} SET thumbnail_path = NULL WHERE NOT (thumbnail_path LIKE 'thumbnails/%')",
                                 s, table)))
            return std::nullopt;
    return entries;
}

// Creates `target`, which must not exist yet, and returns the files to copy beside it. An unknown
// project gives noSuchAnalysis; the other failures are reported as unreadable.
std::expected<std::vector<FileEntry>, Failure> writeDatabase(DatabaseManager& database, const std::string& projectId,
                                                             const fs::path& target) {
    const Failure unreadable = Failure::plain(Failure::Kind::unreadable);
    std::error_code ec;
    // symlink_status does not follow links, so even a link that points nowhere counts as an
    // existing target.
    if (fs::exists(fs::symlink_status(target, ec))) return std::unexpected(unreadable);

    // The new file gets this build's whole schema through the ordinary opening path, then keeps
    // no journal beside it, so the package database is one self-contained file.
    const std::string path = target.string();
    const bool journalSet = DatabaseManager::queue().sync([&] {
        if (!DatabaseManager::openProjectConnectionInternal(path, DatabaseManager::OpenMode::create)) return false;
        return setDeleteJournal(path);
    });
    // Closed whether or not the setup worked, and before the file is attached to the live
    // connection below.
    DatabaseManager::queue().sync([&] { DatabaseManager::closeConnectionInternal(path); });
    if (!journalSet) return std::unexpected(unreadable);

    return DatabaseManager::queue().sync([&]() -> std::expected<std::vector<FileEntry>, Failure> {
        sqlite3* db = database.connection();
        if (db == nullptr) return std::unexpected(unreadable);
        return attached(target, db, [&](const std::string& schema) -> std::expected<std::vector<FileEntry>, Failure> {
            if (SQLiteQuery::integer(db, "SELECT COUNT(*) FROM main.projects WHERE project_id = ?1", {projectId}) != 1)
                return std::unexpected(Failure::plain(Failure::Kind::noSuchAnalysis));
            // Rows and paths share one transaction, so a package with copied rows but device paths
            // is not committed as a success.
            auto written = DatabaseManager::inTransaction(
                db, "write an analysis package",
                [&](sqlite3* db) -> std::expected<std::vector<FileEntry>, DatabaseError> {
                    if (!copyProjectRows(projectId, schema, db))
                        return std::unexpected(DatabaseError::executionFailed("analysis package rows"));
                    auto entries = rewriteStoredPaths(schema, db);
                    if (!entries) return std::unexpected(DatabaseError::executionFailed("analysis package rows"));
                    return std::move(*entries);
                });
            if (!written) {
                CoreDiagnostics::database(DiagnosticSeverity::warning,
                                          "An analysis package database could not be written");
                return std::unexpected(unreadable);
            }
            return std::move(*written);
        });
    });
}

} // namespace vantorel::AnalysisPackage
