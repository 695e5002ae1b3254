/*
 * Describes which tables hold the rows of one analysis and builds the SQL conditions that select
 * them. A fixed list says how each owned table leads back to the project, either directly or
 * through a parent table. The scope condition follows those links upwards as nested subqueries,
 * and the condition for referenced tables combines such scopes to find shared rows the analysis
 * mentions. The results are bare conditions without WHERE, and the caller must bind the project id
 * as ?1. Schema, table and column names are joined in as plain text, not bound.
 */
#include "package/ProjectRowScope.h"

namespace vantorel::ProjectRowScope {

namespace {

// Marks the project row itself. It differs from the link below only in kind, and scopeCondition
// handles both alike.
Link root() { return {Link::Kind::root, "project_id", {}, {}}; }
Link project() { return {Link::Kind::project, "project_id", {}, {}}; }
// The column belongs to the child table, while the table and key name the parent side. For labels,
// ("tag_id", "tags", "tag_id") means that labels.tag_id must match a tags.tag_id within the
// project.
Link parent(std::string column, std::string table, std::string key) {
    return {Link::Kind::parent, std::move(column), std::move(table), std::move(key)};
}

// Sorts a table's columns by how they are held: own key, ids of other rows, ids inside encoded
// text, outside ids, and plain values. The key is nullopt where the list names no single key
// column, as for moment_players. The last flag is true unless an entry says otherwise, which only
// project_chat_conversations does.
OwnedTable owned(std::string name, Link link, std::optional<std::string> key, std::vector<std::string> references,
                 std::map<std::string, EncodedIds> encoded, std::vector<std::string> outsideIds,
                 std::vector<std::string> plain, bool second = true) {
    return {std::move(name), std::move(link), std::move(key), std::move(references), std::move(encoded),
            std::move(outsideIds), std::move(plain), second};
}

} // namespace

const std::vector<OwnedTable>& ownedTables() {
    using E = EncodedIds;
    // Each parent stands above its children, so walking the list in order meets games before tags
    // and tags before labels. Plain references do not follow that order: games names
    // opponent_team_id before teams appears. A table used in a parent link must itself be listed,
    // because scopeCondition looks it up and dereferences the result. The list is built once, on
    // the first call, and is not changed afterwards.
    static const std::vector<OwnedTable> tables = {
        owned("projects", root(), "project_id", {}, {}, {},
              {"name", "season", "sport", "created_at", "modified_at", "settings", "game_mode", "multi_game_organization"}),
        owned("games", project(), "game_id", {"opponent_team_id"}, {}, {},
              {"game_date", "game_time", "location", "is_home_game", "final_score_us", "final_score_opponent",
               "overtime_periods", "game_type", "game_notes", "weather_conditions", "attendance", "video_mode",
               "created_at", "modified_at", "name", "display_order"}),
        owned("teams", project(), "team_id", {}, {}, {},
              {"name", "is_opponent", "conference", "division", "season_year", "primary_color", "secondary_color",
               "logo_path", "notes", "created_at"}),
        owned("players", parent("team_id", "teams", "team_id"), "player_id", {}, {}, {},
              {"first_name", "last_name", "jersey_number", "position", "height_inches", "weight_lbs", "class_year",
               "birth_date", "notes", "is_active", "created_at"}),
        owned("videos", parent("game_id", "games", "game_id"), "video_id", {}, {}, {},
              {"file_path", "file_size_bytes", "camera_angle", "duration_ms", "frame_rate", "resolution_width",
               "resolution_height", "codec", "bitrate_kbps", "is_primary", "timecode_offset_ms", "import_date",
               "thumbnail_path", "metadata", "sequence_order"}),
        owned("game_clock_events", parent("game_id", "games", "game_id"), "event_id", {}, {}, {},
              {"video_ms", "kind", "number", "clock_ms", "created_at"}),
        owned("clips", parent("game_id", "games", "game_id"), "clip_id", {}, {}, {},
              {"start_time_ms", "end_time_ms", "title", "notes", "tags", "thumbnail_path", "created_at", "modified_at",
               "is_starred"}),
        owned("tags", parent("game_id", "games", "game_id"), "tag_id", {"player_id"}, {}, {"moment_button_id"},
              {"tag_category", "start_timestamp_ms", "end_timestamp_ms", "duration_ms", "notes", "created_at",
               "modified_at", "is_starred", "color", "star_color", "court_x_ft", "court_y_ft"}),
        owned("notes", parent("game_id", "games", "game_id"), "note_id", {"moment_id", "player_id"},
              {{"attached_to", E::noteAttachments}}, {}, {"content", "created_at", "modified_at"}),
        owned("possessions", parent("game_id", "games", "game_id"), "possession_id", {}, {}, {},
              {"team_type", "start_time_ms", "end_time_ms", "period", "start_trigger", "end_trigger", "outcome",
               "points_scored", "tag_count", "duration_ms", "notes", "created_at", "modified_at"}),
        owned("custom_columns", parent("game_id", "games", "game_id"), "column_id", {}, {}, {},
              {"column_name", "color_hex", "sort_order", "created_at"}),
        owned("labels", parent("tag_id", "tags", "tag_id"), "label_id", {}, {}, {},
              {"label_type", "timestamp_ms", "value", "created_at"}),
        owned("cell_text_colors", parent("tag_id", "tags", "tag_id"), "id", {}, {}, {}, {"column_key", "color_hex"}),
        owned("moment_players", parent("moment_id", "tags", "tag_id"), std::nullopt, {"player_id"}, {}, {}, {"created_at"}),
        owned("play_moment_links", parent("moment_id", "tags", "tag_id"), "id", {}, {}, {"play_id"}, {"created_at"}),
        owned("clip_players", parent("clip_id", "clips", "clip_id"), std::nullopt, {"player_id"}, {}, {}, {"created_at"}),
        owned("playlists", project(), "playlist_id", {},
              {{"clip_ids", E::clipList}, {"filter_criteria", E::playlistFilter}}, {},
              {"name", "purpose", "description", "created_at", "modified_at", "overlay_config", "playlist_type",
               "sort_order"}),
        owned("playlist_clip_overrides", parent("playlist_id", "playlists", "playlist_id"), "id", {"clip_id", "player_id"},
              {}, {},
              {"display_order", "notes_override", "custom_title", "created_at", "modified_at", "embedded_media_path",
               "trim_start_ms", "trim_end_ms", "row_color_hex", "from_roster", "voice_note_path", "voice_note_holds"}),
        owned("playlist_custom_items", parent("playlist_id", "playlists", "playlist_id"), "id", {}, {}, {},
              {"item_type", "title", "notes", "media_path", "media_thumbnail_path", "duration_seconds", "display_order",
               "created_at", "modified_at", "trim_start_ms", "trim_end_ms"}),
        owned("annotations", project(), "annotation_id", {"video_id"},
              {{"angle_id", E::annotationAngle}, {"annotation_data", E::annotationData}}, {},
              {"annotation_type", "start_time_ms", "end_time_ms", "color", "stroke_width", "opacity", "is_visible",
               "is_locked", "created_at", "modified_at"}),
        owned("timeline_row_order", project(), std::nullopt, {}, {}, {}, {"category", "position"}),
        owned("analysis_reports", project(), std::nullopt, {}, {{"games_key", E::gamesKey}}, {}, {"markdown", "generated_at"}),
        owned("project_chat_conversations", project(), std::nullopt, {}, {}, {"conversation_id"},
              {"facts_fingerprint", "created_at"}, false),
    };
    return tables;
}

const std::vector<ReferencedTable>& referencedTables() {
    // Rows here have no link to a project and are found through the columns that mention them,
    // written as "table.column". The table part must be an owned table. Categories are matched by
    // name, since that is what the tag and row order columns are compared with, while play
    // diagrams are matched by id.
    static const std::vector<ReferencedTable> tables = {
        {"categories", "name", {"tags.tag_category", "timeline_row_order.category"}, "category_id"},
        {"play_diagrams", "play_id", {"play_moment_links.play_id"}, std::nullopt},
    };
    return tables;
}

// Exact match by linear search. The pointer leads into the static list and stays valid while the
// program runs. Names outside that list, including referenced tables such as categories, give
// nullptr.
const OwnedTable* ownedTable(std::string_view name) {
    for (const auto& table : ownedTables())
        if (table.name == name) return &table;
    return nullptr;
}

// For labels in schema main this yields "tag_id IN (SELECT tag_id FROM main.tags WHERE game_id IN
// (SELECT game_id FROM main.games WHERE project_id = ?1))". The outermost column carries no
// schema, so the caller's own FROM must name the table in the same schema.
std::string scopeCondition(const OwnedTable& table, std::string_view schema) {
    switch (table.link.kind) {
    case Link::Kind::root:
    // The recursion ends here, so each chain of parents has to reach a root or project link. A
    // cycle in the list would never return.
    case Link::Kind::project: return table.link.column + " = ?1";
    case Link::Kind::parent: {
        // The parent's own condition becomes the inner WHERE, adding one level of nesting per
        // link: two for labels, one for clips and none for games.
        const OwnedTable* parentTable = ownedTable(table.link.table);
        return table.link.column + " IN (SELECT " + table.link.key + " FROM " + std::string(schema) + "." +
               table.link.table + " WHERE " + scopeCondition(*parentTable, schema) + ")";
    }
    }
    // Reached only when the kind matches none of the cases above.
    return {};
}

// For categories in schema main the subquery joins tags.tag_category, scoped through games, with
// timeline_row_order.category, scoped by project_id. A category used in either place is selected,
// and UNION drops repeated values. Do not simply negate the result: a null among the selected
// values makes NOT IN select nothing.
std::string referencedCondition(const ReferencedTable& table, std::string_view schema) {
    std::string parts;
    for (const auto& use : table.usedBy) {
        // Splits at the first dot, so "tags.tag_category" gives the owner "tags" and the column
        // "tag_category". An entry without a dot would yield the whole text for both parts.
        const auto dot = use.find('.');
        const std::string owner = use.substr(0, dot);
        const std::string column = use.substr(dot + 1);
        // Placed before each part except the first, so a single use, as for play_diagrams,
        // produces no UNION.
        if (!parts.empty()) parts += " UNION ";
        // Each part repeats ?1, a numbered parameter, so binding the project id once serves them
        // all.
        parts += "SELECT " + column + " FROM " + std::string(schema) + "." + owner + " WHERE " +
                 scopeCondition(*ownedTable(owner), schema);
    }
    return table.key + " IN (" + parts + ")";
}

} // namespace vantorel::ProjectRowScope
