#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "database/Connection.h"
#include "database/ConnectionLease.h"
#include "database/DatabaseError.h"
#include "database/DeletedMoment.h"
#include "database/LayerRow.h"
#include "database/MomentTimes.h"
#include "database/Statement.h"
#include "plays/PlayDiagram.h"
#include "plays/PlayDocument.h"
#include "plays/PlayFolder.h"
#include "plays/PlayTemplate.h"
#include "records/Blueprint.h"
#include "records/BlueprintInfo.h"
#include "records/CanvasButton.h"
#include "records/CanvasCategory.h"
#include "records/CanvasLink.h"
#include "records/Clip.h"
#include "records/CustomColumn.h"
#include "records/Game.h"
#include "records/Layer.h"
#include "records/Moment.h"
#include "records/MomentCategory.h"
#include "records/Note.h"
#include "records/Player.h"
#include "records/PlayerInfo.h"
#include "records/Playlist.h"
#include "records/PlaylistClipOverride.h"
#include "records/PlaylistClipWithMetadata.h"
#include "records/PlaylistCustomItem.h"
#include "records/PlaylistFilters.h"
#include "records/Possession.h"
#include "records/Project.h"
#include "records/StoredReport.h"
#include "records/VideoInfo.h"
#include "records/VoiceNote.h"
#include "support/Date.h"
#include "support/SerialQueue.h"

struct sqlite3;

namespace vantorel {

// The outcome of one walk through the named migrations.
struct MigrationRunSummary {
    int applied = 0;
    int skipped = 0;
    int failed = 0;
};

// The gateway to the SQLite files: the project database of each bundle, the application
// database "vantorel.db" and the global blueprint store "blueprints.db".
//
// One connection per path lives in a process-wide table, and every statement of every instance
// runs on the one serial queue "com.vantorel.database". A public operation is one synchronous
// turn on that queue. Code already on the queue uses the static on-queue forms, which take the
// connection handle (a public operation called from the queue runs inline in the same turn).
//
// The declarations below, by topic, in this order:
//   files: instances and connections; statements, transactions and their failures; schema and migrations;
//       maintenance and stored file paths
//   projects: projects, games and videos; game and video edits, cascading deletes
//   moments: moments; moment times and recategorisation; layers, moment players and restore; moment
//       players; custom columns and cell text colours; notes; categories; possessions; timeline row order
//       and entry voice notes
//   clips: clips (table clips) and clip players
//   playlists: playlists; playlist pruning; playlist clip overrides; playlist custom items; playlist clips
//       with metadata
//   drawings and reports: annotations; analysis reports and chat conversations
//   blueprints: blueprints; canvas blueprints, categories, buttons and links
//   plays: play folders; play templates; play diagrams and play-moment links
class DatabaseManager {
public:
    using OpenMode = Connection::Mode;

    static constexpr std::string_view kQueueLabel = "com.vantorel.database";
    static constexpr std::string_view kApplicationDatabaseName = "vantorel.db";
    static constexpr std::string_view kGlobalBlueprintStoreName = "blueprints.db";

    // ---- Instances and connections ----

    // The unbound instance; its creation opens the application database and makes it current.
    static DatabaseManager& shared();

    // Tells the core where the application's container folder is (it never asks Qt). Call once at
    // start-up, before the first database use.
    static void setContainerDirectory(std::filesystem::path folder);
    // The container folder, created when missing; absent when none can be resolved.
    static std::optional<std::filesystem::path> containerDirectory();

    // An instance bound to `path`; it opens nothing and works once the path is open.
    explicit DatabaseManager(std::string boundPath);
    // An instance that holds a lease on `path` and opens it (an existing file only) when it is not
    // open yet. The lease keeps the connection open for the instance's lifetime.
    static std::expected<DatabaseManager, DatabaseError> leasing(std::string path);

    DatabaseManager(DatabaseManager&&) noexcept = default;
    DatabaseManager& operator=(DatabaseManager&&) noexcept = default;
    DatabaseManager(const DatabaseManager&) = delete;
    DatabaseManager& operator=(const DatabaseManager&) = delete;
    ~DatabaseManager();

    const std::optional<std::string>& boundPath() const { return boundPath_; }
    bool holdsLease() const { return lease_ != nullptr; } // for tests

    // The bound path, else the shared current path; safe to read from any thread.
    std::string databasePath() const;

    // On the queue: the open connection of `databasePath()`, or null. A missing connection for a
    // non-empty path is reported (rate-limited). Never opens anything.
    sqlite3* connection() const;

    // Makes `path` current and opens it fully when it is not open. Only `create` may make a new file.
    std::expected<void, DatabaseError> openProjectConnection(const std::string& path,
                                                             OpenMode mode = OpenMode::existing);
    // Makes `path` current, opening the existing file fully when it is not open.
    std::expected<void, DatabaseError> activateConnection(const std::string& path);
    void clearCurrentConnection();
    void closeConnection(const std::string& path);
    // TRUNCATE checkpoint of this instance's connection.
    void checkpoint();
    // TRUNCATE checkpoint of every open connection.
    void checkpointAllConnections();

    // On the queue: open, configure, build and migrate. Fails, leaving nothing cached, when the
    // file cannot be opened or its migrations cannot run.
    static std::expected<void, DatabaseError> openProjectConnectionInternal(const std::string& path, OpenMode mode);
    // On the queue: FULL checkpoint, close and forget the path's connection; nothing when not open.
    static void closeConnectionInternal(const std::string& path);
    // At most once per path every 60 s: a critical event and the user notice.
    static void reportMissingConnection(const std::string& path);

    static SerialQueue& queue();
    // On the queue: the table entry for `path` without any report.
    static sqlite3* openConnection(const std::string& path);
    // On the queue: how many connections the table holds. For tests.
    static size_t openConnectionCount();
    // The clock of the missing-connection rate limit (replaceable in tests).
    static std::function<Date()> reportClock;

    // On the queue: the global blueprint store, opened once on first use; null when unavailable.
    static sqlite3* globalBlueprintStore();
    static std::optional<std::string> globalBlueprintStorePath(); // for tests

    // ---- Statements, transactions and their failures ----

    // One statement, bound by `bind`, stepped once; success only when it ends in DONE.
    std::expected<void, DatabaseError> write(std::string_view sql, std::string_view operation,
                                             const std::function<void(Statement&)>& bind = {});

    // On the queue: runs `body(db)` between BEGIN and COMMIT; a failing body (or one that
    // throws) is rolled back. `body` returns std::expected<T, DatabaseError>.
    template <typename Body>
    static auto inTransaction(sqlite3* db, std::string_view operation, Body&& body)
        -> std::invoke_result_t<Body&, sqlite3*>;

    // The whole transaction in one queue turn on this instance's connection, so no other caller's
    // statement can join it or be lost with its rollback. Use this for any multi-statement change
    // made from outside the queue.
    template <typename Body>
    auto transaction(std::string_view operation, Body&& body) -> std::invoke_result_t<Body&, sqlite3*>;

    // A transaction bracket over several queue turns: every statement any caller runs on the
    // connection in between joins it. Prefer `transaction`.
    bool beginTransaction();
    bool commitTransaction();
    void rollbackTransaction();

    // On the queue: the first column of the first row of `sql` with `value` bound at 1, or no
    // text when there is no row. Logs nothing.
    static std::expected<std::optional<std::string>, DatabaseError> queryFirstText(sqlite3* db, std::string_view sql,
                                                                                  std::string_view value);
    // Reports a drawing that could not be encoded; the error to return.
    static DatabaseError reportSerializationFailure(std::string_view operation);

    // ---- Schema and migrations ----

    // On the queue: the idempotent base script; failures are logged, never returned.
    static void createTablesInternal(sqlite3* db);
    void createTables();

    // On the queue: the named migrations the ledger lacks, each in its own transaction. An error
    // means the run was aborted (no connection, unusable ledger, no transaction).
    static std::expected<MigrationRunSummary, DatabaseError> runMigrationsInternal(sqlite3* db);

    static void markMigrationApplied(sqlite3* db, std::string_view migration, std::string_view table,
                                     std::string_view column);
    // On the queue: writes a missing ledger again, recording `applied` (what the tables show has
    // run), in one transaction; run before the base script so nothing else has changed the file.
    static std::expected<void, DatabaseError> restoreMigrationLedger(sqlite3* db,
                                                                     const std::vector<std::string_view>& applied);
    static std::optional<std::string> tableThatWouldLoseRows(std::string_view migration, sqlite3* db);
    // On the queue: copies the blueprints of a project database into the global store, once per
    // source path per run.
    static void migrateLegacyBlueprintsToGlobal(sqlite3* db, const std::string& sourcePath);
    static bool isNonEmptyJSONArray(std::string_view text);

    // ---- Maintenance and stored file paths ----

    // Empties every project-owned table; the number of rows deleted.
    std::expected<int64_t, DatabaseError> clearProjectData();
    std::expected<int64_t, DatabaseError> moveButtonNamesOutOfNotes();
    static std::expected<int64_t, DatabaseError> moveButtonNamesOutOfNotes(sqlite3* db,
                                                                           const std::optional<std::string>& projectId);

    // Which rows a stored-path listing looks at.
    struct PathScope {
        enum class Kind { everything, onlyProject, excludingProject };
        Kind kind = Kind::everything;
        std::string projectId;
        static PathScope everything() { return {}; }
        static PathScope only(std::string projectId) { return {Kind::onlyProject, std::move(projectId)}; }
        static PathScope excluding(std::string projectId) { return {Kind::excludingProject, std::move(projectId)}; }
    };

    // The stored texts of video files, custom-item media and voice notes, as stored; absent when a
    // query fails. Before deleting anything by these texts pass them through `deletableFiles`.
    static std::optional<std::vector<std::string>> storedFilePaths(sqlite3* db, const PathScope& scope);
    std::optional<std::vector<std::string>> storedFilePaths(const std::string& projectId);
    std::optional<std::vector<std::string>> unreferencedPaths(const std::vector<std::string>& candidates);
    std::optional<std::vector<std::string>> exclusiveFilePaths(const std::string& projectId,
                                                               const std::vector<std::string>& keeping);
    // The files inside this database's bundle that stored texts name, resolved and normalised;
    // texts that lead outside the bundle are left out.
    std::vector<std::filesystem::path> deletableFiles(const std::vector<std::string>& storedPaths) const;

    // ---- Projects, games and videos ----

    // One video row.
    using VideoInfo = vantorel::VideoInfo;

    struct ProjectSummary {
        std::string name;
        std::string sport;
        std::optional<std::string> season;
    };

    // List reads fail with `noDatabase`, `prepareFailed` or `executionFailed`, never with a
    // shortened list.
    std::expected<std::vector<Project>, DatabaseError> getAllProjects(); // most recently modified first
    std::optional<ProjectSummary> getProject(const std::string& projectId);
    bool projectExists(const std::string& name, const std::optional<std::string>& season);
    std::expected<std::string, DatabaseError> createProject(const std::string& name, const std::string& sport,
                                                            const std::optional<std::string>& season);
    std::expected<void, DatabaseError> updateProject(const std::string& projectId, const std::string& name,
                                                     const std::string& sport,
                                                     const std::optional<std::string>& season);
    std::expected<void, DatabaseError> touchProject(const std::string& projectId);
    // The longest video as "1h 30m", "59m", "0m"; "0h 0m" without any video length.
    std::string getProjectDurationText(const std::string& projectId);
    std::optional<std::string> getProjectThumbnailPath(const std::string& projectId);

    std::expected<std::string, DatabaseError> createGame(const std::string& projectId, const std::string& name,
                                                         int64_t displayOrder, Date gameDate, GameVideoMode videoMode);
    std::expected<std::vector<Game>, DatabaseError> getGames(const std::string& projectId);
    std::optional<Game> getGame(const std::string& gameId);
    std::optional<std::string> getFirstGameId(const std::string& projectId);
    std::optional<std::string> getTeamName(const std::string& teamId);

    std::expected<std::string, DatabaseError> saveVideo(const std::string& gameId, const std::string& filePath,
                                                        const std::string& cameraAngle, int64_t durationMs,
                                                        double frameRate, int64_t width, int64_t height,
                                                        const std::string& codec,
                                                        const std::optional<std::string>& thumbnailPath,
                                                        std::optional<int64_t> sequenceOrder);
    std::expected<std::vector<VideoInfo>, DatabaseError> getVideos(const std::string& projectId);
    int64_t getVideoCount(const std::string& projectId);

    // ---- Game and video edits, cascading deletes ----

    // The game's videos in playing order: unsequenced ones first, by import date.
    std::expected<std::vector<VideoInfo>, DatabaseError> getVideosForGame(const std::string& gameId);
    std::expected<void, DatabaseError> setVideoCameraAngle(const std::string& videoId, const std::string& cameraAngle);
    std::expected<void, DatabaseError> moveVideo(const std::string& videoId, const std::string& toGame);
    // Numbers the listed videos 0, 1, 2 … in one transaction.
    std::expected<void, DatabaseError> setVideoSequenceOrder(const std::vector<std::string>& videoIds);
    std::expected<void, DatabaseError> clearVideoSequenceOrder(const std::vector<std::string>& videoIds);
    std::expected<void, DatabaseError> deleteVideo(const std::string& videoId);
    // Closes the gaps deleted videos left in a merged timeline; a lone sequenced video is unsequenced.
    std::expected<void, DatabaseError> clearSequenceOrder(const std::string& gameId);
    std::expected<void, DatabaseError> deleteVideo(const std::string& videoId, const std::string& gameId);
    // Merges the game's videos into one timeline (at least two) or splits them into angles.
    std::expected<void, DatabaseError> setVideoArrangement(const std::string& gameId, bool sequential);
    bool hasVideoSequence(const std::string& gameId);
    std::expected<void, DatabaseError> renameGame(const std::string& gameId, const std::string& name);
    std::expected<void, DatabaseError> setGameVideoMode(const std::string& gameId, GameVideoMode mode);
    std::expected<void, DatabaseError> deleteGame(const std::string& gameId);
    // Inside the caller's transaction on the queue.
    static std::expected<void, DatabaseError> deleteGameRows(const std::string& gameId, sqlite3* db);
    static std::expected<void, DatabaseError> deleteProjectRows(const std::string& projectId,
                                                                const std::vector<std::string>& gameIds, sqlite3* db);
    std::expected<void, DatabaseError> deleteProject(const std::string& projectId);

    // ---- Moments (table tags) ----

    std::expected<Moment, DatabaseError> startMoment(const std::string& gameId, const std::string& category,
                                                     const std::optional<std::string>& color, int64_t timestampMs,
                                                     const std::optional<std::string>& momentButtonId);
    // A finished moment under the given id.
    std::expected<Moment, DatabaseError> createTag(const std::string& id, const std::string& gameId,
                                                   const std::string& category, int64_t startTime, int64_t endTime,
                                                   const std::optional<std::string>& color,
                                                   const std::optional<std::string>& notes);
    // A finished moment to be written with its layers (type, value, time).
    struct DraftMoment {
        struct DraftLayer {
            std::string layerType;
            std::optional<std::string> value;
            int64_t timestampMs = 0;
        };
        std::string id;
        std::string category;
        int64_t startTime = 0;
        int64_t endTime = 0;
        std::optional<std::string> color;
        std::optional<std::string> notes;
        std::vector<DraftLayer> layers;
    };
    // In one transaction: deletes the game's moments whose category is one of `categories`, then
    // writes `moments` with their layers; on any failure nothing changes.
    std::expected<void, DatabaseError> replaceMoments(const std::string& gameId,
                                                      const std::vector<std::string>& categories,
                                                      const std::vector<DraftMoment>& moments);
    // A copy of `source` under a new id with its star, layers and player links; all or nothing.
    std::expected<Moment, DatabaseError> createTag(const Moment& source, const std::string& gameId,
                                                   const std::optional<std::string>& category = std::nullopt);
    std::expected<Moment, DatabaseError> endMoment(const std::string& momentId, int64_t endTimestampMs);
    std::expected<Layer, DatabaseError> addLayer(const std::string& momentId, const std::string& layerType,
                                                 const std::optional<std::string>& value,
                                                 std::optional<int64_t> timestampMs);
    // The single-field updates fail with "Tag not found" when no row has the id.
    std::expected<void, DatabaseError> updateMomentTimes(const std::string& momentId, int64_t startTimeMs,
                                                         int64_t endTimeMs);
    std::expected<void, DatabaseError> updateMomentNotes(const std::string& momentId,
                                                         const std::optional<std::string>& notes);
    static std::expected<void, DatabaseError> updateMomentNotes(sqlite3* db, const std::string& momentId,
                                                                const std::optional<std::string>& notes);
    std::expected<void, DatabaseError> setMomentStarred(const std::string& momentId, bool isStarred);
    std::expected<void, DatabaseError> setMomentStarColor(const std::string& momentId,
                                                          const std::optional<std::string>& colorHex);
    std::expected<void, DatabaseError> setMomentPlayer(const std::string& momentId,
                                                       const std::optional<std::string>& playerId);
    // The number of rows renamed; 0 when the trimmed new name is empty or unchanged.
    std::expected<int64_t, DatabaseError> renameMomentCategory(const std::string& gameId, const std::string& from,
                                                               const std::string& to);
    // Swaps A and B (and their latest colours) on the game's moments starting at or after `fromMs`.
    std::expected<int64_t, DatabaseError> swapMomentCategories(const std::string& gameId, const std::string& a,
                                                               const std::string& b, int64_t fromMs);
    // On the queue: the colour of the latest-starting coloured moment of the category.
    static std::optional<std::string> latestCategoryColor(sqlite3* db, const std::string& gameId,
                                                          const std::string& category);

    // Readers fail soft: none or an empty list, after an error line.
    std::optional<Moment> getMoment(const std::string& momentId);
    static std::optional<Moment> getMoment(sqlite3* db, const std::string& momentId);
    // In start order, ties by id, so equal starts keep one order on every read.
    std::vector<Moment> getMoments(const std::string& gameId);
    // The same, telling a failed read apart from a game without moments.
    std::expected<std::vector<Moment>, DatabaseError> fetchMoments(const std::string& gameId);
    // The open moment with the latest start (greatest id among equal starts).
    std::optional<Moment> getActiveMoment(const std::string& gameId);
    // The first open moment of the category, in the order getMoments lists them, with its layers:
    // what ending a moment by its button looks for, without reading the whole game.
    std::optional<Moment> getOpenMoment(const std::string& gameId, const std::string& category);
    std::vector<Moment> getMomentsForProject(const std::string& projectId);
    std::vector<Layer> getLayers(const std::string& momentId);
    static std::vector<Layer> getLayers(sqlite3* db, const std::string& momentId);
    std::expected<void, DatabaseError> deleteMoment(const std::string& momentId);
    std::expected<void, DatabaseError> deleteAllMoments(const std::string& gameId);

    // ---- Moment times and recategorisation ----

    // In the order of `ids`; ids without a moment are left out.
    std::vector<MomentTimes> momentTimes(const std::vector<std::string>& ids);
    // All or nothing; the number of moments that exist and were moved.
    std::expected<int64_t, DatabaseError> setMomentTimes(const std::vector<MomentTimes>& times);
    std::expected<void, DatabaseError> setMomentCategories(const std::map<std::string, std::string>& categories);

    // ---- Layers, moment players and restore ----

    std::expected<void, DatabaseError> deleteLayer(const std::string& id);
    std::expected<void, DatabaseError> deleteLayers(const std::vector<std::string>& ids);
    LayersByMoment getLayersForGame(const std::string& gameId);
    // Takes the oldest layer of that type holding exactly that value off the moment (a layer without
    // a value never matches); nothing when none does. The delete's own failure is reported by it.
    void removeLayer(const std::string& momentId, const std::string& layerType, const std::string& value);
    // On the queue: every layer of the game's moments, one statement.
    static LayersByMoment layersByMomentForGame(sqlite3* db, const std::string& gameId);
    using PlayersByMoment = std::unordered_map<std::string, std::vector<std::string>>;
    PlayersByMoment getMomentPlayers(const std::string& gameId);
    // Puts a deleted moment back with the given layers and player links, in one transaction.
    std::expected<void, DatabaseError> restoreMoment(const Moment& moment, const std::vector<Layer>& layers,
                                                     const std::vector<std::string>& playerIds);
    std::expected<void, DatabaseError> restoreLayers(const std::vector<Layer>& layers);
    // What deleting the moment would take with it, read in one queue turn; none when it is gone.
    std::expected<DeletedMoment, DatabaseError> deletedMomentSnapshot(const std::string& momentId);
    // Puts a snapshot back exactly, ids and all, in one transaction.
    std::expected<void, DatabaseError> restoreDeletedMoment(const DeletedMoment& snapshot);
    // Inside a caller's transaction: one insert per row, stopping at the first failure.
    static std::expected<void, DatabaseError> insertLayers(const std::vector<Layer>& layers, sqlite3* db);
    static std::expected<void, DatabaseError> insertMomentPlayers(const std::vector<std::string>& playerIds,
                                                                  const std::string& momentId, sqlite3* db);

    // ---- Moment players ----

    // The active players of the application-wide teams database, team by team. Installed once at
    // start-up by the owner of that database (called off the database queue); without it no
    // linked player resolves.
    static std::function<std::vector<PlayerInfo>()> teamPlayers;

    // The moment's linked players that the teams database knows, in link order.
    std::vector<Player> getPlayersForMoment(const std::string& momentId);
    std::expected<void, DatabaseError> addPlayerToMoment(const std::string& momentId, const std::string& playerId);
    // On the queue, for work already running there (moment creation, imports).
    static std::expected<void, DatabaseError> addPlayerToMoment(sqlite3* db, const std::string& momentId,
                                                                const std::string& playerId);
    // Replaces the moment's links with these players, all or nothing; an empty list clears them.
    std::expected<void, DatabaseError> attachPlayersToMoment(const std::string& momentId,
                                                             const std::vector<std::string>& playerIds);
    std::expected<void, DatabaseError> removePlayerFromMoment(const std::string& momentId, const std::string& playerId);
    // Whether the moment has any of the players; true for an empty list (no condition).
    bool countMomentPlayers(const std::string& momentId, const std::vector<std::string>& playerIds);
    // The player's moments of the game, earliest first, with their layers.
    std::vector<Moment> getMomentsForPlayer(const std::string& playerId, const std::string& gameId);
    std::set<std::string> getMomentIdsForPlayer(const std::string& playerId);
    // The active players of the project's own older roster, by jersey number.
    std::vector<Player> getActivePlayers(const std::string& projectId);
    std::expected<void, DatabaseError> deleteMomentPlayers(const std::string& momentId);
    // Unlinks the player from the game's moments whose range equals the clip's.
    std::expected<void, DatabaseError> removePlayerFromClipMoments(const std::string& playerId,
                                                                   const std::string& clipId,
                                                                   const std::string& gameId);

    // ---- Custom columns and cell text colours ----

    std::vector<CustomColumn> getCustomColumns(const std::string& gameId);
    // Refuses a name that a column of the game or a layer type of its moments already carries,
    // since the column's cells are exactly the layers of that type.
    std::expected<CustomColumn, DatabaseError> createCustomColumn(const std::string& gameId, const std::string& name,
                                                                  const std::string& colorHex);
    std::expected<void, DatabaseError> renameCustomColumn(const std::string& columnId, const std::string& to,
                                                          const std::string& gameId);
    std::expected<void, DatabaseError> deleteCustomColumn(const std::string& columnId, const std::string& columnName,
                                                          const std::string& gameId);
    std::expected<void, DatabaseError> clearCustomColumn(const std::string& columnName, const std::string& gameId);
    // moment id -> (column key -> colour)
    using CellTextColors = std::unordered_map<std::string, std::unordered_map<std::string, std::string>>;
    CellTextColors getCellTextColors(const std::string& gameId);
    std::expected<void, DatabaseError> setCellTextColor(const std::string& momentId, const std::string& columnKey,
                                                        const std::string& colorHex);
    std::expected<void, DatabaseError> clearCellTextColor(const std::string& momentId, const std::string& columnKey);
    // The number of ids processed; all cells or none.
    std::expected<int64_t, DatabaseError> setCellTextColors(const std::vector<std::string>& momentIds,
                                                            const std::string& columnKey, const std::string& colorHex);
    std::expected<int64_t, DatabaseError> clearCellTextColors(const std::vector<std::string>& momentIds,
                                                              const std::string& columnKey);

    // ---- Notes ----

    std::expected<std::string, DatabaseError> createNote(const std::optional<std::string>& momentId,
                                                         const std::string& gameId, const std::string& content,
                                                         const std::vector<NoteAttachment>& attachedTo,
                                                         const std::optional<std::string>& playerId);
    // Newest first; empty on any failure.
    std::vector<Note> getAllNotesForProject(const std::string& projectId);
    std::vector<Note> getAllNotes(const std::string& gameId);
    std::vector<Note> getNotes(const std::string& momentId, const std::string& gameId);
    std::optional<Note> momentNote(const std::string& momentId, const std::string& gameId,
                                   const NoteAttachment& attachment);
    std::expected<std::string, DatabaseError> upsertMomentNote(const std::string& momentId, const std::string& gameId,
                                                               const std::string& content,
                                                               const NoteAttachment& attachment,
                                                               const std::optional<std::string>& playerId);
    bool updateNote(const std::string& noteId, const std::string& content);
    bool deleteNote(const std::string& noteId);

    // On the queue, inside the caller's transaction, for operations of several steps. A failed
    // read is an error, never an empty list; a write answers how many rows it changed.
    static std::expected<std::vector<Note>, DatabaseError> readMomentNotes(sqlite3* db, const std::string& momentId,
                                                                           const std::string& gameId);
    static std::expected<std::string, DatabaseError> insertNote(sqlite3* db, const std::optional<std::string>& momentId,
                                                                const std::string& gameId, const std::string& content,
                                                                const std::vector<NoteAttachment>& attachedTo,
                                                                const std::optional<std::string>& playerId);
    static std::expected<int, DatabaseError> updateNoteContent(sqlite3* db, const std::string& noteId,
                                                               const std::string& content);
    static std::expected<int, DatabaseError> deleteNoteRow(sqlite3* db, const std::string& noteId);
    static std::expected<int, DatabaseError> writeMomentNotes(sqlite3* db, const std::string& momentId,
                                                              const std::optional<std::string>& notes);

    // ---- Categories ----

    std::expected<MomentCategory, DatabaseError> createCategory(const std::string& name, const std::string& color);
    std::vector<MomentCategory> getCategories();
    bool updateCategory(const MomentCategory& category);
    bool deleteCategory(const std::string& categoryId);

    // ---- Possessions ----

    std::expected<std::string, DatabaseError> createPossession(const std::string& gameId, const std::string& teamType,
                                                               int64_t startTimeMs, int64_t period,
                                                               const std::string& startTrigger);
    std::expected<void, DatabaseError> endPossession(const std::string& possessionId, int64_t endTimeMs,
                                                     const std::string& endTrigger, const std::string& outcome,
                                                     int64_t pointsScored);
    std::vector<Possession> getPossessions(const std::string& gameId);
    std::optional<Possession> getActivePossession(const std::string& gameId);
    // The record's integer id for a stored text id: stable, and distinct for distinct UUIDs.
    static int64_t possessionNumber(std::string_view textId);

    // ---- Timeline row order and entry voice notes ----

    std::vector<std::string> timelineRowOrder(const std::string& projectId);
    // Replaces the project's saved order; a repeated name keeps its first position.
    std::expected<void, DatabaseError> setTimelineRowOrder(const std::vector<std::string>& categories,
                                                           const std::string& projectId);
    // Sets or (with no note) clears the voice note of an existing playlist entry row.
    std::expected<void, DatabaseError> setVoiceNote(const std::string& playlistId, const std::string& clipId,
                                                    const std::optional<VoiceNote>& note);
    // Those of the stored paths that a row still names: a video, a custom item's media or thumbnail,
    // or an entry's voice note. Every path counts as named when the database cannot be read, so a
    // failed read never lets a file go.
    std::set<std::string> mediaPathsInUse(const std::vector<std::string>& storedPaths);

    // ---- Clips (table clips) and clip players ----

    // Reuses a clip of exactly this range; a new clip is linked to the players of the moments it overlaps.
    std::expected<Clip, DatabaseError> createClip(const std::string& gameId, int64_t startTimeMs, int64_t endTimeMs,
                                                  const std::string& title, const std::string& notes,
                                                  const std::vector<std::string>& tags);
    std::optional<Clip> duplicateClip(const std::string& clipId);
    std::optional<Clip> getClip(const std::string& clipId);
    std::vector<Clip> getClips(const std::string& gameId);
    // game id -> its clips in start order
    std::map<std::string, std::vector<Clip>> getClipsForProject(const std::string& projectId);
    // Also takes the clip out of its analysis's playlists, in the same transaction.
    std::expected<void, DatabaseError> deleteClip(const std::string& clipId);
    std::expected<void, DatabaseError> setClipStarred(const std::string& clipId, bool isStarred);
    std::expected<void, DatabaseError> updateClipTimes(const std::string& clipId, int64_t startTimeMs,
                                                       int64_t endTimeMs);
    std::expected<void, DatabaseError> updateClipDuration(const std::string& clipId, int64_t endTimeMs);
    static std::expected<void, DatabaseError> linkPlayerToClip(sqlite3* db, const std::string& clipId,
                                                               const std::string& playerId);
    std::expected<void, DatabaseError> linkPlayersToClip(const std::string& clipId,
                                                         const std::vector<std::string>& playerIds);
    std::expected<void, DatabaseError> unlinkPlayerFromClip(const std::string& clipId, const std::string& playerId);
    std::vector<std::string> getPlayerIdsForClip(const std::string& clipId);
    // On the queue: players of finished moments strictly overlapping the range.
    static std::vector<std::string> getPlayerIdsForTimeRange(sqlite3* db, const std::string& gameId,
                                                             int64_t startTimeMs, int64_t endTimeMs);
    std::vector<Clip> getClipsForPlayer(const std::string& playerId);
    int64_t countClipsForPlayer(const std::string& playerId);
    static std::optional<Clip> findClipByRange(sqlite3* db, const std::string& gameId, int64_t startTimeMs,
                                               int64_t endTimeMs);

    // ---- Playlists ----

    // A new playlist at the top of its project's list (sort order one below the smallest).
    std::expected<Playlist, DatabaseError> createPlaylist(const std::string& projectId, const std::string& name,
                                                          PlaylistPurpose purpose, PlaylistType playlistType,
                                                          const std::optional<std::string>& description,
                                                          const std::optional<PlaylistFilters>& filterCriteria,
                                                          const std::vector<std::string>& clipIds);
    // By sort order, the newest first among equals; empty on any failure.
    std::vector<Playlist> getPlaylists(const std::string& projectId);
    // Writes everything but the project, overlay, sort order and dates; stamps modified_at.
    std::expected<void, DatabaseError> updatePlaylist(const Playlist& playlist);
    std::expected<void, DatabaseError> deletePlaylist(const std::string& playlistId);
    // Sort orders 0, 1, 2 … in list order, in one transaction.
    std::expected<void, DatabaseError> reorderPlaylists(const std::string& projectId,
                                                        const std::vector<std::string>& orderedIds);
    std::expected<void, DatabaseError> updatePlaylistOverlayConfig(const std::string& playlistId,
                                                                   const std::optional<std::string>& configJson);
    // On the queue: the smallest sort order of the project minus one, 0 for none (and on failure).
    static int64_t nextPlaylistSortOrder(const std::string& projectId, sqlite3* db);

    // ---- Playlist pruning ----

    // The prune below over every project, in one transaction of its own.
    std::expected<int64_t, DatabaseError> pruneMissingClipsFromPlaylists();
    // On the queue, inside the caller's transaction: removes the ids of vanished clips from the
    // playlists (of one project, or all) and their overrides without embedded media; the number of
    // ids removed.
    static std::expected<int64_t, DatabaseError>
    pruneMissingClipsFromPlaylists(const std::optional<std::string>& projectId, sqlite3* db);

    // ---- Playlist clip overrides ----

    // By display order; voice-note paths in the media folder come back absolute. Empty on failure.
    std::vector<PlaylistClipOverride> getPlaylistClipOverrides(const std::string& playlistId);
    // The one entry's row as getPlaylistClipOverrides gives it; none without one (and on failure).
    std::optional<PlaylistClipOverride> getPlaylistClipOverride(const std::string& playlistId,
                                                                const std::string& clipId);
    // Inserts the entry's row, or updates the existing one (keeping its id, creation time, voice
    // note, and the media path, player and roster flag unless new ones are given); the row's id.
    std::expected<std::string, DatabaseError>
    upsertPlaylistClipOverride(const std::string& playlistId, const std::string& clipId, int64_t displayOrder,
                               const std::optional<std::string>& notesOverride,
                               const std::optional<std::string>& customTitle,
                               const std::optional<std::string>& embeddedMediaPath, std::optional<int64_t> trimStartMs,
                               std::optional<int64_t> trimEndMs, const std::optional<std::string>& rowColorHex,
                               const std::optional<std::string>& playerId, bool fromRoster);
    std::expected<void, DatabaseError> deletePlaylistClipOverride(const std::string& playlistId,
                                                                  const std::string& clipId);

    // ---- Playlist custom items ----

    // A new item with a fresh id, created now; media paths in the media folder are stored relative.
    std::expected<PlaylistCustomItem, DatabaseError>
    addPlaylistCustomItem(const std::string& playlistId, PlaylistItemType itemType, const std::string& title,
                          const std::optional<std::string>& notes, const std::optional<std::string>& mediaPath,
                          const std::optional<std::string>& thumbnailPath, double durationSeconds, int64_t displayOrder,
                          std::optional<int64_t> trimStartMs, std::optional<int64_t> trimEndMs);
    // Stores a prepared item with its own id and times.
    std::expected<void, DatabaseError> addPlaylistCustomItem(const PlaylistCustomItem& item);
    // By display order, media paths absolute; empty on failure.
    std::vector<PlaylistCustomItem> getPlaylistCustomItems(const std::string& playlistId);
    std::expected<void, DatabaseError> setCustomItemTrim(const std::string& itemId, std::optional<int64_t> trimStartMs,
                                                         std::optional<int64_t> trimEndMs);
    // Writes only the fields given; nothing given writes nothing.
    std::expected<void, DatabaseError>
    updatePlaylistCustomItem(const std::string& id, const std::optional<std::string>& title,
                             const std::optional<std::string>& notes, const std::optional<std::string>& mediaPath,
                             const std::optional<std::string>& thumbnailPath, std::optional<double> durationSeconds,
                             std::optional<int64_t> displayOrder);
    std::expected<void, DatabaseError> deletePlaylistCustomItem(const std::string& id);
    // Clears the item's media and thumbnail paths.
    std::expected<void, DatabaseError> clearPlaylistCustomItemMedia(const std::string& id);
    // One past the largest display order of the playlist's overrides and custom items; 0 for none.
    int64_t nextPlaylistItemDisplayOrder(const std::string& playlistId);
    // Stores the display orders of clip entries (creating override rows as needed) and custom
    // items, all or none.
    std::expected<void, DatabaseError>
    updatePlaylistItemOrders(const std::string& playlistId,
                             const std::vector<std::pair<std::string, int64_t>>& clipOrders,
                             const std::vector<std::pair<std::string, int64_t>>& customOrders);

    // ---- Playlist clips with metadata ----

    // Each stored clip of the list with its covering moment, the layers of every overlapping
    // moment, the covering moment's players, outcome and quarter. In the order SQLite yields the
    // clips; unknown ids are left out and repeated ones yield one row. Several queue turns.
    std::vector<PlaylistClipWithMetadata> getPlaylistClipsWithMetadata(const std::vector<std::string>& clipIds);
    // The moment of the game that best matches the range (exact, open from the start, else the
    // nearest containing or contained one).
    std::optional<Moment> coveringMoment(const std::string& gameId, int64_t startMs, int64_t endMs);
    // The layers of every moment of the game that overlaps the range, oldest first per moment.
    std::vector<Layer> overlappingLayers(const std::string& gameId, int64_t startMs, int64_t endMs);
    // The playlists holding a clip that starts with one of the closed moments in its game.
    std::set<std::string> playlistIdsContaining(const std::vector<Moment>& moments,
                                                const std::vector<Playlist>& playlists);
    // The 12-minute quarter, 1 to 4, of a game time.
    static int64_t quarter(int64_t startMs);

    // ---- Annotations ----

    // Replaces every drawing of the project with `rows` (JSON objects keyed as the annotation
    // manager writes them), in one transaction. Loading gives them back in the order saved.
    std::expected<void, DatabaseError> saveAnnotations(const std::vector<nlohmann::json>& rows,
                                                       const std::string& projectId);
    std::vector<nlohmann::json> loadAnnotations(const std::string& projectId);

    // ---- Analysis reports and chat conversations ----

    using StoredReport = vantorel::StoredReport;
    struct StoredConversation {
        std::string conversationId;
        std::optional<std::string> factsFingerprint;
        bool operator==(const StoredConversation&) const = default;
    };
    // The ids without repeats, sorted, joined with ",".
    static std::string gamesKey(const std::vector<std::string>& gameIds);
    std::optional<StoredReport> getAnalysisReport(const std::string& projectId, const std::vector<std::string>& gameIds);
    std::expected<void, DatabaseError> saveAnalysisReport(const std::string& projectId,
                                                          const std::vector<std::string>& gameIds,
                                                          const std::string& markdown);
    std::optional<StoredConversation> getChatConversation(const std::string& projectId);
    std::expected<void, DatabaseError> saveChatConversation(const std::string& projectId,
                                                            const std::string& conversationId,
                                                            const std::string& factsFingerprint);
    std::expected<void, DatabaseError> updateChatFactsFingerprint(const std::string& projectId,
                                                                  const std::string& fingerprint);

    // ---- Blueprints ----
    // The application-wide library lives in the global blueprint store, whatever database the
    // instance is bound to; a change that succeeds is in the table, one that fails changed nothing.

    // Default first, then by name in byte order; undecodable rows are left out with a warning.
    std::vector<Blueprint> getBlueprints();
    std::optional<Blueprint> getBlueprint(const std::string& id);
    // Inserts or replaces the whole row, flags and creation time included.
    std::expected<Blueprint, DatabaseError> saveBlueprint(const Blueprint& blueprint);
    // Name and buttons, stamped now; `updateFailed` for an id that is not stored.
    std::expected<Blueprint, DatabaseError> updateBlueprint(const Blueprint& blueprint);
    // `deleteFailed` for an id that is not stored.
    std::expected<void, DatabaseError> deleteBlueprint(const std::string& id);
    // Exactly this blueprint flagged; `updateFailed` (previous default kept) for an unknown id.
    std::expected<void, DatabaseError> setDefaultBlueprint(const std::string& id);

    // "blueprint_draft.json" beside the instance's database; empty without a database path.
    std::string draftBlueprintPath() const;
    // Replaces the draft whole; failures are logged.
    void saveDraftBlueprint(const Blueprint& blueprint);
    std::optional<Blueprint> loadDraftBlueprint() const;
    // Throws std::filesystem::filesystem_error when there is no draft to remove.
    void deleteDraftBlueprint();

    // ---- Canvas blueprints, categories, buttons and links ----
    // The relational blueprint of the instance's own database.

    // A row with empty button lists; other rows keep their default flag.
    std::expected<std::string, DatabaseError> createCanvasBlueprint(const std::string& name, bool isDefault);
    std::vector<BlueprintInfo> getCanvasBlueprints(); // newest first
    std::expected<void, DatabaseError> renameCanvasBlueprint(const std::string& id, const std::string& name);
    // Exactly this row flagged, in one write transaction; `updateFailed` for an unknown id.
    std::expected<void, DatabaseError> setDefaultCanvasBlueprint(const std::string& id);
    // Its categories, buttons and links go with it.
    std::expected<void, DatabaseError> deleteCanvasBlueprint(const std::string& id);

    std::expected<std::string, DatabaseError> createCanvasCategory(const CanvasCategory& category);
    std::vector<CanvasCategory> getCanvasCategories(const std::string& blueprintId); // by display order
    // Name, colour and display order of a stored category.
    std::expected<void, DatabaseError> saveCanvasCategory(const CanvasCategory& category);
    std::expected<void, DatabaseError> deleteCanvasCategory(const std::string& id);

    std::expected<std::string, DatabaseError> createCanvasButton(const CanvasButton& button);
    std::vector<CanvasButton> getCanvasButtons(const std::string& blueprintId); // by z-order
    // Every column of a stored button but its id and blueprint.
    std::expected<void, DatabaseError> saveCanvasButton(const CanvasButton& button);
    // A whole arrangement in one transaction: every button written or none.
    std::expected<void, DatabaseError> updateCanvasButtons(const std::vector<CanvasButton>& buttons);
    std::expected<void, DatabaseError> deleteCanvasButton(const std::string& id);

    std::vector<CanvasLink> getCanvasLinks(const std::string& blueprintId); // oldest first
    std::expected<std::string, DatabaseError> linkButtons(const CanvasLink& link);
    std::expected<void, DatabaseError> unlinkButtons(const std::string& id);

    // ---- Play folders ----

    std::vector<PlayFolder> playFolders(); // by sort order, then creation
    // The trimmed name at the end of the list, unless blank or taken (by a folder or `reserving`).
    std::expected<PlayFolder, PlayFolderRefusal> createPlayFolder(const std::string& name,
                                                                  const std::vector<std::string>& reserving);
    std::expected<PlayFolder, PlayFolderRefusal> renamePlayFolder(const std::string& id, const std::string& name,
                                                                  const std::vector<std::string>& reserving);
    // Its plays become unfiled; both changes or neither.
    std::expected<void, DatabaseError> deletePlayFolder(const std::string& id);

    // ---- Play templates ----

    std::vector<PlayTemplate> playTemplates(); // by sort order; undecodable drawings left out
    // Offers each built-in key once per database: seeded keys are never added again.
    std::expected<void, DatabaseError> addBuiltInPlayTemplates(const std::vector<PlayTemplate>& builtIn);
    // Adds the built-in templates whose key is missing, whatever was seeded.
    std::expected<void, DatabaseError> restoreBuiltInPlayTemplates(const std::vector<PlayTemplate>& builtIn);
    // Stores the template at the end of the order; it comes back with that sort order.
    std::expected<PlayTemplate, DatabaseError> savePlayTemplate(const PlayTemplate& playTemplate);
    std::expected<void, DatabaseError> renamePlayTemplate(const std::string& id, const std::string& name);
    std::expected<void, DatabaseError> savePlayTemplateDocument(const PlayDocument& document, const std::string& id);
    std::expected<void, DatabaseError> deletePlayTemplate(const std::string& id);
    std::expected<void, DatabaseError> reorderPlayTemplates(const std::vector<std::string>& ids);

    // ---- Play diagrams and play-moment links ----

    std::expected<std::string, DatabaseError> createPlay(const PlayDiagram& play, const PlayDocument& document);
    std::vector<PlayDiagram> playDiagrams(); // by sort order, most recently modified first among equals
    std::optional<PlayDocument> playDocument(const std::string& playId);
    // Every field but the drawing; also files a play into or out of a folder.
    std::expected<void, DatabaseError> updatePlay(const PlayDiagram& play);
    std::expected<void, DatabaseError> savePlayDocument(const PlayDocument& document, const std::string& playId);
    std::expected<void, DatabaseError> deletePlay(const std::string& id);
    // Positions 0, 1, 2 … in one transaction.
    std::expected<void, DatabaseError> reorderPlays(const std::vector<std::string>& ids);
    // The link's id; linking a linked pair again returns the stored link's id.
    std::expected<std::string, DatabaseError> linkPlay(const std::string& playId, const std::string& momentId);
    std::expected<void, DatabaseError> unlinkPlay(const std::string& linkId);
    std::vector<PlayFilmLink> playFilmLinks(const std::string& playId); // by game, then start
    std::vector<std::string> playIds(const std::string& momentId);

private:
    struct ApplicationDatabaseTag {};
    explicit DatabaseManager(ApplicationDatabaseTag);
    void openApplicationDatabase();

    static std::expected<void, DatabaseError> beginOn(sqlite3* db, std::string_view operation,
                                                      std::source_location where);
    static std::expected<void, DatabaseError> commitOn(sqlite3* db, std::string_view operation,
                                                       std::source_location where);
    static void rollbackQuietly(sqlite3* db);
    static void reportNotOpen(std::string_view operation, std::source_location where);

    std::optional<std::string> boundPath_;
    std::unique_ptr<ConnectionLease> lease_;
};

template <typename Body>
auto DatabaseManager::inTransaction(sqlite3* db, std::string_view operation, Body&& body)
    -> std::invoke_result_t<Body&, sqlite3*> {
    const auto where = std::source_location::current();
    if (auto begun = beginOn(db, operation, where); !begun) return std::unexpected(begun.error());
    try {
        auto result = body(db);
        if (!result) {
            rollbackQuietly(db);
            return result;
        }
        if (auto committed = commitOn(db, operation, where); !committed) return std::unexpected(committed.error());
        return result;
    } catch (...) {
        rollbackQuietly(db);
        throw;
    }
}

template <typename Body>
auto DatabaseManager::transaction(std::string_view operation, Body&& body) -> std::invoke_result_t<Body&, sqlite3*> {
    using Result = std::invoke_result_t<Body&, sqlite3*>;
    return queue().sync([&]() -> Result {
        sqlite3* db = connection();
        if (db == nullptr) {
            reportNotOpen(operation, std::source_location::current());
            return std::unexpected(DatabaseError::noDatabase());
        }
        return inTransaction(db, operation, body);
    });
}

} // namespace vantorel
