#include "database/DatabaseFileWatch.h"

#include <memory>
#include <mutex>
#include <unordered_map>

#include <sqlite3.h>
#include <sys/stat.h>

#include "database/DatabaseDiagnostics.h"
#include "support/DiagnosticEvent.h"

namespace vantorel {

namespace {

struct WatchedFile {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    bool told = false;
};

struct Watches {
    std::mutex mutex;
    std::unordered_map<sqlite3*, std::unique_ptr<WatchedFile>> byHandle;
};

Watches& watches() {
    static auto* shared = new Watches; // never destroyed: hooks may run until the process ends
    return *shared;
}

bool isAtItsPath(const WatchedFile& file) {
    struct stat now{};
    return ::stat(file.path.c_str(), &now) == 0 && now.st_dev == file.device && now.st_ino == file.inode;
}

// SQLite's commit hook: non-zero turns the commit into a rollback.
int refuseCommitToAnotherFile(void* context) {
    auto& file = *static_cast<WatchedFile*>(context);
    if (isAtItsPath(file)) return 0;
    if (!file.told) {
        file.told = true;
        CoreDiagnostics::database(DiagnosticSeverity::critical,
                                  DatabaseDiagnostics::logName(file.path) +
                                      " was replaced or deleted while open — its writes are refused",
                                  "close the analysis and open it again");
        if (CoreDiagnostics::notice) CoreDiagnostics::notice(DatabaseFileWatch::kReplacedNotice);
    }
    return 1;
}

} // namespace

void DatabaseFileWatch::attach(sqlite3* db, const std::string& path) {
    struct stat opened{};
    if (db == nullptr || ::stat(path.c_str(), &opened) != 0) return;
    auto file = std::make_unique<WatchedFile>(WatchedFile{path, opened.st_dev, opened.st_ino, false});
    sqlite3_commit_hook(db, &refuseCommitToAnotherFile, file.get());
    auto& w = watches();
    std::lock_guard lock(w.mutex);
    w.byHandle.insert_or_assign(db, std::move(file));
}

void DatabaseFileWatch::detach(sqlite3* db) {
    if (db == nullptr) return;
    sqlite3_commit_hook(db, nullptr, nullptr);
    auto& w = watches();
    std::lock_guard lock(w.mutex);
    w.byHandle.erase(db);
}

bool DatabaseFileWatch::holdsFileAtItsPath(sqlite3* db) {
    auto& w = watches();
    std::lock_guard lock(w.mutex);
    const auto found = w.byHandle.find(db);
    return found == w.byHandle.end() || isAtItsPath(*found->second);
}

} // namespace vantorel
