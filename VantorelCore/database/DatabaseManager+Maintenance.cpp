/*
 * Deletes layers, empties the project tables, tidies moment notes and works out which stored files
 * may be removed. storedFilePaths gathers the paths held in the database for one project, for the
 * rest or for everything. unreferencedPaths and exclusiveFilePaths subtract such lists from
 * others, and deletableFiles turns stored paths into disk locations without deleting anything. The
 * overloads that take a connection expect to run on the database queue already; the others enter
 * it themselves.
 */
#include <array>
#include <cassert>
#include <set>
#include <unordered_set>

#include <fmt/format.h>
#include <sqlite3.h>

#include "database/DatabaseManager.h"
#include "database/SQLiteQuery.h"
#include "database/StorageFailure.h"
#include "database/StoredFilePath.h"
#include "database/StoredTime.h"
#include "support/DiagnosticEvent.h"

namespace vantorel {

namespace {

// The tables whose rows belong to one project, parents first (the analysis package's scope).
constexpr std::array<std::string_view, 23> kProjectOwnedTables = {
    "projects", "games", "teams", "players", "videos", "game_clock_events", "clips", "tags", "notes",
    "possessions", "custom_columns", "labels", "cell_text_colors", "moment_players", "play_moment_links",
    "clip_players", "playlists", "playlist_clip_overrides", "playlist_custom_items", "annotations",
    "timeline_row_order", "analysis_reports", "project_chat_conversations"};

// The content of the moment's newest note row, or NULL.
constexpr std::string_view kNewestNoteContent =
    "(SELECT n.content FROM main.notes AS n WHERE n.moment_id = tags.tag_id AND n.game_id = tags.game_id "
    "ORDER BY n.created_at DESC LIMIT 1)";
// Cuts spaces, tabs (9), line feeds (10) and carriage returns (13) from both ends. NULL notes fail
// the test as well, because comparing NULL yields NULL.
constexpr std::string_view kNotesNotBlank = "trim(tags.notes, ' ' || char(9, 10, 13)) <> ''";
// True when no note row of the moment has the text in tags.notes, which is how a leftover name is
// told from a written note.
constexpr std::string_view kNoNoteHoldsNotes =
    "NOT EXISTS (SELECT 1 FROM main.notes AS n WHERE n.moment_id = tags.tag_id AND n.game_id = tags.game_id "
    "AND n.content = tags.notes)";
constexpr std::string_view kProjectGamesFilter =
    " AND tags.game_id IN (SELECT game_id FROM main.games WHERE project_id = ?2)";

std::string buttonNameIntoCategorySql(bool filtered) {
    // Takes moments whose notes and category differ and whose button exists. Either notes is the
    // button's name, or the category is the name of the button's category, differs from the
    // button's own name, and no note row holds the notes text. With button Corner in category Set
    // piece, notes Corner and tag_category Set piece become tag_category Corner and notes the
    // newest note or NULL. SQLite computes both new values from the old row, so the order of the
    // SET items does not matter.
    return fmt::format(
        "UPDATE main.tags SET tag_category = notes, notes = {0}, modified_at = ?1 "
        "WHERE {1}{2} AND tags.notes <> tags.tag_category "
        "AND EXISTS (SELECT 1 FROM main.canvas_buttons AS b WHERE b.id = tags.moment_button_id AND ("
        "b.name = tags.notes OR (tags.tag_category <> b.name "
        "AND tags.tag_category = (SELECT c.name FROM main.canvas_categories AS c WHERE c.id = b.category_id) "
        "AND {3})))",
        kNewestNoteContent, kNotesNotBlank, filtered ? kProjectGamesFilter : "", kNoNoteHoldsNotes);
}

std::string categoryCopyOutOfNotesSql(bool filtered) {
    // Handles moments whose notes merely repeat the category, as in Corner and Corner: the
    // category stays and notes becomes the newest note or NULL. Where a note row really says
    // Corner, the moment is left alone.
    return fmt::format("UPDATE main.tags SET notes = {0}, modified_at = ?1 "
                       "WHERE {1}{2} AND tags.notes = tags.tag_category AND {3}",
                       kNewestNoteContent, kNotesNotBlank, filtered ? kProjectGamesFilter : "", kNoNoteHoldsNotes);
}

} // namespace

std::expected<void, DatabaseError> DatabaseManager::deleteLayer(const std::string& id) { return deleteLayers({id}); }

std::expected<void, DatabaseError> DatabaseManager::deleteLayers(const std::vector<std::string>& ids) {
    if (ids.empty()) return {};
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        return inTransaction(db, "delete labels", [&](sqlite3* db) -> std::expected<void, DatabaseError> {
            Statement st(db, "DELETE FROM labels WHERE label_id = ?");
            if (!st.ok()) return prepareFailure(db);
            for (const auto& id : ids) {
                // SQLite takes no new binding on a stepped statement until it is reset. The single
                // parameter is set again each time, so it needs no clearing.
                st.reset();
                st.bindText(1, id);
                if (st.step() != SQLITE_DONE)
                    return executionFailure(db);
            }
            return {};
        });
    });
}

std::expected<int64_t, DatabaseError> DatabaseManager::clearProjectData() {
    return queue().sync([&]() -> std::expected<int64_t, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        // Dependants go first anyway; cascades would only count rows twice.
        Connection::runOnce(db, "PRAGMA foreign_keys = OFF");
        // The foreign key switch stands outside the transaction because SQLite ignores it inside
        // one.
        auto cleared = inTransaction(db, "clear project data", [](sqlite3* db) -> std::expected<int64_t, DatabaseError> {
            int64_t total = 0;
            // Walks the list backwards, from project_chat_conversations to projects, so children
            // go before parents. A table added to the list must stand after the tables it refers
            // to.
            for (auto table = kProjectOwnedTables.rbegin(); table != kProjectOwnedTables.rend(); ++table) {
                Statement st(db, fmt::format("DELETE FROM {}", *table)); // names from the list above only
                if (!st.ok())
                    return std::unexpected(DatabaseError::prepareFailed(fmt::format(
                        "clearing {}: {} {}", *table, st.prepareResult(), Connection::errorMessage(db))));
                if (st.step() != SQLITE_DONE)
                    return std::unexpected(DatabaseError::executionFailed(
                        fmt::format("clearing {}: {}", *table, Connection::errorMessage(db))));
                total += sqlite3_changes64(db);
            }
            return total;
        });
        // Runs before the result is looked at, so that the checks are switched on again after a
        // failed clear too.
        Connection::runOnce(db, "PRAGMA foreign_keys = ON");
        if (!cleared) return cleared;
        // sqlite_sequence holds the last AUTOINCREMENT number per table; dropping a row makes that
        // table count from 1 again once it is empty. The three named tables keep theirs.
        Connection::runOnce(db, "DELETE FROM sqlite_sequence WHERE name NOT IN ('categories', 'app_metadata', "
                                "'user_preferences')");
        // SQLite refuses VACUUM inside a transaction, so it waits until here; it rebuilds the file
        // without the freed pages.
        Connection::runOnce(db, "VACUUM");
        return cleared;
    });
}

std::expected<int64_t, DatabaseError>
DatabaseManager::moveButtonNamesOutOfNotes(sqlite3* db, const std::optional<std::string>& projectId) {
    assert(queue().isCurrent());
    const bool filtered = projectId.has_value();
    // The time is ?1 in both statements. The project id is added as ?2 only when the filter text
    // that uses it is part of the SQL.
    SQLiteQuery::Parameters parameters{std::to_string(nowStoredMilliseconds())};
    if (filtered) parameters.push_back(*projectId);
    int64_t changed = 0;
    // Moments changed by the first statement are not touched by the second: their notes now hold a
    // note row's text or NULL, and both fail its conditions. So 3 changes and then 2 return 5,
    // with no moment counted twice.
    for (const auto& sql : {buttonNameIntoCategorySql(filtered), categoryCopyOutOfNotesSql(filtered)}) {
        if (!SQLiteQuery::rows(db, sql, parameters))
            return std::unexpected(DatabaseError::executionFailed("could not move button names out of notes"));
        changed += sqlite3_changes64(db);
    }
    return changed;
}

std::expected<int64_t, DatabaseError> DatabaseManager::moveButtonNamesOutOfNotes() {
    return queue().sync([&]() -> std::expected<int64_t, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        return inTransaction(db, "move button names out of notes",
                             [](sqlite3* db) { return moveButtonNamesOutOfNotes(db, std::nullopt); });
    });
}

std::optional<std::vector<std::string>> DatabaseManager::storedFilePaths(sqlite3* db, const PathScope& scope) {
    assert(queue().isCurrent());
    std::string gameScope;
    std::string playlistScope;
    SQLiteQuery::Parameters parameters;
    // For everything, both scope texts stay empty and nothing is bound. Otherwise the same
    // subselects serve both cases, with IN for one project and NOT IN for the rest.
    if (scope.kind != PathScope::Kind::everything) {
        const std::string_view op = scope.kind == PathScope::Kind::onlyProject ? "IN" : "NOT IN";
        gameScope = fmt::format(" WHERE game_id {} (SELECT game_id FROM main.games WHERE project_id = ?1)", op);
        playlistScope =
            fmt::format(" WHERE playlist_id {} (SELECT playlist_id FROM main.playlists WHERE project_id = ?1)", op);
        parameters.push_back(scope.projectId);
    }
    const auto videos = SQLiteQuery::strings(db, "SELECT file_path FROM main.videos" + gameScope, parameters);
    const auto items = SQLiteQuery::rows(
        db, "SELECT media_path, media_thumbnail_path FROM main.playlist_custom_items" + playlistScope, parameters);
    const auto voiceNotes = SQLiteQuery::strings(
        db,
        "SELECT voice_note_path FROM main.playlist_clip_overrides" +
            (playlistScope.empty() ? std::string(" WHERE voice_note_path IS NOT NULL")
                                   : playlistScope + " AND voice_note_path IS NOT NULL"),
        parameters);
    // One failed query voids the result; a list without, say, the voice notes would make those
    // files look unused to the callers.
    if (!videos || !items || !voiceNotes) return std::nullopt;

    std::vector<std::string> paths;
    auto keep = [&paths](const std::optional<std::string>& path) {
        if (path && !path->empty()) paths.push_back(*path);
    };
    for (const auto& path : *videos) keep(path);
    for (const auto& row : *items) {
        if (row.size() > 0) keep(row[0]);
        if (row.size() > 1) keep(row[1]);
    }
    for (const auto& path : *voiceNotes) keep(path);
    return paths;
}

std::optional<std::vector<std::string>> DatabaseManager::storedFilePaths(const std::string& projectId) {
    return queue().sync([&]() -> std::optional<std::vector<std::string>> {
        sqlite3* db = connection();
        if (db == nullptr) return std::nullopt;
        return storedFilePaths(db, PathScope::only(projectId));
    });
}

std::optional<std::vector<std::string>> DatabaseManager::unreferencedPaths(const std::vector<std::string>& candidates) {
    const auto stored = queue().sync([&]() -> std::optional<std::vector<std::string>> {
        sqlite3* db = connection();
        if (db == nullptr) return std::nullopt;
        return storedFilePaths(db, PathScope::everything());
    });
    if (!stored) return std::nullopt;
    // Starts with the stored paths, so insert succeeds only for a path that is neither stored nor
    // already returned. With a stored, candidates a, b, b give just b. Paths are compared as exact
    // text.
    std::unordered_set<std::string> seen(stored->begin(), stored->end());
    std::vector<std::string> unreferenced;
    for (const auto& candidate : candidates)
        if (!candidate.empty() && seen.insert(candidate).second) unreferenced.push_back(candidate);
    return unreferenced;
}

std::optional<std::vector<std::string>> DatabaseManager::exclusiveFilePaths(const std::string& projectId,
                                                                            const std::vector<std::string>& keeping) {
    return queue().sync([&]() -> std::optional<std::vector<std::string>> {
        sqlite3* db = connection();
        if (db == nullptr) return std::nullopt;
        const auto own = storedFilePaths(db, PathScope::only(projectId));
        const auto others = storedFilePaths(db, PathScope::excluding(projectId));
        if (!own || !others) return std::nullopt;
        std::unordered_set<std::string> shared(others->begin(), others->end());
        // Paths the caller wants kept are treated like those of other projects. If own is a, b, c,
        // others hold b and keeping holds c, the result is a.
        shared.insert(keeping.begin(), keeping.end());
        std::set<std::string> exclusive;
        for (const auto& path : *own)
            if (!shared.contains(path)) exclusive.insert(path);
        return std::vector<std::string>(exclusive.begin(), exclusive.end());
    });
}

std::vector<std::filesystem::path> DatabaseManager::deletableFiles(const std::vector<std::string>& storedPaths) const {
    const std::filesystem::path databaseFile = databasePath();
    std::vector<std::filesystem::path> files;
    // Duplicates are judged by resolved location, so two stored texts that lead to the same
    // location yield it once.
    std::set<std::filesystem::path> seen;
    size_t refused = 0;
    for (const auto& stored : storedPaths) {
        auto location = StoredFilePath::deletableLocation(stored, databaseFile);
        if (!location) ++refused;
        else if (seen.insert(*location).second) files.push_back(std::move(*location));
    }
    if (refused > 0)
        CoreDiagnostics::database(DiagnosticSeverity::warning,
                                  fmt::format("{} stored file path(s) left on disk: not inside the analysis's folders",
                                              refused));
    return files;
}

} // namespace vantorel
