#pragma once

#include <filesystem>
#include <string>

#include <sqlite3.h>

namespace vantorel::test {

// Runs SQL on a database file through a connection of its own, around the application's layer
// (to arrange states it would never write); the error text, empty on success.
inline std::string executeRawSql(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return "cannot open " + file.string();
    }
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    std::string text = rc == SQLITE_OK ? std::string() : (error ? error : "failed");
    sqlite3_free(error);
    sqlite3_close(db);
    return text;
}

} // namespace vantorel::test
