/*
 * Fetches just the start and end times of a game's moments, without decoding whole rows. The
 * connection is obtained and the statement run inside one synchronous block on the database queue,
 * and the finished list is handed back to the caller.
 */
#include "database/MomentSpanReader.h"

#include <sqlite3.h>

#include "database/DatabaseManager.h"
#include "database/StorageLog.h"

namespace vantorel {

std::vector<MomentSpan> readMomentSpans(DatabaseManager& database, const std::string& gameId) {
    return DatabaseManager::queue().sync([&]() -> std::vector<MomentSpan> {
        sqlite3* db = database.connection();
        if (db == nullptr) {
            logStorageError("readMomentSpans: No database connection");
            return {};
        }
        Statement st(db, "SELECT start_timestamp_ms, end_timestamp_ms FROM tags WHERE game_id = ?"
                         " ORDER BY start_timestamp_ms ASC");
        if (!st.ok()) {
            logStorageError("readMomentSpans: Failed to prepare: " + Connection::errorMessage(db));
            return {};
        }
        st.bindText(1, gameId);
        std::vector<MomentSpan> spans;
        while (st.step() == SQLITE_ROW) {
            const int64_t start = st.int64(0);
            // A NULL end falls back to the start, so an open moment at 5000 becomes the span 5000
            // to 5000.
            spans.push_back({start, st.optionalInt64(1).value_or(start)});
        }
        return spans;
    });
}

} // namespace vantorel
