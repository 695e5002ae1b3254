/*
 * Gives a copied analysis bundle an id of its own, so that two folders on disk do not share one
 * registry entry. One function decides from the registry whether a bundle is such a copy; the
 * other creates a fresh id and writes it to project.db first and to metadata.json second. The
 * database change runs in a single transaction, and a failed metadata write is answered by running
 * the same updates with the ids swapped.
 */
#include "screens/home/BundleIdentity.h"

#include <array>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "support/DiagnosticEvent.h"
#include "project/ProjectBookmark.h"
#include "project/ProjectManager.h"
#include "support/AtomicFile.h"
#include "support/Uuid.h"
#include "support/JsonReading.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// Every table of a project database that names its project.
constexpr std::array kTablesWithProjectId = {
    "UPDATE projects SET project_id = ?1 WHERE project_id = ?2",
    "UPDATE games SET project_id = ?1 WHERE project_id = ?2",
    "UPDATE teams SET project_id = ?1 WHERE project_id = ?2",
    "UPDATE playlists SET project_id = ?1 WHERE project_id = ?2",
    "UPDATE annotations SET project_id = ?1 WHERE project_id = ?2",
    "UPDATE timeline_row_order SET project_id = ?1 WHERE project_id = ?2",
    "UPDATE analysis_reports SET project_id = ?1 WHERE project_id = ?2",
    "UPDATE project_chat_conversations SET project_id = ?1 WHERE project_id = ?2",
};

// The error overload does not throw: a path that cannot be examined gives false and so counts as a
// different folder.
bool sameFolder(const fs::path& a, const fs::path& b) {
    std::error_code error;
    return fs::equivalent(a, b, error);
}

// A table an older database lacks is skipped; any other failure undoes the whole change.
bool rekeyDatabase(const fs::path& file, const std::string& oldId, const std::string& newId) {
    std::error_code error;
    // A bundle without a database has nothing to rekey, so this counts as success and the metadata
    // still gets its new id.
    if (!fs::exists(file, error)) return true;
    sqlite3* database = nullptr;
    if (sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, so it is closed here too; closing
        // null is harmless.
        sqlite3_close(database);
        return false;
    }
    sqlite3_busy_timeout(database, 2000);
    bool ok = sqlite3_exec(database, "PRAGMA foreign_keys = OFF; BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (const char* sql : kTablesWithProjectId) {
        if (!ok) break;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(database, sql, -1, &statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(statement);
            continue; // the table does not exist in this database
        }
        sqlite3_bind_text(statement, 1, newId.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, oldId.c_str(), -1, SQLITE_TRANSIENT);
        // An update that matches no row also ends in SQLITE_DONE, so an empty table is no failure.
        ok = sqlite3_step(statement) == SQLITE_DONE;
        sqlite3_finalize(statement);
    }
    ok = ok && sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) sqlite3_exec(database, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(database);
    return ok;
}

} // namespace

bool BundleIdentity::isCopyOfRegistered(const std::string& projectId, const fs::path& bundle) {
    auto& manager = ProjectManager::shared();
    for (const auto& entry : manager.readRegistry()) {
        if (entry.projectId != projectId) continue;
        const auto resolved = manager.resolveBundle(entry);
        std::error_code error;
        // The first entry with this id decides. If its folder is gone, the bundle was probably
        // moved, not copied, and keeps its id.
        if (resolved.url.empty() || !fs::exists(resolved.url, error)) return false; // the original is gone
        return !sameFolder(resolved.url, bundle) && ProjectManager::isBundleOf(resolved.url, projectId);
    }
    return false;
}

std::optional<std::string> BundleIdentity::assignNewId(const fs::path& bundle, const std::string& oldId) {
    const fs::path metadataFile = bundle / "metadata.json";
    auto metadata = parseJsonOrDiscarded(readFileBytes(metadataFile).value_or(std::string()));
    // Metadata that is not a JSON object ends the call before the database is touched.
    if (!metadata.is_object()) return std::nullopt;
    const std::string newId = newUuidString();
    if (!rekeyDatabase(bundle / "project.db", oldId, newId)) {
        CoreDiagnostics::report(DiagnosticSeverity::error, DiagnosticSubsystem::project,
                                "copy of a registered analysis: its database could not take a new id");
        return std::nullopt;
    }
    metadata["project_id"] = newId;
    // A true result here means the write failed. The database already carries the new id by then,
    // so the ids are swapped back.
    if (writeFileReplacing(metadataFile, metadata.dump(2))) {
        rekeyDatabase(bundle / "project.db", newId, oldId);
        return std::nullopt;
    }
    return newId;
}

} // namespace vantorel
