/*
 * Stores the order of a project's timeline categories as numbered rows and reads it back sorted by
 * that number. Saving replaces the whole list, deleting the old rows and inserting the new ones
 * within one inTransaction call. Reading returns a plain list, so an empty result can mean no
 * stored order, no database or a statement that failed to prepare.
 */
#include <sqlite3.h>

#include "database/DatabaseManager.h"
#include "database/SQLiteDiagnostics.h"
#include "database/StorageFailure.h"

namespace vantorel {

namespace {

constexpr std::string_view kReadOperation = "read the timeline's row order";
constexpr std::string_view kSaveOperation = "save the timeline's row order";

// As a default argument, current() is evaluated at the call, so the report points to the failing
// step and not to this helper. Call it right after the failure, because later calls on the
// connection can replace the error code.
void reportRowOrderFailure(std::string_view operation, sqlite3* db,
                   std::source_location where = std::source_location::current()) {
    SQLiteDiagnostics::report(operation, sqlite3_extended_errcode(db), db, where);
}

} // namespace

std::vector<std::string> DatabaseManager::timelineRowOrder(const std::string& projectId) {
    return queue().sync([&]() -> std::vector<std::string> {
        sqlite3* db = connection();
        if (db == nullptr) return {};
        Statement st(db, "SELECT category FROM timeline_row_order WHERE project_id = ? ORDER BY position");
        if (!st.ok()) {
            reportRowOrderFailure(kReadOperation, db);
            return {};
        }
        st.bindText(1, projectId);
        std::vector<std::string> order;
        while (st.step() == SQLITE_ROW)
            if (!st.isNull(0)) order.push_back(st.text(0));
        return order;
    });
}

std::expected<void, DatabaseError> DatabaseManager::setTimelineRowOrder(const std::vector<std::string>& categories,
                                                                        const std::string& projectId) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        // Delete and inserts belong together: outside a transaction, a failed insert would leave
        // the project with its old order already gone.
        return inTransaction(db, kSaveOperation, [&](sqlite3* c) -> std::expected<void, DatabaseError> {
            Statement clear(c, "DELETE FROM timeline_row_order WHERE project_id = ?");
            if (!clear.ok()) {
                reportRowOrderFailure(kSaveOperation, c);
                return prepareFailure(c);
            }
            clear.bindText(1, projectId);
            if (clear.step() != SQLITE_DONE) {
                reportRowOrderFailure(kSaveOperation, c);
                return executionFailure(c);
            }
            // OR IGNORE keeps a repeated name at its first position.
            Statement insert(c, "INSERT OR IGNORE INTO timeline_row_order (project_id, category, position) "
                                "VALUES (?, ?, ?)");
            if (!insert.ok()) {
                reportRowOrderFailure(kSaveOperation, c);
                return prepareFailure(c);
            }
            // The position is the index in the given list, so repeats leave gaps: {"A", "B", "A",
            // "C"} stores A at 0, B at 1 and C at 3. Reading only sorts by position, so gaps do no
            // harm. An empty list inserts nothing and thereby clears the stored order.
            for (size_t i = 0; i < categories.size(); ++i) {
                insert.bindText(1, projectId);
                insert.bindText(2, categories[i]);
                insert.bindInt64(3, static_cast<int64_t>(i));
                if (insert.step() != SQLITE_DONE) {
                    reportRowOrderFailure(kSaveOperation, c);
                    // Build the failure before the reset, while the connection still holds the
                    // error of this insert.
                    auto failure = executionFailedOn(c);
                    insert.reset();
                    return std::unexpected(std::move(failure));
                }
                // A stepped statement must be reset before SQLite accepts new bindings, and a
                // reset alone keeps the old values.
                insert.reset();
                insert.clearBindings();
            }
            return {};
        });
    });
}

} // namespace vantorel
