/*
 * Prepares the SQLite file behind the teams database: opens it, brings an older layout up to date,
 * creates what is absent and fills in two default sports. The constructor runs these steps in
 * order on the calling thread; after that the handle, the cached team list and the active-list
 * flag are reached through turns of the serial queue. Migration comes before creation because
 * CREATE TABLE IF NOT EXISTS leaves an old table as it is. A step that fails reports a diagnostic
 * instead of throwing, so construction still completes.
 */
#include "teams/GlobalTeamsManager.h"

#include <sqlite3.h>

#include <cstdio>
#include <mutex>
#include <set>

#include "database/Connection.h"
#include "database/OwnDatabaseFile.h"
#include "database/Statement.h"
#include "records/Localized.h"
#include "support/DiagnosticEvent.h"
#include "support/Uuid.h"
#include "teams/TeamsClock.h"

namespace vantorel {

namespace {

// Run by both migrateDatabase and createTables on the same file, so each statement has to tolerate
// a table that is already there. Deletes cascade downwards: removing a sport removes its groups,
// and those remove their positions. Names are unique per sport only, which lets both seeded sports
// have a group called "Forwards".
constexpr const char* kSportTablesSql = R"SQL(
CREATE TABLE IF NOT EXISTS sport_types (
    sport_type_id TEXT PRIMARY KEY,
    name TEXT NOT NULL UNIQUE,
    created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS position_groups (
    position_group_id TEXT PRIMARY KEY,
    sport_type_id TEXT NOT NULL,
    name TEXT NOT NULL,
    color TEXT NOT NULL,
    display_order INTEGER NOT NULL,
    created_at INTEGER NOT NULL,
    FOREIGN KEY (sport_type_id) REFERENCES sport_types(sport_type_id) ON DELETE CASCADE,
    UNIQUE(sport_type_id, name)
);
CREATE TABLE IF NOT EXISTS positions (
    position_id TEXT PRIMARY KEY,
    position_group_id TEXT NOT NULL,
    code TEXT NOT NULL,
    name TEXT NOT NULL,
    display_order INTEGER NOT NULL,
    created_at INTEGER NOT NULL,
    FOREIGN KEY (position_group_id) REFERENCES position_groups(position_group_id) ON DELETE CASCADE,
    UNIQUE(position_group_id, code)
);
)SQL";

// SQLite counts NULLs as distinct in a UNIQUE constraint, so a team may have many players without
// a number but only one with, say, 7. Deleting a team deletes its players, while deleting a
// position only clears position_id. A sport that teams still refer to can't be deleted, because
// that key has no ON DELETE action.
constexpr const char* kTeamsSchemaSql = R"SQL(
CREATE TABLE IF NOT EXISTS teams (
    team_id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    short_name TEXT,
    organization TEXT,
    sport_type_id TEXT NOT NULL,
    primary_color TEXT DEFAULT '#2979ff',
    secondary_color TEXT,
    logo_path TEXT,
    notes TEXT,
    created_at INTEGER NOT NULL,
    modified_at INTEGER NOT NULL,
    FOREIGN KEY (sport_type_id) REFERENCES sport_types(sport_type_id),
    UNIQUE(name, organization)
);
CREATE TABLE IF NOT EXISTS players (
    player_id TEXT PRIMARY KEY,
    team_id TEXT NOT NULL,
    name TEXT NOT NULL,
    jersey_number INTEGER,
    position_id TEXT,
    height_cm INTEGER,
    weight_kg INTEGER,
    date_of_birth TEXT,
    nationality TEXT,
    dominant_foot TEXT,
    photo_path TEXT,
    color_indicator TEXT,
    notes TEXT,
    is_active INTEGER DEFAULT 1,
    created_at INTEGER NOT NULL,
    modified_at INTEGER NOT NULL,
    on_active_list INTEGER NOT NULL DEFAULT 1,
    FOREIGN KEY (team_id) REFERENCES teams(team_id) ON DELETE CASCADE,
    FOREIGN KEY (position_id) REFERENCES positions(position_id) ON DELETE SET NULL,
    UNIQUE(team_id, jersey_number)
);
CREATE INDEX IF NOT EXISTS idx_sport_types_name ON sport_types(name);
CREATE INDEX IF NOT EXISTS idx_position_groups_sport ON position_groups(sport_type_id);
CREATE INDEX IF NOT EXISTS idx_positions_group ON positions(position_group_id);
CREATE INDEX IF NOT EXISTS idx_teams_sport ON teams(sport_type_id);
CREATE INDEX IF NOT EXISTS idx_players_team ON players(team_id);
CREATE INDEX IF NOT EXISTS idx_players_position ON players(position_id);
CREATE INDEX IF NOT EXISTS idx_players_active ON players(is_active);
)SQL";

// The player columns from the jersey number to modified_at, shared by both rebuilds.
constexpr const char* kRebuiltPlayerColumns = R"SQL(
    jersey_number INTEGER,
    position_id TEXT,
    height_cm INTEGER,
    weight_kg INTEGER,
    date_of_birth TEXT,
    nationality TEXT,
    dominant_foot TEXT,
    photo_path TEXT,
    color_indicator TEXT,
    notes TEXT,
    is_active INTEGER DEFAULT 1,
    created_at INTEGER NOT NULL,
    modified_at INTEGER NOT NULL,
    FOREIGN KEY (team_id) REFERENCES teams(team_id) ON DELETE CASCADE,
    FOREIGN KEY (position_id) REFERENCES positions(position_id) ON DELETE SET NULL,
    UNIQUE(team_id, jersey_number)
)SQL";

// Used for both the INSERT and the SELECT list of a rebuild, which keeps source and target columns
// in step. A column added here must also be in kRebuiltPlayerColumns and in the old table.
// on_active_list is in neither list, so addActiveListColumn has to run after the rebuilds.
constexpr const char* kRebuiltCopiedColumns =
    "jersey_number, position_id, height_cm, weight_kg, date_of_birth, nationality, dominant_foot, "
    "photo_path, color_indicator, notes, is_active, created_at, modified_at";

// Dropping a table drops its indexes, so a rebuild makes them again. This must follow the DROP:
// while the old table exists its index names are taken, and IF NOT EXISTS would then create
// nothing.
constexpr const char* kPlayerIndexesSql =
    "CREATE INDEX IF NOT EXISTS idx_players_team ON players(team_id);"
    "CREATE INDEX IF NOT EXISTS idx_players_position ON players(position_id);"
    "CREATE INDEX IF NOT EXISTS idx_players_active ON players(is_active);";

// The order of positions matters, since seedSport turns it into display_order. Colours are written
// without a leading '#' and stored that way.
struct SeedGroup {
    const char* name;
    const char* color;
    std::vector<std::pair<const char*, const char*>> positions; // code, name
};

struct SeedSport {
    const char* name;
    std::vector<SeedGroup> groups;
};

// Basketball must stay first: migrateDatabase takes front() as the sport for teams that were saved
// before sports existed. The order of the groups becomes their display_order.
const std::vector<SeedSport>& seededSports() {
    static const std::vector<SeedSport> sports = {
        {"Basketball",
         {{"Guards", "2979ff", {{"PG", "Point Guard"}, {"SG", "Shooting Guard"}, {"G", "Guard"}}},
          {"Forwards", "f5c14e", {{"SF", "Small Forward"}, {"PF", "Power Forward"}, {"F", "Forward"}}},
          {"Centers", "ff5252", {{"C", "Center"}}}}},
        {"Football/Soccer",
         {{"Goalkeepers", "f5c14e", {{"GK", "Goalkeeper"}}},
          {"Defenders",
           "2979ff",
           {{"CB", "Center Back"}, {"LB", "Left Back"}, {"RB", "Right Back"}, {"LWB", "Left Wing Back"},
            {"RWB", "Right Wing Back"}}},
          {"Midfielders",
           "10b981",
           {{"CM", "Central Midfielder"}, {"CDM", "Defensive Midfielder"}, {"CAM", "Attacking Midfielder"},
            {"LM", "Left Midfielder"}, {"RM", "Right Midfielder"}}},
          {"Forwards",
           "ff5252",
           {{"CF", "Center Forward"}, {"ST", "Striker"}, {"LW", "Left Winger"}, {"RW", "Right Winger"}}}}},
    };
    return sports;
}

// The default argument is evaluated at the call, so the diagnostic points to the step that failed
// and not to this helper. A wrapper such as runRebuild has to pass its own location on to keep
// that.
void reportPreparation(const std::string& message, std::source_location where = std::source_location::current()) {
    CoreDiagnostics::database(DiagnosticSeverity::error, message, std::nullopt, where);
}

// A query that can't be prepared or run also gives false, so the migration step that asked is
// skipped.
bool tableExists(sqlite3* db, const char* table) {
    Statement st(db, "SELECT name FROM sqlite_master WHERE type='table' AND name=?");
    st.bindText(1, table);
    return st.ok() && st.step() == SQLITE_ROW;
}

struct ColumnInfo {
    std::string name;
    bool notNull = false;
};

std::vector<ColumnInfo> tableColumns(sqlite3* db, const char* table) {
    std::vector<ColumnInfo> columns;
    Statement st(db, std::string("PRAGMA table_info(") + table + ")"); // table names are ours
    while (st.ok() && st.step() == SQLITE_ROW) columns.push_back({st.text(1), st.int64(3) == 1});
    return columns;
}

// The result points into the given vector, so keep that vector alive while using it. Passing a
// temporary is fine only for a null test within the same expression.
const ColumnInfo* findColumn(const std::vector<ColumnInfo>& columns, std::string_view name) {
    for (const auto& column : columns)
        if (column.name == name) return &column;
    return nullptr;
}

// Inserts one sport with its groups and positions; failures are skipped silently.
void seedSport(sqlite3* db, const std::string& sportId, const SeedSport& sport, int64_t now, bool insertSport) {
    if (insertSport) {
        Statement st(db, "INSERT OR IGNORE INTO sport_types (sport_type_id, name, created_at) VALUES (?, ?, ?)");
        st.bindText(1, sportId);
        st.bindText(2, sport.name);
        st.bindInt64(3, now);
        if (st.ok()) st.step();
    }
    // Group ids are made up front and share their index with sport.groups, so the later loop over
    // positions can name its parent through groupIds[i]. Groups are inserted before positions
    // because the foreign key needs the parent row to exist.
    std::vector<std::string> groupIds;
    for (size_t i = 0; i < sport.groups.size(); ++i) groupIds.push_back(newUuidString());
    for (size_t i = 0; i < sport.groups.size(); ++i) {
        Statement st(db, "INSERT OR IGNORE INTO position_groups (position_group_id, sport_type_id, name, color, "
                         "display_order, created_at) VALUES (?, ?, ?, ?, ?, ?)");
        st.bindText(1, groupIds[i]);
        st.bindText(2, sportId);
        st.bindText(3, sport.groups[i].name);
        st.bindText(4, sport.groups[i].color);
        // Display order counts from 1, so Guards, Forwards and Centers get 1, 2 and 3.
        st.bindInt32(5, static_cast<int64_t>(i + 1));
        st.bindInt64(6, now);
        if (st.ok()) st.step();
    }
    for (size_t i = 0; i < sport.groups.size(); ++i) {
        const auto& positions = sport.groups[i].positions;
        for (size_t p = 0; p < positions.size(); ++p) {
            Statement st(db, "INSERT OR IGNORE INTO positions (position_id, position_group_id, code, name, "
                             "display_order, created_at) VALUES (?, ?, ?, ?, ?, ?)");
            st.bindText(1, newUuidString());
            st.bindText(2, groupIds[i]);
            st.bindText(3, positions[p].first);
            st.bindText(4, positions[p].second);
            st.bindInt32(5, static_cast<int64_t>(p + 1));
            st.bindInt64(6, now);
            if (st.ok()) st.step();
        }
    }
}

// Runs a rebuild script; on failure reports and rolls back.
bool runRebuild(sqlite3* db, const std::string& script, const char* failurePrefix,
                std::source_location where = std::source_location::current()) {
    if (auto done = Connection::execute(db, script); !done) {
        reportPreparation(failurePrefix + done.error(), where);
        // The script opens its own transaction, and a failure midway can leave it open. Rolling
        // back restores the old players table with its rows, and lets later statements run outside
        // that transaction.
        Connection::execute(db, "ROLLBACK");
        return false;
    }
    return true;
}

std::mutex& sharedMutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace

std::function<std::filesystem::path()> GlobalTeamsManager::sharedPath;

// Only the clash of numbers is translated, with the number itself formatted for the locale. Other
// errors return their stored text whatever the locale.
std::string TeamsError::message(std::string_view locale) const {
    if (!jerseyNumberTaken) return text;
    return Localized::format(Localized::string("roster.jerseyNumberTaken", locale),
                             {Localized::integer(*jerseyNumberTaken, locale)});
}

// sharedPath is read once, when the first call builds the instance; setting it later has no
// effect. Without it the file is "teams.db" in the working directory.
GlobalTeamsManager& GlobalTeamsManager::shared() {
    std::lock_guard lock(sharedMutex());
    static GlobalTeamsManager* instance = [] {
        const auto path = sharedPath ? sharedPath() : std::filesystem::path("teams.db");
        std::puts("📁 Global Teams DB opened");
        // Since the instance is never deleted, its destructor and the checkpoint there don't run
        // for it; they serve managers constructed directly.
        return new GlobalTeamsManager(path); // lives until the process ends
    }();
    return *instance;
}

GlobalTeamsManager::GlobalTeamsManager(std::filesystem::path dbPath) : dbPath_(std::move(dbPath)) {
    openDatabase();
    createTables();
    // Built before the queue serves anyone; from here on only the queue touches the handle.
    if (db_ != nullptr) Connection::keepOnQueue(db_, dbQueue_);
}

GlobalTeamsManager::~GlobalTeamsManager() {
    // Closing takes a turn of the queue, so it waits for work already queued. The checkpoint moves
    // the write-ahead log into the main file and cuts the log to zero length, which needs the
    // handle still open. The queue's registration is dropped before the handle it is keyed by goes
    // away.
    dbQueue_.sync([this] {
        if (!db_) return;
        Connection::execute(db_, "PRAGMA wal_checkpoint(TRUNCATE)");
        Connection::forgetQueue(db_);
        sqlite3_close_v2(db_);
        db_ = nullptr;
    });
}

// The flag is read in a queue turn like the other state, and the cast is there because this method
// is const while sync is called on a mutable queue.
bool GlobalTeamsManager::hasActiveListColumn() const {
    return const_cast<SerialQueue&>(dbQueue_).sync([this] { return hasActiveListColumn_; });
}

void GlobalTeamsManager::openDatabase() {
    std::error_code ignored;
    // A bare file name has no parent folder to create. A failure here is not reported on its own;
    // it shows up when SQLite can't open the file.
    if (dbPath_.has_parent_path()) std::filesystem::create_directories(dbPath_.parent_path(), ignored);
    // Another program's database under our name is left as it is: no tables, no journal mode.
    static const std::set<std::string> kTeamsTables = {"sport_types", "position_groups", "positions", "teams", "players"};
    if (!mayHoldOwnTables(dbPath_.string(), kTeamsTables)) {
        reportPreparation("teams.db is not a teams database, so it was left unchanged");
        return;
    }
    if (sqlite3_open(dbPath_.string().c_str(), &db_) != SQLITE_OK) {
        reportPreparation("Error opening global teams database");
        return;
    }
    std::puts("✅ Global teams database opened successfully");
    // Waits up to 5000 ms for a lock held by another connection before a statement fails as busy.
    sqlite3_busy_timeout(db_, 5000);
    // SQLite keeps foreign_keys per connection, so it is set at each opening; without it the
    // cascades and SET NULL rules in the schema would not act. In WAL mode, synchronous NORMAL may
    // lose the latest commits on a power cut but keeps the file consistent.
    for (const char* pragma : {"PRAGMA foreign_keys = ON;", "PRAGMA journal_mode = WAL;", "PRAGMA synchronous = NORMAL;"})
        Connection::runOnce(db_, pragma);
}

void GlobalTeamsManager::createTables() {
    if (!db_) return;
    // An old teams table without sport_type_id would make the schema script fail at
    // idx_teams_sport, so the columns must be in place first.
    migrateDatabase();
    if (auto made = Connection::execute(db_, std::string(kSportTablesSql) + kTeamsSchemaSql); !made) {
        reportPreparation("Error creating global teams schema: " + made.error());
        return;
    }
    std::puts("✅ Global teams schema created successfully");
    seedDefaultSports();
}

// Each step looks at the present columns and acts only if its change is still to be made, so
// running it at every start is harmless. A new file has no tables and passes straight through. The
// order counts: both rebuilds copy position_id, so that column is added before them.
void GlobalTeamsManager::migrateDatabase() {
    if (!db_) return;
    if (tableExists(db_, "teams") && !findColumn(tableColumns(db_, "teams"), "sport_type_id")) {
        std::puts("🔄 Migrating teams table to add sport_type_id column...");
        if (auto made = Connection::execute(db_, kSportTablesSql); !made) {
            reportPreparation("Error creating sport tables: " + made.error());
        } else {
            // The sport row is inserted before the column that refers to it. The column's default
            // then gives this id to the teams already stored, with no UPDATE needed. The column
            // has no REFERENCES clause, which SQLite would refuse together with a non-null default
            // while foreign keys are on.
            const std::string sportId = newUuidString();
            seedSport(db_, sportId, seededSports().front(), teamsNowMs(), true);
            // The id is one we just made (hex and hyphens), so it can stand in the SQL text.
            const auto added =
                Connection::execute(db_, "ALTER TABLE teams ADD COLUMN sport_type_id TEXT DEFAULT '" + sportId + "'");
            if (added) std::puts("✅ Successfully migrated teams table with Basketball sport");
            else reportPreparation("Error adding sport_type_id column: " + added.error());
        }
    }
    if (tableExists(db_, "players") && !findColumn(tableColumns(db_, "players"), "position_id")) {
        std::puts("🔄 Migrating players table to add position_id column...");
        if (auto added = Connection::execute(db_, "ALTER TABLE players ADD COLUMN position_id TEXT"); !added)
            reportPreparation("Migration error: " + added.error());
        else std::puts("✅ Successfully added position_id column to players table");
    }
    // Kept in a variable because jersey points into it. It describes the table before the rebuild,
    // so the name step below reads the columns afresh.
    const auto playerColumns = tableColumns(db_, "players");
    if (const auto* jersey = findColumn(playerColumns, "jersey_number"); jersey && jersey->notNull) {
        std::puts("🔄 Migrating players table to make jersey_number optional...");
        // A file that already has the single name keeps it; the older one keeps its two names for
        // the next step.
        const bool singleName = findColumn(playerColumns, "name") != nullptr;
        const std::string names = singleName ? "name" : "first_name, last_name";
        const std::string nameColumns = singleName ? "name TEXT NOT NULL," : "first_name TEXT NOT NULL, last_name TEXT NOT NULL,";
        // SQLite can't drop a NOT NULL constraint by ALTER COLUMN in the versions this rebuild
        // serves, so the rows are copied into a new table that takes the old name. One transaction
        // covers copy, drop and rename, so a failure can't leave the file without its players.
        const std::string script =
            "BEGIN; CREATE TABLE players_new (player_id TEXT PRIMARY KEY, team_id TEXT NOT NULL, " + nameColumns +
            kRebuiltPlayerColumns + "); INSERT INTO players_new (player_id, team_id, " + names + ", " +
            kRebuiltCopiedColumns + ") SELECT player_id, team_id, " + names + ", " + kRebuiltCopiedColumns +
            " FROM players; DROP TABLE players; ALTER TABLE players_new RENAME TO players;" + kPlayerIndexesSql +
            "COMMIT;";
        if (runRebuild(db_, script, "jersey_number migration error: "))
            std::puts("✅ jersey_number is now optional on players table");
    }
    if (tableExists(db_, "players") && !findColumn(tableColumns(db_, "players"), "name")) {
        std::puts("🔄 Migrating players table to a single name column...");
        // TRIM removes the space left by an empty half: "" and "Silva" join to " Silva" and are
        // stored as "Silva", while "Ana" and "Silva" become "Ana Silva".
        const std::string script =
            std::string("BEGIN; CREATE TABLE players_new (player_id TEXT PRIMARY KEY, team_id TEXT NOT NULL, "
                        "name TEXT NOT NULL,") +
            kRebuiltPlayerColumns + "); INSERT INTO players_new (player_id, team_id, name, " + kRebuiltCopiedColumns +
            ") SELECT player_id, team_id, TRIM(first_name || ' ' || last_name), " + kRebuiltCopiedColumns +
            " FROM players; DROP TABLE players; ALTER TABLE players_new RENAME TO players;" + kPlayerIndexesSql +
            "COMMIT;";
        if (runRebuild(db_, script, "name-column migration error: "))
            std::puts("✅ players table now has a single name column");
    }
    addActiveListColumn();
}

void GlobalTeamsManager::addActiveListColumn() {
    if (!db_) return;
    const auto columns = tableColumns(db_, "players");
    // No columns means there is no players table yet; createTables will make it with
    // on_active_list included, so the flag rightly stays true.
    if (columns.empty() || findColumn(columns, "on_active_list")) return;
    if (auto added = Connection::execute(db_, "ALTER TABLE players ADD COLUMN on_active_list INTEGER NOT NULL DEFAULT 1");
        !added) {
        reportPreparation("active-list migration error: " + (added.error().empty() ? std::string("unknown") : added.error()));
        // The flag starts as true and is lowered only here. No queue turn is needed, as this still
        // runs inside the constructor.
        hasActiveListColumn_ = false;
    }
}

void GlobalTeamsManager::seedDefaultSports() {
    Statement count(db_, "SELECT COUNT(*) FROM sport_types");
    if (!count.ok()) return;
    // A single sport row is enough to skip seeding, so defaults that were renamed or deleted don't
    // come back at the next start.
    if (count.step() == SQLITE_ROW && count.int64(0) > 0) {
        std::puts("⏭️  Default sports already seeded");
        return;
    }
    std::puts("🌱 Seeding default sports and positions...");
    // Read once, so the seeded rows share one created_at.
    const int64_t now = teamsNowMs();
    for (const auto& sport : seededSports()) seedSport(db_, newUuidString(), sport, now, true);
    std::puts("✅ Default sports and positions seeded successfully");
}

void GlobalTeamsManager::invalidateTeamsCache() {
    // Taking a turn of the queue keeps the reset from falling in the middle of another turn that
    // reads or fills the list.
    dbQueue_.sync([this] { cachedTeams_.reset(); });
}

} // namespace vantorel
