/*
 * Holds the SQL that grows a project database step by step, and hands it out as constant data;
 * nothing here opens a database or runs a statement. The main table pairs each script with a name,
 * and two smaller tables tell a runner which script destroys rows and which one may already be
 * satisfied. All three are tied together only by the migration name, so a renamed entry must be
 * renamed everywhere. The scripts alter or read projects, games, videos, clips and clip_players
 * without creating them, so those tables must exist before the list is run.
 */
#include "database/MigrationCatalogue.h"

#include <array>

namespace vantorel {

namespace {

// Shared by the entries notes_indexes and notes_indexes_rebuild, because SQLite drops a table's
// indexes along with the table. In list order the first use creates the four indexes,
// notes_nullable_moment_id then copies the rows to notes_new, drops notes and renames the copy,
// and the second use creates the four again on the new table. Without it, lookups by moment, game,
// player or attachment would scan all notes. An edit here changes both steps, so a column named in
// this text must already exist at the earlier one. IF NOT EXISTS turns a repeated run into a
// no-op.
constexpr std::string_view kNotesIndexes = R"sql(
CREATE INDEX IF NOT EXISTS idx_notes_moment ON notes(moment_id);
CREATE INDEX IF NOT EXISTS idx_notes_game ON notes(game_id);
CREATE INDEX IF NOT EXISTS idx_notes_player ON notes(player_id);
CREATE INDEX IF NOT EXISTS idx_notes_attached_to ON notes(attached_to);
)sql";

// Array position sets the order, not the number in a name: canvas_button_lead_lag precedes
// project_scoped_ai despite its later suffix. The size is explicit, so a new entry needs it
// raised; a size too large would compile and leave empty entries at the end. Two data steps,
// worked through: playlists of one project created at 100, 200 and 300 get sort_order 2, 1 and 0,
// and equal times share a number. For notes 'good [ai end=5] shot' the marker starts at 6 and its
// bracket is the tenth character from there, so the tail begins at 16 and the result is 'good
// shot'.
constexpr std::array<NamedMigration, 57> kMigrations = {{
    {"possessions", R"sql(
CREATE TABLE IF NOT EXISTS possessions (
    possession_id TEXT PRIMARY KEY,
    game_id TEXT NOT NULL REFERENCES games(game_id) ON DELETE CASCADE,
    team_type TEXT NOT NULL,
    start_time_ms INTEGER NOT NULL,
    end_time_ms INTEGER,
    period INTEGER NOT NULL,
    start_trigger TEXT NOT NULL,
    end_trigger TEXT,
    outcome TEXT,
    points_scored INTEGER DEFAULT 0,
    tag_count INTEGER DEFAULT 0,
    duration_ms INTEGER,
    notes TEXT,
    created_at INTEGER NOT NULL,
    modified_at INTEGER
);
)sql"},

    // Recreates both tables empty; the runner refuses it while either holds rows.
    {"tags", R"sql(
DROP TABLE IF EXISTS tags;
DROP TABLE IF EXISTS labels;
CREATE TABLE tags (
    tag_id TEXT PRIMARY KEY,
    game_id TEXT NOT NULL REFERENCES games(game_id) ON DELETE CASCADE,
    tag_category TEXT NOT NULL,
    start_timestamp_ms INTEGER NOT NULL,
    end_timestamp_ms INTEGER,
    duration_ms INTEGER,
    notes TEXT,
    created_at INTEGER NOT NULL,
    modified_at INTEGER
);
CREATE TABLE labels (
    label_id TEXT PRIMARY KEY,
    tag_id TEXT NOT NULL REFERENCES tags(tag_id) ON DELETE CASCADE,
    label_type TEXT NOT NULL,
    timestamp_ms INTEGER,
    value TEXT,
    created_at INTEGER NOT NULL
);
)sql"},

    {"tags_indexes", R"sql(
CREATE INDEX IF NOT EXISTS idx_tags_game ON tags(game_id);
CREATE INDEX IF NOT EXISTS idx_tags_category ON tags(tag_category);
CREATE INDEX IF NOT EXISTS idx_tags_start_time ON tags(start_timestamp_ms);
CREATE INDEX IF NOT EXISTS idx_labels_tag ON labels(tag_id);
CREATE INDEX IF NOT EXISTS idx_labels_type ON labels(label_type);
)sql"},

    {"possessions_indexes", R"sql(
CREATE INDEX IF NOT EXISTS idx_possessions_game ON possessions(game_id);
CREATE INDEX IF NOT EXISTS idx_possessions_period ON possessions(period);
CREATE INDEX IF NOT EXISTS idx_possessions_team_type ON possessions(team_type);
CREATE INDEX IF NOT EXISTS idx_possessions_start_time ON possessions(start_time_ms);
)sql"},

    {"annotations", R"sql(
CREATE TABLE IF NOT EXISTS annotations (
    annotation_id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES projects(project_id) ON DELETE CASCADE,
    video_id TEXT REFERENCES videos(video_id) ON DELETE CASCADE,
    angle_id TEXT NOT NULL,
    annotation_type TEXT NOT NULL,
    annotation_data TEXT NOT NULL,
    start_time_ms INTEGER NOT NULL,
    end_time_ms INTEGER NOT NULL,
    color TEXT NOT NULL,
    stroke_width REAL NOT NULL,
    opacity REAL NOT NULL,
    is_visible INTEGER DEFAULT 1,
    is_locked INTEGER DEFAULT 0,
    created_at INTEGER NOT NULL,
    modified_at INTEGER
);
)sql"},

    {"annotations_indexes", R"sql(
CREATE INDEX IF NOT EXISTS idx_annotations_project ON annotations(project_id);
CREATE INDEX IF NOT EXISTS idx_annotations_video ON annotations(video_id);
CREATE INDEX IF NOT EXISTS idx_annotations_angle ON annotations(angle_id);
CREATE INDEX IF NOT EXISTS idx_annotations_start_time ON annotations(start_time_ms);
CREATE INDEX IF NOT EXISTS idx_annotations_type ON annotations(annotation_type);
)sql"},

    {"blueprints", R"sql(
CREATE TABLE IF NOT EXISTS blueprints (
    blueprint_id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    moments_json TEXT NOT NULL,
    layers_json TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    modified_at INTEGER,
    is_default INTEGER DEFAULT 0
);
)sql"},

    {"blueprints_indexes", R"sql(
CREATE INDEX IF NOT EXISTS idx_blueprints_name ON blueprints(name);
CREATE INDEX IF NOT EXISTS idx_blueprints_is_default ON blueprints(is_default);
)sql"},

    {"notes", R"sql(
CREATE TABLE IF NOT EXISTS notes (
    note_id TEXT PRIMARY KEY,
    moment_id TEXT NOT NULL REFERENCES tags(tag_id) ON DELETE CASCADE,
    game_id TEXT NOT NULL REFERENCES games(game_id) ON DELETE CASCADE,
    content TEXT NOT NULL,
    attached_to TEXT NOT NULL,
    player_id TEXT,
    created_at INTEGER NOT NULL,
    modified_at INTEGER
);
)sql"},

    {"notes_indexes", kNotesIndexes},

    {"categories", R"sql(
CREATE TABLE IF NOT EXISTS categories (
    category_id TEXT PRIMARY KEY,
    name TEXT NOT NULL UNIQUE,
    color TEXT NOT NULL,
    sort_order INTEGER DEFAULT 0,
    created_at INTEGER NOT NULL,
    modified_at INTEGER
);
INSERT OR IGNORE INTO categories (category_id, name, color, sort_order, created_at, modified_at)
VALUES ('default-offense', 'Offense', '5adc8c', 0, strftime('%s', 'now') * 1000, NULL);
INSERT OR IGNORE INTO categories (category_id, name, color, sort_order, created_at, modified_at)
VALUES ('default-defense', 'Defense', 'ff5252', 1, strftime('%s', 'now') * 1000, NULL);
)sql"},

    {"categories_indexes", R"sql(
CREATE INDEX IF NOT EXISTS idx_categories_name ON categories(name);
CREATE INDEX IF NOT EXISTS idx_categories_sort_order ON categories(sort_order);
)sql"},

    // A note need not belong to a moment; every row survives the rebuild.
    {"notes_nullable_moment_id", R"sql(
CREATE TABLE IF NOT EXISTS notes_new (
    note_id TEXT PRIMARY KEY,
    moment_id TEXT REFERENCES tags(tag_id) ON DELETE CASCADE,
    game_id TEXT NOT NULL REFERENCES games(game_id) ON DELETE CASCADE,
    content TEXT NOT NULL,
    attached_to TEXT NOT NULL,
    player_id TEXT,
    created_at INTEGER NOT NULL,
    modified_at INTEGER
);
INSERT INTO notes_new (note_id, moment_id, game_id, content, attached_to, player_id, created_at, modified_at)
SELECT note_id, moment_id, game_id, content, attached_to, player_id, created_at, modified_at FROM notes;
DROP TABLE notes;
ALTER TABLE notes_new RENAME TO notes;
)sql"},

    {"notes_indexes_rebuild", kNotesIndexes},

    {"playlists", R"sql(
CREATE TABLE IF NOT EXISTS playlists (
    playlist_id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES projects(project_id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    purpose TEXT NOT NULL,
    description TEXT,
    filter_criteria TEXT,
    clip_ids TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    modified_at INTEGER
);
)sql"},

    {"playlists_indexes", R"sql(
CREATE INDEX IF NOT EXISTS idx_playlists_project ON playlists(project_id);
CREATE INDEX IF NOT EXISTS idx_playlists_purpose ON playlists(purpose);
CREATE INDEX IF NOT EXISTS idx_playlists_created_at ON playlists(created_at);
)sql"},

    {"moment_players", R"sql(
CREATE TABLE IF NOT EXISTS moment_players (
    moment_id TEXT NOT NULL REFERENCES tags(tag_id) ON DELETE CASCADE,
    player_id TEXT NOT NULL REFERENCES players(player_id) ON DELETE CASCADE,
    created_at INTEGER NOT NULL,
    PRIMARY KEY (moment_id, player_id)
);
)sql"},

    {"moment_players_indexes", R"sql(
CREATE INDEX IF NOT EXISTS idx_moment_players_moment ON moment_players(moment_id);
CREATE INDEX IF NOT EXISTS idx_moment_players_player ON moment_players(player_id);
)sql"},

    {"multi_game_support", R"sql(
ALTER TABLE projects ADD COLUMN game_mode TEXT DEFAULT 'single';
ALTER TABLE projects ADD COLUMN multi_game_organization TEXT DEFAULT 'separate';
)sql"},

    {"game_name", R"sql(
ALTER TABLE games ADD COLUMN name TEXT;
ALTER TABLE games ADD COLUMN display_order INTEGER DEFAULT 0;
)sql"},

    {"canvas_categories_20260125", R"sql(
CREATE TABLE IF NOT EXISTS canvas_categories (
    id TEXT PRIMARY KEY,
    blueprint_id TEXT NOT NULL REFERENCES blueprints(blueprint_id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    color TEXT NOT NULL DEFAULT '#808080',
    display_order INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_canvas_categories_blueprint ON canvas_categories(blueprint_id);
)sql"},

    {"button_sets_20260125", R"sql(
CREATE TABLE IF NOT EXISTS button_sets (
    id TEXT PRIMARY KEY,
    category_id TEXT NOT NULL REFERENCES canvas_categories(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    display_order INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_button_sets_category ON button_sets(category_id);
)sql"},

    {"canvas_buttons_20260125", R"sql(
CREATE TABLE IF NOT EXISTS canvas_buttons (
    id TEXT PRIMARY KEY,
    blueprint_id TEXT NOT NULL REFERENCES blueprints(blueprint_id) ON DELETE CASCADE,
    button_type TEXT NOT NULL,
    category_id TEXT REFERENCES canvas_categories(id) ON DELETE SET NULL,
    set_id TEXT REFERENCES button_sets(id) ON DELETE SET NULL,
    name TEXT NOT NULL,
    color TEXT NOT NULL DEFAULT '#808080',
    icon TEXT,
    hotkey TEXT,
    x REAL NOT NULL DEFAULT 0,
    y REAL NOT NULL DEFAULT 0,
    width REAL NOT NULL DEFAULT 100,
    height REAL NOT NULL DEFAULT 40,
    behavior_type TEXT,
    instant_duration REAL,
    group_id TEXT,
    z_index INTEGER NOT NULL DEFAULT 0,
    is_locked INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_canvas_buttons_blueprint ON canvas_buttons(blueprint_id);
CREATE INDEX IF NOT EXISTS idx_canvas_buttons_category ON canvas_buttons(category_id);
CREATE INDEX IF NOT EXISTS idx_canvas_buttons_type ON canvas_buttons(button_type);
)sql"},

    {"button_links_20260125", R"sql(
CREATE TABLE IF NOT EXISTS button_links (
    id TEXT PRIMARY KEY,
    blueprint_id TEXT NOT NULL REFERENCES blueprints(blueprint_id) ON DELETE CASCADE,
    source_button_id TEXT NOT NULL REFERENCES canvas_buttons(id) ON DELETE CASCADE,
    target_button_id TEXT NOT NULL REFERENCES canvas_buttons(id) ON DELETE CASCADE,
    link_type TEXT NOT NULL,
    delay_seconds REAL,
    condition_script TEXT,
    created_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_button_links_blueprint ON button_links(blueprint_id);
CREATE INDEX IF NOT EXISTS idx_button_links_source ON button_links(source_button_id);
CREATE INDEX IF NOT EXISTS idx_button_links_target ON button_links(target_button_id);
)sql"},

    {"button_groups_20260125", R"sql(
CREATE TABLE IF NOT EXISTS button_groups (
    id TEXT PRIMARY KEY,
    blueprint_id TEXT NOT NULL REFERENCES blueprints(blueprint_id) ON DELETE CASCADE,
    name TEXT,
    created_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_button_groups_blueprint ON button_groups(blueprint_id);
)sql"},

    // The players of clips and moments live in the application-wide teams database, so the
    // project's `players` table cannot be their parent.
    {"fix_player_foreign_keys_20260207", R"sql(
CREATE TABLE IF NOT EXISTS clip_players_new (
    clip_id TEXT NOT NULL REFERENCES clips(clip_id) ON DELETE CASCADE,
    player_id TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    PRIMARY KEY (clip_id, player_id)
);
INSERT OR IGNORE INTO clip_players_new (clip_id, player_id, created_at)
SELECT clip_id, player_id, created_at FROM clip_players;
DROP TABLE IF EXISTS clip_players;
ALTER TABLE clip_players_new RENAME TO clip_players;
CREATE INDEX IF NOT EXISTS idx_clip_players_clip ON clip_players(clip_id);
CREATE INDEX IF NOT EXISTS idx_clip_players_player ON clip_players(player_id);

CREATE TABLE IF NOT EXISTS moment_players_new (
    moment_id TEXT NOT NULL REFERENCES tags(tag_id) ON DELETE CASCADE,
    player_id TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    PRIMARY KEY (moment_id, player_id)
);
INSERT OR IGNORE INTO moment_players_new (moment_id, player_id, created_at)
SELECT moment_id, player_id, created_at FROM moment_players;
DROP TABLE IF EXISTS moment_players;
ALTER TABLE moment_players_new RENAME TO moment_players;
CREATE INDEX IF NOT EXISTS idx_moment_players_moment ON moment_players(moment_id);
CREATE INDEX IF NOT EXISTS idx_moment_players_player ON moment_players(player_id);
)sql"},

    {"starred_20260209", R"sql(
ALTER TABLE tags ADD COLUMN is_starred INTEGER NOT NULL DEFAULT 0;
ALTER TABLE clips ADD COLUMN is_starred INTEGER NOT NULL DEFAULT 0;
)sql"},

    {"tag_color_20260209", R"sql(
ALTER TABLE tags ADD COLUMN color TEXT;
)sql"},

    {"custom_columns_20260210", R"sql(
CREATE TABLE IF NOT EXISTS custom_columns (
    column_id TEXT PRIMARY KEY,
    game_id TEXT NOT NULL REFERENCES games(game_id) ON DELETE CASCADE,
    column_name TEXT NOT NULL,
    color_hex TEXT NOT NULL DEFAULT '9a9a9a',
    sort_order INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_custom_columns_game ON custom_columns(game_id);
)sql"},

    {"cell_text_colors_20260210", R"sql(
CREATE TABLE IF NOT EXISTS cell_text_colors (
    id TEXT PRIMARY KEY,
    tag_id TEXT NOT NULL REFERENCES tags(tag_id) ON DELETE CASCADE,
    column_key TEXT NOT NULL,
    color_hex TEXT NOT NULL
);
CREATE UNIQUE INDEX IF NOT EXISTS idx_cell_color_unique ON cell_text_colors(tag_id, column_key);
)sql"},

    {"playlist_clip_overrides_20260221", R"sql(
CREATE TABLE IF NOT EXISTS playlist_clip_overrides (
    id TEXT PRIMARY KEY,
    playlist_id TEXT NOT NULL REFERENCES playlists(playlist_id) ON DELETE CASCADE,
    clip_id TEXT NOT NULL,
    display_order INTEGER NOT NULL DEFAULT 0,
    notes_override TEXT,
    custom_title TEXT,
    created_at INTEGER NOT NULL,
    modified_at INTEGER,
    UNIQUE (playlist_id, clip_id)
);
CREATE INDEX IF NOT EXISTS idx_pco_playlist ON playlist_clip_overrides(playlist_id);
CREATE INDEX IF NOT EXISTS idx_pco_clip ON playlist_clip_overrides(clip_id);
)sql"},

    {"playlist_overlay_config_20260221", R"sql(
ALTER TABLE playlists ADD COLUMN overlay_config TEXT;
)sql"},

    {"tags_player_id_20260320", R"sql(
ALTER TABLE tags ADD COLUMN player_id TEXT;
)sql"},

    {"playlist_custom_items_20260320", R"sql(
CREATE TABLE IF NOT EXISTS playlist_custom_items (
    id TEXT PRIMARY KEY,
    playlist_id TEXT NOT NULL REFERENCES playlists(playlist_id) ON DELETE CASCADE,
    item_type TEXT NOT NULL,
    title TEXT NOT NULL DEFAULT '',
    notes TEXT,
    media_path TEXT,
    media_thumbnail_path TEXT,
    duration_seconds REAL NOT NULL DEFAULT 3.0,
    display_order INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL,
    modified_at INTEGER
);
CREATE INDEX IF NOT EXISTS idx_pci_playlist ON playlist_custom_items(playlist_id);
)sql"},

    {"video_sequence_order_20260323", R"sql(
ALTER TABLE videos ADD COLUMN sequence_order INTEGER DEFAULT NULL;
)sql"},

    {"playlist_type_20260401", R"sql(
ALTER TABLE playlists ADD COLUMN playlist_type TEXT DEFAULT 'reference';
)sql"},

    {"embedded_media_path_20260401", R"sql(
ALTER TABLE playlist_clip_overrides ADD COLUMN embedded_media_path TEXT;
)sql"},

    {"trim_override_20260425", R"sql(
ALTER TABLE playlist_clip_overrides ADD COLUMN trim_start_ms INTEGER;
ALTER TABLE playlist_clip_overrides ADD COLUMN trim_end_ms INTEGER;
)sql"},

    {"composite_indices_20260425", R"sql(
CREATE INDEX IF NOT EXISTS idx_tags_game_start ON tags(game_id, start_timestamp_ms);
CREATE INDEX IF NOT EXISTS idx_clips_game_start_end ON clips(game_id, start_time_ms, end_time_ms);
CREATE INDEX IF NOT EXISTS idx_cell_colors_tag_col ON cell_text_colors(tag_id, column_key);
)sql"},

    {"tag_moment_button_id_20260622", R"sql(
ALTER TABLE tags ADD COLUMN moment_button_id TEXT;
)sql"},

    {"tag_star_color_20260712", R"sql(
ALTER TABLE tags ADD COLUMN star_color TEXT;
)sql"},

    // Pre-marked as applied wherever `games` was created with `video_mode` already.
    {"game_video_mode_20260721", R"sql(
ALTER TABLE games ADD COLUMN video_mode TEXT NOT NULL DEFAULT 'angles';
UPDATE games SET video_mode = 'sequential'
WHERE game_id IN (SELECT game_id FROM videos WHERE sequence_order IS NOT NULL);
)sql"},

    {"playlist_row_color_20260731", R"sql(
ALTER TABLE playlist_clip_overrides ADD COLUMN row_color_hex TEXT;
)sql"},

    {"playlist_clip_player_id_20260806", R"sql(
ALTER TABLE playlist_clip_overrides ADD COLUMN player_id TEXT;
)sql"},

    // Newest playlist of a project first: the count of its newer siblings.
    {"playlist_sort_order_20260808", R"sql(
ALTER TABLE playlists ADD COLUMN sort_order INTEGER NOT NULL DEFAULT 0;
UPDATE playlists SET sort_order = (
    SELECT COUNT(*) FROM playlists AS newer
    WHERE newer.project_id = playlists.project_id AND newer.created_at > playlists.created_at
);
)sql"},

    {"play_diagrams_20260818", R"sql(
CREATE TABLE IF NOT EXISTS play_diagrams (
    play_id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    category TEXT NOT NULL DEFAULT 'offense',
    formation TEXT,
    tags TEXT,
    notes TEXT,
    play_data TEXT NOT NULL,
    sort_order INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL,
    modified_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_play_diagrams_category ON play_diagrams(category);
CREATE INDEX IF NOT EXISTS idx_play_diagrams_sort ON play_diagrams(sort_order);
CREATE TABLE IF NOT EXISTS play_moment_links (
    id TEXT PRIMARY KEY,
    play_id TEXT NOT NULL REFERENCES play_diagrams(play_id) ON DELETE CASCADE,
    moment_id TEXT NOT NULL REFERENCES tags(tag_id) ON DELETE CASCADE,
    created_at INTEGER NOT NULL,
    UNIQUE (play_id, moment_id)
);
CREATE INDEX IF NOT EXISTS idx_play_links_play ON play_moment_links(play_id);
CREATE INDEX IF NOT EXISTS idx_play_links_moment ON play_moment_links(moment_id);
)sql"},

    {"game_reports_20260829", R"sql(
CREATE TABLE IF NOT EXISTS game_reports (
    game_id TEXT PRIMARY KEY REFERENCES games(game_id) ON DELETE CASCADE,
    markdown TEXT NOT NULL,
    generated_at INTEGER NOT NULL
);
)sql"},

    {"chat_conversations_20260830", R"sql(
CREATE TABLE IF NOT EXISTS chat_conversations (
    game_id TEXT PRIMARY KEY REFERENCES games(game_id) ON DELETE CASCADE,
    conversation_id TEXT NOT NULL,
    created_at INTEGER NOT NULL
);
)sql"},

    {"canvas_button_lead_lag_20260913", R"sql(
ALTER TABLE canvas_buttons ADD COLUMN lead_seconds INTEGER;
ALTER TABLE canvas_buttons ADD COLUMN lag_seconds INTEGER;
)sql"},

    // Reports move from games to their projects; per-game conversations are discarded.
    {"project_scoped_ai_20260909", R"sql(
CREATE TABLE IF NOT EXISTS analysis_reports (
    project_id TEXT NOT NULL REFERENCES projects(project_id) ON DELETE CASCADE,
    games_key TEXT NOT NULL,
    markdown TEXT NOT NULL,
    generated_at INTEGER NOT NULL,
    PRIMARY KEY (project_id, games_key)
);
INSERT OR IGNORE INTO analysis_reports (project_id, games_key, markdown, generated_at)
SELECT g.project_id, r.game_id, r.markdown, r.generated_at
FROM game_reports AS r JOIN games AS g ON g.game_id = r.game_id;
DROP TABLE IF EXISTS game_reports;
CREATE TABLE IF NOT EXISTS project_chat_conversations (
    project_id TEXT PRIMARY KEY REFERENCES projects(project_id) ON DELETE CASCADE,
    conversation_id TEXT NOT NULL,
    facts_fingerprint TEXT,
    created_at INTEGER NOT NULL
);
DROP TABLE IF EXISTS chat_conversations;
)sql"},

    {"custom_item_trim_20261001", R"sql(
ALTER TABLE playlist_custom_items ADD COLUMN trim_start_ms INTEGER;
ALTER TABLE playlist_custom_items ADD COLUMN trim_end_ms INTEGER;
)sql"},

    // Drops the first "[ai end=…]" marker: the text before it loses its trailing blanks, the two
    // sides are joined and trimmed, and nothing left becomes NULL. `modified_at` stays.
    {"ai_notes_suffix_removed_20261012", R"sql(
UPDATE tags SET notes = NULLIF(
    trim(
        rtrim(substr(notes, 1, instr(notes, '[ai end=') - 1), char(10, 13, 32))
            || substr(notes, instr(notes, '[ai end=') + instr(substr(notes, instr(notes, '[ai end=')), ']')),
        char(10, 13, 32)),
    '')
WHERE tag_category IN ('AI Offense', 'AI Defense')
  AND instr(notes, '[ai end=') > 0
  AND instr(substr(notes, instr(notes, '[ai end=')), ']') > 0;
)sql"},

    {"timeline_row_order_20261013", R"sql(
CREATE TABLE IF NOT EXISTS timeline_row_order (
    project_id TEXT NOT NULL REFERENCES projects(project_id) ON DELETE CASCADE,
    category TEXT NOT NULL,
    position INTEGER NOT NULL,
    PRIMARY KEY (project_id, category)
);
)sql"},

    {"play_templates_20261014", R"sql(
CREATE TABLE IF NOT EXISTS play_templates (
    template_id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    builtin_key TEXT,
    play_data TEXT NOT NULL,
    sort_order INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL,
    modified_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_play_templates_sort ON play_templates(sort_order);
CREATE UNIQUE INDEX IF NOT EXISTS idx_play_templates_builtin ON play_templates(builtin_key)
    WHERE builtin_key IS NOT NULL;
CREATE TABLE IF NOT EXISTS play_template_seeds (
    builtin_key TEXT PRIMARY KEY,
    seeded_at INTEGER NOT NULL
);
)sql"},

    {"playlist_clip_from_roster_20261106", R"sql(
ALTER TABLE playlist_clip_overrides ADD COLUMN from_roster INTEGER;
)sql"},

    {"phase4_ipad_20261107", R"sql(
CREATE TABLE IF NOT EXISTS game_clock_events (
    event_id TEXT PRIMARY KEY,
    game_id TEXT NOT NULL REFERENCES games(game_id) ON DELETE CASCADE,
    video_ms INTEGER NOT NULL,
    kind TEXT NOT NULL,
    number INTEGER,
    clock_ms INTEGER,
    created_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_game_clock_events_game ON game_clock_events(game_id, video_ms);
CREATE UNIQUE INDEX IF NOT EXISTS idx_game_clock_events_period ON game_clock_events(game_id, kind, number)
    WHERE number IS NOT NULL;
ALTER TABLE tags ADD COLUMN court_x_ft REAL;
ALTER TABLE tags ADD COLUMN court_y_ft REAL;
ALTER TABLE playlist_clip_overrides ADD COLUMN voice_note_path TEXT;
ALTER TABLE playlist_clip_overrides ADD COLUMN voice_note_holds TEXT;
CREATE TABLE IF NOT EXISTS play_folders (
    folder_id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    sort_order INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL,
    modified_at INTEGER NOT NULL
);
ALTER TABLE play_diagrams ADD COLUMN folder_id TEXT;
CREATE INDEX IF NOT EXISTS idx_play_diagrams_folder ON play_diagrams(folder_id);
)sql"},

    // The longest moment of a game in one index step: it bounds how far back a moment can start
    // and still overlap a range, so overlap lookups need not scan every earlier moment.
    {"moment_length_index_20261216", R"sql(
CREATE INDEX IF NOT EXISTS idx_tags_game_length ON tags(game_id, (end_timestamp_ms - start_timestamp_ms));
)sql"},
}};

// Must name the same tables as the DROP statements in the "tags" script, since nothing at compile
// time compares this list with the SQL. Both names matter: labels can hold rows of its own, and a
// check of tags alone would overlook them. With foreign keys enforced, SQLite also deletes the
// rows of a table before dropping it, so losing tags would cascade into tables that refer to it
// with ON DELETE CASCADE, such as notes or moment_players where they exist. The array has static
// storage and stands before kDestructive, whose initialiser uses it.
constexpr std::array<std::string_view, 2> kTagsMigrationDrops = {"tags", "labels"};
// The string "tags" here is the migration name, which happens to equal the first table name in the
// drop list; it has to match the entry in kMigrations exactly or the two no longer belong
// together. Later scripts also contain DROP TABLE but are absent for a reason: the rebuilds of
// notes, clip_players and moment_players copy the rows into a new table first, and game_reports is
// copied into analysis_reports before it goes. A script that discards moments or layers without
// such a copy needs an entry here and a larger array size.
constexpr std::array<DestructiveMigration, 1> kDestructive = {{{"tags", kTagsMigrationDrops}}};

} // namespace

// Returns a read-only view of the static array, so it stays valid for the life of the program and
// the caller frees nothing. The scripts must be run front to back, because many build on earlier
// results: project_scoped_ai reads game_reports, which an entry three places before it creates,
// and trim_override adds columns to playlist_clip_overrides, which must exist by then. New scripts
// therefore belong at the end. A runner also has to remember which names are done: SQLite has no
// IF NOT EXISTS for ADD COLUMN, so running such a script twice fails on a duplicate column.
std::span<const NamedMigration> migrationsInOrder() { return kMigrations; }

// Lets a runner look up a migration by name before executing it and learn which tables would lose
// their rows. For "tags" it finds tags and labels; for notes_nullable_moment_id it finds nothing,
// since that script carries its rows over. The lookup is useful only before the script starts, as
// afterwards both tables exist again but are empty, which looks the same as a new database. Like
// the main list, the result is a view of static data that needs no release.
std::span<const DestructiveMigration> migrationsThatDropMoments() { return kDestructive; }

// The three values are the migration, the table to inspect and the column whose presence means the
// migration must not run. If games already has video_mode, ADD COLUMN would fail on the duplicate,
// and marking the script as done also skips its UPDATE, so stored modes stay as they are. If the
// column is missing, the script runs: games start as 'angles', and a game with at least one video
// whose sequence_order is set becomes 'sequential'. The column has to be checked before the list
// runs, because afterwards it exists in both cases. The name must equal the one in kMigrations.
PreMarkedMigration preMarkedMigration() { return {"game_video_mode_20260721", "games", "video_mode"}; }

} // namespace vantorel
