/*
 * Wraps one SQLite prepared statement from compiling through binding and stepping to reading
 * columns. The constructor keeps SQLite's result code, and a null stmt_ marks a statement that
 * failed to compile, was moved from or was finalised. Callers bind, step until the code is no
 * longer SQLITE_ROW, and read columns only while on a row.
 */
#include "database/Statement.h"

#include <cassert>
#include <limits>

#include <sqlite3.h>

#include "database/Connection.h"

namespace vantorel {

bool fitsInt32(int64_t value) {
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
    if (db == nullptr) {
        prepareResult_ = SQLITE_MISUSE;
        return;
    }
    // Checked only in builds that keep assert; the connection must be used on its own queue.
    assert(Connection::onItsQueue(db));
    // Empty or comment-only SQL gives SQLITE_OK with no statement, so ok() can be false while
    // prepareResult() reports success.
    prepareResult_ = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (prepareResult_ != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(other.stmt_), prepareResult_(other.prepareResult_) {
    // Leaves the source with nothing to finalise, so the statement is released once.
    other.stmt_ = nullptr;
}

int Statement::bindText(int index, std::string_view text) {
    return sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

int Statement::bindText(int index, const std::optional<std::string>& text) {
    return text ? bindText(index, std::string_view(*text)) : bindNull(index);
}

int Statement::bindInt64(int index, int64_t value) { return sqlite3_bind_int64(stmt_, index, value); }

int Statement::bindInt64(int index, std::optional<int64_t> value) {
    return value ? bindInt64(index, *value) : bindNull(index);
}

int Statement::bindDouble(int index, double value) { return sqlite3_bind_double(stmt_, index, value); }

int Statement::bindFlag(int index, bool value) { return sqlite3_bind_int(stmt_, index, value ? 1 : 0); }

int Statement::bindNull(int index) { return sqlite3_bind_null(stmt_, index); }

int Statement::bindInt32(int index, int64_t value) {
    // 2147483647 is bound; 2147483648 is refused and the parameter keeps its earlier binding.
    if (!fitsInt32(value)) return SQLITE_RANGE;
    return sqlite3_bind_int(stmt_, index, static_cast<int>(value));
}

int Statement::bindInt32(int index, std::optional<int64_t> value) {
    return value ? bindInt32(index, *value) : bindNull(index);
}

int Statement::step() { return stmt_ != nullptr ? sqlite3_step(stmt_) : SQLITE_MISUSE; }

// Bound values survive a reset; clearBindings sets them back to NULL.
int Statement::reset() { return sqlite3_reset(stmt_); }

int Statement::clearBindings() { return sqlite3_clear_bindings(stmt_); }

int Statement::finalize() {
    // The code returned is that of the last step if it failed, not a failure to release.
    const int rc = sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    return rc;
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

bool Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

std::string Statement::text(int column) const {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (bytes == nullptr) return {};
    // The length is asked for after the text, because sqlite3_column_text may convert the value
    // and change its size. Using it keeps text with NUL bytes whole.
    return std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::string_view Statement::textView(int column) const {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (bytes == nullptr) return {};
    return {bytes, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))};
}

std::optional<std::string> Statement::optionalText(int column) const {
    // The type is checked before the value is read, as SQLite leaves it undefined after a
    // conversion.
    if (isNull(column)) return std::nullopt;
    return text(column);
}

int64_t Statement::int64(int column) const { return sqlite3_column_int64(stmt_, column); }

std::optional<int64_t> Statement::optionalInt64(int column) const {
    if (isNull(column)) return std::nullopt;
    return int64(column);
}

double Statement::real(int column) const { return sqlite3_column_double(stmt_, column); }

} // namespace vantorel
