/*
 * Makes an independent second copy of a prepared analysis: it duplicates the database file and
 * gives the project's rows new identifiers. preparingSecondCopy copies the file and opens it on
 * its own connection. Inside one transaction, renewIdentifiers builds a single old-to-new map, and
 * rewriteRowIdentifiers applies it to plain columns and, through ProjectRowScope::rewrite, to
 * identifiers held inside JSON or prefixed text. The map has to be complete before the first row
 * changes. Foreign key enforcement is off meanwhile, so the owned tables are checked before the
 * transaction ends.
 */
#include <algorithm>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "database/Connection.h"
#include "database/DatabaseManager.h"
#include "database/SQLiteQuery.h"
#include "support/DiagnosticEvent.h"
#include "package/AnalysisPackage.h"
#include "package/ProjectRowScope.h"
#include "support/Uuid.h"
#include "support/JsonReading.h"

namespace vantorel {

namespace fs = std::filesystem;
using IdMap = std::map<std::string, std::string>;

namespace {

constexpr std::string_view kPlaylistItemPrefix = "item_playlist_";

// An id without an entry comes back unchanged, so references to rows outside the copied project
// keep pointing where they did.
std::string mapped(const std::string& id, const IdMap& ids) {
    const auto it = ids.find(id);
    return it == ids.end() ? id : it->second;
}

// The type test comes first because get<std::string>() throws on a JSON value that is not a
// string.
bool hasEntry(const nlohmann::json& value, const IdMap& ids) {
    return value.is_string() && ids.contains(value.get<std::string>());
}

// nlohmann's object keeps its keys sorted, so dump() writes them in the order the copy wants.
std::optional<nlohmann::json> parsed(const std::string& text) {
    auto json = parseJsonOrDiscarded(text);
    if (json.is_discarded()) return std::nullopt;
    return json;
}

} // namespace

namespace ProjectRowScope {

// Text that lacks the shape its kind expects is returned untouched instead of failing the copy. A
// result equal to `value` tells rewriteRowIdentifiers that the column needs no update.
std::string rewrite(EncodedIds kind, const std::string& value, const IdMap& ids) {
    switch (kind) {
    case EncodedIds::clipList: {
        auto json = parsed(value);
        if (!json || !json->is_array()) return value;
        // Element types are settled before the rewrite, since get<std::string>() below would throw
        // on a mixed list such as ["a", 5].
        for (const auto& element : *json)
            if (!element.is_string()) return value;
        for (auto& element : *json) element = mapped(element.get<std::string>(), ids);
        return json->dump();
    }
    case EncodedIds::noteAttachments: {
        auto json = parsed(value);
        if (!json || !json->is_array()) return value;
        // dump() can alter spacing and key order, so when no id was renewed the stored text is
        // returned byte for byte.
        bool changed = false;
        for (auto& element : *json)
            if (element.is_object() && element.contains("id") && hasEntry(element["id"], ids)) {
                element["id"] = mapped(element["id"].get<std::string>(), ids);
                changed = true;
            }
        return changed ? json->dump() : value;
    }
    case EncodedIds::gamesKey: {
        // The set sorts the parts after mapping and drops duplicates, so the key does not depend
        // on the order of its ids: with a mapped to x and b to c, "a,b" becomes "c,x". Empty parts
        // vanish, so "a,,b" gives the same key.
        std::set<std::string> parts;
        size_t start = 0;
        while (start <= value.size()) {
            const size_t comma = value.find(',', start);
            const std::string part = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            if (!part.empty()) parts.insert(mapped(part, ids));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        return fmt::format("{}", fmt::join(parts, ","));
    }
    case EncodedIds::playlistFilter: {
        auto json = parsed(value);
        if (!json || !json->is_object() || json->empty() || !json->contains("playerIds")) return value;
        auto& players = (*json)["playerIds"];
        if (!players.is_array()) return value;
        bool any = false;
        for (const auto& element : players) {
            if (!element.is_string()) return value;
            any = any || hasEntry(element, ids);
        }
        // A filter naming no renewed player keeps its exact text; otherwise players without an
        // entry pass through unchanged beside the renewed ones.
        if (!any) return value;
        for (auto& element : players) element = mapped(element.get<std::string>(), ids);
        return json->dump();
    }
    case EncodedIds::annotationAngle: {
        // With A mapped to B, "item_playlist_A" becomes "item_playlist_B". What follows the prefix
        // must match an id in full.
        if (!value.starts_with(kPlaylistItemPrefix)) return value;
        const std::string rest = value.substr(kPlaylistItemPrefix.size());
        if (rest.empty() || !ids.contains(rest)) return value;
        return std::string(kPlaylistItemPrefix) + ids.at(rest);
    }
    case EncodedIds::annotationData: {
        auto json = parsed(value);
        if (!json || !json->is_object() || json->empty() || !json->contains("_shared")) return value;
        auto& shared = (*json)["_shared"];
        if (!shared.is_object() || shared.empty() || !shared.contains("gameId") || !hasEntry(shared["gameId"], ids))
            return value;
        shared["gameId"] = mapped(shared["gameId"].get<std::string>(), ids);
        return json->dump();
    }
    }
    // Each case above returns, so this is reached just for a value outside the handled kinds.
    return value;
}

} // namespace ProjectRowScope

namespace AnalysisPackage {

namespace {

// False means a row could not be read or updated. Rows handled before it have been changed by
// then, so this has to run inside a transaction.
bool rewriteRowIdentifiers(const ProjectRowScope::OwnedTable& table, const std::vector<std::string>& rowids,
                           const IdMap& ids, sqlite3* db) {
    // A set, because the link column or the key may also be listed among the references, and each
    // plain column should be read and assigned once.
    std::set<std::string> plainSet(table.references.begin(), table.references.end());
    plainSet.insert(table.link.kind == ProjectRowScope::Link::Kind::root ? std::string("project_id") : table.link.column);
    if (table.key) plainSet.insert(*table.key);
    std::vector<std::string> columns(plainSet.begin(), plainSet.end());
    // Positions below plainCount hold a bare id, the later ones an encoded value; the loop picks
    // the kind of rewrite by that index.
    const size_t plainCount = columns.size();
    for (const auto& [column, _] : table.encoded) columns.push_back(column); // a map: already sorted
    const std::string read = fmt::format("SELECT {} FROM {} WHERE rowid = ?1", fmt::join(columns, ", "), table.name);
    for (const auto& rowid : rowids) {
        const auto rows = SQLiteQuery::rows(db, read, {rowid});
        if (!rows || rows->empty()) return false;
        const auto& row = rows->front();
        std::vector<std::string> assignments;
        SQLiteQuery::Parameters values;
        for (size_t i = 0; i < columns.size(); ++i) {
            if (!row[i]) continue;
            const std::string renewed = i < plainCount ? mapped(*row[i], ids)
                                                       : ProjectRowScope::rewrite(table.encoded.at(columns[i]), *row[i], ids);
            if (renewed == *row[i]) continue;
            // Pushed before its placeholder is formatted, so values.size() is the one-based
            // number: two changed columns give `a = ?1, b = ?2`, and the rowid then takes ?3.
            values.push_back(renewed);
            assignments.push_back(fmt::format("{} = ?{}", columns[i], values.size()));
        }
        if (assignments.empty()) continue;
        values.push_back(rowid);
        if (!SQLiteQuery::rows(db, fmt::format("UPDATE {} SET {} WHERE rowid = ?{}", table.name, fmt::join(assignments, ", "),
                                               values.size()),
                               values))
            return false;
    }
    return true;
}

void reportNotMade(std::string message) { CoreDiagnostics::database(DiagnosticSeverity::warning, std::move(message)); }

} // namespace

// Returns the old-to-new map, or nullopt if a statement fails or projectId is not among the
// gathered keys. Changes made before a failure are not undone here; that is left to the caller's
// transaction.
std::optional<IdMap> renewIdentifiers(const std::string& projectId, const std::string& name, sqlite3* db) {
    const auto& tables = ProjectRowScope::ownedTables();
    // Everything is gathered before any row changes: the scope conditions follow the very link
    // columns that are about to be rewritten.
    std::vector<std::vector<std::string>> rowids;
    // One map serves all the tables, so a reference in one table gets the same new id as the key
    // it points to in another.
    IdMap ids;
    for (const auto& table : tables) {
        const std::string condition = ProjectRowScope::scopeCondition(table, "main");
        auto found = SQLiteQuery::strings(db, fmt::format("SELECT rowid FROM {} WHERE {}", table.name, condition), {projectId});
        if (!found) return std::nullopt;
        // Pushed for tables without a key as well, which keeps rowids[i] in step with tables[i].
        rowids.push_back(std::move(*found));
        if (!table.key) continue;
        const auto keys = SQLiteQuery::strings(db, fmt::format("SELECT {} FROM {} WHERE {}", *table.key, table.name, condition),
                                               {projectId});
        if (!keys) return std::nullopt;
        for (const auto& key : *keys) ids[key] = newUuidString();
    }
    for (size_t i = 0; i < tables.size(); ++i) {
        if (tables[i].copiedToSecondCopy) {
            if (!rewriteRowIdentifiers(tables[i], rowids[i], ids, db)) return std::nullopt;
            continue;
        }
        // Rows of tables that are left out of a second copy go by the rowids gathered earlier, as
        // the scope condition may stop matching once link columns have changed.
        for (const auto& rowid : rowids[i])
            if (!SQLiteQuery::rows(db, fmt::format("DELETE FROM {} WHERE rowid = ?1", tables[i].name), {rowid}))
                return std::nullopt;
    }
    if (ids.empty() || !ids.contains(projectId)) return std::nullopt;
    // By now the project row is found under its new id, no longer under projectId.
    if (!SQLiteQuery::rows(db, "UPDATE projects SET name = ?1 WHERE project_id = ?2", {name, ids.at(projectId)}))
        return std::nullopt;
    return ids;
}

// Leaves this object and its database file as they are. The result differs in database path,
// project id and name, the last two also in its metadata.
std::expected<Prepared, Failure> Prepared::preparingSecondCopy(const std::string& newName) const {
    const Failure unreadable = Failure::plain(Failure::Kind::unreadable);
    // Two levels up puts the new folder beside the one that holds databaseCopy: /t/A/x.db leads to
    // /t/<new uuid>.
    const fs::path working = databaseCopy.parent_path().parent_path() / newUuidString();
    std::error_code ec;
    fs::create_directories(working, ec);
    if (ec) return std::unexpected(unreadable);
    const fs::path copy = working / kDatabaseName;
    if (copyDatabaseFiles(databaseCopy, copy)) return std::unexpected(unreadable);

    // Its own connection, outside the database queue: nothing else knows this file yet.
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(copy.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    // SQLite can hand back a handle even when opening fails, so the connection takes it before rc
    // is looked at.
    Connection connection(handle);
    if (rc != SQLITE_OK) {
        reportNotMade("A second copy of an analysis could not be opened");
        return std::unexpected(unreadable);
    }
    sqlite3* db = connection.handle();
    sqlite3_busy_timeout(db, 5000);
    std::optional<IdMap> ids;
    if (Connection::execute(db, "PRAGMA foreign_keys = OFF")) {
        auto made = DatabaseManager::inTransaction(
            db, "make a second copy of an analysis", [&](sqlite3* db) -> std::expected<IdMap, DatabaseError> {
                auto renewed = renewIdentifiers(projectId, newName, db);
                if (!renewed) return std::unexpected(DatabaseError::executionFailed("second copy"));
                // Broken references went unnoticed while enforcement was off. The check covers
                // whole tables, so a violation that was in the database beforehand fails the copy
                // too.
                for (const auto& table : ProjectRowScope::ownedTables()) {
                    const auto violations = SQLiteQuery::rows(db, "PRAGMA foreign_key_check(" + table.name + ")");
                    if (!violations || !violations->empty())
                        return std::unexpected(DatabaseError::executionFailed("second copy"));
                }
                return std::move(*renewed);
            });
        if (made) ids = std::move(*made);
    }
    if (!ids || !ids->contains(projectId)) {
        reportNotMade("A second copy of an analysis could not be made");
        return std::unexpected(unreadable);
    }
    Prepared second = *this;
    second.databaseCopy = copy;
    second.projectId = ids->at(projectId);
    second.name = newName;
    second.metadata.projectId = second.projectId;
    second.metadata.name = newName;
    return second;
}

} // namespace AnalysisPackage
} // namespace vantorel
