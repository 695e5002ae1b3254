/*
 * Keeps the process-wide table of open SQLite connections and decides when one is opened, reused,
 * replaced or closed. Public calls enter a single serial queue with sync, and the internal open
 * and close forms assert that they already run there. Opening a project goes in a fixed order: the
 * file is inspected before anything is written, then the connection is cached, configured, given
 * back a missing ledger, built, migrated and checked, and a failure after caching closes it again.
 * An instance finds its connection through its own bound path or, without one, through the shared
 * current path.
 */
#include "database/DatabaseManager.h"

#include <cassert>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <unordered_map>

#include <fmt/format.h>
#include <sqlite3.h>

#include "database/ConsoleLine.h"
#include "database/DatabaseDiagnostics.h"
#include "database/DatabaseFileWatch.h"
#include "database/ProjectFileCheck.h"
#include "database/SchemaHistory.h"
#include "database/WalCheckpointer.h"
#include "support/DiagnosticEvent.h"

namespace vantorel {

namespace {

// SQLite retries a locked file for up to 5 s before it answers SQLITE_BUSY. The wait takes place
// on the database queue, so it also holds up the other callers.
constexpr int kBusyTimeoutMs = 5000;
constexpr double kMissingConnectionReportIntervalSeconds = 60.0;

// Run again in every process that uses the store, hence IF NOT EXISTS throughout. An existing
// table is left as it is, so a column added here would not reach stores already on disk.
constexpr std::string_view kGlobalBlueprintStoreSchema = R"sql(
CREATE TABLE IF NOT EXISTS blueprints (
    blueprint_id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    moments_json TEXT NOT NULL,
    layers_json TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    modified_at INTEGER,
    is_default INTEGER DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_blueprints_name ON blueprints(name);
CREATE INDEX IF NOT EXISTS idx_blueprints_is_default ON blueprints(is_default);
)sql";

// Process-wide state. The connection table, the blueprint store and the record of copied
// blueprint sources are touched only on the database queue; the rest has its own lock.
// Never destroyed: connections end with the process.
struct SharedState {
    // Keyed by the path text exactly as passed in: two spellings of one file would give two
    // entries and two connections.
    std::unordered_map<std::string, Connection> connections;

    std::mutex currentPathMutex;
    std::string currentPath;

    std::mutex reportMutex;
    // Time of the last report sent for each path. Suppressed reports do not change it, so the
    // interval cannot be extended by constant retries.
    std::unordered_map<std::string, Date> missingConnectionReports;

    std::mutex containerMutex;
    std::optional<std::filesystem::path> containerOverride;

    bool blueprintStoreResolved = false;
    // Filled as soon as a container folder is found, so it can name a store whose opening then
    // failed.
    std::optional<std::string> blueprintStorePath;
    // Held outside `connections`, so closeConnection, openConnectionCount and
    // checkpointAllConnections do not reach it.
    Connection blueprintStore;
};

SharedState& state() {
    static auto* shared = new SharedState;
    return *shared;
}

// Returns a copy made under the lock; a reference would be read after the lock is gone, while
// setCurrentPath may be writing.
std::string currentPath() {
    auto& s = state();
    std::lock_guard lock(s.currentPathMutex);
    return s.currentPath;
}

void setCurrentPath(std::string path) {
    auto& s = state();
    std::lock_guard lock(s.currentPathMutex);
    s.currentPath = std::move(path);
}

// The desktop's per-user data folder, the stand-in for the application-support folder.
std::optional<std::filesystem::path> userDataFolder() {
    // Relative values are skipped, as the XDG rules ask for absolute paths. With
    // XDG_DATA_HOME=data and HOME=/home/u the result is /home/u/.local/share.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') return std::filesystem::path(xdg);
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/')
        return std::filesystem::path(home) / ".local" / "share";
    return std::nullopt;
}

// Best effort: the pragmas are ignored when they fail, as the connection stays usable without them.
void applyProjectPragmas(sqlite3* db) {
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // SQLite keeps this setting per connection and not in the file, so each opening has to set it
    // again.
    Connection::runOnce(db, "PRAGMA foreign_keys = ON;");
    Connection::runOnce(db, "PRAGMA journal_mode = WAL;");
    // In WAL mode NORMAL syncs at checkpoints rather than at each commit: a power cut may lose the
    // latest commits but does not corrupt the file.
    Connection::runOnce(db, "PRAGMA synchronous = NORMAL;");
    WalCheckpointer::attach(db);
}

// The open connection of `path`, or none. One left from a file since replaced or deleted (an
// analysis removed and another made at its place) is closed, so that the file now at the path is
// opened instead of written past.
sqlite3* currentConnection(const std::string& path) {
    sqlite3* db = DatabaseManager::openConnection(path);
    if (db == nullptr || DatabaseFileWatch::holdsFileAtItsPath(db)) return db;
    CoreDiagnostics::database(DiagnosticSeverity::warning,
                              "Closed the connection of " + DatabaseDiagnostics::logName(path) +
                                  ", whose file was replaced or deleted, to open the file now there");
    // Handles obtained earlier for this path are invalid from here on. That is why only the
    // opening calls make this check, while connection() does a plain lookup.
    DatabaseManager::closeConnectionInternal(path);
    return nullptr;
}

} // namespace

// Called while reportMutex is held, so a replacement must not itself call reportMissingConnection.
std::function<Date()> DatabaseManager::reportClock = [] { return Date::now(); };

SerialQueue& DatabaseManager::queue() {
    static auto* databaseQueue = new SerialQueue(std::string(kQueueLabel));
    return *databaseQueue;
}

// Affects later lookups only. The shared instance and the blueprint store each resolve their path
// once and do not move afterwards.
void DatabaseManager::setContainerDirectory(std::filesystem::path folder) {
    auto& s = state();
    std::lock_guard lock(s.containerMutex);
    s.containerOverride = std::move(folder);
}

std::optional<std::filesystem::path> DatabaseManager::containerDirectory() {
    std::optional<std::filesystem::path> folder;
    {
        // The folder is copied out in its own scope so that the lock is not held during the file
        // system calls below.
        auto& s = state();
        std::lock_guard lock(s.containerMutex);
        folder = s.containerOverride;
    }
    if (!folder) {
        const auto data = userDataFolder();
        if (!data) return std::nullopt;
        folder = *data / "Vantorel";
    }
    std::error_code ignored;
    // A failure is not reported here: the folder is returned all the same, and opening a file in
    // it will then fail.
    std::filesystem::create_directories(*folder, ignored);
    return folder;
}

DatabaseManager& DatabaseManager::shared() {
    static auto* instance = new DatabaseManager(ApplicationDatabaseTag{});
    return *instance;
}

// boundPath_ stays empty, so this instance follows the current path: once a project is made
// current, it works on that project and no longer on the application database.
DatabaseManager::DatabaseManager(ApplicationDatabaseTag) {
    const auto container = containerDirectory();
    const std::filesystem::path path = container
                                           ? *container / kApplicationDatabaseName
                                           : std::filesystem::temp_directory_path() / "Vantorel" / kApplicationDatabaseName;
    // Has to precede the queue turn, because both openApplicationDatabase and connection() take
    // their path from here.
    setCurrentPath(path.string());
    queue().sync([this] {
        openApplicationDatabase();
        createTablesInternal(connection());
    });
}

void DatabaseManager::openApplicationDatabase() {
    const std::string path = currentPath();
    auto opened = Connection::open(path, OpenMode::create);
    if (!opened) {
        printConsoleLine("Error opening " + DatabaseDiagnostics::logName(path));
        return;
    }
    sqlite3* db = opened->handle();
    Connection::keepOnQueue(db, queue());
    // The table now owns the connection; `db` was read before the move and is still used below.
    state().connections.insert_or_assign(path, std::move(*opened));
    printConsoleLine("Opened " + DatabaseDiagnostics::logName(path));
    Connection::runOnce(db, "PRAGMA foreign_keys = ON;");
    if (Statement wal(db, "PRAGMA journal_mode = WAL;"); wal.ok()) {
        wal.step();
        printConsoleLine("✅ Enabled WAL mode");
    }
    if (Statement sync(db, "PRAGMA synchronous = NORMAL;"); sync.ok()) {
        sync.step();
        printConsoleLine("✅ Set synchronous mode to NORMAL");
    }
}

DatabaseManager::DatabaseManager(std::string boundPath) : boundPath_(std::move(boundPath)) {}

// Leaves the current path alone, unlike activateConnection, so leasing a second project does not
// redirect the unbound instances.
std::expected<DatabaseManager, DatabaseError> DatabaseManager::leasing(std::string path) {
    DatabaseManager manager(path);
    // Taken before the queue turn. In the reverse order, the connection found there could be
    // closed before the lease protects it.
    manager.lease_ = std::make_unique<ConnectionLease>(path);
    auto opened = queue().sync([&]() -> std::expected<void, DatabaseError> {
        if (currentConnection(path) != nullptr) return {};
        return openProjectConnectionInternal(path, OpenMode::existing);
    });
    if (!opened) return std::unexpected(opened.error()); // the lease goes with `manager`
    return manager;
}

DatabaseManager::~DatabaseManager() = default;

std::string DatabaseManager::databasePath() const { return boundPath_ ? *boundPath_ : currentPath(); }

sqlite3* DatabaseManager::openConnection(const std::string& path) {
    assert(queue().isCurrent());
    auto& connections = state().connections;
    const auto found = connections.find(path);
    return found == connections.end() ? nullptr : found->second.handle();
}

size_t DatabaseManager::openConnectionCount() { return state().connections.size(); }

// Use the handle only within the same queue turn, since a later turn may close the connection. The
// path is read once, so the lookup and the report concern the same file even if the current path
// changes meanwhile.
sqlite3* DatabaseManager::connection() const {
    assert(queue().isCurrent());
    const std::string path = databasePath();
    if (sqlite3* db = openConnection(path)) return db;
    if (!path.empty()) reportMissingConnection(path);
    return nullptr;
}

std::expected<void, DatabaseError> DatabaseManager::openProjectConnection(const std::string& path, OpenMode mode) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        // Set before the outcome is known: if opening fails, the path stays current and later
        // connection() calls report it as missing.
        setCurrentPath(path);
        // For a connection that is already open, `mode` plays no part.
        if (currentConnection(path) != nullptr) {
            printConsoleLine("✅ Switched to existing connection: " + DatabaseDiagnostics::logName(path));
            return {};
        }
        return openProjectConnectionInternal(path, mode);
    });
}

std::expected<void, DatabaseError> DatabaseManager::openProjectConnectionInternal(const std::string& path,
                                                                                  OpenMode mode) {
    assert(queue().isCurrent());
    if (currentConnection(path) != nullptr) return {}; // replacing it would close a handle in use
    // Nothing is written to a file before it is known to be an analysis's (or a new one).
    const auto checked = ProjectFileCheck::inspect(path, mode);
    if (!checked) {
        const DatabaseError& refusal = checked.error();
        // Only a file that was read and then turned down gets the note that it was left unchanged.
        const bool unreadable = refusal.kind == DatabaseError::Kind::openFailed;
        CoreDiagnostics::database(DiagnosticSeverity::error, "Refused to open " + DatabaseDiagnostics::logName(path) +
                                                                 ": " + refusal.detail +
                                                                 (unreadable ? "" : "; it was left unchanged"));
        return std::unexpected(refusal);
    }
    auto opened = Connection::open(path, mode);
    if (!opened) {
        CoreDiagnostics::database(DiagnosticSeverity::error, "Error opening " + DatabaseDiagnostics::logName(path));
        return std::unexpected(DatabaseError::openFailed(opened.error()));
    }
    sqlite3* db = opened->handle();
    Connection::keepOnQueue(db, queue());
    auto& connections = state().connections;
    // Cached before the setup below has succeeded, so each failing exit from here on must call
    // closeConnectionInternal; otherwise later callers would be handed a half-prepared database.
    connections.insert_or_assign(path, std::move(*opened));
    CoreDiagnostics::database(DiagnosticSeverity::debug,
                              fmt::format("Opened project database ({} open)", connections.size()));
    applyProjectPragmas(db);
    DatabaseFileWatch::attach(db, path);
    // The ledger has to be back before the migrations, which run whatever it lacks: without the
    // restored entries, changes already visible in the tables would be applied a second time.
    if (checked->ledgerMissing) {
        if (auto restored = restoreMigrationLedger(db, checked->ledgerToRestore); !restored) {
            closeConnectionInternal(path);
            return std::unexpected(restored.error());
        }
    }
    createTablesInternal(db);
    // A connection whose migrations could not run would serve a schema of unknown age: drop it.
    if (auto migrated = runMigrationsInternal(db); !migrated) {
        closeConnectionInternal(path);
        // Callers see openFailed whatever kind the migration error had; only its detail is passed
        // on.
        return std::unexpected(DatabaseError::openFailed(migrated.error().detail));
    }
    // A run that returns no error may still count failed migrations in its summary, so for these
    // files the resulting schema itself is compared.
    if (checked->checkLayoutAfterwards && SchemaHistory::shapeOf(db) != SchemaHistory::shared().currentShape()) {
        CoreDiagnostics::database(DiagnosticSeverity::error,
                                  "Refused to open " + DatabaseDiagnostics::logName(path) +
                                      ": its migrations, run without a ledger, did not reach the current layout");
        closeConnectionInternal(path);
        return std::unexpected(DatabaseError::refused(DatabaseError::Kind::unknownLayout,
                                                      "the migrations did not reach the current layout"));
    }
    // Comes last, so that blueprints are copied only from a file that was accepted and migrated.
    // It returns nothing and cannot fail the opening.
    migrateLegacyBlueprintsToGlobal(db, path);
    return {};
}

std::expected<void, DatabaseError> DatabaseManager::activateConnection(const std::string& path) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        setCurrentPath(path);
        if (currentConnection(path) != nullptr) return {};
        return openProjectConnectionInternal(path, OpenMode::existing);
    });
}

// Closes nothing. With an empty current path, connection() on an unbound instance skips the
// missing-connection report.
void DatabaseManager::clearCurrentConnection() {
    queue().sync([] { setCurrentPath(""); });
}

// The current path is not cleared: if it is this one, unbound instances get null and a report
// until a project is opened or activated.
void DatabaseManager::closeConnection(const std::string& path) {
    queue().sync([&] { closeConnectionInternal(path); });
}

void DatabaseManager::closeConnectionInternal(const std::string& path) {
    assert(queue().isCurrent());
    auto& connections = state().connections;
    const auto found = connections.find(path);
    if (found == connections.end()) return;
    // The name belongs to SQLite and lasts only as long as the connection, so it is used before
    // the erase below.
    if (const char* file = sqlite3_db_filename(found->second.handle(), "main"); file != nullptr)
        WalCheckpointer::forget(file);
    // The result is ignored because the connection closes either way; committed pages not yet
    // copied stay in the WAL file for the next opening.
    sqlite3_wal_checkpoint_v2(found->second.handle(), nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
    // `found` is invalid once the callback has run, so nothing after this may use it.
    DatabaseFileWatch::detach(found->second.handle(), [&] { connections.erase(found); }); // erasing closes it
    CoreDiagnostics::database(DiagnosticSeverity::debug,
                              fmt::format("Closed project database ({} open)", connections.size()));
}

void DatabaseManager::checkpoint() {
    queue().sync([this] {
        sqlite3* db = connection();
        if (db == nullptr) return;
        Statement st(db, "PRAGMA wal_checkpoint(TRUNCATE);");
        if (!st.ok()) return;
        st.step();
        st.finalize();
        printConsoleLine("✅ Database checkpoint completed");
    });
}

void DatabaseManager::checkpointAllConnections() {
    queue().sync([] {
        // Results are ignored, so one busy file does not keep the rest from their checkpoint.
        for (auto& [path, connection] : state().connections)
            sqlite3_wal_checkpoint_v2(connection.handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    });
}

void DatabaseManager::reportMissingConnection(const std::string& path) {
    {
        auto& s = state();
        std::lock_guard lock(s.reportMutex);
        const Date now = reportClock();
        const auto last = s.missingConnectionReports.find(path);
        // Counted per path: after a report at 0 s, one at exactly 60 s is still dropped and one at
        // 61 s is sent.
        if (last != s.missingConnectionReports.end() &&
            now.secondsSince(last->second) <= kMissingConnectionReportIntervalSeconds)
            return;
        // Recorded under the same lock as the check, so two threads that miss the same path
        // together produce one report.
        s.missingConnectionReports.insert_or_assign(path, now);
    }
    // Sent after the lock is released, so a receiver that leads back here does not block on
    // reportMutex.
    CoreDiagnostics::database(
        DiagnosticSeverity::critical,
        "No open connection for " + DatabaseDiagnostics::logName(path) + " — query dropped",
        "the project database was closed or never opened; reopen the project, and restart Vantorel if it persists");
    if (CoreDiagnostics::notice)
        CoreDiagnostics::notice("Couldn't reach the project database — please restart Vantorel if this persists.");
}

std::optional<std::string> DatabaseManager::globalBlueprintStorePath() {
    return queue().sync([] {
        // Called for its side effect, as the path is filled in by the first opening attempt.
        globalBlueprintStore();
        return state().blueprintStorePath;
    });
}

sqlite3* DatabaseManager::globalBlueprintStore() {
    assert(queue().isCurrent());
    auto& s = state();
    if (!s.blueprintStoreResolved) {
        s.blueprintStoreResolved = true; // one attempt per process
        if (const auto container = containerDirectory())
            s.blueprintStorePath = (*container / kGlobalBlueprintStoreName).string();
        if (s.blueprintStorePath) {
            auto opened = Connection::open(*s.blueprintStorePath, OpenMode::create);
            if (!opened) {
                CoreDiagnostics::database(DiagnosticSeverity::error, "Failed to open the global blueprint store");
            } else {
                Connection::keepOnQueue(opened->handle(), queue());
                (void)Connection::execute(opened->handle(), kGlobalBlueprintStoreSchema);
                // Stored only after the schema has been run, so a handle taken from here has had
                // its tables requested.
                s.blueprintStore = std::move(*opened);
                printConsoleLine("✅ Opened the global blueprint store");
            }
        }
    }
    return s.blueprintStore.handle();
}

} // namespace vantorel
