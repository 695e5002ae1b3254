/*
 * Reads the start, end and layer times of a set of moments, and writes times or categories back
 * for many moments at once. The records that `momentTimes` returns have the form `setMomentTimes`
 * accepts, so a caller can keep them before a move and hand them back to reverse it. Both setters
 * make their changes inside one transaction and stamp the touched moments with a single
 * modification time. Ids that no longer name a moment are passed over without an error.
 */
#include <sqlite3.h>

#include "database/DatabaseManager.h"
#include "database/SQLiteDiagnostics.h"
#include "database/StorageFailure.h"
#include "database/StoredTime.h"

namespace vantorel {

namespace {

constexpr std::string_view kMoveOperation = "move moments in time";
constexpr std::string_view kRecategoriseOperation = "put moments back in their rows";

// The default argument is evaluated at the call, so `where` names the line that failed and not
// this helper. Call it before other work on the connection, since the extended error code is that
// of the latest call.
void reportFailure(std::string_view operation, sqlite3* db,
                   std::source_location where = std::source_location::current()) {
    SQLiteDiagnostics::report(operation, sqlite3_extended_errcode(db), db, where);
}

} // namespace

// Results follow the order of `ids`, but unknown ids are left out, so the result can be shorter
// and must be matched by id, not by position. No connection or a failed prepare gives an empty
// list.
std::vector<MomentTimes> DatabaseManager::momentTimes(const std::vector<std::string>& ids) {
    if (ids.empty()) return {};
    return queue().sync([&]() -> std::vector<MomentTimes> {
        sqlite3* db = connection();
        if (db == nullptr) return {};
        Statement moment(db, "SELECT start_timestamp_ms, end_timestamp_ms FROM tags WHERE tag_id = ?");
        if (!moment.ok()) {
            reportFailure("read moment times", db);
            return {};
        }
        Statement layers(db, "SELECT label_id, timestamp_ms FROM labels WHERE tag_id = ? AND timestamp_ms IS NOT NULL");
        if (!layers.ok()) {
            reportFailure("read moment times", db);
            return {};
        }
        std::vector<MomentTimes> result;
        for (const auto& id : ids) {
            // One prepared statement serves all ids. SQLite refuses new bindings on a statement
            // that has been stepped until it is reset.
            moment.reset();
            moment.clearBindings();
            moment.bindText(1, id);
            if (moment.step() != SQLITE_ROW) continue;
            MomentTimes times{id, moment.int64(0), moment.optionalInt64(1), {}};
            layers.reset();
            layers.clearBindings();
            layers.bindText(1, id);
            while (layers.step() == SQLITE_ROW) {
                // A layer without an id could not be addressed by `setMomentTimes`, so it is left
                // out of the map.
                if (layers.isNull(0)) continue;
                times.layerTimes[layers.text(0)] = layers.int64(1);
            }
            result.push_back(std::move(times));
        }
        return result;
    });
}

std::expected<int64_t, DatabaseError> DatabaseManager::setMomentTimes(const std::vector<MomentTimes>& times) {
    return queue().sync([&]() -> std::expected<int64_t, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        // Checked after the connection, so an empty list still reports a missing database;
        // otherwise it counts as 0 moved and opens no transaction.
        if (times.empty()) return 0;
        const int64_t modifiedAt = nowStoredMilliseconds();
        return inTransaction(db, kMoveOperation, [&](sqlite3* c) -> std::expected<int64_t, DatabaseError> {
            Statement moment(c, "UPDATE tags SET start_timestamp_ms = ?, end_timestamp_ms = ?, duration_ms = ?, "
                                "modified_at = ? WHERE tag_id = ?");
            if (!moment.ok()) {
                reportFailure(kMoveOperation, c);
                return prepareFailure(c);
            }
            Statement layer(c, "UPDATE labels SET timestamp_ms = ? WHERE label_id = ? AND tag_id = ?");
            if (!layer.ok()) {
                reportFailure(kMoveOperation, c);
                return prepareFailure(c);
            }
            int64_t moved = 0;
            for (const auto& record : times) {
                moment.reset();
                moment.clearBindings();
                moment.bindInt64(1, record.startMs);
                moment.bindInt64(2, record.endMs);
                // The duration is derived here so that it agrees with the two times: start 4000
                // and end 9500 give 5500. A moment without an end passes nullopt for both end and
                // duration.
                moment.bindInt64(3,
                                 record.endMs ? std::optional<int64_t>(*record.endMs - record.startMs) : std::nullopt);
                moment.bindInt64(4, modifiedAt);
                moment.bindText(5, record.momentId);
                if (moment.step() != SQLITE_DONE) {
                    reportFailure(kMoveOperation, c);
                    return executionFailure(c);
                }
                if (sqlite3_changes(c) < 1) continue; // the moment is gone; its layers went with it
                ++moved;
                for (const auto& [layerId, time] : record.layerTimes) {
                    layer.reset();
                    layer.clearBindings();
                    layer.bindInt64(1, time);
                    layer.bindText(2, layerId);
                    // Requiring the moment's id as well keeps a layer that now belongs to another
                    // moment from being moved. A layer that is gone matches no row, which is not
                    // an error.
                    layer.bindText(3, record.momentId);
                    if (layer.step() != SQLITE_DONE) {
                        reportFailure(kMoveOperation, c);
                        return executionFailure(c);
                    }
                }
            }
            // Counts moments, not layers: two moments with three layers each give 2.
            return moved;
        });
    });
}

std::expected<void, DatabaseError>
DatabaseManager::setMomentCategories(const std::map<std::string, std::string>& categories) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        Statement st(db, "UPDATE tags SET tag_category = ?, modified_at = ? WHERE tag_id = ?");
        if (!st.ok()) {
            reportFailure(kRecategoriseOperation, db);
            return prepareFailure(db);
        }
        const int64_t modifiedAt = nowStoredMilliseconds();
        auto result = inTransaction(db, kRecategoriseOperation, [&](sqlite3* c) -> std::expected<void, DatabaseError> {
            for (const auto& [momentId, category] : categories) {
                st.bindText(1, category);
                st.bindInt64(2, modifiedAt);
                st.bindText(3, momentId);
                if (st.step() != SQLITE_DONE) {
                    reportFailure(kRecategoriseOperation, c);
                    // The error is taken while the failed step is still the latest call on the
                    // connection. The statement lives outside this lambda, so it is reset before
                    // `inTransaction` deals with the failure.
                    auto failure = executionFailedOn(c);
                    st.reset();
                    return std::unexpected(std::move(failure));
                }
                st.reset();
                st.clearBindings();
            }
            return {};
        });
        // The statement was prepared before the transaction and is closed here, after it has
        // ended.
        st.finalize();
        return result;
    });
}

} // namespace vantorel
