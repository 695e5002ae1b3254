/*
 * Lists, creates, renames and deletes the folders that play diagrams are filed in. Creating and
 * renaming first read the current folders, check the wanted name against them and the caller's
 * reserved names, and then write, all in one queue task. Deleting keeps the diagrams and only
 * clears their folder. Refusals of create and rename come back as a `PlayFolderRefusal`, while
 * delete reports a `DatabaseError`.
 */
#include <limits>

#include <sqlite3.h>

#include "database/DatabaseManager.h"
#include "database/SQLiteDiagnostics.h"
#include "database/SQLiteQuery.h"
#include "database/StorableValue.h"
#include "database/StorageFailure.h"
#include "database/StoredTime.h"
#include "support/Uuid.h"

namespace vantorel {

namespace {

// `readFolders` expects exactly these three columns in this order. `created_at` orders folders
// that share a `sort_order`.
constexpr std::string_view kListPlayFoldersSql = "SELECT folder_id, name, sort_order FROM play_folders ORDER BY sort_order, created_at";
constexpr std::string_view kCreatePlayFoldersSql =
    "    INSERT INTO play_folders (folder_id, name, sort_order, created_at, modified_at)\n"
    "    VALUES (?, ?, ?, ?, ?)";
constexpr std::string_view kRenamePlayFoldersSql = "UPDATE play_folders SET name = ?, modified_at = ? WHERE folder_id = ?";
// Clearing the link leaves the diagrams in place without a folder.
constexpr std::string_view kUnfileSql = "UPDATE play_diagrams SET folder_id = NULL WHERE folder_id = ?";
constexpr std::string_view kDeletePlayFoldersSql = "DELETE FROM play_folders WHERE folder_id = ?";

// The folders, or none when the statement fails.
std::optional<std::vector<PlayFolder>> readFolders(sqlite3* db) {
    const auto rows = SQLiteQuery::rows(db, kListPlayFoldersSql);
    if (!rows) return std::nullopt;
    std::vector<PlayFolder> folders;
    for (const auto& row : *rows) {
        // A row without an id or name is left out, so its name does not count as taken either.
        if (row.size() != 3 || !row[0] || !row[1]) continue;
        // A missing or unparsable order counts as 0 instead of hiding the folder.
        const int64_t order = row[2] ? SQLiteQuery::parseInteger(*row[2]).value_or(0) : 0;
        folders.push_back({*row[0], *row[1], order});
    }
    return folders;
}

// One answer for several cases: an unstorable name, no connection, a failed statement, an unknown
// folder id or no order number left.
std::unexpected<PlayFolderRefusal> notSaved() { return std::unexpected(PlayFolderRefusal::notSaved); }

} // namespace

// A failed read looks the same as having no folders. Create and rename call `readFolders` directly
// because they must not check a name against a list that could not be read.
std::vector<PlayFolder> DatabaseManager::playFolders() {
    return queue().sync([&] {
        sqlite3* db = connection();
        if (db == nullptr) return std::vector<PlayFolder>{};
        return readFolders(db).value_or(std::vector<PlayFolder>{});
    });
}

// Adds a folder after the existing ones. Names in `reserving` count as taken although they need
// not be in the table.
std::expected<PlayFolder, PlayFolderRefusal> DatabaseManager::createPlayFolder(const std::string& name,
                                                                               const std::vector<std::string>& reserving) {
    if (!StorableValue::name(name)) return notSaved(); // a NUL, or longer than anyone types
    return queue().sync([&]() -> std::expected<PlayFolder, PlayFolderRefusal> {
        sqlite3* db = connection();
        if (db == nullptr) return notSaved();
        const auto folders = readFolders(db);
        if (!folders) {
            SQLiteDiagnostics::report("read play folders", std::nullopt, db);
            return notSaved();
        }
        std::vector<std::string> taken;
        // Starting at -1 gives the first folder order 0. With orders 0, 1 and 5 the new folder
        // gets 6; gaps are not filled.
        int64_t largest = -1;
        for (const auto& folder : *folders) {
            taken.push_back(folder.name);
            largest = std::max(largest, folder.sortOrder);
        }
        taken.insert(taken.end(), reserving.begin(), reserving.end());
        const auto checked = PlayFolderNames::check(name, taken);
        if (!checked) return std::unexpected(checked.error());
        // The next place cannot be written past the largest integer.
        if (largest == std::numeric_limits<int64_t>::max()) return notSaved();
        // Stores the name as `check` returned it, not the raw argument, so callers should go on
        // with the returned folder.
        PlayFolder folder{newUuidString(), *checked, largest + 1};
        const std::string now = std::to_string(nowStoredMilliseconds());
        if (!SQLiteQuery::rows(db, kCreatePlayFoldersSql, {folder.id, folder.name, std::to_string(folder.sortOrder), now, now})) {
            SQLiteDiagnostics::report("create play folder", std::nullopt, db);
            return notSaved();
        }
        return folder;
    });
}

// Changes the name and `modified_at` only; the folder keeps its place in the list.
std::expected<PlayFolder, PlayFolderRefusal> DatabaseManager::renamePlayFolder(const std::string& id,
                                                                               const std::string& name,
                                                                               const std::vector<std::string>& reserving) {
    if (!StorableValue::name(name)) return notSaved(); // a NUL, or longer than anyone types
    return queue().sync([&]() -> std::expected<PlayFolder, PlayFolderRefusal> {
        sqlite3* db = connection();
        if (db == nullptr) return notSaved();
        const auto folders = readFolders(db);
        if (!folders) {
            SQLiteDiagnostics::report("read play folders", std::nullopt, db);
            return notSaved();
        }
        // Points into `folders`, which must stay alive and unchanged until `sortOrder` is read at
        // the end.
        const PlayFolder* target = nullptr;
        std::vector<std::string> taken;
        for (const auto& folder : *folders) {
            // The folder's own name is not added to `taken`, so it cannot clash with itself.
            if (folder.id == id) {
                if (target == nullptr) target = &folder;
            } else {
                taken.push_back(folder.name);
            }
        }
        // An unknown id stops here, before an UPDATE that would match no row and still succeed.
        if (target == nullptr) return notSaved();
        taken.insert(taken.end(), reserving.begin(), reserving.end());
        const auto checked = PlayFolderNames::check(name, taken);
        if (!checked) return std::unexpected(checked.error());
        if (!SQLiteQuery::rows(db, kRenamePlayFoldersSql, {*checked, std::to_string(nowStoredMilliseconds()), id})) {
            SQLiteDiagnostics::report("rename play folder", std::nullopt, db);
            return notSaved();
        }
        return PlayFolder{id, *checked, target->sortOrder};
    });
}

// Removes a folder but not its diagrams. An id that matches no folder still succeeds, since
// neither statement needs to hit a row.
std::expected<void, DatabaseError> DatabaseManager::deletePlayFolder(const std::string& id) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        return inTransaction(db, "delete play folder", [&](sqlite3*) -> std::expected<void, DatabaseError> {
            // Diagrams are released first, and the folder is deleted only if that worked. Sharing
            // one transaction ties the two writes together, so diagrams should not be left naming
            // a deleted folder.
            if (!SQLiteQuery::rows(db, kUnfileSql, {id}) || !SQLiteQuery::rows(db, kDeletePlayFoldersSql, {id})) {
                SQLiteDiagnostics::report("delete play folder", std::nullopt, db);
                return executionFailure(db);
            }
            return {};
        });
    });
}

} // namespace vantorel
