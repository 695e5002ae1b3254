#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace vantorel {

class Statement;

// Text-only query helpers: parameters are optional strings, results come back as text (numbers in
// SQLite's text form). They run on the caller's thread, on the caller's connection, and never log.
// Failure is an absent result; SQLite's message stays on the connection for the caller to read.
struct SQLiteQuery {
    using Parameters = std::vector<std::optional<std::string>>;
    using Row = std::vector<std::optional<std::string>>;

    // Element i goes to position i + 1, absent as NULL.
    static void bind(const Parameters& parameters, Statement& statement);
    // Every row, or absent when the SQL does not prepare or a step ends in an error.
    static std::optional<std::vector<Row>> rows(sqlite3* db, std::string_view sql, const Parameters& parameters = {});
    // The non-NULL first columns, in row order.
    static std::optional<std::vector<std::string>> strings(sqlite3* db, std::string_view sql,
                                                           const Parameters& parameters = {});
    // The first column of the first row as a decimal 64-bit integer ("+7", "-3"); absent otherwise.
    static std::optional<int64_t> integer(sqlite3* db, std::string_view sql, const Parameters& parameters = {});
    static std::optional<int64_t> parseInteger(std::string_view text);
};

} // namespace vantorel
