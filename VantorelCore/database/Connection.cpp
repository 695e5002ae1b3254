#include "database/Connection.h"

#include <string>

#include <sqlite3.h>

#include "database/Statement.h"

namespace vantorel {

std::expected<Connection, std::string> Connection::open(const std::string& path, Mode mode) {
    int flags = SQLITE_OPEN_READWRITE;
    if (mode == Mode::create) flags |= SQLITE_OPEN_CREATE;
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
        sqlite3_close(handle); // a failed open still hands out a handle to release
        return std::unexpected(std::move(message));
    }
    return Connection(handle);
}

Connection::~Connection() {
    if (handle_ != nullptr) sqlite3_close(handle_);
}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        if (handle_ != nullptr) sqlite3_close(handle_);
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

std::expected<void, std::string> Connection::execute(sqlite3* db, std::string_view sql) {
    const std::string text(sql);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, text.c_str(), nullptr, nullptr, &message);
    if (rc == SQLITE_OK) return {};
    std::string error = message != nullptr ? message : "";
    sqlite3_free(message);
    return std::unexpected(std::move(error));
}

int Connection::runOnce(sqlite3* db, std::string_view sql) {
    Statement st(db, sql);
    if (!st.ok()) return st.prepareResult() == SQLITE_OK ? SQLITE_MISUSE : st.prepareResult();
    return st.step();
}

std::string Connection::errorMessage(sqlite3* db) {
    if (db == nullptr) return "";
    const char* message = sqlite3_errmsg(db);
    return message != nullptr ? message : "";
}

} // namespace vantorel
