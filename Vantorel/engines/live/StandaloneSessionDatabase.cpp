/*
 * Keeps one live session's games, moments, clips and layers in a SQLite file inside the session's
 * own folder. The constructor makes the folder and opens the database; if that fails, the handle
 * stays null, writes return a noDatabase error and reads come back empty. Each call prepares its
 * own short-lived statement, so none is left open between calls. An empty marker file beside the
 * database says that the session is finished, and closeRemovingIfFinished and sweepFinished delete
 * only sessions that carry it. createGame takes the marker away again.
 */
#include "engines/live/StandaloneSessionDatabase.h"

#include <fstream>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <QStandardPaths>

#include "database/OwnDatabaseFile.h"
#include "log/DiagnosticLog.h"
#include "support/Uuid.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// Runs at every open, hence IF NOT EXISTS, which also means that a changed column here does not
// reach a table that already exists. Moments are the rows of tags, and layers point to them
// through moment_id. No foreign keys are declared, so deleteGame has to remove the dependent rows
// itself.
constexpr const char* kSessionSchema = R"sql(
CREATE TABLE IF NOT EXISTS games (game_id TEXT PRIMARY KEY, name TEXT NOT NULL, game_date INTEGER,
    created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS tags (tag_id TEXT PRIMARY KEY, game_id TEXT NOT NULL, tag_category TEXT NOT NULL,
    color TEXT, start_timestamp_ms INTEGER NOT NULL, end_timestamp_ms INTEGER, duration_ms INTEGER, notes TEXT,
    created_at INTEGER NOT NULL, modified_at INTEGER, is_starred INTEGER DEFAULT 0);
CREATE TABLE IF NOT EXISTS clips (clip_id TEXT PRIMARY KEY, game_id TEXT NOT NULL, start_time_ms INTEGER NOT NULL,
    end_time_ms INTEGER NOT NULL, title TEXT NOT NULL, notes TEXT DEFAULT '', tags TEXT DEFAULT '[]',
    created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS layers (layer_id TEXT PRIMARY KEY, moment_id TEXT NOT NULL, layer_type TEXT NOT NULL,
    value TEXT, timestamp_ms INTEGER, created_at INTEGER NOT NULL);
)sql";

// sessionMoment reads these columns by position, so both must change together. The trailing space
// lets callers append their WHERE clause directly.
constexpr const char* kSessionMomentColumns =
    "SELECT tag_id, game_id, tag_category, color, start_timestamp_ms, end_timestamp_ms, duration_ms, notes, "
    "created_at, modified_at, is_starred FROM tags ";

int64_t sessionNowMs() { return Date::now().unixMilliseconds(); }

void logSessionDatabase(std::string message, std::source_location where = std::source_location::current()) {
    DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::database, std::move(message), std::nullopt, where);
}

// One prepared statement, finalised on every path.
class SessionStatement {
public:
    // A null connection or a failed prepare leaves st_ null, which callers test through operator
    // bool before binding. That is why the read methods need no check of db_ of their own.
    SessionStatement(sqlite3* db, const char* sql) : db_(db) {
        if (db && sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK) st_ = nullptr;
    }
    // Finalising a null statement does nothing, so a failed prepare needs no special case.
    ~SessionStatement() { sqlite3_finalize(st_); }
    explicit operator bool() const { return st_ != nullptr; }
    sqlite3_stmt* get() const { return st_; }
    // SQLite keeps only the connection's latest error, so read this before making another call on
    // the same connection.
    std::string errorText() const { return db_ ? sqlite3_errmsg(db_) : "no database"; }
    // Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy the bytes at once, so a
    // temporary such as a fresh UUID may be passed; an empty optional is stored as NULL.
    void text(int i, const std::optional<std::string>& v) {
        if (v) sqlite3_bind_text(st_, i, v->c_str(), static_cast<int>(v->size()), SQLITE_TRANSIENT);
        else sqlite3_bind_null(st_, i);
    }
    void integer(int i, std::optional<int64_t> v) {
        if (v) sqlite3_bind_int64(st_, i, *v);
        else sqlite3_bind_null(st_, i);
    }
    // For statements that return no rows: a single step must finish the work. A DELETE or UPDATE
    // that matches nothing also finishes normally and counts as success.
    std::expected<void, DatabaseError> done() {
        if (sqlite3_step(st_) != SQLITE_DONE) return std::unexpected(DatabaseError::executionFailed(errorText()));
        return {};
    }
    // Columns count from 0, unlike parameters. The type is checked first because the text pointer
    // is null for a NULL column, and a std::string must not be built from that.
    std::optional<std::string> columnText(int i) const {
        if (sqlite3_column_type(st_, i) == SQLITE_NULL) return std::nullopt;
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(st_, i)));
    }
    // SQLite would hand back 0 for NULL; checking the type keeps "no end yet" apart from a real
    // time of 0.
    std::optional<int64_t> columnInteger(int i) const {
        if (sqlite3_column_type(st_, i) == SQLITE_NULL) return std::nullopt;
        return sqlite3_column_int64(st_, i);
    }

private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

// The statement must be standing on a row. NULL turns into an empty string or 0 in the fields that
// always hold a value, and stays empty in the optional ones.
Moment sessionMoment(const SessionStatement& st) {
    Moment m;
    m.id = st.columnText(0).value_or("");
    m.gameId = st.columnText(1).value_or("");
    m.momentCategory = st.columnText(2).value_or("");
    m.color = st.columnText(3);
    m.startTimestampMs = st.columnInteger(4).value_or(0);
    m.endTimestampMs = st.columnInteger(5);
    m.durationMs = st.columnInteger(6);
    m.notes = st.columnText(7);
    m.createdAt = Date::fromUnixMilliseconds(st.columnInteger(8).value_or(0));
    if (const auto modified = st.columnInteger(9)) m.modifiedAt = Date::fromUnixMilliseconds(*modified);
    m.isStarred = st.columnInteger(10).value_or(0) != 0;
    return m;
}

} // namespace

fs::path StandaloneSessionDatabase::defaultRoot() {
    return fs::path(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString()) /
           "vantorel_live_sessions";
}

// Folder errors are not reported here; if the folder cannot be made, the open below fails and
// isOpen() is false. Both folders are limited to their owner before the database file is created,
// and existing folders have their permissions replaced as well.
StandaloneSessionDatabase::StandaloneSessionDatabase(const std::string& sessionId, fs::path root) {
    std::error_code ignored;
    fs::create_directories(root, ignored);
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::replace, ignored);
    sessionDir_ = root / sessionId;
    fs::create_directories(sessionDir_, ignored);
    fs::permissions(sessionDir_, fs::perms::owner_all, fs::perm_options::replace, ignored);
    dbPath_ = (sessionDir_ / "session.db").string();
    openAndCreateTables();
}

// Only closes: the files of a finished session stay until closeRemovingIfFinished or a sweep
// deletes them.
StandaloneSessionDatabase::~StandaloneSessionDatabase() { close(); }

namespace {

constexpr const char* kFinishedMarker = "finished";

// The session database's files, the marker, then the folder if nothing else is left in it.
void removeFinishedSession(const fs::path& folder) {
    std::error_code ignored;
    // The -wal and -shm files are SQLite's companions of a database in WAL mode. The marker goes
    // last, so that if removal is interrupted earlier the folder still counts as finished and the
    // next sweep can complete it.
    for (const char* name : {"session.db", "session.db-wal", "session.db-shm", kFinishedMarker})
        fs::remove(folder / name, ignored);
    fs::remove(folder, ignored); // only when empty
}

} // namespace

void StandaloneSessionDatabase::markFinished() {
    // The temporary stream creates the empty file and closes it at the end of the statement. Only
    // the file's existence matters; if it cannot be created, the session just remains unfinished
    // and is kept.
    std::ofstream(sessionDir_ / kFinishedMarker, std::ios::binary | std::ios::trunc);
}

bool StandaloneSessionDatabase::isFinished() const {
    std::error_code ignored;
    // symlink_status does not follow links, so only a real file counts as the marker. A missing
    // marker gives false.
    return fs::is_regular_file(fs::symlink_status(sessionDir_ / kFinishedMarker, ignored));
}

void StandaloneSessionDatabase::closeRemovingIfFinished() {
    // Must come before the removal, so that the database is no longer in use when its files are
    // deleted.
    close();
    if (isFinished()) removeFinishedSession(sessionDir_);
}

size_t StandaloneSessionDatabase::sweepFinished(const fs::path& root) {
    size_t removed = 0;
    std::error_code error;
    // A root that does not exist sets error at once, so the loop is skipped and the result is 0.
    for (auto it = fs::directory_iterator(root, error); !error && it != fs::directory_iterator(); it.increment(error)) {
        std::error_code status;
        // Linked folders are passed over, which keeps the sweep from deleting files in a place
        // outside root.
        if (!it->is_directory(status) || it->is_symlink(status)) continue;
        if (!fs::is_regular_file(fs::symlink_status(it->path() / kFinishedMarker, status))) continue;
        removeFinishedSession(it->path());
        ++removed;
    }
    return removed;
}

// May be called repeatedly, as the destructor calls it again after an explicit close. The
// checkpoint moves what is still in the write-ahead log into session.db and cuts the log to zero
// length.
void StandaloneSessionDatabase::close() {
    if (!db_) return;
    sqlite3_exec(db_, "PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

void StandaloneSessionDatabase::openAndCreateTables() {
    // Another program's database under the session's name is left as it is.
    if (!mayHoldOwnTables(dbPath_, {"games", "tags", "clips", "layers"})) {
        logSessionDatabase("StandaloneSessionDB: session.db is not a session database, so it was left unchanged");
        return;
    }
    if (sqlite3_open_v2(dbPath_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        logSessionDatabase("StandaloneSessionDB: Failed to open the session database");
        // SQLite usually hands back a handle even when opening fails, and it has to be closed;
        // closing a null one is harmless.
        sqlite3_close_v2(db_);
        db_ = nullptr;
        return;
    }
    // The result is not needed: if WAL cannot be switched on, the database goes on working in its
    // current journal mode.
    sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    char* error = nullptr;
    if (sqlite3_exec(db_, kSessionSchema, nullptr, nullptr, &error) != SQLITE_OK) {
        logSessionDatabase(std::string("StandaloneSessionDB: Failed to create tables: ") + (error ? error : "unknown"));
        // The message was allocated by SQLite and so must be released with its own function; null
        // is accepted.
        sqlite3_free(error);
    }
}

// Runs one statement that takes only text parameters and returns no rows. The texts are bound in
// order, texts[0] to the first question mark, so there must be as many of them as placeholders.
std::expected<void, DatabaseError>
StandaloneSessionDatabase::run(const char* sql, const std::vector<std::optional<std::string>>& texts) {
    if (!db_) return std::unexpected(DatabaseError{DatabaseError::Kind::noDatabase, {}});
    SessionStatement st(db_, sql);
    if (!st) return std::unexpected(DatabaseError::prepareFailed(st.errorText()));
    for (size_t i = 0; i < texts.size(); ++i) st.text(static_cast<int>(i + 1), texts[i]);
    return st.done();
}

std::expected<std::string, DatabaseError> StandaloneSessionDatabase::createGame(const std::string& name) {
    if (!db_) return std::unexpected(DatabaseError{DatabaseError::Kind::noDatabase, {}});
    std::error_code ignored; // a new take: the session holds what no analysis has yet
    // Done before the insert: a crash in between leaves an unfinished session, which the sweep
    // skips, and not a new game in a folder marked for deletion.
    fs::remove(sessionDir_ / kFinishedMarker, ignored);
    SessionStatement st(db_, "INSERT INTO games (game_id, name, game_date, created_at) VALUES (?, ?, ?, ?)");
    if (!st) return std::unexpected(DatabaseError::prepareFailed(st.errorText()));
    const std::string id = newUuidString();
    const int64_t now = sessionNowMs();
    st.text(1, id);
    st.text(2, name);
    // The game's date and its creation time start out as the same instant.
    st.integer(3, now);
    st.integer(4, now);
    if (auto r = st.done(); !r) return std::unexpected(r.error());
    return id;
}

// Inserts a moment that is still running: end, duration and modification time remain NULL until
// endMoment. The returned Moment is built from the very values that were bound, so it needs no
// second query.
std::expected<Moment, DatabaseError> StandaloneSessionDatabase::startMoment(const std::string& gameId,
                                                                            const std::string& category,
                                                                            const std::optional<std::string>& color,
                                                                            int64_t startMs) {
    if (!db_) return std::unexpected(DatabaseError{DatabaseError::Kind::noDatabase, {}});
    SessionStatement st(db_, "INSERT INTO tags (tag_id, game_id, tag_category, color, start_timestamp_ms, created_at) "
                             "VALUES (?, ?, ?, ?, ?, ?)");
    if (!st) return std::unexpected(DatabaseError::prepareFailed(st.errorText()));
    Moment m;
    m.id = newUuidString();
    m.gameId = gameId;
    m.momentCategory = category;
    m.color = color;
    m.startTimestampMs = startMs;
    const int64_t created = sessionNowMs();
    m.createdAt = Date::fromUnixMilliseconds(created);
    st.text(1, m.id);
    st.text(2, gameId);
    st.text(3, category);
    st.text(4, color);
    st.integer(5, startMs);
    st.integer(6, created);
    if (auto r = st.done(); !r) return std::unexpected(r.error());
    return m;
}

// An empty result can mean an unknown id, a closed database or a failed query; the three are not
// told apart.
std::optional<Moment> StandaloneSessionDatabase::getMoment(const std::string& id) {
    SessionStatement st(db_, (std::string(kSessionMomentColumns) + "WHERE tag_id = ?").c_str());
    if (!st) return std::nullopt;
    st.text(1, id);
    if (sqlite3_step(st.get()) != SQLITE_ROW) return std::nullopt;
    return sessionMoment(st);
}

// Earliest start first. An empty list stands for a game without moments and also for a database
// that cannot be queried.
std::vector<Moment> StandaloneSessionDatabase::getMoments(const std::string& gameId) {
    std::vector<Moment> moments;
    SessionStatement st(db_, (std::string(kSessionMomentColumns) + "WHERE game_id = ? ORDER BY start_timestamp_ms ASC").c_str());
    if (!st) return moments;
    st.text(1, gameId);
    while (sqlite3_step(st.get()) == SQLITE_ROW) moments.push_back(sessionMoment(st));
    return moments;
}

std::expected<Moment, DatabaseError> StandaloneSessionDatabase::endMoment(const std::string& id, int64_t endMs) {
    if (!db_) return std::unexpected(DatabaseError{DatabaseError::Kind::noDatabase, {}});
    // The stored start is needed for the duration, and the lookup also catches an unknown id,
    // which the UPDATE would pass over without an error.
    auto moment = getMoment(id);
    if (!moment) return std::unexpected(DatabaseError::executionFailed("Moment not found"));
    SessionStatement st(db_, "UPDATE tags SET end_timestamp_ms = ?, duration_ms = ?, modified_at = ? WHERE tag_id = ?");
    if (!st) return std::unexpected(DatabaseError::prepareFailed(st.errorText()));
    // Starting at 12000 and ending at 20500 gives 8500 ms. Ending the same moment again works from
    // the same start and overwrites the earlier end.
    const int64_t duration = endMs - moment->startTimestampMs;
    const int64_t modified = sessionNowMs();
    st.integer(1, endMs);
    st.integer(2, duration);
    st.integer(3, modified);
    st.text(4, id);
    if (auto r = st.done(); !r) return std::unexpected(r.error());
    // The copy read earlier is brought up to date only after the write succeeded, so the caller
    // gets the row as it now stands.
    moment->endTimestampMs = endMs;
    moment->durationMs = duration;
    moment->modifiedAt = Date::fromUnixMilliseconds(modified);
    return *moment;
}

std::expected<void, DatabaseError> StandaloneSessionDatabase::createClip(const std::string& gameId, int64_t startMs,
                                                                         int64_t endMs, const std::string& title,
                                                                         const std::vector<std::string>& tags) {
    if (!db_) return std::unexpected(DatabaseError{DatabaseError::Kind::noDatabase, {}});
    SessionStatement st(db_, "INSERT INTO clips (clip_id, game_id, start_time_ms, end_time_ms, title, notes, tags, "
                             "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    if (!st) return std::unexpected(DatabaseError::prepareFailed(st.errorText()));
    st.text(1, newUuidString());
    st.text(2, gameId);
    st.integer(3, startMs);
    st.integer(4, endMs);
    st.text(5, title);
    st.text(6, std::string());
    // The list is stored as JSON text in one column: the tags a and b become ["a","b"], and no
    // tags become [], the same as the column's default.
    st.text(7, nlohmann::json(tags).dump());
    st.integer(8, sessionNowMs());
    return st.done();
}

std::expected<void, DatabaseError> StandaloneSessionDatabase::deleteGame(const std::string& gameId) {
    if (!db_) return std::unexpected(DatabaseError{DatabaseError::Kind::noDatabase, {}});
    // IMMEDIATE takes the write lock at the start, so a busy database is reported here, before
    // anything has been deleted.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return std::unexpected(DatabaseError::executionFailed(sqlite3_errmsg(db_)));
    // Layers must go first: they are found through the game's rows in tags, and once those are
    // deleted the subquery would match nothing.
    for (const char* sql : {"DELETE FROM layers WHERE moment_id IN (SELECT tag_id FROM tags WHERE game_id = ?)",
                            "DELETE FROM tags WHERE game_id = ?", "DELETE FROM clips WHERE game_id = ?"}) {
        if (auto r = run(sql, {gameId}); !r) {
            // r already holds its own copy of the error text, so the rollback cannot replace the
            // reason returned.
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return r;
        }
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // Copied before the rollback, which would otherwise overwrite the connection's error
        // message.
        const std::string text = sqlite3_errmsg(db_);
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return std::unexpected(DatabaseError::executionFailed(text));
    }
    return {};
}

std::expected<void, DatabaseError> StandaloneSessionDatabase::addLayer(const std::string& momentId,
                                                                       const std::string& layerType,
                                                                       const std::optional<std::string>& value,
                                                                       std::optional<int64_t> timestampMs) {
    // Value and timestamp may both be absent and are then stored as NULL. The moment's existence
    // is not checked here.
    if (!db_) return std::unexpected(DatabaseError{DatabaseError::Kind::noDatabase, {}});
    SessionStatement st(db_, "INSERT INTO layers (layer_id, moment_id, layer_type, value, timestamp_ms, created_at) "
                             "VALUES (?, ?, ?, ?, ?, ?)");
    if (!st) return std::unexpected(DatabaseError::prepareFailed(st.errorText()));
    st.text(1, newUuidString());
    st.text(2, momentId);
    st.text(3, layerType);
    st.text(4, value);
    st.integer(5, timestampMs);
    st.integer(6, sessionNowMs());
    return st.done();
}

std::expected<void, DatabaseError> StandaloneSessionDatabase::removeLayer(const std::string& momentId,
                                                                          const std::string& layerType,
                                                                          const std::string& value) {
    // Removes a single row even if the same layer was added more than once: of two equal rows, one
    // stays. If none matches, the subquery yields NULL, nothing is deleted and the call still
    // succeeds. A layer stored without a value is never matched, since = is not true for NULL.
    return run("DELETE FROM layers WHERE layer_id = (SELECT layer_id FROM layers WHERE moment_id = ? AND "
               "layer_type = ? AND value = ? LIMIT 1)",
               {momentId, layerType, value});
}

std::map<std::string, std::vector<StandaloneSessionDatabase::SessionLayer>>
StandaloneSessionDatabase::getLayers(const std::string& gameId) {
    std::map<std::string, std::vector<SessionLayer>> layers;
    // Layers carry no game id, so the join through tags picks the game; a layer whose moment has
    // no row there is left out. No order is requested, so callers should not rely on the sequence
    // within a moment.
    SessionStatement st(db_, "SELECT l.moment_id, l.layer_type, l.value, l.timestamp_ms FROM layers l "
                             "JOIN tags t ON l.moment_id = t.tag_id WHERE t.game_id = ?");
    if (!st) return layers;
    st.text(1, gameId);
    while (sqlite3_step(st.get()) == SQLITE_ROW) {
        SessionLayer layer{st.columnText(0).value_or(""), st.columnText(1).value_or(""), st.columnText(2),
                           st.columnInteger(3)};
        // Indexing creates the moment's list at its first layer, so a moment without layers has no
        // key in the map.
        layers[layer.momentId].push_back(std::move(layer));
    }
    return layers;
}

} // namespace vantorel
