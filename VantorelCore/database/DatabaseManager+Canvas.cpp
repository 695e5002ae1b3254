/*
 * Stores canvas blueprints with their categories and buttons, one table for each. Names, and the
 * numbers of categories and buttons, are checked before a write reaches SQLite, and rows are
 * mapped back by column position. Most single-statement changes hand their SQL and a binding
 * lambda to write, while reads run on the queue and return an empty list on failure. Moving the
 * default flag and saving a group of buttons take several statements, so they open a transaction
 * themselves and leave it through COMMIT or a rollback.
 */
#include <sqlite3.h>

#include "database/DatabaseManager.h"
#include "database/SQLiteDiagnostics.h"
#include "database/StorableValue.h"
#include "database/StorageFailure.h"
#include "database/StoredTime.h"
#include "support/DiagnosticEvent.h"
#include "support/Uuid.h"

namespace vantorel {

namespace {

// Stands in when a category or button row has a NULL color, so readers get a color in any case.
constexpr std::string_view kDefaultColor = "#808080";

// Both button lists start as '[]' instead of NULL because blueprintFromRow drops a row where
// either is NULL.
constexpr std::string_view kCreateBlueprintSql =
    "    INSERT INTO blueprints (blueprint_id, name, moments_json, layers_json, created_at, modified_at, is_default)\n"
    "    VALUES (?, ?, '[]', '[]', ?, ?, ?)";
constexpr std::string_view kListCanvasBlueprintsSql =
    "SELECT blueprint_id, name, is_default FROM blueprints ORDER BY created_at DESC";
constexpr std::string_view kRenameBlueprintSql =
    "UPDATE blueprints SET name = ?, modified_at = ? WHERE blueprint_id = ?";
constexpr std::string_view kDeleteBlueprintSql = "DELETE FROM blueprints WHERE blueprint_id = ?";
constexpr std::string_view kClearDefaultCanvasSql = "UPDATE blueprints SET is_default = 0 WHERE is_default = 1";
// Also stamps modified_at on the new default, while the clearing statement leaves the old
// default's time alone.
constexpr std::string_view kSetDefaultCanvasSql =
    "UPDATE blueprints SET is_default = 1, modified_at = ? WHERE blueprint_id = ?";

constexpr std::string_view kCreateCategorySql =
    "    INSERT INTO canvas_categories (id, blueprint_id, name, color, display_order, created_at, updated_at)\n"
    "    VALUES (?, ?, ?, ?, ?, ?, ?)";
constexpr std::string_view kListCategoriesSql =
    "SELECT id, blueprint_id, name, color, display_order, created_at, updated_at FROM canvas_categories "
    "WHERE blueprint_id = ? ORDER BY display_order";
// Has no blueprint_id or created_at, so saving a category can neither move it to another blueprint
// nor alter its creation time.
constexpr std::string_view kSaveCategorySql =
    "UPDATE canvas_categories SET name = ?, color = ?, display_order = ?, updated_at = ? WHERE id = ?";
constexpr std::string_view kDeleteCategorySql = "DELETE FROM canvas_categories WHERE id = ?";

// Takes 22 parameters: bindCanvasButton with identity fills 1 to 20, and the caller adds the two
// times as 21 and 22. A new column has to be added in the same place here, in the binder and in
// the other button statements.
constexpr std::string_view kCreateButtonSql =
    "    INSERT INTO canvas_buttons (\n"
    "        id, blueprint_id, button_type, category_id, set_id, name, color, icon, hotkey,\n"
    "        x, y, width, height, behavior_type, instant_duration, lead_seconds, lag_seconds,\n"
    "        group_id, z_index, is_locked, created_at, updated_at\n"
    "    ) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// Column positions, counted from 0, are what canvasButton reads. Ordering by z_index returns the
// lowest button first.
constexpr std::string_view kListButtonsSql =
    "    SELECT id, blueprint_id, button_type, category_id, set_id, name, color, icon, hotkey,\n"
    "           x, y, width, height, behavior_type, instant_duration, lead_seconds, lag_seconds,\n"
    "           group_id, z_index, is_locked, created_at, updated_at\n"
    "    FROM canvas_buttons WHERE blueprint_id = ? ORDER BY z_index";
// The settable columns follow the insert's order without id and blueprint_id, so the binder fills
// 1 to 18 and the caller adds updated_at as 19 and the id as 20. The button stays in its blueprint
// because blueprint_id is not set.
constexpr std::string_view kSaveButtonSql =
    "    UPDATE canvas_buttons SET\n"
    "        button_type = ?, category_id = ?, set_id = ?, name = ?, color = ?, icon = ?, hotkey = ?,\n"
    "        x = ?, y = ?, width = ?, height = ?, behavior_type = ?, instant_duration = ?,\n"
    "        lead_seconds = ?, lag_seconds = ?,\n"
    "        group_id = ?, z_index = ?, is_locked = ?, updated_at = ?\n"
    "    WHERE id = ?";
constexpr std::string_view kDeleteButtonSql = "DELETE FROM canvas_buttons WHERE id = ?";

std::unexpected<DatabaseError> outOfRange() {
    return std::unexpected(DatabaseError::executionFailed("value out of range"));
}

// The 32-bit columns refuse values they would otherwise wrap.
bool fits(const CanvasButton& button) {
    // Absent lead and lag times pass, since they are stored as NULL. A zIndex of 2147483648 is one
    // past the largest 32-bit value and is refused.
    return fitsInt32(button.zIndex) && (!button.leadSeconds || fitsInt32(*button.leadSeconds)) &&
           (!button.lagSeconds || fitsInt32(*button.lagSeconds));
}

// Whether the button's name, place, size and duration are ones a caller could mean: a width of
// infinity or of -100 is none.
bool storable(const CanvasButton& b) {
    return StorableValue::name(b.name) && StorableValue::coordinate(b.x) && StorableValue::coordinate(b.y) &&
           StorableValue::extent(b.width) && StorableValue::extent(b.height) &&
           (!b.instantDuration || StorableValue::extent(*b.instantDuration));
}

constexpr std::string_view kUnstorableButton = "a name, place, size or duration no one could mean";
constexpr std::string_view kUnstorableName = "a name holding a NUL or too long";

// The button's columns from `button_type` (or from `id` with identity) to `is_locked`.
void bindCanvasButton(const CanvasButton& b, Statement& st, bool withIdentity) {
    // A running index lets one function serve both statements. With identity button_type lands on
    // parameter 3, without it on 1, and the later columns shift along with it. The order of these
    // calls must therefore match both SQL texts.
    int i = 1;
    if (withIdentity) {
        st.bindText(i++, b.id);
        st.bindText(i++, b.blueprintId);
    }
    st.bindText(i++, toString(b.buttonType));
    st.bindText(i++, b.categoryId);
    st.bindText(i++, b.setId);
    st.bindText(i++, b.name);
    st.bindText(i++, b.color);
    st.bindText(i++, b.icon);
    st.bindText(i++, b.hotkey);
    st.bindDouble(i++, b.x);
    st.bindDouble(i++, b.y);
    st.bindDouble(i++, b.width);
    st.bindDouble(i++, b.height);
    // An absent behavior is stored as NULL, which canvasButton reads back as absent.
    if (b.behaviorType) st.bindText(i++, toString(*b.behaviorType));
    else st.bindNull(i++);
    if (b.instantDuration) st.bindDouble(i++, *b.instantDuration);
    else st.bindNull(i++);
    st.bindInt32(i++, b.leadSeconds);
    st.bindInt32(i++, b.lagSeconds);
    st.bindText(i++, b.groupId);
    st.bindInt32(i++, b.zIndex);
    st.bindFlag(i++, b.isLocked);
}

// Maps the current row of the button list to an object. A row whose type is NULL or unknown yields
// nothing, because a button cannot be built without a type. The caller checks id and blueprint_id
// for NULL before calling.
std::optional<CanvasButton> canvasButton(const Statement& st) {
    if (st.isNull(2)) return std::nullopt;
    const auto type = canvasButtonTypeFromString(st.text(2));
    if (!type) return std::nullopt;
    CanvasButton b;
    b.id = st.text(0);
    b.blueprintId = st.text(1);
    b.buttonType = *type;
    b.categoryId = st.optionalText(3);
    b.setId = st.optionalText(4);
    b.name = st.text(5);
    b.color = st.isNull(6) ? std::string(kDefaultColor) : st.text(6);
    b.icon = st.optionalText(7);
    b.hotkey = st.optionalText(8);
    b.x = st.real(9);
    b.y = st.real(10);
    b.width = st.real(11);
    b.height = st.real(12);
    if (!st.isNull(13)) b.behaviorType = buttonBehaviorTypeFromString(st.text(13));
    if (!st.isNull(14)) b.instantDuration = st.real(14);
    // The column is read as 64 bits and narrowed. Values written through this code survive that
    // unchanged, because fits checks them first.
    if (!st.isNull(15)) b.leadSeconds = static_cast<int32_t>(st.int64(15));
    if (!st.isNull(16)) b.lagSeconds = static_cast<int32_t>(st.int64(16));
    b.groupId = st.optionalText(17);
    b.zIndex = static_cast<int32_t>(st.int64(18));
    // Only a stored 1 counts as locked.
    b.isLocked = st.int64(19) == 1;
    b.createdAt = dateFromStoredMilliseconds(st.int64(20));
    b.updatedAt = dateFromStoredMilliseconds(st.int64(21));
    return b;
}

// Logs the failure, rolls the open transaction back and returns the error of `kind`.
std::unexpected<DatabaseError> failAndRollBack(sqlite3* db, std::string_view operation, DatabaseError::Kind kind) {
    // Copied before the rollback, because the next statement run on the connection replaces
    // SQLite's error message. The report comes first for the same reason.
    const std::string message = Connection::errorMessage(db);
    SQLiteDiagnostics::report(operation, std::nullopt, db);
    (void)Connection::execute(db, "ROLLBACK");
    return std::unexpected(DatabaseError{kind, message});
}

} // namespace

// Makes the id itself and returns it, unlike the category and button versions, which store the id
// they are given.
std::expected<std::string, DatabaseError> DatabaseManager::createCanvasBlueprint(const std::string& name,
                                                                                 bool isDefault) {
    if (!StorableValue::name(name)) return StorableValue::refused("create blueprint", kUnstorableName);
    const std::string id = newUuidString();
    return queue().sync([&]() -> std::expected<std::string, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        Statement st(db, kCreateBlueprintSql);
        if (!st.ok()) return prepareFailure(db);
        // Read once, so a new blueprint starts with equal creation and modification times.
        const int64_t now = nowStoredMilliseconds();
        st.bindText(1, id);
        st.bindText(2, name);
        st.bindInt64(3, now);
        st.bindInt64(4, now);
        st.bindFlag(5, isDefault);
        if (st.step() != SQLITE_DONE) return executionFailure(db);
        return id;
    });
}

// Lists the newest blueprint first and carries only id, name and default flag, so the button lists
// are not decoded. A missing connection or failed prepare also gives an empty list.
std::vector<BlueprintInfo> DatabaseManager::getCanvasBlueprints() {
    return queue().sync([&] {
        std::vector<BlueprintInfo> list;
        sqlite3* db = connection();
        if (db == nullptr) return list;
        Statement st(db, kListCanvasBlueprintsSql);
        if (!st.ok()) return list;
        while (st.step() == SQLITE_ROW) {
            // A row without an id or name could not be addressed or shown, so it is passed over
            // and the rest still load.
            if (st.isNull(0) || st.isNull(1)) continue;
            list.push_back({st.text(0), st.text(1), st.int64(2) == 1});
        }
        return list;
    });
}

// The name is checked before write is called, so a refused name leaves the row and its
// modification time as they were.
std::expected<void, DatabaseError> DatabaseManager::renameCanvasBlueprint(const std::string& id,
                                                                          const std::string& name) {
    if (!StorableValue::name(name)) return StorableValue::refused("rename blueprint", kUnstorableName);
    const int64_t now = nowStoredMilliseconds();
    return write(kRenameBlueprintSql, "rename blueprint", [&](Statement& st) {
        st.bindText(1, name);
        st.bindInt64(2, now);
        st.bindText(3, id);
    });
}

// Moves the default flag by clearing it everywhere and then setting it on one row. After the
// transaction has begun, each failing path rolls back, so the earlier default survives a failure.
std::expected<void, DatabaseError> DatabaseManager::setDefaultCanvasBlueprint(const std::string& id) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) {
            reportNotOpen("set default blueprint", std::source_location::current());
            return std::unexpected(DatabaseError::noDatabase());
        }
        // IMMEDIATE asks for the write lock at once, so a busy database is noticed before any row
        // changes. If this fails there is no transaction to undo, which is why it returns without
        // a rollback.
        if (!Connection::execute(db, "BEGIN IMMEDIATE")) {
            SQLiteDiagnostics::report("begin default blueprint", std::nullopt, db);
            return executionFailure(db);
        }
        if (!Connection::execute(db, kClearDefaultCanvasSql))
            return failAndRollBack(db, "clear default blueprint", DatabaseError::Kind::executionFailed);
        {
            // The enclosing block destroys the statement before COMMIT runs, so the commit does
            // not meet one that is still open.
            Statement st(db, kSetDefaultCanvasSql);
            if (!st.ok()) return failAndRollBack(db, "set default blueprint", DatabaseError::Kind::prepareFailed);
            st.bindInt64(1, nowStoredMilliseconds());
            st.bindText(2, id);
            if (st.step() != SQLITE_DONE)
                return failAndRollBack(db, "set default blueprint", DatabaseError::Kind::executionFailed);
            // An unknown id finishes without an SQLite error but changes no row. Committing then
            // would leave no default at all, so the clearing is undone and updateFailed is
            // returned with an empty message.
            if (sqlite3_changes(db) < 1) {
                // Finalized by hand because the destructor would run only after the ROLLBACK
                // below.
                st.finalize();
                (void)Connection::execute(db, "ROLLBACK");
                return std::unexpected(DatabaseError{DatabaseError::Kind::updateFailed, {}});
            }
        }
        // A commit can itself fail, for instance when the database is busy, and then the
        // transaction stays open. Rolling back frees the connection for the next BEGIN.
        if (!Connection::execute(db, "COMMIT"))
            return failAndRollBack(db, "commit default blueprint", DatabaseError::Kind::executionFailed);
        return {};
    });
}

std::expected<void, DatabaseError> DatabaseManager::deleteCanvasBlueprint(const std::string& id) {
    return write(kDeleteBlueprintSql, "delete blueprint", [&](Statement& st) { st.bindText(1, id); });
}

// Stores the caller's id and returns it on success. The times in the passed category are ignored:
// creation and update both get the current time.
std::expected<std::string, DatabaseError> DatabaseManager::createCanvasCategory(const CanvasCategory& category) {
    if (!StorableValue::name(category.name)) return StorableValue::refused("create category", kUnstorableName);
    // Checked here because the column is bound as 32 bits and narrowed to 32 bits again on
    // reading.
    if (!fitsInt32(category.displayOrder)) return outOfRange();
    const int64_t now = nowStoredMilliseconds();
    auto written = write(kCreateCategorySql, "create category", [&](Statement& st) {
        st.bindText(1, category.id);
        st.bindText(2, category.blueprintId);
        st.bindText(3, category.name);
        st.bindText(4, category.color);
        st.bindInt32(5, category.displayOrder);
        st.bindInt64(6, now);
        st.bindInt64(7, now);
    });
    if (!written) return std::unexpected(written.error());
    return category.id;
}

// Returns one blueprint's categories in display order. An unknown blueprint id and a failed query
// both give an empty list.
std::vector<CanvasCategory> DatabaseManager::getCanvasCategories(const std::string& blueprintId) {
    return queue().sync([&] {
        std::vector<CanvasCategory> list;
        sqlite3* db = connection();
        if (db == nullptr) return list;
        Statement st(db, kListCategoriesSql);
        if (!st.ok()) return list;
        st.bindText(1, blueprintId);
        while (st.step() == SQLITE_ROW) {
            // Checks just the columns a category cannot do without. A NULL color is let through
            // and replaced by the default below.
            if (st.isNull(0) || st.isNull(1) || st.isNull(2)) continue;
            CanvasCategory c;
            c.id = st.text(0);
            c.blueprintId = st.text(1);
            c.name = st.text(2);
            c.color = st.isNull(3) ? std::string(kDefaultColor) : st.text(3);
            c.displayOrder = static_cast<int32_t>(st.int64(4));
            c.createdAt = dateFromStoredMilliseconds(st.int64(5));
            c.updatedAt = dateFromStoredMilliseconds(st.int64(6));
            list.push_back(std::move(c));
        }
        return list;
    });
}

// Overwrites name, color and order of the row with this id and renews its update time. The
// category's blueprintId and createdAt are not written, so changes to them are not stored.
std::expected<void, DatabaseError> DatabaseManager::saveCanvasCategory(const CanvasCategory& category) {
    if (!StorableValue::name(category.name)) return StorableValue::refused("save category", kUnstorableName);
    if (!fitsInt32(category.displayOrder)) return outOfRange();
    const int64_t now = nowStoredMilliseconds();
    return write(kSaveCategorySql, "save category", [&](Statement& st) {
        st.bindText(1, category.name);
        st.bindText(2, category.color);
        st.bindInt32(3, category.displayOrder);
        st.bindInt64(4, now);
        st.bindText(5, category.id);
    });
}

std::expected<void, DatabaseError> DatabaseManager::deleteCanvasCategory(const std::string& id) {
    return write(kDeleteCategorySql, "delete category", [&](Statement& st) { st.bindText(1, id); });
}

// The range check runs before the check of name and sizes, so a button failing both is answered
// with the out of range error. The id is the caller's and is returned unchanged.
std::expected<std::string, DatabaseError> DatabaseManager::createCanvasButton(const CanvasButton& button) {
    if (!fits(button)) return outOfRange();
    if (!storable(button)) return StorableValue::refused("create button", kUnstorableButton);
    const int64_t now = nowStoredMilliseconds();
    auto written = write(kCreateButtonSql, "create button", [&](Statement& st) {
        bindCanvasButton(button, st, true);
        // These two follow the 20 parameters bound above. A column added to the binder moves both
        // numbers.
        st.bindInt64(21, now);
        st.bindInt64(22, now);
    });
    if (!written) return std::unexpected(written.error());
    return button.id;
}

std::vector<CanvasButton> DatabaseManager::getCanvasButtons(const std::string& blueprintId) {
    return queue().sync([&] {
        std::vector<CanvasButton> list;
        sqlite3* db = connection();
        if (db == nullptr) return list;
        Statement st(db, kListButtonsSql);
        if (!st.ok()) return list;
        st.bindText(1, blueprintId);
        while (st.step() == SQLITE_ROW) {
            // canvasButton reads id and blueprint_id without a NULL test, so such rows are stopped
            // here.
            if (st.isNull(0) || st.isNull(1)) continue;
            if (auto button = canvasButton(st)) list.push_back(std::move(*button));
        }
        return list;
    });
}

// Saves a single button under the same checks as creation. The passed updatedAt is ignored in
// favor of the current time.
std::expected<void, DatabaseError> DatabaseManager::saveCanvasButton(const CanvasButton& button) {
    if (!fits(button)) return outOfRange();
    if (!storable(button)) return StorableValue::refused("save button", kUnstorableButton);
    const int64_t now = nowStoredMilliseconds();
    return write(kSaveButtonSql, "save button", [&](Statement& st) {
        bindCanvasButton(button, st, false);
        // Without identity the binder ends at 18, so the time is 19 and the id in the WHERE clause
        // is 20.
        st.bindInt64(19, now);
        st.bindText(20, button.id);
    });
}

// Saves a group of buttons as one change. The whole list is checked before the transaction opens,
// so a bad third button out of three means that not even the first is written. An empty list
// succeeds without touching the database.
std::expected<void, DatabaseError> DatabaseManager::updateCanvasButtons(const std::vector<CanvasButton>& buttons) {
    if (buttons.empty()) return {};
    for (const auto& button : buttons) {
        if (!fits(button)) return outOfRange();
        if (!storable(button)) return StorableValue::refused("save buttons", kUnstorableButton);
    }
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) {
            reportNotOpen("save buttons", std::source_location::current());
            return std::unexpected(DatabaseError::noDatabase());
        }
        // A plain BEGIN takes no write lock yet. A busy database can therefore show up at the
        // first UPDATE, where the loop's failure path rolls back.
        if (!Connection::execute(db, "BEGIN TRANSACTION")) {
            SQLiteDiagnostics::report("begin blueprint arrangement", std::nullopt, db);
            return executionFailure(db);
        }
        // One time for the whole group, so buttons saved together carry the same update time.
        const int64_t now = nowStoredMilliseconds();
        for (const auto& button : buttons) {
            // Prepared afresh for each button and destroyed at the end of each pass, so no binding
            // carries over and no statement is open at COMMIT.
            Statement st(db, kSaveButtonSql);
            if (!st.ok()) return failAndRollBack(db, "save buttons", DatabaseError::Kind::executionFailed);
            bindCanvasButton(button, st, false);
            st.bindInt64(19, now);
            st.bindText(20, button.id);
            if (st.step() != SQLITE_DONE) return failAndRollBack(db, "save buttons", DatabaseError::Kind::executionFailed);
        }
        // Until this succeeds none of the updates is permanent. A failed commit is rolled back so
        // that the connection is not left inside a transaction.
        if (!Connection::execute(db, "COMMIT"))
            return failAndRollBack(db, "commit blueprint arrangement", DatabaseError::Kind::executionFailed);
        return {};
    });
}

// Needs no transaction of its own, since SQLite applies a single DELETE entirely or not at all.
std::expected<void, DatabaseError> DatabaseManager::deleteCanvasButton(const std::string& id) {
    return write(kDeleteButtonSql, "delete button", [&](Statement& st) { st.bindText(1, id); });
}

} // namespace vantorel
