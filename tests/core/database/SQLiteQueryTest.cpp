/*
 * Checks the small query helpers that hand SQLite results back as text, strings or integers. Every
 * test gets a three-row table in memory with a NULL in each column, because the difference between
 * no rows, a NULL value and a failed query is what matters most here.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "database/SQLiteQuery.h"

using namespace vantorel;

namespace {

class SQLiteQueryTest : public testing::Test {
protected:
    void SetUp() override {
        sqlite3_open(":memory:", &db_);
        sqlite3_exec(db_, "CREATE TABLE t (a TEXT, b INTEGER); INSERT INTO t VALUES ('a', 42), (NULL, 7), ('b', NULL);",
                     nullptr, nullptr, nullptr);
    }
    void TearDown() override { sqlite3_close(db_); }
    sqlite3* db_ = nullptr;
};

} // namespace

TEST_F(SQLiteQueryTest, RowsComeBackAsTextAndFailuresAsNothing) {
    // The text "42" matches the integer column because SQLite applies the column's type to it. The
    // absent value is bound as NULL, and a = NULL is never true.
    const auto rows = SQLiteQuery::rows(db_, "SELECT a, b FROM t WHERE b = ?1 OR a = ?2", {"42", std::nullopt});
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(*rows, (std::vector<SQLiteQuery::Row>{{"a", "42"}}));
    // No match is an empty list, whereas the failures below give no list at all.
    EXPECT_EQ(SQLiteQuery::rows(db_, "SELECT a FROM t WHERE a = 'zzz'"), std::vector<SQLiteQuery::Row>{});
    EXPECT_EQ(SQLiteQuery::rows(db_, "SELECT nothing FROM nowhere"), std::nullopt);
    EXPECT_EQ(SQLiteQuery::rows(db_, ""), std::nullopt);
    // A step that fails after rows were read is a failure, not a shorter list.
    EXPECT_EQ(SQLiteQuery::rows(db_, "SELECT abs(CASE WHEN b = 7 THEN -9223372036854775807 - 1 ELSE b END) FROM t "
                                     "ORDER BY rowid"),
              std::nullopt);
    // The row whose text is NULL is skipped, not returned as an empty string.
    EXPECT_EQ(SQLiteQuery::strings(db_, "SELECT a FROM t ORDER BY rowid"), (std::vector<std::string>{"a", "b"}));
}

TEST_F(SQLiteQueryTest, IntegersParseOnlyPlainDecimalText) {
    struct Case {
        // One sign and digits are accepted, up to the largest 64-bit value; one more is refused,
        // not wrapped.
        const char* text;
        std::optional<int64_t> expected;
    } cases[] = {
        {"+7", 7},   {"-3", -3}, {"0", 0}, {"9223372036854775807", INT64_MAX}, {"", std::nullopt},
        {"-", std::nullopt}, {" 1", std::nullopt}, {"1.5", std::nullopt}, {"+-3", std::nullopt},
        {"9223372036854775808", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(SQLiteQuery::parseInteger(c.text), c.expected) << c.text;
    // IS NOT counts the NULL row as different from 'a', which gives 2; <> would give 1.
    EXPECT_EQ(SQLiteQuery::integer(db_, "SELECT count(*) FROM t WHERE a IS NOT ?1", {"a"}), 2);
    EXPECT_EQ(SQLiteQuery::integer(db_, "SELECT b FROM t WHERE a = 'b'"), std::nullopt);
}
