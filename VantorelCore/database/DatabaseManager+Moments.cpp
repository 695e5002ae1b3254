/*
 * Stores, edits, reads and deletes moments, which are rows of `tags` with their layers in `labels`
 * and player links in `moment_players`. Calls without a `sqlite3*` parameter enter the manager's
 * queue themselves, `replaceMoments` by way of `transaction`; the member overloads that take one
 * expect to be on the queue already, so larger operations can build on them. List readers fetch
 * the moments in start order first, then all their layers with one more statement, which
 * `attachLayers` deals out. Edits of times, notes, star and player go through `runSingleUpdate`,
 * where an unknown id is an error.
 */
#include <algorithm>
#include <cassert>
#include <cctype>
#include <iterator>
#include <string_view>
#include <unordered_map>

#include <fmt/format.h>
#include <sqlite3.h>

#include "database/ConsoleLine.h"
#include "database/DatabaseDiagnostics.h"
#include "database/DatabaseManager.h"
#include "database/LayerRow.h"
#include "database/SQLiteRow.h"
#include "database/StorageFailure.h"
#include "database/StorageLog.h"
#include "database/StoredTime.h"
#include "support/Uuid.h"

namespace vantorel {

namespace {

// Shared by `runSingleUpdate` and `endMoment`, so an unknown id reads the same from either.
constexpr std::string_view kTagNotFound = "Tag not found";

// The insert shared by both forms of createTag, with their messages.
std::expected<Moment, DatabaseError> insertFinishedTag(sqlite3* db, const std::string& id, const std::string& gameId,
                                                       const std::string& category, int64_t startTime, int64_t endTime,
                                                       const std::optional<std::string>& color,
                                                       const std::optional<std::string>& notes) {
    // Taken once, so the stored row and the returned moment carry the same creation time.
    const int64_t createdAt = nowStoredMilliseconds();
    // Start 12000 and end 15500 store 3500. Equal times store 0, which is what a copy of a still
    // open moment gets.
    const int64_t duration = endTime - startTime;
    Statement st(db, "INSERT INTO tags (tag_id, game_id, tag_category, color, start_timestamp_ms, end_timestamp_ms, "
                     "duration_ms, notes, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    if (!st.ok()) {
        logStorageError("DatabaseManager.createTag: Failed to prepare: " + Connection::errorMessage(db));
        return prepareFailure(db);
    }
    st.bindText(1, id);
    st.bindText(2, gameId);
    st.bindText(3, category);
    st.bindText(4, color);
    st.bindInt64(5, startTime);
    st.bindInt64(6, endTime);
    st.bindInt64(7, duration);
    st.bindText(8, notes);
    st.bindInt64(9, createdAt);
    if (st.step() != SQLITE_DONE) {
        logStorageError("DatabaseManager.createTag: Failed to insert: " + Connection::errorMessage(db));
        return executionFailure(db);
    }
    printConsoleLine(fmt::format("✅ DatabaseManager.createTag: Created a tag ({}ms - {}ms)", startTime, endTime));
    // The result is assembled from the values just bound instead of being read back. Fields not
    // set here, such as the layers and the star, keep their defaults, and the copying `createTag`
    // fills those two in afterwards.
    Moment moment;
    moment.id = id;
    moment.gameId = gameId;
    moment.momentCategory = category;
    moment.color = color;
    moment.startTimestampMs = startTime;
    moment.endTimestampMs = endTime;
    moment.durationMs = duration;
    moment.notes = notes;
    moment.createdAt = dateFromStoredMilliseconds(createdAt);
    return moment;
}

// Opens no transaction and does not enter the queue: `addLayer` calls it on its own, and the
// copying `createTag` calls it inside its transaction.
std::expected<Layer, DatabaseError> insertLayer(sqlite3* db, const std::string& momentId, const std::string& layerType,
                                                const std::optional<std::string>& value,
                                                std::optional<int64_t> timestampMs) {
    // The id is made here for each layer, so a copied layer does not share one with its source.
    const std::string id = newUuidString();
    const int64_t createdAt = nowStoredMilliseconds();
    Statement st(db, "INSERT INTO labels (label_id, tag_id, label_type, timestamp_ms, value, created_at) "
                     "VALUES (?, ?, ?, ?, ?, ?)");
    if (!st.ok()) {
        logStorageError("DatabaseManager.addLabel: Failed to prepare: " + Connection::errorMessage(db));
        return prepareFailure(db);
    }
    st.bindText(1, id);
    st.bindText(2, momentId);
    st.bindText(3, layerType);
    st.bindInt64(4, timestampMs);
    st.bindText(5, value);
    st.bindInt64(6, createdAt);
    if (st.step() != SQLITE_DONE) {
        logStorageError("DatabaseManager.addLabel: Failed to insert: " + Connection::errorMessage(db));
        return executionFailure(db);
    }
    printConsoleLine("✅ DatabaseManager.addLayer: Added a layer to moment " + momentId);
    return Layer{id, momentId, layerType, timestampMs, value, dateFromStoredMilliseconds(createdAt)};
}

// One UPDATE of a single moment row. A row count of zero means the id names no moment, which the
// caller must hear about rather than take for a saved edit.
struct SingleUpdate {
    // The views own no text, so what they point to must outlive the call. The callers in this file
    // pass string literals, which do.
    std::string_view sql;
    std::string_view prepareLog; // empty: nothing logged
    std::string_view prepareError;
    // Empty means nothing is logged, as with `prepareLog`. The two error texts are what the caller
    // receives, in place of SQLite's own message.
    std::string_view stepLog;
    std::string_view stepError;
};

// `bind` runs once, after a successful prepare and before the only step, and has to fill every
// parameter of `update.sql`. One it missed would be taken as NULL, and a NULL id matches no row.
std::expected<void, DatabaseError> runSingleUpdate(sqlite3* db, const SingleUpdate& update,
                                                   const std::function<void(Statement&)>& bind) {
    Statement st(db, update.sql);
    if (!st.ok()) {
        if (!update.prepareLog.empty()) logStorageError(std::string(update.prepareLog));
        return std::unexpected(DatabaseError::executionFailed(std::string(update.prepareError)));
    }
    bind(st);
    if (st.step() != SQLITE_DONE) {
        if (!update.stepLog.empty()) logStorageError(std::string(update.stepLog));
        return std::unexpected(DatabaseError::executionFailed(std::string(update.stepError)));
    }
    // SQLite counts the rows the WHERE clause matched, even if the new values equal the old ones.
    // Saving the same note twice therefore succeeds both times, and 0 can only mean that the id
    // matched nothing. The count has to be read before another statement changes rows on this
    // connection.
    if (sqlite3_changes(db) < 1) return std::unexpected(DatabaseError::executionFailed(std::string(kTagNotFound)));
    return {};
}

std::string trimmed(const std::string& text) {
    // The parameter is unsigned because `std::isspace` is undefined for negative values, which the
    // bytes of non-ASCII text become where plain char is signed.
    const auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
    auto first = std::find_if_not(text.begin(), text.end(), isSpace);
    // `base()` turns the reverse iterator into the position just after the last character kept.
    // For "  Goal " `first` is at index 2 and `last` at 6, giving "Goal". In text that is all
    // spaces `first` reaches the end and `last` the beginning, so the comparison below yields an
    // empty string.
    auto last = std::find_if_not(text.rbegin(), text.rend(), isSpace).base();
    return first < last ? std::string(first, last) : std::string();
}

// Copies the source's player links to `momentId`, in link order.
std::expected<void, DatabaseError> copyPlayerLinks(sqlite3* db, const std::string& sourceId,
                                                   const std::string& momentId) {
    Statement read(db, "SELECT player_id FROM moment_players WHERE moment_id = ? ORDER BY created_at, rowid");
    if (!read.ok()) return prepareFailure(db);
    read.bindText(1, sourceId);
    // The ids are gathered and the reader closed before anything is inserted. Reading and writing
    // `moment_players` at once would leave it open whether the SELECT also meets the new rows.
    std::vector<std::string> playerIds;
    while (read.step() == SQLITE_ROW)
        if (!read.isNull(0)) playerIds.push_back(read.text(0));
    read.finalize();
    for (const auto& playerId : playerIds) {
        // A link that would break a uniqueness rule of the table is skipped instead of failing the
        // whole copy.
        Statement link(db, "INSERT OR IGNORE INTO moment_players (moment_id, player_id, created_at) VALUES (?, ?, ?)");
        if (!link.ok()) return prepareFailure(db);
        link.bindText(1, momentId);
        link.bindText(2, playerId);
        // Several links can fall in the same millisecond. Readers order by `created_at` and then
        // rowid, so inserting in source order is what preserves the order.
        link.bindInt64(3, nowStoredMilliseconds());
        if (link.step() != SQLITE_DONE) return executionFailure(db);
    }
    return {};
}

} // namespace

// ---- writes ----

std::expected<Moment, DatabaseError> DatabaseManager::startMoment(const std::string& gameId,
                                                                  const std::string& category,
                                                                  const std::optional<std::string>& color,
                                                                  int64_t timestampMs,
                                                                  const std::optional<std::string>& momentButtonId) {
    return queue().sync([&]() -> std::expected<Moment, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        printConsoleLine("📍 DatabaseManager.startMoment: Using " + DatabaseDiagnostics::logName(databasePath()));
        const std::string id = newUuidString();
        // Used for both the row and the returned moment, so the two agree.
        const int64_t createdAt = nowStoredMilliseconds();
        Statement st(db, "INSERT INTO tags (tag_id, game_id, tag_category, color, start_timestamp_ms, created_at, "
                         "moment_button_id) VALUES (?, ?, ?, ?, ?, ?, ?)");
        if (!st.ok()) {
            logStorageError("DatabaseManager.startMoment: Failed to prepare: " + Connection::errorMessage(db));
            return prepareFailure(db);
        }
        st.bindText(1, id);
        st.bindText(2, gameId);
        st.bindText(3, category);
        st.bindText(4, color);
        st.bindInt64(5, timestampMs);
        st.bindInt64(6, createdAt);
        st.bindText(7, momentButtonId);
        if (st.step() != SQLITE_DONE) {
            logStorageError("DatabaseManager.startMoment: Failed to insert: " + Connection::errorMessage(db));
            return executionFailure(db);
        }
        printConsoleLine(fmt::format("✅ DatabaseManager.startMoment: Started moment {} at {}ms", id, timestampMs));
        Moment moment;
        moment.id = id;
        moment.gameId = gameId;
        moment.momentCategory = category;
        moment.color = color;
        moment.startTimestampMs = timestampMs;
        moment.createdAt = dateFromStoredMilliseconds(createdAt);
        moment.momentButtonId = momentButtonId;
        return moment;
    });
}

// Stores a moment whose two times are both known, under an id the caller chose. It is a single
// INSERT, which SQLite applies whole or not at all, so it needs no transaction of its own.
std::expected<Moment, DatabaseError> DatabaseManager::createTag(const std::string& id, const std::string& gameId,
                                                                const std::string& category, int64_t startTime,
                                                                int64_t endTime,
                                                                const std::optional<std::string>& color,
                                                                const std::optional<std::string>& notes) {
    return queue().sync([&]() -> std::expected<Moment, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        return insertFinishedTag(db, id, gameId, category, startTime, endTime, color, notes);
    });
}

// Clears the listed categories of one game and then inserts the drafts, all inside one
// transaction. The deletion must come first, or it would take the new rows of those categories
// with it. Draft categories are not compared with `categories`: a draft in a category that is not
// listed is added beside the moments already there, and an empty list removes nothing.
std::expected<void, DatabaseError> DatabaseManager::replaceMoments(const std::string& gameId,
                                                                  const std::vector<std::string>& categories,
                                                                  const std::vector<DraftMoment>& moments) {
    return transaction("replace moments", [&](sqlite3* c) -> std::expected<void, DatabaseError> {
        Statement removal(c, "DELETE FROM tags WHERE game_id = ? AND tag_category = ?");
        if (!removal.ok()) return prepareFailure(c);
        for (const auto& category : categories) {
            // The statement was stepped in the previous pass, and SQLite rejects bindings until it
            // is reset.
            removal.reset();
            removal.bindText(1, gameId);
            removal.bindText(2, category);
            if (removal.step() != SQLITE_DONE) return executionFailure(c);
        }
        // A draft is hundreds of rows: each statement is prepared once.
        Statement moment(c, "INSERT INTO tags (tag_id, game_id, tag_category, color, start_timestamp_ms, "
                            "end_timestamp_ms, duration_ms, notes, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        Statement layer(c, "INSERT INTO labels (label_id, tag_id, label_type, timestamp_ms, value, created_at) "
                           "VALUES (?, ?, ?, ?, ?, ?)");
        if (!moment.ok() || !layer.ok()) return prepareFailure(c);
        // One creation time serves the whole batch, so the layers of a moment tie on it. The
        // stable sort in `attachLayers` then leaves them in the order their rows are read.
        const int64_t createdAt = nowStoredMilliseconds();
        for (const auto& m : moments) {
            // Needed from the second draft on, before the nine parameters are bound again.
            moment.reset();
            moment.bindText(1, m.id);
            moment.bindText(2, gameId);
            moment.bindText(3, m.category);
            moment.bindText(4, m.color);
            moment.bindInt64(5, m.startTime);
            moment.bindInt64(6, m.endTime);
            moment.bindInt64(7, m.endTime - m.startTime);
            moment.bindText(8, m.notes);
            moment.bindInt64(9, createdAt);
            if (moment.step() != SQLITE_DONE) return executionFailure(c);
            for (const auto& l : m.layers) {
                layer.reset();
                // The moment's id comes from the draft, while each layer gets a new one here.
                // `m.id` in the next parameter is what ties the layer to the row inserted just
                // above.
                layer.bindText(1, newUuidString());
                layer.bindText(2, m.id);
                layer.bindText(3, l.layerType);
                layer.bindInt64(4, l.timestampMs);
                layer.bindText(5, l.value);
                layer.bindInt64(6, createdAt);
                if (layer.step() != SQLITE_DONE) return executionFailure(c);
            }
        }
        return {};
    });
}

// Copies a moment into `gameId`, under `category` if one is given and its own otherwise. Values,
// star and layers come from the `source` object as passed, but the player links are read from the
// database by `source.id`. If the source has no stored links, the copy succeeds without any.
std::expected<Moment, DatabaseError> DatabaseManager::createTag(const Moment& source, const std::string& gameId,
                                                                const std::optional<std::string>& category) {
    return queue().sync([&]() -> std::expected<Moment, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        // A half-made copy (a moment without its layers or star) would pass for a good one, so
        // the copy is one transaction.
        return inTransaction(db, "copy moment", [&](sqlite3* c) -> std::expected<Moment, DatabaseError> {
            // A source without an end is closed at its own start: one open since 8000 is copied as
            // 8000 to 8000 with duration 0. The copy therefore does not turn up as a running
            // moment in the target game.
            auto copy = insertFinishedTag(
                c, newUuidString(), gameId, category.value_or(source.momentCategory), source.startTimestampMs,
                source.endTimestampMs.value_or(source.startTimestampMs), source.color, source.notes);
            if (!copy) return copy;
            // `insertFinishedTag` does not write the star column, so a starred source needs this
            // second statement on the new row. An unstarred one skips it.
            if (source.isStarred) {
                Statement star(c, "UPDATE tags SET is_starred = 1, modified_at = ? WHERE tag_id = ?");
                if (!star.ok()) return prepareFailure(c);
                star.bindInt64(1, nowStoredMilliseconds());
                star.bindText(2, copy->id);
                if (star.step() != SQLITE_DONE) return executionFailure(c);
                copy->isStarred = true;
            }
            for (const auto& layer : source.layers) {
                auto added = insertLayer(c, copy->id, layer.layerType, layer.value, layer.timestampMs);
                if (!added) return std::unexpected(added.error());
                // The layer comes back with its new id and the copy's moment id, so the returned
                // moment lists what was stored, in source order.
                copy->layers.push_back(std::move(*added));
            }
            if (auto linked = copyPlayerLinks(c, source.id, copy->id); !linked) return std::unexpected(linked.error());
            return copy;
        });
    });
}

// Sets the end of a moment and returns it complete with layers. Whether it was still open is not
// checked, so calling this again replaces the earlier end and duration.
std::expected<Moment, DatabaseError> DatabaseManager::endMoment(const std::string& momentId, int64_t endTimestampMs) {
    return queue().sync([&]() -> std::expected<Moment, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        // The stored start is needed for the duration, so the moment is read first. An unknown id
        // stops here, before any update.
        auto moment = getMoment(db, momentId);
        if (!moment) return std::unexpected(DatabaseError::executionFailed(std::string(kTagNotFound)));
        // A moment started at 60000 and ended at 72500 gets 12500.
        const int64_t duration = endTimestampMs - moment->startTimestampMs;
        const int64_t modifiedAt = nowStoredMilliseconds();
        Statement st(db, "UPDATE tags SET end_timestamp_ms = ?, duration_ms = ?, modified_at = ? WHERE tag_id = ?");
        if (!st.ok()) {
            logStorageError("DatabaseManager.endTag: Failed to prepare: " + Connection::errorMessage(db));
            return prepareFailure(db);
        }
        st.bindInt64(1, endTimestampMs);
        st.bindInt64(2, duration);
        st.bindInt64(3, modifiedAt);
        st.bindText(4, momentId);
        if (st.step() != SQLITE_DONE) {
            logStorageError("DatabaseManager.endTag: Failed to update: " + Connection::errorMessage(db));
            return executionFailure(db);
        }
        printConsoleLine(
            fmt::format("✅ DatabaseManager.endMoment: Ended moment {} (duration: {}ms)", momentId, duration));
        // The moment read earlier is patched with the values just written, which saves a second
        // read.
        moment->endTimestampMs = endTimestampMs;
        moment->durationMs = duration;
        moment->modifiedAt = dateFromStoredMilliseconds(modifiedAt);
        return std::move(*moment);
    });
}

// Adds one layer, with or without a value and a time of its own. The moment is not looked up
// first, and its `modified_at` is left alone.
std::expected<Layer, DatabaseError> DatabaseManager::addLayer(const std::string& momentId, const std::string& layerType,
                                                              const std::optional<std::string>& value,
                                                              std::optional<int64_t> timestampMs) {
    return queue().sync([&]() -> std::expected<Layer, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        return insertLayer(db, momentId, layerType, value, timestampMs);
    });
}

// Replaces both times of one moment together with the duration derived from them, so the three
// columns stay in step. The layers' own timestamps are not moved; `setMomentTimes` is the call
// that writes those too. It also differs in that an unknown id is an error here, where
// `setMomentTimes` passes over it.
std::expected<void, DatabaseError> DatabaseManager::updateMomentTimes(const std::string& momentId, int64_t startTimeMs,
                                                                      int64_t endTimeMs) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        const int64_t duration = endTimeMs - startTimeMs;
        auto updated = runSingleUpdate(
            db,
            {"UPDATE tags SET start_timestamp_ms = ?, end_timestamp_ms = ?, duration_ms = ?, modified_at = ? "
             "WHERE tag_id = ?",
             "Failed to prepare update moment times statement", "Failed to prepare statement",
             "Failed to update moment times", "Failed to execute update"},
            [&](Statement& st) {
                st.bindInt64(1, startTimeMs);
                st.bindInt64(2, endTimeMs);
                st.bindInt64(3, duration);
                st.bindInt64(4, nowStoredMilliseconds());
                st.bindText(5, momentId);
            });
        if (updated)
            printConsoleLine(
                fmt::format("✅ Updated moment times: {}ms - {}ms (duration: {}ms)", startTimeMs, endTimeMs, duration));
        return updated;
    });
}

// Enters the queue and checks the connection, then leaves the work to the overload below.
std::expected<void, DatabaseError> DatabaseManager::updateMomentNotes(const std::string& momentId,
                                                                      const std::optional<std::string>& notes) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        return updateMomentNotes(db, momentId, notes);
    });
}

// For code that already runs on the queue and holds the connection, so it does not enter the queue
// a second time. The assertion guards that rule only in builds without NDEBUG.
std::expected<void, DatabaseError> DatabaseManager::updateMomentNotes(sqlite3* db, const std::string& momentId,
                                                                      const std::optional<std::string>& notes) {
    assert(queue().isCurrent());
    auto updated = runSingleUpdate(db,
                                   {"UPDATE tags SET notes = ?, modified_at = ? WHERE tag_id = ?",
                                    "Failed to prepare update notes statement", "Failed to prepare statement",
                                    "Failed to update moment notes", "Failed to update notes"},
                                   [&](Statement& st) {
                                       st.bindText(1, notes);
                                       st.bindInt64(2, nowStoredMilliseconds());
                                       st.bindText(3, momentId);
                                   });
    if (updated) printConsoleLine("✅ Updated notes for moment " + momentId);
    return updated;
}

// Removing the star also clears its colour, while adding one leaves the colour column as it is.
// Together with `setMomentStarColor`, which stars the moment as it colours it, this keeps these
// calls from leaving a colour on an unstarred moment.
std::expected<void, DatabaseError> DatabaseManager::setMomentStarred(const std::string& momentId, bool isStarred) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        // Both texts have the same three parameters in the same order, since the NULL is written
        // into the SQL, so one binder serves either.
        const std::string_view sql =
            isStarred ? "UPDATE tags SET is_starred = ?, modified_at = ? WHERE tag_id = ?"
                      : "UPDATE tags SET is_starred = ?, star_color = NULL, modified_at = ? WHERE tag_id = ?";
        return runSingleUpdate(db, {sql, {}, "Failed to prepare statement", {}, "Failed to toggle moment starred"},
                               [&](Statement& st) {
                                   st.bindFlag(1, isStarred);
                                   st.bindInt64(2, nowStoredMilliseconds());
                                   st.bindText(3, momentId);
                               });
    });
}

// Choosing a star colour also stars the moment. That holds for nullopt too: the moment ends up
// starred whatever `colorHex` contains.
std::expected<void, DatabaseError> DatabaseManager::setMomentStarColor(const std::string& momentId,
                                                                       const std::optional<std::string>& colorHex) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        return runSingleUpdate(db,
                               {"UPDATE tags SET star_color = ?, is_starred = 1, modified_at = ? WHERE tag_id = ?",
                                {},
                                "Failed to prepare statement",
                                {},
                                "Failed to set moment star color"},
                               [&](Statement& st) {
                                   st.bindText(1, colorHex);
                                   st.bindInt64(2, nowStoredMilliseconds());
                                   st.bindText(3, momentId);
                               });
    });
}

// Writes the `player_id` column of the moment's own row. The links in `moment_players`, which
// `copyPlayerLinks` and the snapshot code read, are separate and stay as they are.
std::expected<void, DatabaseError> DatabaseManager::setMomentPlayer(const std::string& momentId,
                                                                    const std::optional<std::string>& playerId) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        auto updated = runSingleUpdate(db,
                                       {"UPDATE tags SET player_id = ?, modified_at = ? WHERE tag_id = ?",
                                        {},
                                        "Failed to prepare statement",
                                        {},
                                        "Failed to update moment player"},
                                       [&](Statement& st) {
                                           st.bindText(1, playerId);
                                           st.bindInt64(2, nowStoredMilliseconds());
                                           st.bindText(3, momentId);
                                       });
        if (updated)
            printConsoleLine(fmt::format("✅ Updated moment {} player_id to {}", momentId, playerId.value_or("none")));
        return updated;
    });
}

// Renames a category throughout one game and returns how many moments changed. If `to` is already
// in use, the two groups merge and can no longer be told apart by category.
std::expected<int64_t, DatabaseError>
DatabaseManager::renameMomentCategory(const std::string& gameId, const std::string& from, const std::string& to) {
    return queue().sync([&]() -> std::expected<int64_t, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        const std::string name = trimmed(to);
        // The comparison uses the trimmed name, so renaming "Goal" to " Goal " returns 0 and
        // leaves `modified_at` untouched. A name of spaces alone is dropped in the same way.
        // `from` is not trimmed and has to match the stored text.
        if (name.empty() || name == from) return 0;
        Statement st(db, "UPDATE tags SET tag_category = ?, modified_at = ? WHERE game_id = ? AND tag_category = ?");
        if (!st.ok()) return std::unexpected(DatabaseError::executionFailed("Failed to prepare rename statement"));
        st.bindText(1, name);
        st.bindInt64(2, nowStoredMilliseconds());
        st.bindText(3, gameId);
        st.bindText(4, from);
        if (st.step() != SQLITE_DONE)
            return std::unexpected(DatabaseError::executionFailed("Failed to rename category"));
        // No match is a success with 0 here, unlike in `runSingleUpdate`, since a category may
        // have no moments.
        return static_cast<int64_t>(sqlite3_changes(db));
    });
}

// The colour of a category's latest moment that has one, by start time. With colours red at 1000,
// blue at 5000 and none at 9000 the answer is blue. A failed prepare gives nullopt, the same as a
// category without any colour.
std::optional<std::string> DatabaseManager::latestCategoryColor(sqlite3* db, const std::string& gameId,
                                                                const std::string& category) {
    assert(queue().isCurrent());
    Statement st(db, "SELECT color FROM tags WHERE game_id = ? AND tag_category = ? AND color IS NOT NULL "
                     "ORDER BY start_timestamp_ms DESC LIMIT 1");
    if (!st.ok()) return std::nullopt;
    st.bindText(1, gameId);
    st.bindText(2, category);
    if (st.step() != SQLITE_ROW) return std::nullopt;
    return st.optionalText(0);
}

// Exchanges two categories of a game, colours included, for the moments that start at or after
// `fromMs`. Returns the number of rows changed, counting both categories.
std::expected<int64_t, DatabaseError> DatabaseManager::swapMomentCategories(const std::string& gameId,
                                                                            const std::string& a, const std::string& b,
                                                                            int64_t fromMs) {
    return queue().sync([&]() -> std::expected<int64_t, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        if (a == b) return 0;
        // Both colours are read before the UPDATE, which would change what these queries find.
        // They look at the whole game, so a colour may come from a moment earlier than `fromMs`.
        const auto colorA = latestCategoryColor(db, gameId, a);
        const auto colorB = latestCategoryColor(db, gameId, b);
        // In SQLite every right-hand side of an UPDATE sees the row as it was, so the colour CASE
        // still tests the old category. With `a` "Attack" in red and `b` "Defence" in blue, an
        // Attack row becomes a blue Defence and a Defence row a red Attack. The ELSE branches can
        // only meet `b`, because the WHERE clause admits no other category. Two renames in a row
        // would not do: after the first, both groups would share one name.
        Statement st(db, "UPDATE tags SET tag_category = CASE tag_category WHEN ? THEN ? ELSE ? END, "
                         "color = CASE tag_category WHEN ? THEN ? ELSE ? END, modified_at = ? "
                         "WHERE game_id = ? AND tag_category IN (?, ?) AND start_timestamp_ms >= ?");
        if (!st.ok())
            return std::unexpected(DatabaseError::executionFailed("Failed to prepare category swap statement"));
        // Parameters 1 to 3 drive the category CASE, 4 to 6 the colour CASE, and 9 and 10 the
        // filter. `colorB` goes before `colorA` because rows of `a` take on the colour of `b`.
        st.bindText(1, a);
        st.bindText(2, b);
        st.bindText(3, a);
        st.bindText(4, a);
        st.bindText(5, colorB);
        st.bindText(6, colorA);
        st.bindInt64(7, nowStoredMilliseconds());
        st.bindText(8, gameId);
        st.bindText(9, a);
        st.bindText(10, b);
        st.bindInt64(11, fromMs);
        if (st.step() != SQLITE_DONE)
            return std::unexpected(DatabaseError::executionFailed("Failed to swap moment categories"));
        return static_cast<int64_t>(sqlite3_changes(db));
    });
}

// ---- reads ----

std::optional<Moment> DatabaseManager::getMoment(const std::string& momentId) {
    return queue().sync([&]() -> std::optional<Moment> {
        sqlite3* db = connection();
        if (db == nullptr) {
            logStorageError("DatabaseManager.getTag: No database connection");
            return std::nullopt;
        }
        return getMoment(db, momentId);
    });
}

// Used by operations already on the queue, such as `endMoment` and `deletedMomentSnapshot`. It
// runs two statements, one for the row and one for its layers.
std::optional<Moment> DatabaseManager::getMoment(sqlite3* db, const std::string& momentId) {
    assert(queue().isCurrent());
    Statement st(db, "SELECT " + SQLiteRow::momentColumnList() + " FROM tags WHERE tag_id = ?");
    if (!st.ok()) {
        logStorageError("DatabaseManager.getTag: Failed to prepare: " + Connection::errorMessage(db));
        return std::nullopt;
    }
    st.bindText(1, momentId);
    if (st.step() != SQLITE_ROW) return std::nullopt;
    Moment moment = SQLiteRow::moment(st);
    // The row has been decoded by now, so its statement is closed before `getLayers` runs its own.
    st.finalize();
    moment.layers = getLayers(db, moment.id);
    return moment;
}

namespace {

// The layer columns of every moment a list reader returns; the rows come unsorted, since
// `attachLayers` orders each moment's own list.
constexpr std::string_view kGameLayersSql =
    "SELECT l.label_id, l.tag_id, l.label_type, l.timestamp_ms, l.value, l.created_at "
    "FROM tags t INNER JOIN labels l ON l.tag_id = t.tag_id WHERE t.game_id = ?";
// Selects the same six columns in the same order as the game statement above, since `attachLayers`
// reads both by position.
constexpr std::string_view kProjectLayersSql =
    "SELECT l.label_id, l.tag_id, l.label_type, l.timestamp_ms, l.value, l.created_at "
    "FROM games g INNER JOIN tags t ON t.game_id = g.game_id INNER JOIN labels l ON l.tag_id = t.tag_id "
    "WHERE g.project_id = ?";

// Moment rows in start order, moments of the same start by id. The statements order by start
// alone, which their (game, start) index gives without sorting; the few equal starts are put in id
// order here, which costs far less than SQLite sorting every row again.
// The first moment of game `values[0]` that `condition` and `order` pick, with its layers.
std::optional<Moment> firstMoment(sqlite3* db, const char* caller, const std::string& condition, const char* order,
                                  const std::vector<std::string>& values) {
    if (db == nullptr) {
        logStorageError(std::string(caller) + ": No database connection");
        return std::nullopt;
    }
    Statement st(db, "SELECT " + SQLiteRow::momentColumnList() + " FROM tags WHERE " + condition + " ORDER BY " + order +
                         " LIMIT 1");
    if (!st.ok()) {
        logStorageError(std::string(caller) + ": Failed to prepare: " + Connection::errorMessage(db));
        return std::nullopt;
    }
    // SQLite numbers parameters from 1, so {gameId, category} fills parameters 1 and 2.
    for (size_t i = 0; i < values.size(); ++i) st.bindText(static_cast<int>(i) + 1, values[i]);
    if (st.step() != SQLITE_ROW) return std::nullopt;
    Moment moment = SQLiteRow::moment(st);
    st.finalize();
    moment.layers = DatabaseManager::getLayers(db, moment.id);
    return moment;
}

std::vector<Moment> readMoments(Statement& st) {
    std::vector<Moment> moments;
    while (st.step() == SQLITE_ROW) moments.push_back(SQLiteRow::moment(st));
    const auto before = [](const Moment& a, const Moment& b) {
        // With distinct ids this leaves no ties, so the unstable `std::sort` still gives one fixed
        // order: (500, "b"), (500, "a"), (900, "c") becomes a, b, c.
        return a.startTimestampMs != b.startTimestampMs ? a.startTimestampMs < b.startTimestampMs : a.id < b.id;
    };
    // The check is a single pass, and the rows already come by start, so the sort runs only when
    // equal starts arrived out of id order.
    if (!std::is_sorted(moments.begin(), moments.end(), before)) std::sort(moments.begin(), moments.end(), before);
    return moments;
}

// Hands each layer row straight to its moment, then puts every moment's layers in creation order;
// layers created in the same millisecond keep the order of their rows, which is the order they
// were stored in. A layer of no listed moment is dropped. Rows come grouped by moment, so the id
// is looked up once a moment rather than once a layer; and mostly in the moments' own order, so
// the moment after the last one is tried first and the ids are indexed only when that misses.
void attachLayers(Statement& st, std::vector<Moment>& moments, bool skipRowsWithoutIds) {
    // Keys are views of the moments' own ids and values point into the vector. They hold only
    // because nothing is added, removed or reordered in `moments` while rows are read; just the
    // layer lists change.
    std::unordered_map<std::string_view, Moment*> byId;
    size_t next = 0;
    const auto find = [&](std::string_view id) -> Moment* {
        // `next` is the position after the last moment found. When rows follow the order of the
        // list, each lookup is this one comparison and the index is never built.
        if (next < moments.size() && moments[next].id == id) return &moments[next++];
        if (byId.empty()) {
            byId.reserve(moments.size());
            for (auto& moment : moments) byId.emplace(moment.id, &moment);
        }
        const auto found = byId.find(id);
        if (found == byId.end()) return nullptr;
        // The pointer difference gives the moment's position, so guessing resumes after it. In the
        // list A, B, C, D with `next` at 1, a row of C misses B, is found at 2 and sets `next` to
        // 3, so D is tried next. Moments without layers cause such jumps.
        next = static_cast<size_t>(found->second - moments.data()) + 1;
        return found->second;
    };
    // A moment's rows gather here first, so that its list is allocated once at its final size.
    std::vector<Layer> pending;
    Moment* owner = nullptr;
    const auto handOver = [&] {
        // Nothing to do before the first moment is found, or after a run whose moment is not
        // listed.
        if (owner == nullptr || pending.empty()) return;
        // The present size is included because a moment's rows may arrive in more than one run, in
        // which case the later run is appended. Clearing `pending` afterwards leaves it ready for
        // the next moment.
        owner->layers.reserve(owner->layers.size() + pending.size());
        std::move(pending.begin(), pending.end(), std::back_inserter(owner->layers));
        pending.clear();
    };
    while (st.step() == SQLITE_ROW) {
        // Columns 0 and 1 are the layer's id and its moment's id. Both game readers ask for this
        // check, the project reader does not.
        if (skipRowsWithoutIds && (st.isNull(0) || st.isNull(1))) continue;
        // The view points into the statement's current row and ends with the next step, so it is
        // used only within this pass.
        const std::string_view momentId = st.textView(1);
        // The moment changes here, so the gathered layers must go to the old `owner` before it is
        // replaced. After an unlisted moment `owner` is null, and each further row of that moment
        // is looked up again.
        if (owner == nullptr || owner->id != momentId) {
            handOver();
            owner = find(momentId);
            if (owner == nullptr) continue;
        }
        pending.push_back(LayerRow::decode(st));
    }
    // The last run has no change of moment after it to trigger the handover.
    handOver();
    const auto earlier = [](const Layer& a, const Layer& b) { return a.createdAt < b.createdAt; };
    // Sorting has to be stable, because `earlier` sees layers of the same creation time as equal
    // and only their present order tells them apart. For lists already in order the check avoids
    // the sort.
    for (auto& moment : moments)
        if (!std::is_sorted(moment.layers.begin(), moment.layers.end(), earlier))
            std::stable_sort(moment.layers.begin(), moment.layers.end(), earlier);
}

// The list readers' second statement: every layer of the moments read, bound to `key`.
void attachLayersOf(sqlite3* db, std::string_view sql, const std::string& key, std::vector<Moment>& moments,
                    bool skipRowsWithoutIds) {
    Statement st(db, sql);
    if (!st.ok()) return;
    st.bindText(1, key);
    attachLayers(st, moments, skipRowsWithoutIds);
}

} // namespace

// Returns a game's moments with their layers. A missing connection or a failed prepare is logged
// and looks like a game without moments; `fetchMoments` is for callers that must tell these apart.
std::vector<Moment> DatabaseManager::getMoments(const std::string& gameId) {
    return queue().sync([&]() -> std::vector<Moment> {
        sqlite3* db = connection();
        if (db == nullptr) {
            logStorageError("DatabaseManager.getTags: No database connection");
            return {};
        }
        Statement st(db, "SELECT " + SQLiteRow::momentColumnList() +
                             " FROM tags WHERE game_id = ? ORDER BY start_timestamp_ms ASC");
        if (!st.ok()) {
            logStorageError("DatabaseManager.getTags: Failed to prepare: " + Connection::errorMessage(db));
            return {};
        }
        st.bindText(1, gameId);
        auto moments = readMoments(st);
        st.finalize();
        // `kGameLayersSql` filters by the same game id as the query above, so its layers belong to
        // the moments just read.
        attachLayersOf(db, kGameLayersSql, gameId, moments, true);
        return moments;
    });
}

// Reads as `getMoments` does, but returns an error for a missing connection or a failed prepare,
// so an empty list here does not stand for either.
std::expected<std::vector<Moment>, DatabaseError> DatabaseManager::fetchMoments(const std::string& gameId) {
    return queue().sync([&]() -> std::expected<std::vector<Moment>, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        Statement st(db, "SELECT " + SQLiteRow::momentColumnList() +
                             " FROM tags WHERE game_id = ? ORDER BY start_timestamp_ms ASC");
        if (!st.ok()) return prepareFailure(db);
        st.bindText(1, gameId);
        auto moments = readMoments(st);
        st.finalize();
        attachLayersOf(db, kGameLayersSql, gameId, moments, true);
        return moments;
    });
}

// Among a game's moments without an end, picks the latest start in any category, and the highest
// id if starts are equal. With moments open since 1000 and 4000 it returns the one from 4000.
std::optional<Moment> DatabaseManager::getActiveMoment(const std::string& gameId) {
    return queue().sync([&] {
        return firstMoment(connection(), "DatabaseManager.getActiveTag", "game_id = ? AND end_timestamp_ms IS NULL",
                           "start_timestamp_ms DESC, tag_id DESC", {gameId});
    });
}

// Looks in one category and picks the earliest start, the reverse of `getActiveMoment`: with two
// open since 1000 and 4000 it returns the one from 1000. The lowest id decides between equal
// starts.
std::optional<Moment> DatabaseManager::getOpenMoment(const std::string& gameId, const std::string& category) {
    return queue().sync([&] {
        return firstMoment(connection(), "DatabaseManager.getOpenMoment",
                           "game_id = ? AND tag_category = ? AND end_timestamp_ms IS NULL",
                           "start_timestamp_ms ASC, tag_id ASC", {gameId, category});
    });
}

// Lists the moments of all games of a project in one sequence ordered by start, so moments of
// different games are mixed. A failure is logged and gives an empty list.
std::vector<Moment> DatabaseManager::getMomentsForProject(const std::string& projectId) {
    return queue().sync([&]() -> std::vector<Moment> {
        sqlite3* db = connection();
        if (db == nullptr) {
            logStorageError("DatabaseManager.getMomentsForProject: No database connection");
            return {};
        }
        // The id breaks ties of equal starts (in `readMoments`), so moment numbers stay the same
        // between launches.
        Statement st(db, "SELECT " + SQLiteRow::momentColumnList("t") +
                             " FROM tags t INNER JOIN games g ON t.game_id = g.game_id"
                             " WHERE g.project_id = ? ORDER BY t.start_timestamp_ms ASC");
        if (!st.ok()) {
            logStorageError("DatabaseManager.getMomentsForProject: Failed to prepare: " + Connection::errorMessage(db));
            return {};
        }
        st.bindText(1, projectId);
        auto moments = readMoments(st);
        st.finalize();
        attachLayersOf(db, kProjectLayersSql, projectId, moments, false);
        return moments;
    });
}

// Enters the queue for callers outside it; the overload below does the reading.
std::vector<Layer> DatabaseManager::getLayers(const std::string& momentId) {
    return queue().sync([&]() -> std::vector<Layer> {
        sqlite3* db = connection();
        if (db == nullptr) {
            logStorageError("DatabaseManager.getLayers: No database connection");
            return {};
        }
        return getLayers(db, momentId);
    });
}

// Reads the layers of a single moment, oldest first, for `getMoment` and `firstMoment`, which are
// on the queue already. A failed prepare is logged and gives an empty list, the same result as a
// moment without layers.
std::vector<Layer> DatabaseManager::getLayers(sqlite3* db, const std::string& momentId) {
    assert(queue().isCurrent());
    Statement st(db,
                 "SELECT " + std::string(LayerRow::kColumns) + " FROM labels WHERE tag_id = ? ORDER BY created_at ASC");
    if (!st.ok()) {
        logStorageError("DatabaseManager.getLayers: Failed to prepare: " + Connection::errorMessage(db));
        return {};
    }
    st.bindText(1, momentId);
    std::vector<Layer> layers;
    while (st.step() == SQLITE_ROW) layers.push_back(LayerRow::decode(st));
    return layers;
}

// ---- deletion ----

std::expected<void, DatabaseError> DatabaseManager::deleteMoment(const std::string& momentId) {
    // An id that names no moment is a success, as the row count is not checked. A caller that
    // wants to undo the deletion must take `deletedMomentSnapshot` before this call, since it
    // reads the stored rows.
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        Statement st(db, "DELETE FROM tags WHERE tag_id = ?");
        if (!st.ok()) return prepareFailure(db);
        st.bindText(1, momentId);
        if (st.step() != SQLITE_DONE) return executionFailure(db);
        return {};
    });
}

// Removes the moments of one game in every category with a single statement, so they go together
// or not at all. A game without moments is a success.
std::expected<void, DatabaseError> DatabaseManager::deleteAllMoments(const std::string& gameId) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        Statement st(db, "DELETE FROM tags WHERE game_id = ?");
        if (!st.ok()) {
            logStorageError("DatabaseManager.deleteAllTags: Failed to prepare: " + Connection::errorMessage(db));
            return prepareFailure(db);
        }
        st.bindText(1, gameId);
        if (st.step() != SQLITE_DONE) {
            logStorageError("DatabaseManager.deleteAllTags: Failed to delete: " + Connection::errorMessage(db));
            return executionFailure(db);
        }
        printConsoleLine("✅ DatabaseManager.deleteAllTags: Deleted all tags for game " + gameId);
        return {};
    });
}

} // namespace vantorel
