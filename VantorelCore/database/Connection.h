#pragma once

#include <expected>
#include <string>
#include <string_view>

struct sqlite3;

namespace vantorel {

class SerialQueue;

// Owns one SQLite connection handle; closing happens on destruction.
class Connection {
public:
    enum class Mode { existing, create };

    // Opens read-write; only `create` makes a missing file. The error is SQLite's message.
    static std::expected<Connection, std::string> open(const std::string& path, Mode mode);

    Connection() = default;
    explicit Connection(sqlite3* handle) : handle_(handle) {}
    ~Connection();
    Connection(Connection&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

    // Runs a whole script with SQLite's multi-statement executor; the error is SQLite's message,
    // empty when SQLite gave none.
    static std::expected<void, std::string> execute(sqlite3* db, std::string_view sql);

    // Prepares, steps once and finalises; the result code of the step (or of the prepare).
    static int runOnce(sqlite3* db, std::string_view sql);

    // SQLite's current message for the connection, "" without one.
    static std::string errorMessage(sqlite3* db);

    // Ties a handle to the serial queue that alone may use it, until it closes (or `forgetQueue`).
    // Handles never tied (a playbook's, a test's own) are used on whichever thread opened them.
    static void keepOnQueue(sqlite3* db, const SerialQueue& queue);
    static void forgetQueue(sqlite3* db);
    // False only for a tied handle used off its queue; what the helpers and statements assert.
    static bool onItsQueue(sqlite3* db);

private:
    sqlite3* handle_ = nullptr;
};

} // namespace vantorel
