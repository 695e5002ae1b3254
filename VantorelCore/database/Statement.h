#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace vantorel {

// One prepared statement, finalised on destruction. Parameter positions count from 1,
// result columns from 0. Every value reaches SQLite through a bind, never through the SQL text.
class Statement {
public:
    // Compiles the first statement of `sql`; `ok()` tells whether a statement came out of it.
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    int prepareResult() const { return prepareResult_; }
    sqlite3_stmt* handle() const { return stmt_; }
    sqlite3* db() const { return db_; }

    // Text is copied by SQLite before the call returns.
    int bindText(int index, std::string_view text);
    int bindText(int index, const std::string& text) { return bindText(index, std::string_view(text)); }
    int bindText(int index, const char* text) { return bindText(index, std::string_view(text)); }
    int bindText(int index, const std::optional<std::string>& text); // absent: NULL
    int bindInt64(int index, int64_t value);
    int bindInt64(int index, std::optional<int64_t> value); // absent: NULL
    int bindDouble(int index, double value);
    int bindFlag(int index, bool value); // 1 or 0
    int bindNull(int index);
    // Refuses (SQLITE_RANGE, nothing bound) a value outside the signed 32-bit range instead of
    // letting it wrap.
    int bindInt32(int index, int64_t value);
    int bindInt32(int index, std::optional<int64_t> value);

    int step();
    int reset();
    int clearBindings();
    int finalize(); // early release; the destructor then does nothing

    int columnCount() const;
    bool isNull(int column) const;
    std::string text(int column) const; // NULL reads as ""
    // The text without a copy; valid until the next step, reset or finalize. NULL reads as "".
    std::string_view textView(int column) const;
    std::optional<std::string> optionalText(int column) const;
    int64_t int64(int column) const; // NULL reads as 0
    std::optional<int64_t> optionalInt64(int column) const;
    double real(int column) const;

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    int prepareResult_ = 0;
};

bool fitsInt32(int64_t value);

} // namespace vantorel
