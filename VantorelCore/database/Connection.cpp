/*
 * Opens, owns and closes SQLite handles and checks that a handle is used on the queue it was tied
 * to. The ties live in one process-wide map behind a mutex, and are removed just before their
 * handle closes. The checks are asserts, so they vanish when NDEBUG is defined.
 */
#include "database/Connection.h"

#include <cassert>
#include <mutex>
#include <string>
#include <unordered_map>

#include <sqlite3.h>

#include "database/Statement.h"
#include "support/SerialQueue.h"

namespace vantorel {

namespace {

struct QueueTies {
    std::mutex mutex;
    // Raw pointers on both sides: a queue must outlive its tie.
    std::unordered_map<const sqlite3*, const SerialQueue*> queues;
};

QueueTies& queueTies() {
    static auto* ties = new QueueTies; // never destroyed: handles may close during exit
    return *ties;
}

} // namespace

std::expected<Connection, std::string> Connection::open(const std::string& path, Mode mode) {
    int flags = SQLITE_OPEN_READWRITE;
    if (mode == Mode::create) flags |= SQLITE_OPEN_CREATE;
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The text belongs to the handle, so it is copied before the close.
        std::string message = handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
        sqlite3_close(handle); // a failed open still hands out a handle to release
        return std::unexpected(std::move(message));
    }
    return Connection(handle);
}

Connection::~Connection() {
    if (handle_ == nullptr) return;
    // Must precede the close: SQLite may give a later connection the same address, which would
    // then inherit this tie.
    forgetQueue(handle_);
    sqlite3_close(handle_);
}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        if (handle_ != nullptr) {
            forgetQueue(handle_);
            sqlite3_close(handle_);
        }
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

std::expected<void, std::string> Connection::execute(sqlite3* db, std::string_view sql) {
    assert(onItsQueue(db));
    // sqlite3_exec needs a terminated string, which a view does not promise.
    const std::string text(sql);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, text.c_str(), nullptr, nullptr, &message);
    if (rc == SQLITE_OK) return {};
    std::string error = message != nullptr ? message : "";
    sqlite3_free(message);
    return std::unexpected(std::move(error));
}

int Connection::runOnce(sqlite3* db, std::string_view sql) {
    assert(onItsQueue(db));
    Statement st(db, sql);
    // Empty or comment-only SQL prepares as SQLITE_OK without a statement; SQLITE_MISUSE keeps
    // that from passing as success.
    if (!st.ok()) return st.prepareResult() == SQLITE_OK ? SQLITE_MISUSE : st.prepareResult();
    return st.step();
}

std::string Connection::errorMessage(sqlite3* db) {
    if (db == nullptr) return "";
    assert(onItsQueue(db));
    const char* message = sqlite3_errmsg(db);
    return message != nullptr ? message : "";
}

void Connection::keepOnQueue(sqlite3* db, const SerialQueue& queue) {
    auto& ties = queueTies();
    std::lock_guard lock(ties.mutex);
    ties.queues.insert_or_assign(db, &queue);
}

void Connection::forgetQueue(sqlite3* db) {
    auto& ties = queueTies();
    std::lock_guard lock(ties.mutex);
    ties.queues.erase(db);
}

bool Connection::onItsQueue(sqlite3* db) {
    const SerialQueue* queue = nullptr;
    {
        auto& ties = queueTies();
        std::lock_guard lock(ties.mutex);
        const auto found = ties.queues.find(db);
        // A handle without a tie may be used from anywhere.
        if (found == ties.queues.end()) return true;
        queue = found->second;
    }
    // Asked after the lock is released, so the mutex covers only the map.
    return queue->isCurrent();
}

} // namespace vantorel
