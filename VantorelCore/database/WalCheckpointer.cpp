#include "database/WalCheckpointer.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include <sqlite3.h>

#include "database/DatabaseFileWatch.h"

namespace vantorel {

namespace {

class CheckpointThread {
public:
    static CheckpointThread& shared() {
        // Never destroyed: a commit may still ask for a checkpoint while the process exits.
        static auto* thread = new CheckpointThread;
        return *thread;
    }

    void request(const std::string& path) {
        std::lock_guard lock(mutex_);
        for (const auto& waiting : pending_)
            if (waiting == path) return;
        pending_.push_back(path);
        if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
        wake_.notify_all();
    }

    void drain() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return pending_.empty() && !running_; });
    }

    void forget(const std::string& path) {
        std::unique_lock lock(mutex_);
        std::erase(pending_, path);
        idle_.wait(lock, [&] { return running_ != path; });
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return !pending_.empty(); });
            running_ = pending_.front();
            pending_.pop_front();
            const std::string path = *running_;
            lock.unlock();
            checkpoint(path);
            lock.lock();
            running_.reset();
            idle_.notify_all();
        }
    }

    static void checkpoint(const std::string& path) {
        // Opened by its path, the file now there would take the pages of the log of the one that left.
        if (DatabaseFileWatch::pathLeftByItsFile(path)) return;
        sqlite3* db = nullptr;
        // An existing file only: one deleted or moved meanwhile is not made again.
        // A read first: a fresh connection finds the log only when it reads, and until then a
        // checkpoint does nothing.
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK &&
            sqlite3_exec(db, "PRAGMA schema_version;", nullptr, nullptr, nullptr) == SQLITE_OK)
            (void)sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        sqlite3_close_v2(db); // a null handle is a no-op
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::string> pending_;
    std::optional<std::string> running_;
    std::thread worker_;
};

int walCommitted(void*, sqlite3* db, const char* schema, int pages) {
    if (pages >= WalCheckpointer::kPagesBeforeCheckpoint)
        if (const char* file = sqlite3_db_filename(db, schema); file != nullptr && *file != '\0')
            CheckpointThread::shared().request(file);
    return SQLITE_OK;
}

} // namespace

void WalCheckpointer::attach(sqlite3* db) { sqlite3_wal_hook(db, &walCommitted, nullptr); }

void WalCheckpointer::request(const std::string& path) { CheckpointThread::shared().request(path); }

void WalCheckpointer::drain() { CheckpointThread::shared().drain(); }

void WalCheckpointer::forget(const std::string& path) { CheckpointThread::shared().forget(path); }

} // namespace vantorel
