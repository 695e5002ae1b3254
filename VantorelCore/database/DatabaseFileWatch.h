#pragma once

#include <functional>
#include <string>

struct sqlite3;

namespace vantorel {

// Notices an analysis's database file replaced (another file renamed over it) or deleted while a
// connection holds it open. The connection would go on writing into a file nobody opens again,
// every write answering "stored"; instead the first commit after it is refused (rolled back), as
// is every later one while the file at the path is not the one opened, and the user is told once.
class DatabaseFileWatch {
public:
    // The text the user is told (through `CoreDiagnostics::notice`), an English catalogue key.
    static constexpr const char* kReplacedNotice =
        "This analysis's database file was replaced or deleted while the analysis was open. Nothing more "
        "is saved into it: close the analysis and open it again.";

    // Watches the file at `path`, which `db` has just opened; nothing when it cannot be looked at.
    static void attach(sqlite3* db, const std::string& path);
    // Before the handle closes; `close` closes it. A handle whose file has left the path has its
    // log emptied into that file first, and its "-wal" and "-shm" files, which SQLite leaves at
    // the path when the file has moved, are removed once it has closed: a database later opened
    // at the path would read the old file's pages from them as its own.
    static void detach(sqlite3* db, const std::function<void()>& close);
    // False when the file now at the watched handle's path is not the one it opened (or none is).
    static bool holdsFileAtItsPath(sqlite3* db);
    // True when a watched handle opened at `path` holds a file that is no longer there: a new
    // connection at the path would join that handle's log to another file.
    static bool pathLeftByItsFile(const std::string& path);
};

} // namespace vantorel
