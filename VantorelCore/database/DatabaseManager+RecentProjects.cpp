/*
 * Keeps projects, their games and the videos of those games in SQLite. The creating methods make a
 * UUID and return it as the key for the next level: the id from createProject() goes into
 * createGame(), whose id goes into saveVideo(). Videos are stored against a game, so project-wide
 * video queries join through games. Methods returning std::expected say why they failed; those
 * returning an optional, bool, count or text fold failure into an empty, false or zero answer.
 * Database work runs inside queue().sync blocks.
 */
#include <fmt/format.h>
#include <sqlite3.h>

#include "database/ConsoleLine.h"
#include "database/DatabaseManager.h"
#include "database/StorageFailure.h"
#include "database/StoredTime.h"
#include "support/DiagnosticEvent.h"
#include "support/Uuid.h"

namespace vantorel {

namespace {

constexpr int64_t kMillisecondsPerHour = 3'600'000;

// gameFromRow() reads these nineteen columns by position, game_id at 0 to video_mode at 18, so the
// two must change together.
constexpr std::string_view kGameColumns =
    "game_id, project_id, name, opponent_team_id, game_date, game_time, location, is_home_game, final_score_us, "
    "final_score_opponent, overtime_periods, game_type, game_notes, weather_conditions, attendance, created_at, "
    "modified_at, display_order, video_mode";

// Values that a 32-bit column bind would wrap are refused before anything is written.
std::optional<DatabaseError> outOfRange(std::string_view prefix, std::string_view field, std::optional<int64_t> value) {
    // An absent value passes, since there is no number to wrap. A display order of 2147483648, one
    // past the largest 32-bit value, gives "createGame: display order 2147483648 is outside the
    // 32-bit range".
    if (!value || fitsInt32(*value)) return std::nullopt;
    return DatabaseError::executionFailed(
        fmt::format("{}{} {} is outside the 32-bit range", prefix, field, *value));
}

// A default argument is evaluated where the function is called, so the diagnostic points at the
// method that failed and not at this helper.
void reportError(std::string message, std::source_location where = std::source_location::current()) {
    CoreDiagnostics::database(DiagnosticSeverity::error, std::move(message), std::nullopt, where);
}

// Expects the column order of the SELECT in getAllProjects(). A NULL sport reads as basketball,
// the same fallback getProject() uses.
Project projectFromRow(const Statement& st) {
    return Project{st.text(0),
                   st.text(1),
                   st.optionalText(2),
                   st.isNull(3) ? std::string("basketball") : st.text(3),
                   dateFromStoredMilliseconds(st.int64(4)),
                   dateFromStoredMilliseconds(st.int64(5))};
}

Game gameFromRow(const Statement& st) {
    Game game;
    game.id = st.text(0);
    game.projectId = st.text(1);
    game.name = st.optionalText(2);
    game.opponentTeamId = st.optionalText(3);
    game.gameDate = dateFromStoredMilliseconds(st.int64(4));
    game.gameTime = st.optionalText(5);
    game.location = st.optionalText(6);
    // Only a stored 1 counts as a home game; any other number gives false.
    game.isHomeGame = st.int64(7) == 1;
    game.finalScoreUs = st.optionalInt64(8);
    game.finalScoreOpponent = st.optionalInt64(9);
    game.overtimePeriods = st.int64(10);
    game.gameType = st.optionalText(11);
    game.gameNotes = st.optionalText(12);
    game.weatherConditions = st.optionalText(13);
    game.attendance = st.optionalInt64(14);
    game.createdAt = dateFromStoredMilliseconds(st.int64(15));
    game.modifiedAt = dateFromStoredMilliseconds(st.int64(16));
    game.displayOrder = st.int64(17);
    // Only the exact word "sequential" selects that mode, and any other text falls back to angles.
    // recentVideoModeText() writes the words compared here, so a changed spelling must change in
    // both and in the rows already stored.
    game.videoMode = st.text(18) == "sequential" ? GameVideoMode::sequential : GameVideoMode::angles;
    return game;
}

std::string recentVideoModeText(GameVideoMode mode) { return mode == GameVideoMode::sequential ? "sequential" : "angles"; }

// One text argument at ?1; the first column of the first row, absent otherwise. Logs nothing.
std::optional<std::string> queryString(sqlite3* db, std::string_view sql, const std::string& value) {
    Statement st(db, sql);
    if (!st.ok()) return std::nullopt;
    st.bindText(1, value);
    if (st.step() != SQLITE_ROW) return std::nullopt;
    // A row whose first column is NULL also comes back absent, so callers cannot tell it from no
    // row at all.
    return st.optionalText(0);
}

} // namespace

std::expected<std::vector<Project>, DatabaseError> DatabaseManager::getAllProjects() {
    return queue().sync([this]() -> std::expected<std::vector<Project>, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        Statement st(db, "SELECT project_id, name, season, sport, created_at, modified_at FROM projects "
                         "ORDER BY modified_at DESC");
        if (!st.ok()) return prepareFailure(db);
        std::vector<Project> projects;
        // The last step result is kept beyond the loop so that the end of the rows can be told
        // from an error. A read that breaks off part-way returns the error and drops the projects
        // gathered so far, instead of passing off a partial list as complete.
        int rc = 0;
        while ((rc = st.step()) == SQLITE_ROW) projects.push_back(projectFromRow(st));
        if (rc != SQLITE_DONE) return executionFailure(db);
        return projects;
    });
}

std::optional<DatabaseManager::ProjectSummary> DatabaseManager::getProject(const std::string& projectId) {
    return queue().sync([&]() -> std::optional<ProjectSummary> {
        sqlite3* db = connection();
        if (db == nullptr) return std::nullopt;
        Statement st(db, "SELECT name, sport, season FROM projects WHERE project_id = ?1");
        if (!st.ok()) return std::nullopt;
        st.bindText(1, projectId);
        if (st.step() != SQLITE_ROW) return std::nullopt;
        // This query selects sport before season, the reverse of getAllProjects(), so the indexes
        // here do not match those in projectFromRow().
        return ProjectSummary{st.text(0), st.isNull(1) ? std::string("basketball") : st.text(1), st.optionalText(2)};
    });
}

// True only when both name and season match a row. Without a season the answer is false even if
// another project has the same name and no season. A missing connection or failed query gives
// false as well, so false does not prove that the name is free.
bool DatabaseManager::projectExists(const std::string& name, const std::optional<std::string>& season) {
    return queue().sync([&] {
        sqlite3* db = connection();
        if (db == nullptr) return false;
        // `season = NULL` never holds, as rows with a NULL season never collide either.
        Statement st(db, "SELECT COUNT(*) FROM projects WHERE name = ?1 AND season = ?2");
        if (!st.ok()) return false;
        st.bindText(1, name);
        st.bindText(2, season);
        return st.step() == SQLITE_ROW && st.int64(0) > 0;
    });
}

std::expected<std::string, DatabaseError> DatabaseManager::createProject(const std::string& name,
                                                                         const std::string& sport,
                                                                         const std::optional<std::string>& season) {
    return queue().sync([&]() -> std::expected<std::string, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        const std::string projectId = newUuidString();
        printConsoleLine("📁 Creating project with ID: " + projectId);
        // The placeholders run name, season, sport while the parameters run name, sport, season.
        // Both values are bound with bindText, so mixing up 3 and 4 would compile and store them
        // in each other's column.
        Statement st(db, "INSERT INTO projects (project_id, name, season, sport, created_at, modified_at) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        if (!st.ok()) return prepareFailure(db, "createProject: ");
        // Read once, so a new project has equal created_at and modified_at.
        const int64_t now = nowStoredMilliseconds();
        st.bindText(1, projectId);
        st.bindText(2, name);
        st.bindText(3, season);
        st.bindText(4, sport);
        st.bindInt64(5, now);
        st.bindInt64(6, now);
        if (st.step() != SQLITE_DONE) return executionFailure(db, "createProject: ");
        printConsoleLine("✅ Successfully created project " + projectId);
        return projectId;
    });
}

std::expected<void, DatabaseError> DatabaseManager::updateProject(const std::string& projectId,
                                                                  const std::string& name, const std::string& sport,
                                                                  const std::optional<std::string>& season) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        // Here sport comes before season, unlike in createProject(). All three fields are
        // overwritten, and an absent season clears the stored one, so callers pass the full set
        // even to change just the name.
        Statement st(db, "UPDATE projects SET name = ?, sport = ?, season = ?, modified_at = ? WHERE project_id = ?");
        if (!st.ok()) return prepareFailure(db);
        st.bindText(1, name);
        st.bindText(2, sport);
        st.bindText(3, season);
        st.bindInt64(4, nowStoredMilliseconds());
        st.bindText(5, projectId);
        // An unknown projectId updates no row and still ends in SQLITE_DONE, so it counts as
        // success. touchProject() behaves the same way.
        if (st.step() != SQLITE_DONE) return executionFailure(db);
        return {};
    });
}

// Moves a project to the front of getAllProjects(), which sorts by modified_at with the newest
// first, without changing its other fields.
std::expected<void, DatabaseError> DatabaseManager::touchProject(const std::string& projectId) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        Statement st(db, "UPDATE projects SET modified_at = ?1 WHERE project_id = ?2");
        if (!st.ok()) return prepareFailure(db);
        st.bindInt64(1, nowStoredMilliseconds());
        st.bindText(2, projectId);
        if (st.step() != SQLITE_DONE) return executionFailure(db);
        return {};
    });
}

// The text describes the longest single video in the project, not the sum of them all: two videos
// of 40 and 50 minutes give "50m".
std::string DatabaseManager::getProjectDurationText(const std::string& projectId) {
    const int64_t longest = queue().sync([&]() -> int64_t {
        sqlite3* db = connection();
        if (db == nullptr) return 0;
        Statement st(db, "SELECT MAX(v.duration_ms) FROM videos v JOIN games g ON v.game_id = g.game_id "
                         "WHERE g.project_id = ?1");
        if (!st.ok()) return 0;
        st.bindText(1, projectId);
        return st.step() == SQLITE_ROW ? st.int64(0) : 0;
    });
    // Zero covers a missing connection and a failed query too. Its text differs from that of a
    // very short video: 45000 ms gives "0m", not "0h 0m".
    if (longest == 0) return "0h 0m";
    // Whole hours are removed before minutes are counted, and spare seconds are dropped, not
    // rounded. 5430000 ms is 5430 s, which leaves 1830 s after the hour and so 30 minutes, shown
    // as "1h 30m"; 2700000 ms is under an hour and shows as "45m".
    const int64_t minutes = ((longest / 1000) % 3600) / 60;
    if (longest >= kMillisecondsPerHour) return fmt::format("{}h {}m", longest / kMillisecondsPerHour, minutes);
    if (longest / 1000 < 60) return "0m";
    return fmt::format("{}m", minutes);
}

std::optional<std::string> DatabaseManager::getProjectThumbnailPath(const std::string& projectId) {
    return queue().sync([&]() -> std::optional<std::string> {
        sqlite3* db = connection();
        if (db == nullptr) return std::nullopt;
        // Picks the earliest imported video that has a thumbnail. The NULL test belongs in the
        // SQL: without it, a first video lacking a thumbnail would take the single row and hide a
        // later one that has it.
        return queryString(db,
                           "SELECT v.thumbnail_path FROM videos v JOIN games g ON v.game_id = g.game_id "
                           "WHERE g.project_id = ?1 AND v.thumbnail_path IS NOT NULL "
                           "ORDER BY v.import_date ASC LIMIT 1",
                           projectId);
    });
}

std::expected<std::string, DatabaseError> DatabaseManager::createGame(const std::string& projectId,
                                                                      const std::string& name, int64_t displayOrder,
                                                                      Date gameDate, GameVideoMode videoMode) {
    // Tested before the queue is entered, because the value is later bound as a 32-bit integer.
    if (auto refused = outOfRange("createGame: ", "display order", displayOrder)) return std::unexpected(*refused);
    return queue().sync([&]() -> std::expected<std::string, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        const std::string gameId = newUuidString();
        printConsoleLine("🏀 Creating game with ID: " + gameId + " for project: " + projectId);
        // The game type is a literal in the SQL, so the placeholder numbers no longer match the
        // column positions after it: video_mode is the ninth column but is bound at 8.
        Statement st(db, "INSERT INTO games (game_id, project_id, name, game_date, display_order, created_at, "
                         "modified_at, game_type, video_mode) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 'regular_season', ?8)");
        if (!st.ok()) return prepareFailure(db, "createGame: ");
        const int64_t now = nowStoredMilliseconds();
        st.bindText(1, gameId);
        st.bindText(2, projectId);
        st.bindText(3, name);
        // The game date is the caller's, while created_at and modified_at take the current time,
        // so a game can be entered long before or after it is played.
        st.bindInt64(4, storedMilliseconds(gameDate));
        st.bindInt32(5, displayOrder);
        st.bindInt64(6, now);
        st.bindInt64(7, now);
        st.bindText(8, recentVideoModeText(videoMode));
        if (st.step() != SQLITE_DONE) return executionFailure(db, "createGame: ");
        printConsoleLine("✅ Successfully created game with ID: " + gameId);
        return gameId;
    });
}

std::expected<std::vector<Game>, DatabaseError> DatabaseManager::getGames(const std::string& projectId) {
    return queue().sync([&]() -> std::expected<std::vector<Game>, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) {
            reportError("No database connection for getGames");
            return std::unexpected(DatabaseError::noDatabase());
        }
        // getFirstGameId() repeats this ORDER BY to choose its single game. Change both together,
        // or the game it returns will no longer be the first in this list.
        Statement st(db, fmt::format("SELECT {} FROM games WHERE project_id = ?1 ORDER BY display_order ASC, "
                                     "game_date ASC",
                                     kGameColumns));
        if (!st.ok()) {
            reportError("Failed to prepare getGames query");
            return prepareFailure(db);
        }
        st.bindText(1, projectId);
        std::vector<Game> games;
        int rc = 0;
        while ((rc = st.step()) == SQLITE_ROW) games.push_back(gameFromRow(st));
        if (rc != SQLITE_DONE) return executionFailure(db);
        printConsoleLine(fmt::format("📋 Retrieved {} games for project {}", games.size(), projectId));
        return games;
    });
}

// Works in two turns of the queue: the first finds the project the game belongs to, the second
// loads all games of that project through getGames(), and the match is then picked out by id. Row
// decoding thus stays in one place, at the cost of reading the whole project. A game deleted or
// moved to another project between the turns comes back as not found.
std::optional<Game> DatabaseManager::getGame(const std::string& gameId) {
    const auto projectId = queue().sync([&]() -> std::optional<std::string> {
        sqlite3* db = connection();
        if (db == nullptr) return std::nullopt;
        auto found = queryFirstText(db, "SELECT project_id FROM games WHERE game_id = ?", gameId);
        // The result has two layers, whether the query worked and whether it held a text; both
        // kinds of absence become an empty optional.
        return found ? *found : std::nullopt;
    });
    if (!projectId) return std::nullopt;
    const auto games = getGames(*projectId);
    // The error from getGames() ends here; callers of getGame() see it as a game that was not
    // found.
    if (!games) return std::nullopt;
    for (const auto& game : *games)
        if (game.id == gameId) return game;
    return std::nullopt;
}

std::optional<std::string> DatabaseManager::getFirstGameId(const std::string& projectId) {
    return queue().sync([&]() -> std::optional<std::string> {
        sqlite3* db = connection();
        if (db == nullptr) return std::nullopt;
        // The game the window opens on, in the order the games are listed.
        return queryString(db,
                           "SELECT g.game_id FROM games g WHERE g.project_id = ?1 "
                           "ORDER BY g.display_order ASC, g.game_date ASC LIMIT 1",
                           projectId);
    });
}

std::optional<std::string> DatabaseManager::getTeamName(const std::string& teamId) {
    return queue().sync([&]() -> std::optional<std::string> {
        sqlite3* db = connection();
        if (db == nullptr) return std::nullopt;
        return queryString(db, "SELECT name FROM teams WHERE team_id = ?", teamId);
    });
}

std::expected<std::string, DatabaseError>
DatabaseManager::saveVideo(const std::string& gameId, const std::string& filePath, const std::string& cameraAngle,
                           int64_t durationMs, double frameRate, int64_t width, int64_t height,
                           const std::string& codec, const std::optional<std::string>& thumbnailPath,
                           std::optional<int64_t> sequenceOrder) {
    // The first pair is spelled out so that the compiler can deduce the element type; the bare
    // braces after it convert to the same type. The first value out of range refuses the whole
    // video before an id is made. An absent sequence order passes, and durationMs is not in the
    // list because it is bound as a 64-bit integer.
    for (const auto& [field, value] : {std::pair<std::string_view, std::optional<int64_t>>{"width", width},
                                       {"height", height},
                                       {"sequence order", sequenceOrder}})
        if (auto refused = outOfRange("saveVideo: ", field, value)) return std::unexpected(*refused);
    return queue().sync([&]() -> std::expected<std::string, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        const std::string videoId = newUuidString();
        printConsoleLine("🎬 Attempting to save video with ID: " + videoId);
        Statement st(db, "INSERT INTO videos (video_id, game_id, file_path, camera_angle, duration_ms, frame_rate, "
                         "resolution_width, resolution_height, codec, import_date, thumbnail_path, sequence_order) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
        if (!st.ok()) return prepareFailure(db, "saveVideo: ");
        st.bindText(1, videoId);
        st.bindText(2, gameId);
        st.bindText(3, filePath);
        st.bindText(4, cameraAngle);
        st.bindInt64(5, durationMs);
        st.bindDouble(6, frameRate);
        st.bindInt32(7, width);
        st.bindInt32(8, height);
        st.bindText(9, codec);
        // The import date is the moment of saving. getVideos() uses it to order videos with equal
        // sequence numbers, and getProjectThumbnailPath() to find the earliest video.
        st.bindInt64(10, nowStoredMilliseconds());
        st.bindText(11, thumbnailPath);
        // An absent sequence order is stored as NULL, which getVideos() returns as an empty
        // optional and sorts ahead of the numbered videos.
        st.bindInt32(12, sequenceOrder);
        if (st.step() != SQLITE_DONE) {
            // Reported here as well as returned, so the diagnostic carries the id of the video
            // that was not saved.
            reportError("Failed to save video " + videoId + ": " + Connection::errorMessage(db));
            return executionFailure(db, "saveVideo: ");
        }
        printConsoleLine("✅ Successfully saved video: " + videoId);
        return videoId;
    });
}

namespace {

// Values are matched by position to the SELECT in getVideos(), video_id at 0 to sequence_order at
// 7. Width and height are both read as int64, so swapping them would compile unnoticed.
DatabaseManager::VideoInfo videoFromRow(const Statement& st) {
    return DatabaseManager::VideoInfo{st.text(0),      st.text(1),  st.text(2),  st.int64(3),
                                      st.real(4),      st.int64(5), st.int64(6), st.optionalInt64(7)};
}

} // namespace

std::expected<std::vector<DatabaseManager::VideoInfo>, DatabaseError>
DatabaseManager::getVideos(const std::string& projectId) {
    return queue().sync([&]() -> std::expected<std::vector<VideoInfo>, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) {
            reportError("DatabaseManager.getVideos: No database connection");
            return std::unexpected(DatabaseError::noDatabase());
        }
        printConsoleLine("🔍 DatabaseManager.getVideos: Querying for project ID: " + projectId);
        // SQLite sorts NULL before any number in ascending order, so videos without a sequence
        // number come first, by import date, and then the numbered ones. The order spans the whole
        // project: with two games numbered 1 and 2 each, both firsts come before both seconds, so
        // the games interleave.
        Statement st(db, "SELECT v.video_id, v.file_path, v.camera_angle, v.duration_ms, v.frame_rate, "
                         "v.resolution_width, v.resolution_height, v.sequence_order "
                         "FROM videos v JOIN games g ON v.game_id = g.game_id WHERE g.project_id = ?1 "
                         "ORDER BY v.sequence_order ASC, v.import_date ASC");
        if (!st.ok()) {
            reportError("DatabaseManager.getVideos: Query preparation failed: " + Connection::errorMessage(db));
            return prepareFailure(db);
        }
        st.bindText(1, projectId);
        std::vector<VideoInfo> videos;
        int rc = 0;
        while ((rc = st.step()) == SQLITE_ROW) videos.push_back(videoFromRow(st));
        // As in getAllProjects() and getGames(), a scan that stops early is an error and not a
        // shorter list.
        if (rc != SQLITE_DONE) return executionFailure(db);
        printConsoleLine(fmt::format("✅ DatabaseManager.getVideos: Returned {} videos", videos.size()));
        return videos;
    });
}

// Uses the same join and filter as getVideos(), so both cover the same rows. A missing connection
// or a failed prepare is reported to diagnostics and then returned as 0, which the caller cannot
// tell from a project without videos.
int64_t DatabaseManager::getVideoCount(const std::string& projectId) {
    return queue().sync([&]() -> int64_t {
        sqlite3* db = connection();
        if (db == nullptr) {
            reportError("DatabaseManager.getVideoCount: No database connection");
            return 0;
        }
        printConsoleLine("🔍 DatabaseManager.getVideoCount: Querying for project ID: " + projectId);
        Statement st(db, "SELECT COUNT(*) FROM videos v JOIN games g ON v.game_id = g.game_id WHERE g.project_id = ?1");
        if (!st.ok()) {
            reportError("DatabaseManager.getVideoCount: Query preparation failed: " + Connection::errorMessage(db));
            return 0;
        }
        st.bindText(1, projectId);
        // COUNT(*) yields one row even when nothing matches, so the fallback 0 is for a step that
        // fails.
        const int64_t count = st.step() == SQLITE_ROW ? st.int64(0) : 0;
        printConsoleLine(fmt::format("✅ DatabaseManager.getVideoCount: Returned count: {}", count));
        return count;
    });
}

} // namespace vantorel
