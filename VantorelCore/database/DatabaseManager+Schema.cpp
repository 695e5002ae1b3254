/*
 * Creates the base tables and indexes on an open connection and offers the same script as text
 * through projectBaseSchema. createTables enters the queue, fetches the connection there and
 * passes it to createTablesInternal, which expects to be on the queue already. The outcome goes to
 * the console or to a diagnostic event and is not returned, so a caller has to look elsewhere to
 * learn whether the tables exist.
 */
#include <sqlite3.h>

#include <cassert>

#include "database/ConsoleLine.h"
#include "database/DatabaseManager.h"
#include "database/SchemaHistory.h"
#include "support/DiagnosticEvent.h"

namespace vantorel {

namespace {

// The eight oldest tables, their indexes and the metadata row. Every statement is idempotent, so
// the script runs at every opening; it never adds a column to an existing table (migrations do).
constexpr std::string_view kBaseSchema = R"sql(
PRAGMA foreign_keys = ON;

CREATE TABLE IF NOT EXISTS projects (
    project_id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    season TEXT,
    sport TEXT DEFAULT 'basketball',
    created_at INTEGER NOT NULL,
    modified_at INTEGER NOT NULL,
    settings TEXT,
    UNIQUE (name, season)
);

CREATE TABLE IF NOT EXISTS games (
    game_id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES projects(project_id) ON DELETE CASCADE,
    opponent_team_id TEXT,
    game_date INTEGER NOT NULL,
    game_time TEXT,
    location TEXT,
    is_home_game INTEGER NOT NULL DEFAULT 1,
    final_score_us INTEGER,
    final_score_opponent INTEGER,
    overtime_periods INTEGER DEFAULT 0,
    game_type TEXT,
    game_notes TEXT,
    weather_conditions TEXT,
    attendance INTEGER,
    video_mode TEXT NOT NULL DEFAULT 'angles',
    created_at INTEGER NOT NULL,
    modified_at INTEGER NOT NULL
);

CREATE TABLE IF NOT EXISTS videos (
    video_id TEXT PRIMARY KEY,
    game_id TEXT NOT NULL REFERENCES games(game_id) ON DELETE CASCADE,
    file_path TEXT NOT NULL,
    file_size_bytes INTEGER,
    camera_angle TEXT NOT NULL,
    duration_ms INTEGER NOT NULL,
    frame_rate REAL NOT NULL,
    resolution_width INTEGER NOT NULL,
    resolution_height INTEGER NOT NULL,
    codec TEXT NOT NULL,
    bitrate_kbps INTEGER,
    is_primary INTEGER DEFAULT 0,
    timecode_offset_ms INTEGER DEFAULT 0,
    import_date INTEGER NOT NULL,
    thumbnail_path TEXT,
    metadata TEXT
);

CREATE TABLE IF NOT EXISTS teams (
    team_id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES projects(project_id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    is_opponent INTEGER NOT NULL DEFAULT 0,
    conference TEXT,
    division TEXT,
    season_year TEXT,
    primary_color TEXT,
    secondary_color TEXT,
    logo_path TEXT,
    notes TEXT,
    created_at INTEGER NOT NULL,
    UNIQUE (project_id, name, season_year)
);

CREATE TABLE IF NOT EXISTS players (
    player_id TEXT PRIMARY KEY,
    team_id TEXT NOT NULL REFERENCES teams(team_id) ON DELETE CASCADE,
    first_name TEXT NOT NULL,
    last_name TEXT NOT NULL,
    jersey_number INTEGER NOT NULL,
    position TEXT,
    height_inches INTEGER,
    weight_lbs INTEGER,
    class_year TEXT,
    birth_date TEXT,
    notes TEXT,
    is_active INTEGER DEFAULT 1,
    created_at INTEGER NOT NULL,
    UNIQUE (team_id, jersey_number)
);

CREATE TABLE IF NOT EXISTS clips (
    clip_id TEXT PRIMARY KEY,
    game_id TEXT NOT NULL REFERENCES games(game_id) ON DELETE CASCADE,
    start_time_ms INTEGER NOT NULL,
    end_time_ms INTEGER NOT NULL,
    title TEXT NOT NULL,
    notes TEXT,
    tags TEXT,
    thumbnail_path TEXT,
    created_at INTEGER NOT NULL,
    modified_at INTEGER
);

CREATE TABLE IF NOT EXISTS clip_players (
    clip_id TEXT NOT NULL REFERENCES clips(clip_id) ON DELETE CASCADE,
    player_id TEXT NOT NULL REFERENCES players(player_id) ON DELETE CASCADE,
    created_at INTEGER NOT NULL,
    PRIMARY KEY (clip_id, player_id)
);

CREATE TABLE IF NOT EXISTS app_metadata (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL,
    updated_at INTEGER NOT NULL
);

CREATE INDEX IF NOT EXISTS idx_projects_name ON projects(name);
CREATE INDEX IF NOT EXISTS idx_games_project ON games(project_id);
CREATE INDEX IF NOT EXISTS idx_videos_game ON videos(game_id);
CREATE INDEX IF NOT EXISTS idx_teams_project ON teams(project_id);
CREATE INDEX IF NOT EXISTS idx_players_team ON players(team_id);
CREATE INDEX IF NOT EXISTS idx_clips_game ON clips(game_id);
CREATE INDEX IF NOT EXISTS idx_clip_players_clip ON clip_players(clip_id);
CREATE INDEX IF NOT EXISTS idx_clip_players_player ON clip_players(player_id);

INSERT OR IGNORE INTO app_metadata (key, value, updated_at)
VALUES ('schema_version', '1.0.0', strftime('%s', 'now') * 1000);
)sql";

} // namespace

// The view points at a constant with static lifetime, so it stays valid for the whole run and
// needs no copy. SQLite treats NULLs as distinct in a UNIQUE constraint, so the script's UNIQUE
// (name, season) lets two projects share a name while their season is NULL; the same holds for
// season_year in teams.
std::string_view projectBaseSchema() { return kBaseSchema; }

// Call this only from code already running on the queue; createTables is the entry for other
// callers.
void DatabaseManager::createTablesInternal(sqlite3* db) {
    // The assert disappears when NDEBUG is defined, so in such builds the queue rule rests on the
    // callers alone.
    assert(queue().isCurrent());
    if (db == nullptr) {
        CoreDiagnostics::database(DiagnosticSeverity::error, "createTables: no valid database connection");
        return;
    }
    const auto created = Connection::execute(db, kBaseSchema);
    if (created) {
        // This also prints when the tables were already there, since skipping them counts as
        // success.
        printConsoleLine("✅ Database schema created successfully");
    } else if (!created.error().empty()) {
        CoreDiagnostics::database(DiagnosticSeverity::error, "ERROR creating tables: " + created.error());
    } else {
        // A failure can arrive with an empty text; it gets its own wording so that the event does
        // not end in a bare colon.
        CoreDiagnostics::database(DiagnosticSeverity::error, "ERROR creating tables: no message (invalid connection?)");
    }
}

void DatabaseManager::createTables() {
    // The connection may be null here; createTablesInternal checks for that and reports it.
    queue().sync([this] { createTablesInternal(connection()); });
}

} // namespace vantorel
