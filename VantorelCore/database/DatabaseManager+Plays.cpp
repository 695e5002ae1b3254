/*
 * Stores play diagrams, their encoded documents and their links to film moments in SQLite. Reads
 * open a Statement inside a queue().sync block; writes go through write(), a transaction or
 * PlayStatements::step. A play's listing fields and its document share one row but travel apart:
 * the listing leaves play_data out, and saving a document touches only play_data and modified_at.
 * Reads fold a missing connection or a failed prepare into an empty result, while writes return a
 * DatabaseError.
 */
#include <sqlite3.h>

#include "database/DatabaseManager.h"
#include "database/PlayStatements.h"
#include "database/SQLiteDiagnostics.h"
#include "database/SQLiteQuery.h"
#include "database/StorageFailure.h"
#include "database/StorableValue.h"
#include "database/StoredTime.h"
#include "support/Uuid.h"
#include "support/JsonReading.h"

namespace vantorel {

namespace {

// Eleven columns and eleven placeholders: the bind numbers in createPlay() follow this column
// order, with play_data at 7 and folder_id at 11, so moving a column means renumbering the binds.
constexpr std::string_view kCreatePlaysSql =
    "    INSERT INTO play_diagrams (\n"
    "        play_id, name, category, formation, tags, notes, play_data, sort_order,\n"
    "        created_at, modified_at, folder_id\n"
    "    ) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// playDiagrams() reads these columns by position, play_id at 0 to folder_id at 9. Plays with equal
// sort_order fall back to the most recently modified first.
constexpr std::string_view kListPlaysSql =
    "    SELECT play_id, name, category, formation, tags, notes, sort_order, created_at, modified_at,\n"
    "           folder_id\n"
    "    FROM play_diagrams ORDER BY sort_order, modified_at DESC";
constexpr std::string_view kDocumentPlaysSql = "SELECT play_data FROM play_diagrams WHERE play_id = ?";
// Here play_id is the last placeholder, 9, not the first as in the insert. created_at and
// play_data are left as they are.
constexpr std::string_view kUpdatePlaysSql =
    "    UPDATE play_diagrams SET name = ?, category = ?, formation = ?, tags = ?, notes = ?,\n"
    "        sort_order = ?, modified_at = ?, folder_id = ? WHERE play_id = ?";
constexpr std::string_view kSaveDocumentSql = "UPDATE play_diagrams SET play_data = ?, modified_at = ? WHERE play_id = ?";
constexpr std::string_view kDeletePlaysSql = "DELETE FROM play_diagrams WHERE play_id = ?";
constexpr std::string_view kReorderPlaysSql = "UPDATE play_diagrams SET sort_order = ? WHERE play_id = ?";
// OR IGNORE turns a uniqueness conflict into a statement that succeeds and inserts nothing, which
// is why linkPlay() reads the id back through kStoredLinkSql.
constexpr std::string_view kLinkPlaysSql =
    "    INSERT OR IGNORE INTO play_moment_links (id, play_id, moment_id, created_at)\n"
    "    VALUES (?, ?, ?, ?)";
constexpr std::string_view kStoredLinkSql = "SELECT id FROM play_moment_links WHERE play_id = ? AND moment_id = ?";
constexpr std::string_view kUnlinkPlaysSql = "DELETE FROM play_moment_links WHERE id = ?";
// The inner join leaves out a link whose moment has no row in tags. The rest come grouped by game
// and, within a game, in order of start time.
constexpr std::string_view kFilmLinksSql =
    "    SELECT l.id, l.play_id, l.moment_id, t.game_id, t.tag_category,\n"
    "           t.start_timestamp_ms, t.end_timestamp_ms\n"
    "    FROM play_moment_links l\n"
    "    JOIN tags t ON t.tag_id = l.moment_id\n"
    "    WHERE l.play_id = ?\n"
    "    ORDER BY t.game_id, t.start_timestamp_ms";
constexpr std::string_view kPlayIdsSql = "SELECT play_id FROM play_moment_links WHERE moment_id = ?";

// An empty list is stored as NULL.
std::optional<std::string> encodePlayTags(const std::vector<std::string>& tags) {
    if (tags.empty()) return std::nullopt;
    try {
        return nlohmann::json(tags).dump();
    } catch (const nlohmann::json::exception&) {
        // dump() throws on text that is not valid UTF-8. The tags then become NULL, as for an
        // empty list, and the other fields of the play are still written.
        return std::nullopt;
    }
}

// NULL and text that does not decode as a list of strings both give an empty list, so odd tags
// never keep a play out of the listing.
std::vector<std::string> decodePlayTags(const std::optional<std::string>& text) {
    if (!text) return {};
    return decodeJson<std::vector<std::string>>(*text).value_or(std::vector<std::string>{});
}

// All three callers return this before any statement runs, so a refused sort order changes nothing
// in the database.
std::unexpected<DatabaseError> outOfRange() {
    return std::unexpected(DatabaseError::executionFailed("sort order out of range"));
}

// Why the play cannot be written as given, or none: a name no one could mean, a folder the
// analysis does not have.
std::optional<std::string_view> playRefusal(sqlite3* db, const PlayDiagram& play) {
    if (!StorableValue::name(play.name)) return "a name holding a NUL or too long";
    // A play outside every folder has nothing to look up.
    if (!play.folderId) return std::nullopt;
    const auto found = SQLiteQuery::rows(db, "SELECT 1 FROM play_folders WHERE folder_id = ?", {*play.folderId});
    // A lookup that fails counts as a missing folder: the play is refused rather than written with
    // its folder unchecked.
    if (!found || found->empty()) return "a folder that does not exist";
    return std::nullopt;
}

} // namespace

// Encoding and the range test come before the queue is entered, so a play that fails either never
// takes a turn on it. The id handed back is the caller's own play.id; none is made here.
std::expected<std::string, DatabaseError> DatabaseManager::createPlay(const PlayDiagram& play,
                                                                      const PlayDocument& document) {
    const auto json = PlayStatements::encode(document);
    if (!json) return std::unexpected(reportSerializationFailure("create play"));
    if (!fitsInt32(play.sortOrder)) return outOfRange();
    // The check and the write in one turn of the queue, so the folder cannot go in between.
    return queue().sync([&]() -> std::expected<std::string, DatabaseError> {
        // Without a connection there is nothing to check against, so the refusal is skipped and
        // write() settles the result.
        if (sqlite3* db = connection(); db != nullptr)
            if (const auto refusal = playRefusal(db, play)) return StorableValue::refused("create play", *refusal);
        // One clock reading serves both timestamps, so a new play starts with created_at equal to
        // modified_at.
        const int64_t now = nowStoredMilliseconds();
        auto written = write(kCreatePlaysSql, "create play", [&](Statement& st) {
            st.bindText(1, play.id);
            st.bindText(2, play.name);
            st.bindText(3, toString(play.category));
            st.bindText(4, play.formation);
            st.bindText(5, encodePlayTags(play.tags));
            st.bindText(6, play.notes);
            st.bindText(7, *json);
            st.bindInt32(8, play.sortOrder);
            st.bindInt64(9, now);
            st.bindInt64(10, now);
            st.bindText(11, play.folderId);
        });
        if (!written) return std::unexpected(written.error());
        return play.id;
    });
}

std::vector<PlayDiagram> DatabaseManager::playDiagrams() {
    return queue().sync([&] {
        std::vector<PlayDiagram> plays;
        sqlite3* db = connection();
        if (db == nullptr) return plays;
        Statement st(db, kListPlaysSql);
        if (!st.ok()) return plays;
        while (st.step() == SQLITE_ROW) {
            // A play without an id or a name could not be addressed or shown, so its row is
            // skipped and the listing goes on.
            if (st.isNull(0) || st.isNull(1)) continue;
            PlayDiagram play;
            play.id = st.text(0);
            play.name = st.text(1);
            // NULL and category text that playCategoryFromString does not know both read as other.
            // Passing such a play back to updatePlay() then stores the text for other in place of
            // what was there.
            play.category = st.isNull(2) ? PlayCategory::other
                                         : playCategoryFromString(st.text(2)).value_or(PlayCategory::other);
            play.formation = st.optionalText(3);
            play.tags = decodePlayTags(st.optionalText(4));
            play.notes = st.optionalText(5);
            // The writers here test the range or bind a tested index, so the cast gives back
            // exactly the number they stored.
            play.sortOrder = static_cast<int32_t>(st.int64(6));
            play.createdAt = dateFromStoredMilliseconds(st.int64(7));
            play.updatedAt = dateFromStoredMilliseconds(st.int64(8));
            play.folderId = st.optionalText(9);
            plays.push_back(std::move(play));
        }
        return plays;
    });
}

// No result can mean no such play, a NULL document, no connection, a failed query or text that
// decode() gives nothing for; the caller cannot tell which. The text leaves the queue block as its
// own string, so it outlives the Statement it was read from.
std::optional<PlayDocument> DatabaseManager::playDocument(const std::string& playId) {
    const auto text = queue().sync([&]() -> std::optional<std::string> {
        sqlite3* db = connection();
        if (db == nullptr) return std::nullopt;
        Statement st(db, kDocumentPlaysSql);
        if (!st.ok()) return std::nullopt;
        st.bindText(1, playId);
        if (st.step() != SQLITE_ROW) return std::nullopt;
        return st.optionalText(0);
    });
    if (!text) return std::nullopt;
    return PlayStatements::decode(*text); // decoded off the queue
}

std::expected<void, DatabaseError> DatabaseManager::updatePlay(const PlayDiagram& play) {
    if (!fitsInt32(play.sortOrder)) return outOfRange();
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        if (sqlite3* db = connection(); db != nullptr)
            if (const auto refusal = playRefusal(db, play)) return StorableValue::refused("rename play", *refusal);
        const int64_t now = nowStoredMilliseconds();
        // The label says rename, but each listing field is overwritten from play. Callers must
        // therefore pass a complete PlayDiagram, not just an id and a new name; an absent folderId
        // takes the play out of its folder.
        return write(kUpdatePlaysSql, "rename play", [&](Statement& st) {
            st.bindText(1, play.name);
            st.bindText(2, toString(play.category));
            st.bindText(3, play.formation);
            st.bindText(4, encodePlayTags(play.tags));
            st.bindText(5, play.notes);
            st.bindInt32(6, play.sortOrder);
            st.bindInt64(7, now);
            st.bindText(8, play.folderId);
            st.bindText(9, play.id);
        });
    });
}

std::expected<void, DatabaseError> DatabaseManager::savePlayDocument(const PlayDocument& document,
                                                                     const std::string& playId) {
    const auto json = PlayStatements::encode(document);
    if (!json) return std::unexpected(reportSerializationFailure("save play"));
    // A save also moves modified_at, so among plays sharing a sort_order the one saved last is
    // listed first.
    const int64_t now = nowStoredMilliseconds();
    return write(kSaveDocumentSql, "save play", [&](Statement& st) {
        st.bindText(1, *json);
        st.bindInt64(2, now);
        st.bindText(3, playId);
    });
}

std::expected<void, DatabaseError> DatabaseManager::deletePlay(const std::string& id) {
    return write(kDeletePlaysSql, "delete play", [&](Statement& st) { st.bindText(1, id); });
}

// Position becomes sort_order: {"c", "a", "b"} stores c as 0, a as 1 and b as 2. An id given twice
// ends with its later position, and plays missing from ids keep their old numbers, so pass the
// whole list to get a complete order.
std::expected<void, DatabaseError> DatabaseManager::reorderPlays(const std::vector<std::string>& ids) {
    if (ids.empty()) return {};
    // The largest index written is one less than the size, so this single test covers each bind in
    // the loop.
    if (!fitsInt32(static_cast<int64_t>(ids.size()))) return outOfRange();
    // One transaction, so a failure part-way leaves the old order whole.
    return transaction("reorder plays", [&](sqlite3* db) -> std::expected<void, DatabaseError> {
        for (size_t i = 0; i < ids.size(); ++i) {
            auto written = PlayStatements::step(db, kReorderPlaysSql, "reorder plays", [&](Statement& st) {
                st.bindInt32(1, static_cast<int64_t>(i));
                st.bindText(2, ids[i]);
            });
            if (!written) return written;
        }
        return {};
    });
}

std::expected<std::string, DatabaseError> DatabaseManager::linkPlay(const std::string& playId,
                                                                    const std::string& momentId) {
    PlayMomentLink link{newUuidString(), playId, momentId, Date::now()};
    // Insert and read-back share one turn of the queue, so no other queued work can remove the
    // link between them. When the insert is ignored, the UUID made above is dropped and the id of
    // the row already there is returned.
    return queue().sync([&]() -> std::expected<std::string, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) {
            reportNotOpen("link play to moment", std::source_location::current());
            return std::unexpected(DatabaseError::noDatabase());
        }
        auto written = PlayStatements::step(db, kLinkPlaysSql, "link play to moment", [&](Statement& st) {
            st.bindText(1, link.id);
            st.bindText(2, link.playId);
            st.bindText(3, link.momentId);
            st.bindInt64(4, storedMilliseconds(link.createdAt));
        });
        if (!written) return std::unexpected(written.error());
        // A pair linked before keeps its row; its id is the one that names a link.
        Statement stored(db, kStoredLinkSql);
        if (!stored.ok()) return prepareFailure(db);
        stored.bindText(1, playId);
        stored.bindText(2, momentId);
        if (stored.step() != SQLITE_ROW)
            return executionFailure(db);
        return stored.text(0);
    });
}

std::expected<void, DatabaseError> DatabaseManager::unlinkPlay(const std::string& linkId) {
    return write(kUnlinkPlaysSql, "unlink play", [&](Statement& st) { st.bindText(1, linkId); });
}

std::vector<PlayFilmLink> DatabaseManager::playFilmLinks(const std::string& playId) {
    return queue().sync([&] {
        std::vector<PlayFilmLink> links;
        sqlite3* db = connection();
        if (db == nullptr) return links;
        Statement st(db, kFilmLinksSql);
        if (!st.ok()) return links;
        st.bindText(1, playId);
        while (st.step() == SQLITE_ROW) {
            bool complete = true;
            // Columns 0 to 4 are the texts a link cannot do without, from its own id to the tag
            // category. The end time in column 6 may be absent and stays optional.
            for (int column = 0; column < 5; ++column) complete = complete && !st.isNull(column);
            if (!complete) continue;
            links.push_back({st.text(0), st.text(1), st.text(2), st.text(3), st.text(4), st.int64(5),
                             st.optionalInt64(6)});
        }
        return links;
    });
}

// The reverse of playFilmLinks(): from a moment to the plays linked to it. The query has no ORDER
// BY, so callers must not rely on the order.
std::vector<std::string> DatabaseManager::playIds(const std::string& momentId) {
    return queue().sync([&] {
        std::vector<std::string> ids;
        sqlite3* db = connection();
        if (db == nullptr) return ids;
        Statement st(db, kPlayIdsSql);
        if (!st.ok()) return ids;
        st.bindText(1, momentId);
        while (st.step() == SQLITE_ROW) ids.push_back(st.text(0));
        return ids;
    });
}

} // namespace vantorel
