/*
 * Saves and loads a project's drawings, passing between JSON dictionaries and rows of the
 * annotations table. A save first converts each dictionary to typed column values, then, in one
 * turn on the database queue, drops drawings whose video is gone and tries to change only the rows
 * that differ. If the stored order does not fit the new list, it deletes the project's rows and
 * inserts them all again. Stacking order is not a column: it lives in rowid order, which both save
 * paths maintain and the load sorts by. Parameter and column positions are shared by several
 * statements and must change together.
 */
#include <cmath>
#include <optional>
#include <string_view>
#include <unordered_map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "database/AnnotationRowsLoad.h"
#include "database/ConsoleLine.h"
#include "database/DatabaseDiagnostics.h"
#include "database/DatabaseManager.h"
#include "database/StorageFailure.h"
#include "database/StorageLog.h"

namespace vantorel {

namespace {

using nlohmann::json;

// A value is used only when it has exactly the expected type.
const json* member(const json& row, const char* key) {
    // For a JSON value that is not an object, `find` returns `end()`, so a malformed row reads as
    // one with no keys.
    const auto found = row.find(key);
    return found == row.end() ? nullptr : &*found;
}

// The column values one row dictionary is stored with (none: NULL). A value is used only when it
// has exactly the expected type.
struct BoundAnnotation {
    // Fields without a value are stored as NULL; those further down start with a default, so they
    // always have something to store.
    std::optional<std::string> id, videoId, angleId, type, data;
    std::optional<int64_t> startTimeMs, endTimeMs;
    std::string color = "#FFFFFF";
    double strokeWidth = 2.0;
    double opacity = 1.0;
    bool isVisible = true;
    bool isLocked = false;

    // Every NOT NULL column has its value (else only the full rewrite reports the failure).
    bool complete() const { return id && angleId && type && data && startTimeMs && endTimeMs; }
};

std::optional<std::string> textKey(const json& row, const char* key) {
    if (const json* value = member(row, key); value && value->is_string()) return value->get<std::string>();
    return std::nullopt;
}

std::optional<int64_t> integerKey(const json& row, const char* key) {
    // Accepts signed and unsigned JSON integers. A time written as 1500.0 is a float to the
    // library and counts as missing.
    if (const json* value = member(row, key); value && value->is_number_integer()) return value->get<int64_t>();
    return std::nullopt;
}

double doubleKey(const json& row, const char* key, double fallback) {
    const json* value = member(row, key);
    // Only JSON floats count: an opacity of 0.5 is used, while an integer 1 gives the fallback.
    // Loaded rows carry these values as doubles, so they pass this test when saved again.
    return value && value->is_number_float() ? value->get<double>() : fallback;
}

bool flagKey(const json& row, const char* key, bool fallback) {
    const json* value = member(row, key);
    return value && value->is_boolean() ? value->get<bool>() : fallback;
}

// Never fails: a missing key, a JSON null and a value of the wrong type all leave the field at its
// empty or default state. Whether the row can be stored is decided later, by `complete()` or by
// the insert itself.
BoundAnnotation bound(const json& row) {
    BoundAnnotation b;
    b.id = textKey(row, "id");
    b.videoId = textKey(row, "videoId");
    b.angleId = textKey(row, "angleId");
    b.type = textKey(row, "type");
    b.data = textKey(row, "data");
    b.startTimeMs = integerKey(row, "startTimeMs");
    b.endTimeMs = integerKey(row, "endTimeMs");
    if (auto color = textKey(row, "color")) b.color = std::move(*color);
    b.strokeWidth = doubleKey(row, "strokeWidth", 2.0);
    b.opacity = doubleKey(row, "opacity", 1.0);
    // A drawing saved without the flag is shown, as the column's own default says; storing NULL
    // made it load invisible and vanish.
    b.isVisible = flagKey(row, "isVisible", true);
    b.isLocked = flagKey(row, "isLocked", false);
    return b;
}

// Binds the row's columns from `first` on: video, angle, type, data, start, end, colour, width,
// opacity, visible, locked.
void bindColumns(Statement& st, int first, const BoundAnnotation& b) {
    // Uses eleven consecutive parameters. The insert passes 3, filling 3 to 13 between the two ids
    // and the two timestamps; the update passes 1, filling 1 to 11 before the rowid at 12. Adding
    // a column here shifts the fixed numbers in both.
    st.bindText(first, b.videoId);
    st.bindText(first + 1, b.angleId);
    st.bindText(first + 2, b.type);
    st.bindText(first + 3, b.data);
    st.bindInt64(first + 4, b.startTimeMs);
    st.bindInt64(first + 5, b.endTimeMs);
    st.bindText(first + 6, b.color);
    st.bindDouble(first + 7, b.strokeWidth);
    st.bindDouble(first + 8, b.opacity);
    st.bindFlag(first + 9, b.isVisible);
    st.bindFlag(first + 10, b.isLocked);
}

int64_t saveSeconds() { return static_cast<int64_t>(std::floor(Date::now().unixSeconds())); }

// Checks the storage class first, because SQLite would otherwise convert a number to text and let
// it pass as equal.
std::optional<std::string> storedText(const Statement& st, int column) {
    if (sqlite3_column_type(st.handle(), column) != SQLITE_TEXT) return std::nullopt;
    return std::string(st.textView(column));
}

// Whether the stored columns (from `first` on, in `bindColumns`' order) already hold the row.
bool holds(const Statement& st, int first, const BoundAnnotation& b) {
    // The storage class must match as well as the value, so a column holding the right number in
    // another class counts as changed and is rewritten.
    const auto integer = [&](int column, std::optional<int64_t> value) {
        return sqlite3_column_type(st.handle(), column) == SQLITE_INTEGER && value && st.int64(column) == *value;
    };
    const auto real = [&](int column, double value) {
        return sqlite3_column_type(st.handle(), column) == SQLITE_FLOAT && st.real(column) == value;
    };
    // A NULL column and a field without a value are both empty optionals and compare equal, so a
    // drawing with no video is not rewritten on every save.
    return storedText(st, first) == b.videoId && storedText(st, first + 1) == b.angleId &&
           storedText(st, first + 2) == b.type && storedText(st, first + 3) == b.data &&
           integer(first + 4, b.startTimeMs) && integer(first + 5, b.endTimeMs) &&
           storedText(st, first + 6) == std::optional<std::string>(b.color) && real(first + 7, b.strokeWidth) &&
           real(first + 8, b.opacity) && integer(first + 9, b.isVisible ? 1 : 0) &&
           integer(first + 10, b.isLocked ? 1 : 0);
}

// Also used when an update or the time stamp fails, so a failed save reads the same whichever path
// it took.
constexpr std::string_view kInsertFailed = "Failed to insert annotation: ";

// Fifteen parameters: 1 and 2 are the drawing and project ids, 3 to 13 come from `bindColumns`,
// and 14 and 15 are the timestamps. Both save paths use this text.
constexpr const char* kInsertAnnotation =
    "INSERT INTO annotations (annotation_id, project_id, video_id, angle_id, annotation_type, "
    "annotation_data, start_time_ms, end_time_ms, color, stroke_width, opacity, is_visible, "
    "is_locked, created_at, modified_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// The project's rows replaced by `rows`: the stored rows deleted, one row inserted per dictionary.
std::expected<void, DatabaseError> rewriteAnnotations(sqlite3* c, const std::vector<BoundAnnotation>& rows,
                                                      const std::string& projectId) {
    Statement clear(c, "DELETE FROM annotations WHERE project_id = ?");
    if (!clear.ok()) return std::unexpected(DatabaseError::prepareFailed("Failed to prepare delete statement"));
    clear.bindText(1, projectId);
    if (clear.step() != SQLITE_DONE)
        return std::unexpected(DatabaseError::executionFailed("Failed to delete old annotations"));
    Statement insert(c, kInsertAnnotation);
    if (!insert.ok())
        return prepareFailure(c, "Failed to prepare insert statement: ");
    for (const auto& row : rows) {
        insert.reset();
        // SQLite's reset keeps earlier bindings, so they are cleared to keep one row's values from
        // reaching the next.
        insert.clearBindings();
        insert.bindText(1, row.id);
        insert.bindText(2, projectId);
        bindColumns(insert, 3, row);
        const int64_t now = saveSeconds();
        insert.bindInt64(14, now);
        insert.bindInt64(15, now);
        if (insert.step() != SQLITE_DONE) return executionFailure(c, kInsertFailed);
    }
    return {};
}

// The same end state written in place, when the stored rows that stay keep their order and the
// new ones come after them: rows that left are deleted, changed rows updated, new rows appended,
// and every row stamped with the save's time. Untouched rows and their index entries are not
// rewritten, which is most of a save's cost. None (nothing written) when the rows do not fit.
std::optional<std::expected<void, DatabaseError>> updateAnnotationsInPlace(sqlite3* c,
                                                                          const std::vector<BoundAnnotation>& rows,
                                                                          const std::string& projectId) {
    // Maps each id to its position in `rows`. The keys are views into the strings of `rows`, which
    // must stay unchanged while the map is used. An incomplete row or a repeated id ends the
    // attempt here, before anything is read or written.
    std::unordered_map<std::string_view, size_t> listed;
    listed.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].complete() || !listed.emplace(*rows[i].id, i).second) return std::nullopt;

    Statement stored(c, "SELECT rowid, annotation_id, video_id, angle_id, annotation_type, annotation_data, "
                        "start_time_ms, end_time_ms, color, stroke_width, opacity, is_visible, is_locked "
                        "FROM annotations WHERE project_id = ? ORDER BY rowid");
    if (!stored.ok()) return std::nullopt;
    stored.bindText(1, projectId);
    // Changes are only collected during the scan. Nothing is written until the whole order has
    // been checked, so returning nullopt always leaves the table as it was.
    std::vector<int64_t> leaving;
    std::vector<std::pair<int64_t, size_t>> changed; // rowid, row
    size_t kept = 0;                                  // rows [0, kept) are stored, in this order
    int step = SQLITE_ROW;
    while ((step = stored.step()) == SQLITE_ROW) {
        const int64_t rowid = stored.int64(0);
        const auto found = sqlite3_column_type(stored.handle(), 1) == SQLITE_TEXT
                               ? listed.find(stored.textView(1))
                               : listed.end();
        if (found == listed.end()) {
            leaving.push_back(rowid);
            continue;
        }
        // Stored rows that stay must appear at positions 0, 1, 2 and so on. With A, B, C stored
        // and A, C, D to save, B leaves, A matches 0, C matches 1, and D is appended from `kept` =
        // 2. Saving C, A instead finds A at position 1 while `kept` is 0, so the full rewrite
        // takes over. A new drawing placed before a stored one does the same.
        if (found->second != kept) return std::nullopt; // the order changed
        if (!holds(stored, 2, rows[kept])) changed.emplace_back(rowid, kept);
        ++kept;
    }
    // A scan that broke off has not seen every row, so its lists cannot be used.
    if (step != SQLITE_DONE) return std::nullopt;
    // Ends the read before the same table is modified.
    stored.finalize();

    // From here on, failures are returned as errors and not as nullopt: rows may already have
    // changed, and nullopt would tell the caller that nothing was written.
    if (!leaving.empty()) {
        Statement remove(c, "DELETE FROM annotations WHERE rowid = ?");
        if (!remove.ok()) return std::unexpected(DatabaseError::prepareFailed("Failed to prepare delete statement"));
        for (const int64_t rowid : leaving) {
            remove.reset();
            remove.bindInt64(1, rowid);
            if (remove.step() != SQLITE_DONE)
                return std::unexpected(DatabaseError::executionFailed("Failed to delete old annotations"));
        }
    }
    // Read once, so kept and appended rows get the same second. Loading sorts by `created_at`
    // before rowid, and equal times leave the order to rowid.
    const int64_t now = saveSeconds();
    if (!changed.empty()) {
        Statement update(c, "UPDATE annotations SET video_id = ?, angle_id = ?, annotation_type = ?, "
                            "annotation_data = ?, start_time_ms = ?, end_time_ms = ?, color = ?, stroke_width = ?, "
                            "opacity = ?, is_visible = ?, is_locked = ? WHERE rowid = ?");
        if (!update.ok())
            return prepareFailure(c, "Failed to prepare insert statement: ");
        for (const auto& [rowid, index] : changed) {
            update.reset();
            update.clearBindings();
            bindColumns(update, 1, rows[index]);
            update.bindInt64(12, rowid);
            if (update.step() != SQLITE_DONE) return executionFailure(c, kInsertFailed);
        }
    }
    // Covers every row of the project, which at this point means just the kept ones: the leaving
    // rows are deleted and the new ones not yet inserted. Without it, kept rows would retain the
    // time of an earlier save.
    if (kept > 0) {
        Statement stamp(c, "UPDATE annotations SET created_at = ?, modified_at = ? WHERE project_id = ?");
        if (!stamp.ok())
            return prepareFailure(c, "Failed to prepare insert statement: ");
        stamp.bindInt64(1, now);
        stamp.bindInt64(2, now);
        stamp.bindText(3, projectId);
        if (stamp.step() != SQLITE_DONE) return executionFailure(c, kInsertFailed);
    }
    if (kept < rows.size()) {
        Statement insert(c, kInsertAnnotation);
        if (!insert.ok())
            return prepareFailure(c, "Failed to prepare insert statement: ");
        // Rows from `kept` on had no stored counterpart. SQLite normally gives a new row a rowid
        // above the largest in the table, so inserting them in list order puts them after the kept
        // rows.
        for (size_t i = kept; i < rows.size(); ++i) {
            insert.reset();
            insert.clearBindings();
            insert.bindText(1, rows[i].id);
            insert.bindText(2, projectId);
            bindColumns(insert, 3, rows[i]);
            insert.bindInt64(14, now);
            insert.bindInt64(15, now);
            if (insert.step() != SQLITE_DONE) return executionFailure(c, kInsertFailed);
        }
    }
    return std::expected<void, DatabaseError>{};
}

// The rows without those that name a video the analysis no longer has. Such a drawing went with
// its video (the table deletes a video's drawings with it); written back, it would fail the
// insert and, with it, the save of every other drawing.
std::expected<std::vector<BoundAnnotation>, DatabaseError> withStoredVideos(sqlite3* c,
                                                                          std::vector<BoundAnnotation> rows) {
    Statement lookup(c, "SELECT 1 FROM videos WHERE video_id = ?");
    if (!lookup.ok()) return prepareFailure(c, "Failed to prepare insert statement: ");
    std::unordered_map<std::string, bool> stored;
    const auto isStored = [&](const std::string& videoId) {
        // `try_emplace` inserts only for an id not seen before, so each video is queried once
        // however many drawings name it.
        const auto [known, inserted] = stored.try_emplace(videoId, false);
        if (inserted) {
            // SQLite rejects a bind on a statement that has been stepped and not reset.
            lookup.reset();
            lookup.bindText(1, videoId);
            known->second = lookup.step() == SQLITE_ROW;
        }
        return known->second;
    };
    const auto before = rows.size();
    // Drawings without a video id are kept, as they refer to no video that could be missing.
    std::erase_if(rows, [&](const BoundAnnotation& row) { return row.videoId && !isStored(*row.videoId); });
    if (rows.size() < before)
        CoreDiagnostics::database(DiagnosticSeverity::warning,
                                  fmt::format("save annotations: left out {} drawings of videos no longer in the "
                                              "analysis",
                                              before - rows.size()));
    return rows;
}

void putText(json& row, const char* key, const Statement& st, int column) {
    // A NULL column leaves the key out instead of storing a JSON null. When the row is saved
    // again, a missing "videoId" becomes NULL once more, while a missing "color" takes the white
    // default.
    if (!st.isNull(column)) row[key] = st.text(column);
}

} // namespace

std::expected<void, DatabaseError> DatabaseManager::saveAnnotations(const std::vector<nlohmann::json>& rows,
                                                                    const std::string& projectId) {
    std::vector<BoundAnnotation> boundRows;
    boundRows.reserve(rows.size());
    // Converted before entering the queue, so the JSON work does not take up the queue's turn.
    for (const auto& row : rows) boundRows.push_back(bound(row));
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        return inTransaction(db, "save annotations", [&](sqlite3* c) -> std::expected<void, DatabaseError> {
            // Filtering has to come before either write path. A dropped drawing is then absent
            // from the list, so any row still stored for it is deleted as well.
            auto kept = withStoredVideos(c, std::move(boundRows));
            if (!kept) return std::unexpected(kept.error());
            // An engaged result is final, even when it holds an error; only nullopt leads to the
            // full rewrite.
            if (auto inPlace = updateAnnotationsInPlace(c, *kept, projectId)) return std::move(*inPlace);
            return rewriteAnnotations(c, *kept, projectId);
        });
    });
}

// A failed load and a project without drawings both come back as an empty list. Saving an empty
// list deletes all the project's drawings, so a caller that writes its result back should use
// `loadAnnotationsChecked` to tell the two apart.
std::vector<nlohmann::json> DatabaseManager::loadAnnotations(const std::string& projectId) {
    auto rows = loadAnnotationsChecked(*this, projectId);
    return rows ? std::move(*rows) : std::vector<nlohmann::json>{};
}

std::expected<std::vector<nlohmann::json>, DatabaseError> loadAnnotationsChecked(DatabaseManager& database,
                                                                                const std::string& projectId) {
    return DatabaseManager::queue().sync([&]() -> std::expected<std::vector<json>, DatabaseError> {
        sqlite3* db = database.connection();
        if (db == nullptr) {
            logStorageError("DatabaseManager.loadAnnotations: No database connection");
            return std::unexpected(DatabaseError::noDatabase());
        }
        // A database without the table yields an empty list and a warning, not an error. Checking
        // first keeps that case apart from a query that fails to prepare for another reason.
        Statement check(db, "SELECT name FROM sqlite_master WHERE type='table' AND name='annotations';");
        if (!check.ok())
            return prepareFailure(db);
        if (check.step() != SQLITE_ROW) {
            CoreDiagnostics::database(DiagnosticSeverity::warning,
                                      "DatabaseManager.loadAnnotations: Annotations table doesn't exist yet");
            return std::vector<json>{};
        }
        // Every save stamps all rows with the same second, so the insertion order (rowid) is what
        // keeps the saved stacking order.
        Statement st(db, "SELECT annotation_id, video_id, angle_id, annotation_type, annotation_data, start_time_ms, "
                         "end_time_ms, color, stroke_width, opacity, is_visible, is_locked, created_at "
                         "FROM annotations WHERE project_id = ? ORDER BY created_at ASC, rowid ASC");
        if (!st.ok()) {
            const std::string message = Connection::errorMessage(db);
            logStorageError("DatabaseManager.loadAnnotations: Failed to prepare query: " + message);
            printConsoleLine("   Database: " + DatabaseDiagnostics::logName(database.databasePath()));
            return std::unexpected(DatabaseError::prepareFailed(message));
        }
        st.bindText(1, projectId);
        std::vector<json> rows;
        int step = SQLITE_ROW;
        while ((step = st.step()) == SQLITE_ROW) {
            json row = json::object();
            putText(row, "id", st, 0);
            putText(row, "videoId", st, 1);
            putText(row, "angleId", st, 2);
            putText(row, "type", st, 3);
            putText(row, "data", st, 4);
            row["startTimeMs"] = st.int64(5);
            row["endTimeMs"] = st.int64(6);
            putText(row, "color", st, 7);
            row["strokeWidth"] = st.real(8);
            row["opacity"] = st.real(9);
            // NULL counts as visible here and as unlocked below, the same defaults a save uses.
            // Otherwise only 1 means true, so a stored 2 loads as hidden and unlocked.
            row["isVisible"] = st.isNull(10) || st.int64(10) == 1;
            row["isLocked"] = !st.isNull(11) && st.int64(11) == 1;
            rows.push_back(std::move(row));
        }
        // If stepping stops early, the rows read so far are discarded, so a partial list is never
        // returned as the complete set.
        if (step != SQLITE_DONE)
            return executionFailure(db);
        printConsoleLine(fmt::format("✅ DatabaseManager.loadAnnotations: Loaded {} annotations for project {}",
                                     rows.size(), projectId));
        return rows;
    });
}

} // namespace vantorel
