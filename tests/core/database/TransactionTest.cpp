/*
 * Checks how writes and transactions on a project database succeed, fail and report. The fixture
 * opens a database in a temporary folder and stores one project, "P", so a count of 1 after a
 * failed transaction means that nothing of it was kept. The tests compare three things: the
 * returned result, the rows read back through the file path, and the events caught by an
 * EventRecorder, which is created before the call it watches. The last test needs no project and
 * checks the range of 32-bit binds on a database in memory.
 */
#include <chrono>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "DatabaseTestSupport.h"
#include "database/SQLiteQuery.h"
#include "testing/TempDir.h"

using namespace vantorel;
using namespace vantorel::test;
using testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

class TransactionTest : public testing::Test {
protected:
    void SetUp() override {
        printedBy([&] { manager_.emplace(openProject(file_)); });
        execute(file_, "INSERT INTO projects (project_id, name, created_at, modified_at) VALUES ('P', 'One', 0, 0)");
    }
    void TearDown() override {
        DatabaseManager::queue().sync([&] { DatabaseManager::closeConnectionInternal(file_.string()); });
    }
    int64_t projectCount() { return queryInteger(file_, "SELECT count(*) FROM projects"); }

    TempDir dir_;
    fs::path file_ = dir_ / "project.db";
    std::optional<DatabaseManager> manager_;
};

// Runs inside a transaction body on the connection the body is given. It neither begins nor
// commits, so the row stays or goes with the transaction around it.
std::expected<void, DatabaseError> insertProject(sqlite3* db, const std::string& id, const std::string& name) {
    Statement st(db, "INSERT INTO projects (project_id, name, created_at, modified_at) VALUES (?, ?, 0, 0)");
    st.bindText(1, id);
    st.bindText(2, name);
    // An INSERT yields no rows, so anything but SQLITE_DONE is a failure. The message is read at
    // once, because the next call on the connection may replace it.
    if (st.step() != SQLITE_DONE) return std::unexpected(DatabaseError::executionFailed(Connection::errorMessage(db)));
    return {};
}

} // namespace

TEST_F(TransactionTest, WriteSucceedsOnlyWhenTheStatementIsDone) {
    EventRecorder recorder;
    EXPECT_TRUE(manager_->write("UPDATE projects SET name = ? WHERE project_id = ?", "rename project",
                                [](Statement& st) {
                                    st.bindText(1, "Renamed");
                                    st.bindText(2, "P");
                                }));
    EXPECT_EQ(queryStrings(file_, "SELECT name FROM projects"), std::vector<std::string>{"Renamed"});

    // The statement is valid but its first step yields a row, not SQLITE_DONE, and write counts
    // that as a failed execution.
    const auto row = manager_->write("SELECT 1", "probe");
    ASSERT_FALSE(row.has_value());
    EXPECT_EQ(row.error().kind, DatabaseError::Kind::executionFailed);

    // A missing table already fails while the statement is prepared, so the kind differs from the
    // case above. The log line joins the operation's label, SQLite's message and the result code.
    const auto broken = manager_->write("UPDATE nowhere SET x = 1", "touch nowhere");
    ASSERT_FALSE(broken.has_value());
    EXPECT_EQ(broken.error(), DatabaseError::prepareFailed("no such table: nowhere"));
    EXPECT_TRUE(recorder.contains("touch nowhere failed — no such table: nowhere (SQLITE_ERROR 1)"));
}

TEST_F(TransactionTest, ADuplicateKeyIsReportedWithTheExtendedCodeAndAdvice) {
    EventRecorder recorder;
    const auto duplicate =
        manager_->write("INSERT INTO projects (project_id, name, created_at, modified_at) VALUES ('P', 'Two', 0, 0)",
                        "create project");
    ASSERT_FALSE(duplicate.has_value());
    EXPECT_EQ(duplicate.error(), DatabaseError::executionFailed("UNIQUE constraint failed: projects.project_id"));
    const auto events = recorder.events();
    ASSERT_EQ(events.size(), 1u);
    // The name printed is that of the primary code, the number is the extended one: 1555 is 6 *
    // 256 + 19, and 19 is SQLITE_CONSTRAINT.
    EXPECT_EQ(events[0].message,
              "create project failed — UNIQUE constraint failed: projects.project_id (SQLITE_CONSTRAINT 1555)");
    EXPECT_EQ(events[0].severity, DiagnosticSeverity::error);
    EXPECT_EQ(events[0].hint, "the record conflicts with one already stored — likely a duplicate id");
}

TEST_F(TransactionTest, AFailingBodyLeavesNoTraceAndReturnsItsOwnError) {
    EventRecorder recorder;
    // The first insert of "Q" succeeds and the second breaks the primary key, so there is real
    // work to undo when the body returns its error. The count of 1 below shows that the first row
    // went too.
    const auto result = manager_->transaction("import projects", [](sqlite3* db) -> std::expected<int, DatabaseError> {
        if (auto added = insertProject(db, "Q", "Two"); !added) return std::unexpected(added.error());
        if (auto again = insertProject(db, "Q", "Three"); !again) return std::unexpected(again.error());
        return 2;
    });
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), DatabaseError::executionFailed("UNIQUE constraint failed: projects.project_id"));
    EXPECT_EQ(projectCount(), 1);
    EXPECT_TRUE(recorder.messages().empty()) << "the runner logs nothing for a failing body";

    // The same "Q" goes in now, which it could not if the failed run had left its row or an open
    // transaction behind.
    const auto committed = manager_->transaction("import projects", [](sqlite3* db) -> std::expected<int, DatabaseError> {
        if (auto added = insertProject(db, "Q", "Two"); !added) return std::unexpected(added.error());
        return 1;
    });
    EXPECT_EQ(committed, 1);
    EXPECT_EQ(projectCount(), 2);
}

TEST_F(TransactionTest, AThrowingBodyIsRolledBackAndTheConnectionStaysUsable) {
    EXPECT_THROW(manager_->transaction("import projects",
                                       [](sqlite3* db) -> std::expected<void, DatabaseError> {
                                           (void)insertProject(db, "Q", "Two");
                                           // Thrown after an insert, so that there is a row to
                                           // roll back; the exception must still reach the caller
                                           // with its own type.
                                           throw std::runtime_error("parser gave up");
                                       }),
                 std::runtime_error);
    EXPECT_EQ(projectCount(), 1);
    // Would fail at its begin if the transaction that threw were still open on the connection.
    EXPECT_TRUE(manager_->transaction("again", [](sqlite3*) -> std::expected<void, DatabaseError> { return {}; }));
}

TEST_F(TransactionTest, NestedTransactionsFailAtTheirBegin) {
    EventRecorder recorder;
    // Both begins run on the same connection, and SQLite does not nest BEGIN. The inner call fails
    // before its body runs, and the outer body passes that error on as its own result.
    const auto outer = manager_->transaction("outer", [](sqlite3* db) -> std::expected<void, DatabaseError> {
        return DatabaseManager::inTransaction(db, "inner", [](sqlite3*) -> std::expected<void, DatabaseError> {
            return {};
        });
    });
    ASSERT_FALSE(outer.has_value());
    EXPECT_THAT(outer.error().detail, HasSubstr("could not begin inner: cannot start a transaction within a transaction"));
    EXPECT_TRUE(recorder.contains("begin inner failed — cannot start a transaction within a transaction"));
}

TEST_F(TransactionTest, TheBracketOperationsReportTheirOwnOutcome) {
    EventRecorder recorder;
    std::string printed = printedBy([&] {
        EXPECT_TRUE(manager_->beginTransaction());
        // Fails because the first begin is still open, without ending it: the rollback that
        // follows has a transaction to end and reports success. Only the successes are printed;
        // the failure goes to the recorder.
        EXPECT_FALSE(manager_->beginTransaction());
        manager_->rollbackTransaction();
    });
    EXPECT_EQ(printed, "✅ BEGIN TRANSACTION successful\n✅ ROLLBACK successful\n");
    EXPECT_EQ(recorder.messages(),
              std::vector<std::string>{"BEGIN TRANSACTION failed: cannot start a transaction within a transaction"});
    DatabaseManager nowhere("");
    EXPECT_FALSE(nowhere.commitTransaction());
    EXPECT_TRUE(recorder.contains("COMMIT failed: no database"));
}

TEST_F(TransactionTest, AWriterWaitsOutAnotherConnectionsLock) {
    // A second connection to the same file, outside the manager. BEGIN IMMEDIATE takes the write
    // lock at once, so the manager's write below meets a locked database.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO projects (project_id, name, created_at, modified_at) "
                                  "VALUES ('O', 'Other', 0, 0);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The lock has to be released from another thread, since this one is blocked in write until
    // the lock is gone.
    std::thread releaser([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the lock outlasts the write's start
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    const auto written = manager_->write(
        "INSERT INTO projects (project_id, name, created_at, modified_at) VALUES ('W', 'Waiting', 0, 0)",
        "create project");
    // The thread still uses the other connection until it ends, so the join comes before the
    // close.
    releaser.join();
    sqlite3_close(other);
    EXPECT_TRUE(written.has_value()) << written.error().message();
    // "P" from the fixture, "O" from the other connection and "W" from the write that waited.
    EXPECT_EQ(projectCount(), 3);
}

TEST(Statement, ThirtyTwoBitBindsRefuseValuesThatWouldWrap) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    {
        // The inner scope ends the statement before sqlite3_close, which refuses to close a
        // connection that still has unfinalized statements.
        Statement st(db, "SELECT ?");
        // 2^31 is 2147483648, one above the largest 32-bit value; the next line tries -2147483649,
        // one below the smallest. A refused bind leaves the parameter unbound, and SQLite reads an
        // unbound parameter as NULL.
        EXPECT_EQ(st.bindInt32(1, int64_t{1} << 31), SQLITE_RANGE);
        EXPECT_EQ(st.bindInt32(1, -(int64_t{1} << 31) - 1), SQLITE_RANGE);
        ASSERT_EQ(st.step(), SQLITE_ROW);
        EXPECT_TRUE(st.isNull(0)) << "nothing bound";
        // SQLite rejects a bind on a statement that has been stepped and not yet reset.
        st.reset();
        EXPECT_EQ(st.bindInt32(1, 2147483647), SQLITE_OK);
        ASSERT_EQ(st.step(), SQLITE_ROW);
        EXPECT_EQ(st.int64(0), 2147483647);
    }
    sqlite3_close(db);
}
