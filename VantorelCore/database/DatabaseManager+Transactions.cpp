/*
 * Runs single write statements and the BEGIN, COMMIT and ROLLBACK around larger ones. write enters
 * the queue itself and takes one statement through preparing, binding and stepping, reporting a
 * failure before returning it. beginOn and commitOn work on a connection handed to them, expect to
 * be on its queue already and return a DatabaseError. beginTransaction, commitTransaction and
 * rollbackTransaction enter the queue on their own and give back a bool or nothing.
 */
#include <sqlite3.h>

#include <cassert>

#include "database/ConsoleLine.h"
#include "database/DatabaseManager.h"
#include "database/SQLiteDiagnostics.h"
#include "database/StorageFailure.h"
#include "support/DiagnosticEvent.h"

namespace vantorel {

void DatabaseManager::reportNotOpen(std::string_view operation, std::source_location where) {
    CoreDiagnostics::database(DiagnosticSeverity::critical, std::string(operation) + " failed — the database is not open",
                              "reopen the analysis; if this persists the file may have moved", where);
}

// bind may be empty for SQL without parameters; otherwise it runs once, after a successful prepare
// and before the only step. Success means SQLITE_DONE, so a statement that yields a row is
// reported as a failure.
std::expected<void, DatabaseError> DatabaseManager::write(std::string_view sql, std::string_view operation,
                                                          const std::function<void(Statement&)>& bind) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) {
            reportNotOpen(operation, std::source_location::current());
            return std::unexpected(DatabaseError::noDatabase());
        }
        Statement st(db, sql);
        if (!st.ok()) {
            SQLiteDiagnostics::report(operation, sqlite3_extended_errcode(db), db);
            return prepareFailure(db);
        }
        if (bind) bind(st);
        if (st.step() == SQLITE_DONE) return {};
        SQLiteDiagnostics::report(operation, sqlite3_extended_errcode(db), db);
        return executionFailure(db);
    });
}

std::expected<void, DatabaseError> DatabaseManager::beginOn(sqlite3* db, std::string_view operation,
                                                            std::source_location where) {
    assert(Connection::onItsQueue(db));
    // SQLite does not nest transactions, so this fails if one is already open on the connection. A
    // plain BEGIN is deferred and takes no lock yet; a busy database shows up at a later statement
    // instead.
    if (auto begun = Connection::execute(db, "BEGIN TRANSACTION"); !begun) {
        const std::string message = Connection::errorMessage(db);
        SQLiteDiagnostics::report("begin " + std::string(operation), sqlite3_extended_errcode(db), db, where);
        return std::unexpected(
            DatabaseError::executionFailed("could not begin " + std::string(operation) + ": " + message));
    }
    return {};
}

std::expected<void, DatabaseError> DatabaseManager::commitOn(sqlite3* db, std::string_view operation,
                                                             std::source_location where) {
    assert(Connection::onItsQueue(db));
    if (auto committed = Connection::execute(db, "COMMIT"); !committed) {
        // Copy the message first: the ROLLBACK below sets the connection's error state anew, and
        // the returned text would no longer describe the failed commit.
        const std::string message = Connection::errorMessage(db);
        SQLiteDiagnostics::report("commit " + std::string(operation), sqlite3_extended_errcode(db), db, where);
        // A COMMIT refused with SQLITE_BUSY leaves the transaction open, and without this rollback
        // the next BEGIN would fail.
        rollbackQuietly(db);
        return std::unexpected(
            DatabaseError::executionFailed("could not commit " + std::string(operation) + ": " + message));
    }
    return {};
}

// The result is dropped on purpose. After some errors SQLite has already rolled back by itself,
// and ROLLBACK then fails for want of a transaction; the caller's first error is the one that
// counts.
void DatabaseManager::rollbackQuietly(sqlite3* db) { (void)Connection::execute(db, "ROLLBACK"); }

namespace {

// One bracket statement on the instance's connection, with its own event and success line.
bool runBracketStatement(sqlite3* db, const char* statement) {
    if (db == nullptr) {
        CoreDiagnostics::database(DiagnosticSeverity::error, std::string(statement) + " failed: no database");
        return false;
    }
    if (auto done = Connection::execute(db, statement); !done) {
        CoreDiagnostics::database(DiagnosticSeverity::error,
                                  std::string(statement) + " failed: " + Connection::errorMessage(db));
        return false;
    }
    printConsoleLine("✅ " + std::string(statement) + " successful");
    return true;
}

} // namespace

// The queue is entered for this one statement only, so whatever runs on the connection before the
// matching commit or rollback becomes part of the transaction.
bool DatabaseManager::beginTransaction() {
    return queue().sync([this] { return runBracketStatement(connection(), "BEGIN TRANSACTION"); });
}

// Unlike commitOn, this issues no ROLLBACK on failure; a caller that gets false has to call
// rollbackTransaction.
bool DatabaseManager::commitTransaction() {
    return queue().sync([this] { return runBracketStatement(connection(), "COMMIT"); });
}

void DatabaseManager::rollbackTransaction() {
    queue().sync([this] { runBracketStatement(connection(), "ROLLBACK"); });
}

} // namespace vantorel
