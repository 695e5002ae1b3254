#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "database/AnnotationRowsLoad.h"
#include "database/ConsoleLine.h"
#include "database/DatabaseDiagnostics.h"
#include "database/DatabaseManager.h"
#include "database/StorageLog.h"

namespace vantorel {

namespace {

using nlohmann::json;

// A value is used only when it has exactly the expected type.
const json* member(const json& row, const char* key) {
    const auto found = row.find(key);
    return found == row.end() ? nullptr : &*found;
}

void bindTextKey(Statement& st, int index, const json& row, const char* key) {
    if (const json* value = member(row, key); value && value->is_string())
        st.bindText(index, value->get_ref<const std::string&>());
    else
        st.bindNull(index);
}

void bindIntegerKey(Statement& st, int index, const json& row, const char* key) {
    if (const json* value = member(row, key); value && value->is_number_integer())
        st.bindInt64(index, value->get<int64_t>());
    else
        st.bindNull(index);
}

void bindDoubleKey(Statement& st, int index, const json& row, const char* key, double fallback) {
    const json* value = member(row, key);
    st.bindDouble(index, value && value->is_number_float() ? value->get<double>() : fallback);
}

void bindFlagKey(Statement& st, int index, const json& row, const char* key, bool fallback) {
    const json* value = member(row, key);
    st.bindFlag(index, value && value->is_boolean() ? value->get<bool>() : fallback);
}

void putText(json& row, const char* key, const Statement& st, int column) {
    if (!st.isNull(column)) row[key] = st.text(column);
}

} // namespace

std::expected<void, DatabaseError> DatabaseManager::saveAnnotations(const std::vector<nlohmann::json>& rows,
                                                                    const std::string& projectId) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        return inTransaction(db, "save annotations", [&](sqlite3* c) -> std::expected<void, DatabaseError> {
            Statement clear(c, "DELETE FROM annotations WHERE project_id = ?");
            if (!clear.ok()) return std::unexpected(DatabaseError::prepareFailed("Failed to prepare delete statement"));
            clear.bindText(1, projectId);
            if (clear.step() != SQLITE_DONE)
                return std::unexpected(DatabaseError::executionFailed("Failed to delete old annotations"));
            Statement insert(
                c, "INSERT INTO annotations (annotation_id, project_id, video_id, angle_id, annotation_type, "
                   "annotation_data, start_time_ms, end_time_ms, color, stroke_width, opacity, is_visible, "
                   "is_locked, created_at, modified_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            if (!insert.ok())
                return std::unexpected(
                    DatabaseError::prepareFailed("Failed to prepare insert statement: " + Connection::errorMessage(c)));
            for (const auto& row : rows) {
                insert.reset();
                insert.clearBindings();
                bindTextKey(insert, 1, row, "id");
                insert.bindText(2, projectId);
                bindTextKey(insert, 3, row, "videoId");
                bindTextKey(insert, 4, row, "angleId");
                bindTextKey(insert, 5, row, "type");
                bindTextKey(insert, 6, row, "data");
                bindIntegerKey(insert, 7, row, "startTimeMs");
                bindIntegerKey(insert, 8, row, "endTimeMs");
                if (const json* color = member(row, "color"); color && color->is_string())
                    insert.bindText(9, color->get_ref<const std::string&>());
                else
                    insert.bindText(9, "#FFFFFF");
                bindDoubleKey(insert, 10, row, "strokeWidth", 2.0);
                bindDoubleKey(insert, 11, row, "opacity", 1.0);
                // A drawing saved without the flag is shown, as the column's own default says;
                // storing NULL made it load invisible and vanish.
                bindFlagKey(insert, 12, row, "isVisible", true);
                bindFlagKey(insert, 13, row, "isLocked", false);
                const auto now = static_cast<int64_t>(std::floor(Date::now().unixSeconds()));
                insert.bindInt64(14, now);
                insert.bindInt64(15, now);
                if (insert.step() != SQLITE_DONE)
                    return std::unexpected(
                        DatabaseError::executionFailed("Failed to insert annotation: " + Connection::errorMessage(c)));
            }
            return {};
        });
    });
}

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
        Statement check(db, "SELECT name FROM sqlite_master WHERE type='table' AND name='annotations';");
        if (!check.ok())
            return std::unexpected(DatabaseError::prepareFailed(Connection::errorMessage(db)));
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
            row["isVisible"] = st.isNull(10) || st.int64(10) == 1;
            row["isLocked"] = !st.isNull(11) && st.int64(11) == 1;
            rows.push_back(std::move(row));
        }
        if (step != SQLITE_DONE)
            return std::unexpected(DatabaseError::executionFailed(Connection::errorMessage(db)));
        printConsoleLine(fmt::format("✅ DatabaseManager.loadAnnotations: Loaded {} annotations for project {}",
                                     rows.size(), projectId));
        return rows;
    });
}

} // namespace vantorel
