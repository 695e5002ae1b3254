/*
 * Runs a query with text parameters and gives its results as text. Both strings and integer go
 * through rows, which reads the whole result before they pick from it, so a query for one number
 * should limit its own rows. A failed query gives an absent result, while one that finds nothing
 * gives an empty list.
 */
#include "database/SQLiteQuery.h"

#include <charconv>
#include <string>

#include <sqlite3.h>

#include "database/Statement.h"

namespace vantorel {

void SQLiteQuery::bind(const Parameters& parameters, Statement& statement) {
    // SQLite numbers its parameters from 1, hence the shift.
    for (size_t i = 0; i < parameters.size(); ++i) statement.bindText(static_cast<int>(i) + 1, parameters[i]);
}

std::optional<std::vector<SQLiteQuery::Row>> SQLiteQuery::rows(sqlite3* db, std::string_view sql,
                                                               const Parameters& parameters) {
    Statement st(db, sql);
    if (!st.ok()) return std::nullopt;
    bind(parameters, st);
    std::vector<Row> result;
    int rc = SQLITE_ROW;
    while ((rc = st.step()) == SQLITE_ROW) {
        const int columns = st.columnCount();
        Row row;
        row.reserve(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) row.push_back(st.optionalText(c));
        result.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) return std::nullopt; // a partial list must not pass for a complete one
    return result;
}

std::optional<std::vector<std::string>> SQLiteQuery::strings(sqlite3* db, std::string_view sql,
                                                             const Parameters& parameters) {
    auto all = rows(db, sql, parameters);
    if (!all) return std::nullopt;
    std::vector<std::string> result;
    // Rows whose first column is NULL are skipped, so the list can be shorter than the result and
    // its indexes need not match row numbers.
    for (auto& row : *all)
        if (!row.empty() && row.front()) result.push_back(std::move(*row.front()));
    return result;
}

std::optional<int64_t> SQLiteQuery::parseInteger(std::string_view text) {
    bool negative = false;
    // The sign is taken off first because from_chars does not accept a plus. What remains must be
    // digits only, so "+-5", "3.0" and " 7" are refused.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    std::string number;
    // The minus goes back before the conversion so that -9223372036854775808 fits; its digits
    // alone would overflow.
    if (negative) number.push_back('-');
    number.append(text);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size()) return std::nullopt; // overflow
    return value;
}

std::optional<int64_t> SQLiteQuery::integer(sqlite3* db, std::string_view sql, const Parameters& parameters) {
    auto all = rows(db, sql, parameters);
    // No rows and a NULL value, such as MAX over an empty table, are absent just like a failed
    // query.
    if (!all || all->empty() || all->front().empty() || !all->front().front()) return std::nullopt;
    return parseInteger(*all->front().front());
}

} // namespace vantorel
