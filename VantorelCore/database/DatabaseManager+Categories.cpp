/*
 * Creates, lists, updates and deletes rows of the categories table, each operation as one block on
 * the database queue with its own prepared statement. Creation picks the next sort order from the
 * table itself and returns the finished category or a database error. The other methods log their
 * failures and report them as an empty list or false. Sort orders are held in 64 bits in memory
 * but go through a 32-bit bind on the way to the table, and times are stored as milliseconds.
 */
#include <fmt/format.h>
#include <sqlite3.h>

#include "database/ConsoleLine.h"
#include "database/DatabaseManager.h"
#include "database/StorageFailure.h"
#include "database/StorageLog.h"
#include "database/StoredTime.h"
#include "support/Uuid.h"

namespace vantorel {

// The id, sort order and creation time are all chosen here. Reading the highest sort order and
// inserting the row share one queue block, so other work sent through the queue does not come
// between them.
std::expected<MomentCategory, DatabaseError> DatabaseManager::createCategory(const std::string& name,
                                                                             const std::string& color) {
    return queue().sync([&]() -> std::expected<MomentCategory, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        const std::string id = newUuidString();
        // Taken once, so the stored row and the returned category carry the same time.
        const int64_t createdAt = nowStoredMilliseconds();
        // Stays 1 if the lookup below cannot be prepared or gives no row. On an empty table MAX
        // yields one row holding NULL, which SQLite reads as integer 0, so the first category also
        // gets 1.
        int64_t sortOrder = 1;
        // The sum is done in 64 bits: a highest order of 7 gives 8, and 2147483647 gives
        // 2147483648 without wrapping, which the 32-bit bind below then turns down.
        if (Statement max(db, "SELECT MAX(sort_order) FROM categories"); max.ok() && max.step() == SQLITE_ROW)
            sortOrder = static_cast<int64_t>(static_cast<int32_t>(max.int64(0))) + 1;
        Statement st(
            db, "INSERT INTO categories (category_id, name, color, sort_order, created_at) VALUES (?, ?, ?, ?, ?)");
        if (!st.ok()) {
            logStorageError("DatabaseManager.createCategory: Preparation failed: " + Connection::errorMessage(db));
            return prepareFailure(db);
        }
        st.bindText(1, id);
        st.bindText(2, name);
        st.bindText(3, color);
        // A sort order past the 32-bit range is refused rather than stored truncated.
        if (st.bindInt32(4, sortOrder) != SQLITE_OK)
            return std::unexpected(DatabaseError::executionFailed("Sort order out of range"));
        st.bindInt64(5, createdAt);
        if (st.step() != SQLITE_DONE) {
            logStorageError("DatabaseManager.createCategory: Execution failed: " + Connection::errorMessage(db));
            return executionFailure(db);
        }
        printConsoleLine("✅ DatabaseManager.createCategory: Created a category");
        // Built from the bound values without reading the row back. The insert leaves modified_at
        // out, hence the empty last field.
        return MomentCategory{id, name, color, sortOrder, dateFromStoredMilliseconds(createdAt), std::nullopt};
    });
}

std::vector<MomentCategory> DatabaseManager::getCategories() {
    return queue().sync([&]() -> std::vector<MomentCategory> {
        sqlite3* db = connection();
        if (db == nullptr) {
            logStorageError("DatabaseManager.getCategories: No database connection");
            return {};
        }
        Statement st(db, "SELECT category_id, name, color, sort_order, created_at, modified_at FROM categories "
                         "ORDER BY sort_order ASC");
        if (!st.ok()) {
            logStorageError("DatabaseManager.getCategories: Preparation failed: " + Connection::errorMessage(db));
            return {};
        }
        std::vector<MomentCategory> categories;
        while (st.step() == SQLITE_ROW) {
            // Id, name and color are required; a row lacking one is left out and is not part of
            // the logged count.
            if (st.isNull(0) || st.isNull(1) || st.isNull(2)) continue;
            MomentCategory category{st.text(0),
                                    st.text(1),
                                    st.text(2),
                                    static_cast<int32_t>(st.int64(3)),
                                    dateFromStoredMilliseconds(st.int64(4)),
                                    std::nullopt};
            // A NULL modified_at means the category was never updated and leaves the field empty.
            if (const auto modified = st.optionalInt64(5)) category.modifiedAt = dateFromStoredMilliseconds(*modified);
            categories.push_back(std::move(category));
        }
        printConsoleLine(fmt::format("📋 DatabaseManager.getCategories: Found {} categories", categories.size()));
        return categories;
    });
}

// Overwrites name, color and sort order together, so the caller must pass the full category, not
// just the changed part. True means the statement ran: an id that matches no row also ends in
// SQLITE_DONE.
bool DatabaseManager::updateCategory(const MomentCategory& category) {
    return queue().sync([&]() -> bool {
        sqlite3* db = connection();
        if (db == nullptr) {
            logStorageError("DatabaseManager.updateCategory: No database connection");
            return false;
        }
        Statement st(
            db, "UPDATE categories SET name = ?, color = ?, sort_order = ?, modified_at = ? WHERE category_id = ?");
        if (!st.ok()) {
            logStorageError("DatabaseManager.updateCategory: Preparation failed: " + Connection::errorMessage(db));
            return false;
        }
        st.bindText(1, category.name);
        st.bindText(2, category.color);
        // Checked before the step, so an order outside 32 bits leaves the row unchanged, name and
        // color included.
        if (st.bindInt32(3, category.sortOrder) != SQLITE_OK) {
            logStorageError("DatabaseManager.updateCategory: Execution failed: sort order out of range");
            return false;
        }
        // The new time goes to the table alone; the modifiedAt in the passed category is neither
        // used nor refreshed.
        st.bindInt64(4, nowStoredMilliseconds());
        st.bindText(5, category.id);
        if (st.step() != SQLITE_DONE) {
            logStorageError("DatabaseManager.updateCategory: Execution failed: " + Connection::errorMessage(db));
            return false;
        }
        printConsoleLine("✅ DatabaseManager.updateCategory: Updated category " + category.id);
        return true;
    });
}

// Deleting an id that has no row still returns true, since SQLite reports SQLITE_DONE for it as
// well.
bool DatabaseManager::deleteCategory(const std::string& categoryId) {
    return queue().sync([&]() -> bool {
        sqlite3* db = connection();
        if (db == nullptr) {
            logStorageError("DatabaseManager.deleteCategory: No database connection");
            return false;
        }
        Statement st(db, "DELETE FROM categories WHERE category_id = ?");
        if (!st.ok()) {
            logStorageError("DatabaseManager.deleteCategory: Preparation failed: " + Connection::errorMessage(db));
            return false;
        }
        st.bindText(1, categoryId);
        if (st.step() != SQLITE_DONE) {
            logStorageError("DatabaseManager.deleteCategory: Execution failed: " + Connection::errorMessage(db));
            return false;
        }
        printConsoleLine("✅ DatabaseManager.deleteCategory: Deleted category " + categoryId);
        return true;
    });
}

} // namespace vantorel
