/*
 * Opens SQLite files for inspection without writing to them, handing back an empty Connection on
 * failure.
 */
#include "container/ReadOnlyDatabase.h"

#include <system_error>

#include <sqlite3.h>

namespace vantorel {

namespace {
constexpr int kReadOnlyBusyTimeoutMs = 2000;
}

Connection openDatabaseReadOnly(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return {};
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
    // SQLite can return a handle even from a failed open, so it gets an owner before rc is tested.
    Connection connection(handle); // closes the handle on failure too
    if (rc != SQLITE_OK) return {};
    sqlite3_busy_timeout(handle, kReadOnlyBusyTimeoutMs);
    return connection;
}

} // namespace vantorel
