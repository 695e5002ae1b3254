/*
 * Records which file a connection opened, by device and inode, and checks that record against the
 * path at each commit. `attach` makes one record per handle, shared by SQLite's commit hook, which
 * holds it as its context, and a mutex-guarded table used for lookups. `detach` takes the record
 * out and runs the caller's close itself, because the log has to be emptied before the close and
 * its files removed after it.
 */
#include "database/DatabaseFileWatch.h"

#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "database/DatabaseDiagnostics.h"
#include "support/DiagnosticEvent.h"

namespace vantorel {

namespace {

// An inode number is unique only within its device, so both are compared.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identityAt(const std::string& path) {
    struct stat now{};
    if (::stat(path.c_str(), &now) != 0) return std::nullopt;
    return FileIdentity{now.st_dev, now.st_ino};
}

struct WatchedFile {
    std::string path;
    FileIdentity opened;
    // The handle's own "-wal" and "-shm", as they were while the file was at its path.
    std::optional<FileIdentity> log;
    std::optional<FileIdentity> sharedMemory;
    bool told = false;

    // Fills only empty slots, so the first identity seen is kept. It runs at attach and again at
    // accepted commits because the log files may not exist yet when the database is opened.
    void noteCompanions() {
        if (!log) log = identityAt(path + "-wal");
        if (!sharedMemory) sharedMemory = identityAt(path + "-shm");
    }
};

struct Watches {
    std::mutex mutex;
    std::unordered_map<sqlite3*, std::unique_ptr<WatchedFile>> byHandle;
};

Watches& watches() {
    static auto* shared = new Watches; // never destroyed: hooks may run until the process ends
    return *shared;
}

// With no file at the path the left side is empty and never equals `opened`, so deletion and
// replacement both give false.
bool isAtItsPath(const WatchedFile& file) { return identityAt(file.path) == file.opened; }

// Removes `companion` only when it is still the handle's own file, never one made since.
void removeOwn(const std::string& companion, const std::optional<FileIdentity>& own) {
    if (own && identityAt(companion) == own) ::unlink(companion.c_str());
}

// SQLite's commit hook: non-zero turns the commit into a rollback.
int refuseCommitToAnotherFile(void* context) {
    auto& file = *static_cast<WatchedFile*>(context);
    if (isAtItsPath(file)) {
        file.noteCompanions(); // a write transaction has the log open by now
        return 0;
    }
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
    const auto opened = db == nullptr ? std::nullopt : identityAt(path);
    if (!opened) return;
    auto file = std::make_unique<WatchedFile>();
    file->path = path;
    file->opened = *opened;
    file->noteCompanions();
    // The hook keeps a raw pointer. Moving the unique_ptr into the table does not move the record,
    // and setting the hook first means it no longer points at an older record that
    // `insert_or_assign` destroys.
    sqlite3_commit_hook(db, &refuseCommitToAnotherFile, file.get());
    auto& w = watches();
    std::lock_guard lock(w.mutex);
    w.byHandle.insert_or_assign(db, std::move(file));
}

void DatabaseFileWatch::detach(sqlite3* db, const std::function<void()>& close) {
    std::unique_ptr<WatchedFile> file;
    if (db != nullptr) {
        // The hook is removed first because its context, the record, is destroyed when this
        // function returns.
        sqlite3_commit_hook(db, nullptr, nullptr);
        auto& w = watches();
        std::lock_guard lock(w.mutex);
        if (const auto found = w.byHandle.find(db); found != w.byHandle.end()) {
            file = std::move(found->second);
            w.byHandle.erase(found);
        }
    }
    // SQLite neither checkpoints nor removes the log of a file that has moved when it closes.
    const bool left = file && !isAtItsPath(*file);
    bool emptied = false;
    if (left) {
        int logFrames = -1;
        // A completed TRUNCATE checkpoint reports zero log frames. With any other result,
        // committed pages may exist only in the log, so its files are kept.
        emptied = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, nullptr) == SQLITE_OK &&
                  logFrames == 0;
        if (!emptied)
            CoreDiagnostics::database(DiagnosticSeverity::error,
                                      "Could not empty the log of " + DatabaseDiagnostics::logName(file->path) +
                                          ", whose file was replaced or deleted: its log files stay beside the path",
                                      "remove the \"-wal\" and \"-shm\" files beside it before opening the file there");
    }
    // Runs for null and unwatched handles too, after the table's mutex has been released.
    if (close) close();
    if (!emptied) return;
    removeOwn(file->path + "-wal", file->log);
    removeOwn(file->path + "-shm", file->sharedMemory);
}

bool DatabaseFileWatch::holdsFileAtItsPath(sqlite3* db) {
    auto& w = watches();
    std::lock_guard lock(w.mutex);
    const auto found = w.byHandle.find(db);
    // A handle that was never attached answers true.
    return found == w.byHandle.end() || isAtItsPath(*found->second);
}

bool DatabaseFileWatch::pathLeftByItsFile(const std::string& path) {
    auto& w = watches();
    std::lock_guard lock(w.mutex);
    for (const auto& [handle, file] : w.byHandle)
        if (file->path == path && !isAtItsPath(*file)) return true;
    return false;
}

} // namespace vantorel
