/*
 * Copies one analysis from a prepared package database into the app's own, and answers beforehand
 * whether its id or name is already taken. The import runs on the database queue with the package
 * attached as a second schema, so rows move by SQL between the two inside one transaction. Rows go
 * in first, then their stored paths are rewritten through the caller's map, and remaining paths
 * that could lead out of the bundle are cleared. Files are not touched here: the result lists the
 * paths that a replaced analysis no longer needs.
 */
#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "database/DatabaseManager.h"
#include "database/SQLiteQuery.h"
#include "database/Statement.h"
#include "support/DiagnosticEvent.h"
#include "package/AnalysisPackage.h"
#include "package/ProjectRowScope.h"
#include "support/Uuid.h"

namespace vantorel::AnalysisPackage {

namespace fs = std::filesystem;
using Kind = Failure::Kind;

namespace {

using Parameters = SQLiteQuery::Parameters;

// `IS` lets a missing season match another missing season, which `=` would not. A null ?3 excludes
// no project, while an id leaves out the analysis about to be replaced, so that its own name does
// not count as taken.
constexpr std::string_view kNameTaken =
    "SELECT COUNT(*) FROM projects WHERE name = ?1 AND season IS ?2 AND project_id IS NOT ?3";

// Stored paths that no map rewrites: kept only where they name something inside the bundle.
struct UnmappedPath {
    const char* table;
    const char* key;
    const char* column;
    const char* scope; // selects the imported analysis's rows; ?1 = its id
};
// The scopes read the main schema, so they find the imported rows only after playlists and games
// have been inserted.
constexpr const char* kPlaylistScope = "playlist_id IN (SELECT playlist_id FROM main.playlists WHERE project_id = ?1)";
constexpr const char* kGameScope = "game_id IN (SELECT game_id FROM main.games WHERE project_id = ?1)";
// The video file path and the voice note path are absent because restoreStoredPaths refuses the
// import when one of them has no mapping. Custom item paths are listed since that step leaves an
// unmapped one as it was.
constexpr UnmappedPath kUnmappedPaths[] = {
    {"playlist_custom_items", "id", "media_path", kPlaylistScope},
    {"playlist_custom_items", "id", "media_thumbnail_path", kPlaylistScope},
    {"playlist_clip_overrides", "id", "embedded_media_path", kPlaylistScope},
    {"teams", "team_id", "logo_path", "project_id = ?1"},
    {"videos", "video_id", "thumbnail_path", kGameScope},
    {"clips", "clip_id", "thumbnail_path", kGameScope},
};

std::string joined(const std::vector<std::string>& columns) { return fmt::format("{}", fmt::join(columns, ", ")); }

DatabaseError stepFailed(std::string words) { return DatabaseError::executionFailed(std::move(words)); }

// Brings in rows that the analysis refers to but that may already exist here; an existing row is
// left as it is. Without an own id, one INSERT OR IGNORE does the work. With one, rows are matched
// by the table's key and inserted singly, so that a clashing id can be changed on the way.
bool importReferencedRows(const ProjectRowScope::ReferencedTable& table, std::string_view schema,
                          const std::string& projectId, sqlite3* db) {
    // The same list names the columns to read and to write, so a column must exist on both sides
    // to be copied. No common column counts as failure.
    const auto columns = sharedColumns(table.name, "main", schema, db);
    if (columns.empty()) return false;
    const std::string list = joined(columns);
    if (!table.ownId)
        return SQLiteQuery::rows(db,
                                 fmt::format("INSERT OR IGNORE INTO main.{0} ({1}) SELECT {1} FROM {2}.{0} WHERE {3}",
                                             table.name, list, schema, ProjectRowScope::referencedCondition(table, schema)),
                                 {projectId})
            .has_value();
    const auto own = std::find(columns.begin(), columns.end(), *table.ownId);
    if (own == columns.end()) return false;
    const size_t ownAt = static_cast<size_t>(own - columns.begin());
    // This selection is not narrowed to the project: each row of the package's table whose key is
    // unknown here is taken.
    const auto rows = SQLiteQuery::rows(db, fmt::format("SELECT {1} FROM {2}.{0}\nWHERE {3} NOT IN (SELECT {3} FROM main.{0})",
                                                        table.name, list, schema, table.key));
    if (!rows) return false;
    std::vector<std::string> placeholders;
    for (size_t i = 1; i <= columns.size(); ++i) placeholders.push_back("?" + std::to_string(i));
    const std::string insert = fmt::format("INSERT INTO main.{} ({}) VALUES ({})", table.name, list, joined(placeholders));
    for (auto row : *rows) {
        // Say the package holds a new key under id A1 while another row here already has A1: the
        // count is 1 and the new row gets a fresh UUID. A null id is inserted unchanged.
        if (row[ownAt]) {
            // A new name whose id another row already holds comes in under an id of its own.
            const auto count = SQLiteQuery::integer(
                db, fmt::format("SELECT COUNT(*) FROM main.{} WHERE {} = ?1", table.name, *table.ownId), {row[ownAt]});
            if (!count) return false;
            if (*count >= 1) row[ownAt] = newUuidString();
        }
        if (!SQLiteQuery::rows(db, insert, row)) return false;
    }
    return true;
}

// Copies the rows belonging to the project under their original ids. It is a plain INSERT, so a
// constraint clash with a row already here fails the import instead of being skipped.
bool importOwnedRows(const ProjectRowScope::OwnedTable& table, std::string_view schema, const std::string& projectId,
                     const std::string& name, sqlite3* db) {
    const auto columns = sharedColumns(table.name, "main", schema, db);
    if (columns.empty()) return false;
    std::vector<std::string> select = columns;
    const bool root = table.link.kind == ProjectRowScope::Link::Kind::root;
    // Only the root table takes the caller's name. With the columns project_id, name, season the
    // statement selects project_id, ?2, season, while the insert list still says name.
    if (root) std::replace(select.begin(), select.end(), std::string("name"), std::string("?2"));
    Parameters parameters{projectId};
    if (root) parameters.push_back(name);
    return SQLiteQuery::rows(db,
                             fmt::format("INSERT INTO main.{0} ({1}) SELECT {2} FROM {3}.{0} WHERE {4}", table.name,
                                         joined(columns), joined(select), schema,
                                         ProjectRowScope::scopeCondition(table, schema)),
                             parameters)
        .has_value();
}

// Rewrites the paths stored by the package into the ones the caller chose for the copied files.
// The map's keys are the package's texts exactly as stored, so this works only while the imported
// rows still hold them.
bool restoreStoredPaths(const std::string& projectId, const std::map<std::string, std::string>& storedPaths, sqlite3* db) {
    const Parameters id{projectId};
    const auto videos = SQLiteQuery::rows(db, std::string("SELECT video_id, file_path FROM main.videos WHERE ") + kGameScope, id);
    const auto items = SQLiteQuery::rows(
        db, std::string("SELECT id, media_path, media_thumbnail_path FROM main.playlist_custom_items WHERE ") + kPlaylistScope, id);
    const auto voiceNotes = SQLiteQuery::rows(
        db,
        std::string("SELECT id, voice_note_path FROM main.playlist_clip_overrides WHERE ") + kPlaylistScope +
            " AND voice_note_path IS NOT NULL",
        id);
    // The three lists are read in full before the first update, so no row is rewritten while a
    // query is still walking its table.
    if (!videos || !items || !voiceNotes) return false;
    for (const auto& row : *videos) {
        if (!row[0] || !row[1] || row[1]->empty()) continue;
        const auto mapped = storedPaths.find(*row[1]);
        // Footage with a path but no mapping would point at a file that was not brought along, so
        // the whole import fails.
        if (mapped == storedPaths.end()) return false;
        if (!SQLiteQuery::rows(db, "UPDATE main.videos SET file_path = ?1 WHERE video_id = ?2", {mapped->second, row[0]}))
            return false;
    }
    // The row is copied because its paths are replaced in place; null, empty and unmapped values
    // are written back unchanged.
    for (auto row : *items) {
        if (!row[0]) continue;
        for (size_t i : {1u, 2u})
            if (row[i] && !row[i]->empty())
                if (const auto mapped = storedPaths.find(*row[i]); mapped != storedPaths.end()) row[i] = mapped->second;
        if (!SQLiteQuery::rows(db, "UPDATE main.playlist_custom_items SET media_path = ?1, media_thumbnail_path = ?2 WHERE id = ?3",
                               {row[1], row[2], row[0]}))
            return false;
    }
    for (const auto& row : *voiceNotes) {
        if (!row[0] || !row[1] || row[1]->empty()) continue;
        const auto mapped = storedPaths.find(*row[1]);
        if (mapped == storedPaths.end()) return false;
        if (!SQLiteQuery::rows(db, "UPDATE main.playlist_clip_overrides SET voice_note_path = ?1 WHERE id = ?2",
                               {mapped->second, row[0]}))
            return false;
    }
    return true;
}

// A package decides what its other stored paths say; one that points outside the bundle is
// dropped rather than followed later by a reader or a deletion.
bool clearUnsafeStoredPaths(const std::string& projectId, sqlite3* db) {
    for (const auto& path : kUnmappedPaths) {
        const auto rows = SQLiteQuery::rows(
            db, fmt::format("SELECT {}, {} FROM main.{} WHERE {} IS NOT NULL AND {}", path.key, path.column, path.table,
                            path.column, path.scope),
            {projectId});
        if (!rows) return false;
        for (const auto& row : *rows) {
            // The test is C++ code, so rows are judged one at a time and cleared by key. Only the
            // column becomes NULL; the row itself stays.
            if (!row[0] || !row[1] || isSafeStoredPath(*row[1])) continue;
            if (!SQLiteQuery::rows(db, fmt::format("UPDATE main.{} SET {} = NULL WHERE {} = ?1", path.table, path.column, path.key),
                                   {row[0]}))
                return false;
        }
    }
    return true;
}

} // namespace

// Judges the text alone, without looking at the disk or following links. Relative paths with no
// parent step pass, an empty one included.
bool isSafeStoredPath(std::string_view path) {
    // C file functions stop at the first NUL, so the path opened later could differ from the text
    // checked here.
    if (path.find('\0') != std::string_view::npos) return false;
    const fs::path text{std::string(path)};
    if (text.is_absolute()) return false;
    // Whole components are compared: "media/../x.png" is refused, while "media/a..b.png" passes.
    for (const auto& part : text)
        if (part == "..") return false;
    return true;
}

// The id is checked before the name, because the same analysis under any name calls for
// replacement, not renaming. A missing connection or failed query reports no conflict, so
// importAnalysis checks the id again.
AnalysisConflict analysisConflict(DatabaseManager& database, const Prepared& prepared) {
    return DatabaseManager::queue().sync([&]() -> AnalysisConflict {
        sqlite3* db = database.connection();
        if (db == nullptr) return {};
        if (const auto names = SQLiteQuery::strings(db, "SELECT name FROM projects WHERE project_id = ?1", {prepared.projectId});
            names && !names->empty())
            return {AnalysisConflict::Kind::sameAnalysis, names->front()};
        const auto count = SQLiteQuery::integer(db, kNameTaken, {prepared.name, prepared.season, std::nullopt});
        if (count && *count > 0) return {AnalysisConflict::Kind::sameName, {}};
        return {};
    });
}

// Tries the plain name, then numbered ones: with "Cup" and "Cup (2)" taken in that season, the
// result is "Cup (3)". If a query fails or all 999 candidates are taken, the original name comes
// back, so the result is not a guarantee.
std::string unusedAnalysisName(DatabaseManager& database, const std::string& name, const std::optional<std::string>& season,
                               const std::optional<std::string>& replacing) {
    return DatabaseManager::queue().sync([&]() -> std::string {
        sqlite3* db = database.connection();
        if (db == nullptr) return name;
        for (int n = 1; n <= 999; ++n) {
            const std::string candidate = n == 1 ? name : fmt::format("{} ({})", name, n);
            const auto count = SQLiteQuery::integer(db, kNameTaken, {candidate, season, replacing});
            if (!count) return name;
            if (*count < 1) return candidate;
        }
        return name;
    });
}

// `storedPaths` must map each file listed in `prepared`, whether or not the package contained it.
// This is checked before the database is touched.
std::expected<ImportedAnalysis, Failure> importAnalysis(DatabaseManager& database, const Prepared& prepared,
                                                        const std::string& name, bool replacing,
                                                        const std::map<std::string, std::string>& storedPaths) {
    const Failure unreadable = Failure::plain(Kind::unreadable);
    for (const auto& file : prepared.files)
        if (!storedPaths.contains(file.storedPath)) return std::unexpected(unreadable);
    const std::string& projectId = prepared.projectId;
    const Parameters id{projectId};

    return DatabaseManager::queue().sync([&]() -> std::expected<ImportedAnalysis, Failure> {
        sqlite3* db = database.connection();
        if (db == nullptr) return std::unexpected(unreadable);
        return attached(prepared.databaseCopy, db, [&](const std::string& schema) -> std::expected<ImportedAnalysis, Failure> {
            // A failed query gives an empty optional, which also differs from 1, so it is refused
            // like a missing or repeated project.
            if (SQLiteQuery::integer(db, "SELECT COUNT(*) FROM " + schema + ".projects WHERE project_id = ?1", id) != 1)
                return std::unexpected(unreadable);
            const auto existing = SQLiteQuery::integer(db, "SELECT COUNT(*) FROM main.projects WHERE project_id = ?1", id);
            if (!existing) return std::unexpected(unreadable);
            if (*existing > 0 && !replacing) return std::unexpected(Failure::plain(Kind::alreadyHere));

            // The transaction begins and ends inside the attached body, since SQLite cannot detach
            // a database that a transaction is still using.
            auto imported = DatabaseManager::inTransaction(
                db, "import an analysis package", [&](sqlite3* db) -> std::expected<ImportedAnalysis, DatabaseError> {
                    std::vector<std::string> replacedPaths;
                    if (*existing > 0) {
                        // The old paths must be collected before the deletion, as the rows being
                        // deleted are their only source here.
                        const auto paths = DatabaseManager::storedFilePaths(db, DatabaseManager::PathScope::only(projectId));
                        const auto games = SQLiteQuery::strings(db, "SELECT game_id FROM main.games WHERE project_id = ?1", id);
                        if (!paths || !games) return std::unexpected(stepFailed("read the analysis being replaced"));
                        replacedPaths = *paths;
                        // The old rows have to go first: the new ones arrive by plain INSERT under
                        // the same project id.
                        if (auto deleted = DatabaseManager::deleteProjectRows(projectId, *games, db); !deleted)
                            return std::unexpected(deleted.error());
                    }
                    const auto failed = [] { return std::unexpected(stepFailed("import an analysis package")); };
                    for (const auto& table : ProjectRowScope::referencedTables())
                        if (!importReferencedRows(table, schema, projectId, db)) return failed();
                    for (const auto& table : ProjectRowScope::ownedTables())
                        if (!importOwnedRows(table, schema, projectId, name, db)) return failed();
                    // Restoring comes first. Clearing first would null a custom item's absolute
                    // path before its mapping could be looked up.
                    if (!restoreStoredPaths(projectId, storedPaths, db) || !clearUnsafeStoredPaths(projectId, db))
                        return failed();
                    if (prepared.metadata.needsButtonNameRepair() &&
                        !DatabaseManager::moveButtonNamesOutOfNotes(db, projectId))
                        return failed();
                    const auto gameIds = SQLiteQuery::strings(
                        db, "SELECT game_id FROM main.games WHERE project_id = ?1 ORDER BY display_order, created_at", id);
                    // Read after the import and across all analyses, so a file shared with another
                    // analysis or used again by the new rows is not reported as replaced.
                    const auto stillUsed = DatabaseManager::storedFilePaths(db, DatabaseManager::PathScope::everything());
                    if (!gameIds || !stillUsed) return failed();
                    const std::set<std::string> used(stillUsed->begin(), stillUsed->end());
                    std::set<std::string> replaced;
                    // If the old analysis used a.mov and b.mov and b.mov is still in use, only
                    // a.mov is returned. The set also removes repeats.
                    for (const auto& path : replacedPaths)
                        if (!used.contains(path)) replaced.insert(path);
                    return ImportedAnalysis{projectId, *gameIds, {replaced.begin(), replaced.end()}};
                });
            // The database error ends here: the caller learns only that the package was
            // unreadable.
            if (!imported) {
                CoreDiagnostics::database(DiagnosticSeverity::warning, "An analysis package could not be imported");
                return std::unexpected(unreadable);
            }
            return std::move(*imported);
        });
    });
}

} // namespace vantorel::AnalysisPackage
