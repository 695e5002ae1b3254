/*
 * Stores the slides and videos placed in a playlist as rows of playlist_custom_items, and numbers
 * them in one sequence with the playlist's clips, whose positions sit in playlist_clip_overrides.
 * The SQL runs inside queue().sync or transaction(), on a Statement that lives only for that call.
 * Media paths are put into their column form before a write and resolved again by itemFromRow on
 * reading. To append an entry, a caller asks nextPlaylistItemDisplayOrder for a number and passes
 * it to addPlaylistCustomItem. Writers hand failures back as DatabaseError, while the two readers
 * fall back to an empty list or 0.
 */
#include <sqlite3.h>

#include "database/BundleMediaPath.h"
#include "database/ConsoleLine.h"
#include "database/DatabaseManager.h"
#include "database/SQLiteDiagnostics.h"
#include "database/StorageFailure.h"
#include "database/StoredTime.h"
#include "support/DiagnosticEvent.h"
#include "support/Uuid.h"

namespace vantorel {

namespace {

// insertItem binds by position, so the column list, the thirteen placeholders and its bind calls
// have to change together.
constexpr std::string_view kInsertPlaylistCustomItemsSql =
    "INSERT INTO playlist_custom_items ( id, playlist_id, item_type, title, notes, media_path, "
    "media_thumbnail_path, duration_seconds, display_order, created_at, modified_at, trim_start_ms, trim_end_ms ) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// itemFromRow reads these columns by zero-based index. A column inserted in the middle shifts the
// later indexes there; one added at the end does not.
constexpr std::string_view kListPlaylistCustomItemsSql =
    "SELECT id, playlist_id, item_type, title, notes, media_path, media_thumbnail_path, duration_seconds, "
    "display_order, created_at, modified_at, trim_start_ms, trim_end_ms FROM playlist_custom_items "
    "WHERE playlist_id = ? ORDER BY display_order ASC";
constexpr std::string_view kTrimSql =
    "UPDATE playlist_custom_items SET trim_start_ms = ?, trim_end_ms = ?, modified_at = ? WHERE id = ?";
constexpr std::string_view kDeletePlaylistCustomItemsSql = "DELETE FROM playlist_custom_items WHERE id = ?";
// Takes the highest position over both tables, because clips and custom items share one sequence.
// MAX over no rows still yields one row, holding NULL, which the caller has to tell apart from a
// real 0.
constexpr std::string_view kNextOrderSql =
    "SELECT MAX(display_order) FROM ( SELECT display_order FROM playlist_clip_overrides WHERE playlist_id = ? "
    "UNION ALL SELECT display_order FROM playlist_custom_items WHERE playlist_id = ? )";
// The conflict clause needs a unique index on (playlist_id, clip_id). When the pair already has a
// row, its id and created_at stay and only the position and the modification time are replaced.
constexpr std::string_view kClipOrderSql =
    "INSERT INTO playlist_clip_overrides (id, playlist_id, clip_id, display_order, created_at, modified_at) "
    "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT(playlist_id, clip_id) DO UPDATE SET "
    "display_order = excluded.display_order, modified_at = excluded.modified_at";
constexpr std::string_view kCustomOrderSql =
    "UPDATE playlist_custom_items SET display_order = ?, modified_at = ? WHERE id = ?";
constexpr std::string_view kOrderOperation = "playlist order renumbering";

std::unexpected<DatabaseError> outsideMediaFolder() {
    return std::unexpected(DatabaseError::executionFailed("media path outside the bundle's media folder"));
}

std::unexpected<DatabaseError> orderOutOfRange() {
    return std::unexpected(DatabaseError::executionFailed("display order out of range"));
}

// The column form of a media path: relative inside the media folder, else absolute. Absent when
// the text may not be stored (a relative text outside the media folder).
std::optional<std::string> storedMedia(const std::string& path, const std::string& databasePath) {
    std::string stored = BundleMediaPath::stored(path, databasePath);
    if (!BundleMediaPath::isStorable(stored)) return std::nullopt;
    return stored;
}

// Both paths of an item in their column form; false when one of them may not be stored.
bool storedForms(std::optional<std::string>& media, std::optional<std::string>& thumbnail,
                 const std::string& databasePath) {
    // Works in place and stops at the first refused path, so on false the media path may already
    // be in column form while the thumbnail is not. Callers therefore pass copies and drop them on
    // failure. An absent path stays absent and counts as storable.
    for (auto* path : {&media, &thumbnail}) {
        if (!*path) continue;
        auto stored = storedMedia(**path, databasePath);
        if (!stored) return false;
        *path = std::move(stored);
    }
    return true;
}

// The failure report of the renumbering transaction: logged with advice, the message returned.
std::unexpected<DatabaseError> fail(std::string_view operation, sqlite3* db,
                                    std::source_location where = std::source_location::current()) {
    // The default argument is evaluated at the call, so the log names the line that failed and not
    // this helper. The Statement of the caller is still alive here, so the connection's error is
    // read before that statement is cleaned up.
    SQLiteDiagnostics::report(operation, std::nullopt, db, where);
    return executionFailure(db);
}

// Expects a statement prepared from kListPlaylistCustomItemsSql and standing on a row. The
// database path is passed in because relative media paths are resolved against it.
PlaylistCustomItem itemFromRow(const Statement& st, const std::string& databasePath) {
    PlaylistCustomItem item;
    item.id = st.text(0);
    item.playlistId = st.text(1);
    // Text other than "video" reads as a slide, so an unknown type does not make the row fail.
    item.itemType = st.text(2) == "video" ? PlaylistItemType::video : PlaylistItemType::slide;
    item.title = st.text(3);
    item.notes = st.optionalText(4);
    // A stored text that climbs out of the media folder reads as no media.
    if (const auto media = st.optionalText(5)) item.mediaPath = BundleMediaPath::resolve(*media, databasePath);
    if (const auto thumb = st.optionalText(6)) item.mediaThumbnailPath = BundleMediaPath::resolve(*thumb, databasePath);
    item.durationSeconds = st.real(7);
    // Narrowing loses nothing for rows written here, since the writers refuse positions outside 32
    // bits.
    item.displayOrder = static_cast<int32_t>(st.int64(8));
    item.createdAt = dateFromStoredMilliseconds(st.int64(9));
    if (const auto modified = st.optionalInt64(10)) item.modifiedAt = dateFromStoredMilliseconds(*modified);
    item.trimStartMs = st.optionalInt64(11);
    item.trimEndMs = st.optionalInt64(12);
    return item;
}

// Inserts the item with the paths as given (already in column form).
std::expected<void, DatabaseError> insertItem(sqlite3* db, const PlaylistCustomItem& item) {
    // Runs on the queue, called by both addPlaylistCustomItem overloads after they have converted
    // the paths.
    if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
    // Has to come before the bind below, which takes the position as a 32-bit integer.
    if (!fitsInt32(item.displayOrder)) return orderOutOfRange();
    Statement st(db, kInsertPlaylistCustomItemsSql);
    if (!st.ok()) return prepareFailure(db);
    st.bindText(1, item.id);
    st.bindText(2, item.playlistId);
    st.bindText(3, toString(item.itemType));
    st.bindText(4, item.title);
    st.bindText(5, item.notes);
    st.bindText(6, item.mediaPath);
    st.bindText(7, item.mediaThumbnailPath);
    st.bindDouble(8, item.durationSeconds);
    st.bindInt32(9, item.displayOrder);
    st.bindInt64(10, item.createdAt.unixMilliseconds());
    if (item.modifiedAt) st.bindInt64(11, item.modifiedAt->unixMilliseconds());
    else st.bindNull(11);
    st.bindInt64(12, item.trimStartMs);
    st.bindInt64(13, item.trimEndMs);
    // An INSERT returns no rows, so SQLITE_DONE is its one successful result; a constraint
    // violation ends up here too.
    if (st.step() != SQLITE_DONE) return executionFailure(db);
    return {};
}

} // namespace

std::expected<PlaylistCustomItem, DatabaseError> DatabaseManager::addPlaylistCustomItem(
    const std::string& playlistId, PlaylistItemType itemType, const std::string& title,
    const std::optional<std::string>& notes, const std::optional<std::string>& mediaPath,
    const std::optional<std::string>& thumbnailPath, double durationSeconds, int64_t displayOrder,
    std::optional<int64_t> trimStartMs, std::optional<int64_t> trimEndMs) {
    PlaylistCustomItem item;
    // The id and the creation time are made here and not by the database, so the complete item can
    // be returned without reading the row back.
    item.id = newUuidString();
    item.playlistId = playlistId;
    item.itemType = itemType;
    item.title = title;
    item.notes = notes;
    item.mediaPath = mediaPath;
    item.mediaThumbnailPath = thumbnailPath;
    item.durationSeconds = durationSeconds;
    item.displayOrder = displayOrder;
    item.trimStartMs = trimStartMs;
    item.trimEndMs = trimEndMs;
    // Built from whole stored milliseconds, so the returned time equals the one a later read
    // gives.
    item.createdAt = dateFromStoredMilliseconds(nowStoredMilliseconds());
    return queue().sync([&]() -> std::expected<PlaylistCustomItem, DatabaseError> {
        // Only this copy gets the column form of the paths. The item returned on success keeps the
        // paths as the caller gave them.
        PlaylistCustomItem row = item;
        if (!storedForms(row.mediaPath, row.mediaThumbnailPath, databasePath())) return outsideMediaFolder();
        if (auto inserted = insertItem(connection(), row); !inserted) return std::unexpected(inserted.error());
        return item;
    });
}

// Takes a finished item, for example one copied from elsewhere: its id, position and both times
// are written as they stand, and no new id is made.
std::expected<void, DatabaseError> DatabaseManager::addPlaylistCustomItem(const PlaylistCustomItem& item) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        PlaylistCustomItem row = item;
        if (!storedForms(row.mediaPath, row.mediaThumbnailPath, databasePath())) return outsideMediaFolder();
        return insertItem(connection(), row);
    });
}

// An empty list means either that the playlist has no custom items or that the database could not
// be queried; callers cannot tell the two apart.
std::vector<PlaylistCustomItem> DatabaseManager::getPlaylistCustomItems(const std::string& playlistId) {
    return queue().sync([&] {
        std::vector<PlaylistCustomItem> items;
        sqlite3* db = connection();
        if (db == nullptr) return items;
        Statement st(db, kListPlaylistCustomItemsSql);
        if (!st.ok()) return items;
        st.bindText(1, playlistId);
        // Fetched once before the loop, as the rows share the same base path.
        const std::string path = databasePath();
        while (st.step() == SQLITE_ROW) items.push_back(itemFromRow(st, path));
        return items;
    });
}

std::expected<void, DatabaseError> DatabaseManager::setCustomItemTrim(const std::string& itemId,
                                                                      std::optional<int64_t> trimStartMs,
                                                                      std::optional<int64_t> trimEndMs) {
    // Both bounds are written on each call, so a caller changing only one has to pass the current
    // value of the other. An unknown id matches no row and still counts as success.
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        Statement st(db, kTrimSql);
        if (!st.ok()) return prepareFailure(db);
        st.bindInt64(1, trimStartMs);
        st.bindInt64(2, trimEndMs);
        st.bindInt64(3, nowStoredMilliseconds());
        st.bindText(4, itemId);
        if (st.step() != SQLITE_DONE) return executionFailure(db);
        return {};
    });
}

std::expected<void, DatabaseError> DatabaseManager::updatePlaylistCustomItem(
    const std::string& id, const std::optional<std::string>& title, const std::optional<std::string>& notes,
    const std::optional<std::string>& mediaPath, const std::optional<std::string>& thumbnailPath,
    std::optional<double> durationSeconds, std::optional<int64_t> displayOrder) {
    // Checked before the queue is entered, so a bad position is refused before any other work is
    // done.
    if (displayOrder && !fitsInt32(*displayOrder)) return orderOutOfRange();
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        // An absent argument means "leave this column alone", so this method cannot empty a
        // column. Removing the media is the task of clearPlaylistCustomItemMedia.
        std::optional<std::string> media = mediaPath;
        std::optional<std::string> thumbnail = thumbnailPath;
        if (!storedForms(media, thumbnail, databasePath())) return outsideMediaFolder();

        // Only fixed fragments enter the text; each value is bound in fragment order.
        std::string sql = "UPDATE playlist_custom_items SET ";
        // Holds one binder per fragment, in the same order. With a title and a position given, the
        // text becomes "SET title = ?, display_order = ?, modified_at = ? WHERE id = ?"; the
        // binders get indexes 1, 2 and 3, and the id gets 4.
        std::vector<std::function<void(Statement&, int)>> binds;
        auto add = [&](std::string_view fragment, std::function<void(Statement&, int)> bind) {
            if (!binds.empty()) sql += ", ";
            sql += fragment;
            binds.push_back(std::move(bind));
        };
        // The binders capture by reference and run further down in this same call, while the
        // arguments and the local path copies still exist. They must not be kept beyond it.
        if (title) add("title = ?", [&](Statement& st, int i) { st.bindText(i, *title); });
        if (notes) add("notes = ?", [&](Statement& st, int i) { st.bindText(i, *notes); });
        if (media) add("media_path = ?", [&](Statement& st, int i) { st.bindText(i, *media); });
        if (thumbnail) add("media_thumbnail_path = ?", [&](Statement& st, int i) { st.bindText(i, *thumbnail); });
        if (durationSeconds)
            add("duration_seconds = ?", [&](Statement& st, int i) { st.bindDouble(i, *durationSeconds); });
        if (displayOrder) add("display_order = ?", [&](Statement& st, int i) { st.bindInt32(i, *displayOrder); });
        // Tested before modified_at is added: with nothing to change the call succeeds without
        // touching the row, and its modification time stays.
        if (binds.empty()) return {};
        const int64_t stamp = nowStoredMilliseconds();
        add("modified_at = ?", [&](Statement& st, int i) { st.bindInt64(i, stamp); });
        sql += " WHERE id = ?";

        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        Statement st(db, sql);
        if (!st.ok()) return prepareFailure(db);
        // SQLite numbers parameters from 1. After the loop, index is one past the last binder,
        // which is the place of the id in the WHERE clause.
        int index = 1;
        for (const auto& bind : binds) bind(st, index++);
        st.bindText(index, id);
        if (st.step() != SQLITE_DONE) return executionFailure(db);
        printConsoleLine("✅ Updated playlist custom item: " + id);
        return {};
    });
}

// Empties the two path columns and touches nothing on disk. It exists apart from
// updatePlaylistCustomItem because an absent path there means "unchanged".
std::expected<void, DatabaseError> DatabaseManager::clearPlaylistCustomItemMedia(const std::string& id) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        Statement st(db, "UPDATE playlist_custom_items SET media_path = NULL, media_thumbnail_path = NULL, "
                         "modified_at = ? WHERE id = ?");
        if (!st.ok()) return prepareFailure(db);
        st.bindInt64(1, nowStoredMilliseconds());
        st.bindText(2, id);
        if (st.step() != SQLITE_DONE) return executionFailure(db);
        return {};
    });
}

// The remaining entries keep their positions, so a gap can stay behind. That does no harm to
// appending, which counts from the highest position and not from the number of entries. Deleting
// an unknown id succeeds.
std::expected<void, DatabaseError> DatabaseManager::deletePlaylistCustomItem(const std::string& id) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        Statement st(db, kDeletePlaylistCustomItemsSql);
        if (!st.ok()) return prepareFailure(db);
        st.bindText(1, id);
        if (st.step() != SQLITE_DONE) return executionFailure(db);
        printConsoleLine("✅ Deleted playlist custom item: " + id);
        return {};
    });
}

// Reserves nothing: two calls without an insert between them return the same number. A clip counts
// only once it has a row in playlist_clip_overrides.
int64_t DatabaseManager::nextPlaylistItemDisplayOrder(const std::string& playlistId) {
    return queue().sync([&]() -> int64_t {
        sqlite3* db = connection();
        if (db == nullptr) return 0;
        Statement st(db, kNextOrderSql);
        if (!st.ok()) return 0;
        st.bindText(1, playlistId);
        st.bindText(2, playlistId);
        // A playlist without positions gives NULL and starts at 0. A failed query gives 0 as well.
        if (st.step() != SQLITE_ROW || st.isNull(0)) return 0;
        // Widened before the addition so that it cannot overflow: a highest position of 4 gives 5,
        // and 2147483647 gives 2147483648, which insertItem then refuses as out of range.
        return static_cast<int64_t>(static_cast<int32_t>(st.int64(0))) + 1;
    });
}

std::expected<void, DatabaseError>
DatabaseManager::updatePlaylistItemOrders(const std::string& playlistId,
                                          const std::vector<std::pair<std::string, int64_t>>& clipOrders,
                                          const std::vector<std::pair<std::string, int64_t>>& customOrders) {
    // Both lists are checked before the transaction starts, so one bad position means that nothing
    // is written. The loop goes over pointers to avoid copying the vectors.
    for (const auto& orders : {&clipOrders, &customOrders})
        for (const auto& [id, order] : *orders)
            if (!fitsInt32(order)) return orderOutOfRange();
    // Taken once, so the rows of one renumbering carry the same modification time.
    const int64_t stamp = nowStoredMilliseconds();
    auto stored = transaction(kOrderOperation, [&](sqlite3* db) -> std::expected<void, DatabaseError> {
        // A clip may have no override row yet, so its position is written with an upsert. The
        // first failure ends the body and becomes the result of the transaction.
        for (const auto& [clipId, order] : clipOrders) {
            Statement st(db, kClipOrderSql);
            if (!st.ok()) return fail("prepare playlist clip order update", db);
            st.bindText(1, newUuidString()); // used only when the entry has no row yet
            st.bindText(2, playlistId);
            st.bindText(3, clipId);
            st.bindInt32(4, order);
            st.bindInt64(5, stamp);
            st.bindInt64(6, stamp);
            if (st.step() != SQLITE_DONE) return fail("save playlist clip order", db);
        }
        // Custom items already have their own row, so a plain UPDATE is enough; an id without a
        // row changes nothing and is not an error.
        for (const auto& [itemId, order] : customOrders) {
            Statement st(db, kCustomOrderSql);
            if (!st.ok()) return fail("prepare playlist slide order update", db);
            st.bindInt32(1, order);
            st.bindInt64(2, stamp);
            st.bindText(3, itemId);
            if (st.step() != SQLITE_DONE) return fail("save playlist slide order", db);
        }
        return {};
    });
    // Logged only after transaction() has returned success, not when the last row was written.
    if (stored) CoreDiagnostics::database(DiagnosticSeverity::success, "Updated playlist item orders for " + playlistId);
    return stored;
}

} // namespace vantorel
