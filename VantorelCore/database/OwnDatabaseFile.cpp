/*
 * Decides whether a path is free for, or already holds, a database made up solely of the caller's
 * own tables. Cheap file checks come first, and SQLite opens the file only if it is regular and
 * not empty.
 */
#include "database/OwnDatabaseFile.h"

#include <filesystem>

#include <sqlite3.h>

#include "database/Connection.h"
#include "database/Statement.h"

namespace vantorel {

bool mayHoldOwnTables(const std::string& path, const std::set<std::string>& ownTables) {
    std::error_code error;
    // Looks at the link itself, so a symbolic link is turned down even when it leads to a regular
    // file.
    const auto status = std::filesystem::symlink_status(path, error);
    if (error || !std::filesystem::exists(status)) return true;
    // A pipe or a device under the name would block the look or read what is no file.
    if (!std::filesystem::is_regular_file(status)) return false;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return false;
    if (size == 0) return true;
    auto look = Connection::open(path, Connection::Mode::existing);
    if (!look) return false;
    Statement tables(look->handle(), R"sql(SELECT name FROM sqlite_master
                                           WHERE type = 'table' AND name NOT LIKE 'sqlite\_%' ESCAPE '\')sql");
    if (!tables.ok()) return false;
    int rc = SQLITE_ROW;
    while ((rc = tables.step()) == SQLITE_ROW)
        if (!ownTables.contains(tables.text(0))) return false;
    return rc == SQLITE_DONE;
}

} // namespace vantorel
