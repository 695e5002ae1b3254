/*
 * Joins clips with the tagged moments of their game that overlap them in time, and with the layers
 * and players of those moments. Single-range queries run one statement directly, while the
 * playlist query uses ClipSurroundingsReader, which keeps prepared statements and per-game and
 * per-moment caches for a whole batch. Both select the same overlapping moments in the same order,
 * and bestOf picks one of them as the covering moment. The database part happens in one queue
 * turn; the player roster is fetched and joined afterwards. A separate lookup finds playlists
 * whose clips start exactly where given moments do.
 */
#include <algorithm>
#include <iterator>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "database/DatabaseManager.h"
#include "database/InListChunks.h"
#include "database/LayerRow.h"
#include "database/MomentPlayerLinks.h"
#include "database/OverlapWindow.h"
#include "database/PlaylistColumns.h"
#include "database/SQLiteDiagnostics.h"
#include "database/SQLiteRow.h"
#include "database/StoredTime.h"
#include "records/MomentTrimMath.h"

namespace vantorel {

namespace {

constexpr std::string_view kClipRowsHead =
    "SELECT clip_id, game_id, start_time_ms, end_time_ms, title, notes, tags, created_at, modified_at, is_starred "
    "FROM clips WHERE clip_id IN (";
// Moments still without an end. They are fetched apart from the finished ones because a missing
// end cannot be compared with a clip's start.
constexpr std::string_view kOpenMomentsTail =
    " FROM tags WHERE game_id = ? AND end_timestamp_ms IS NULL ORDER BY start_timestamp_ms, tag_id";
// The lower bound on the start narrows the scan without losing matches. If the longest finished
// moment lasts 20,000 ms and the clip starts at 60,000, a moment that still reaches the clip
// cannot have started before 40,000. Rows with a NULL end fail the last comparison, so this list
// and the open moments never overlap.
constexpr std::string_view kBoundedClosedTail =
    " FROM tags WHERE game_id = ? AND start_timestamp_ms <= ? AND start_timestamp_ms >= ? AND "
    "end_timestamp_ms >= ? ORDER BY start_timestamp_ms, tag_id";
constexpr std::string_view kClipKeysHead = "SELECT clip_id, game_id, start_time_ms FROM clips WHERE clip_id IN (";
// Layer types that count as an outcome. The comparison is exact, including upper and lower case.
constexpr std::array<std::string_view, 3> kOutcomeTypes = {"Made", "Missed", "Turnover"};

// Two ranges overlap when each starts no later than the other ends, and an open moment counts as
// never ending. Both bounds are inclusive: for a clip from 60,000 to 70,000, a moment ending at
// exactly 60,000 is listed, one starting at 70,001 is not.
std::string coveringCandidatesSql() {
    return "SELECT " + SQLiteRow::momentColumnList() +
           " FROM tags WHERE game_id = ? AND start_timestamp_ms <= ? AND (end_timestamp_ms >= ? OR "
           "end_timestamp_ms IS NULL) ORDER BY start_timestamp_ms, tag_id";
}

// Reads by position in the order of kClipRowsHead, so the two must change together.
Clip clipFromRow(const Statement& st) {
    Clip clip;
    clip.id = st.text(0);
    clip.gameId = st.text(1);
    clip.startTimeMs = st.int64(2);
    clip.endTimeMs = st.int64(3);
    clip.title = st.text(4);
    clip.notes = st.text(5);
    // A NULL tags column is treated as an empty JSON list, giving the clip no tags.
    clip.tags = PlaylistColumns::clipIdsOrEmpty(st.isNull(6) ? "[]" : st.text(6));
    clip.createdAt = dateFromStoredMilliseconds(st.int64(7));
    if (const auto modified = st.optionalInt64(8)) clip.modifiedAt = dateFromStoredMilliseconds(*modified);
    clip.isStarred = st.int64(9) != 0;
    return clip;
}

// The ids once each, in first-seen order: one statement would fold repeats anyway, and chunks must too.
std::vector<std::string> distinct(const std::vector<std::string>& ids) {
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    for (const auto& id : ids)
        if (seen.insert(id).second) out.push_back(id);
    return out;
}

// Every stored clip of the ids, chunk by chunk; a chunk that fails is reported and costs its clips.
std::vector<Clip> readClips(sqlite3* db, const std::vector<std::string>& ids) {
    std::vector<Clip> clips;
    if (db == nullptr) return clips;
    // SQLite limits how many parameters one statement may bind, so a long id list is spread over
    // several statements. Ids must already be distinct, or a clip repeated in two chunks would be
    // returned twice.
    for (const auto part : InListChunks::split(ids, InListChunks::chunkSize(db, 0))) {
        Statement st(db, std::string(kClipRowsHead) + InListChunks::placeholders(part.size(), ", ") + ")");
        if (!st.ok()) {
            SQLiteDiagnostics::report("read playlist clips", std::nullopt, db);
            continue;
        }
        for (size_t i = 0; i < part.size(); ++i) st.bindText(static_cast<int>(i) + 1, part[i]);
        int rc = SQLITE_ROW;
        while ((rc = st.step()) == SQLITE_ROW) clips.push_back(clipFromRow(st));
        // The last result code separates a finished chunk from one that broke off. Clips read
        // before the error are kept.
        if (rc != SQLITE_DONE) SQLiteDiagnostics::report("read playlist clips", std::nullopt, db);
    }
    return clips;
}

// The moments of the game that overlap the range, by start time then id.
std::vector<Moment> overlappingMoments(sqlite3* db, const std::string& gameId, int64_t startMs, int64_t endMs) {
    std::vector<Moment> moments;
    if (db == nullptr) return moments;
    Statement st(db, coveringCandidatesSql());
    if (!st.ok()) return moments;
    // Parameter 2 is compared with the moment's start and therefore takes the range's end;
    // parameter 3 is compared with the moment's end and takes the start. Swapping them would list
    // only moments that span the whole range.
    st.bindText(1, gameId);
    st.bindInt64(2, endMs);
    st.bindInt64(3, startMs);
    while (st.step() == SQLITE_ROW) moments.push_back(SQLiteRow::moment(st));
    return moments;
}

// The matcher works on ids and times alone, so its choice is looked up again to return the full
// moment. Nothing is returned when it chooses none.
std::optional<Moment> bestOf(const std::vector<Moment>& moments, int64_t startMs, int64_t endMs) {
    std::vector<MomentForClip::Candidate> candidates;
    candidates.reserve(moments.size());
    for (const auto& moment : moments) candidates.push_back({moment.id, moment.startTimestampMs, moment.endTimestampMs});
    const auto chosen = MomentForClip::bestMatch(startMs, endMs, candidates);
    if (!chosen) return std::nullopt;
    for (const auto& moment : moments)
        if (moment.id == *chosen) return moment;
    return std::nullopt;
}

std::optional<Moment> coveringMomentOn(sqlite3* db, const std::string& gameId, int64_t startMs, int64_t endMs) {
    return bestOf(overlappingMoments(db, gameId, startMs, endMs), startMs, endMs);
}

// What a playlist row needs from the project database.
struct ClipSurroundings {
    // When no moment is chosen, playerIds stays empty too, yet layers may still be filled, since
    // they come from every overlapping moment.
    std::optional<Moment> moment;
    std::vector<Layer> layers;
    std::vector<std::string> playerIds;
};

// The statements a playlist's rows need, each prepared once and run again for every clip, so a
// call costs a few index steps per clip. Used within one turn on the database queue.
class ClipSurroundingsReader {
public:
    explicit ClipSurroundingsReader(sqlite3* db)
        : db_(db), closed_(db, "SELECT " + SQLiteRow::momentColumnList() + std::string(kBoundedClosedTail)),
          open_(db, "SELECT " + SQLiteRow::momentColumnList() + std::string(kOpenMomentsTail)),
          layers_(db, "SELECT " + std::string(LayerRow::kColumns) + " FROM labels WHERE tag_id = ? ORDER BY created_at ASC"),
          players_(db, "SELECT player_id FROM moment_players WHERE moment_id = ?") {}

    // The covering moment, the layers of every overlapping moment and the covering moment's
    // player ids. The overlapping moments come by start, then id, open ones included.
    ClipSurroundings of(const Clip& clip) {
        ClipSurroundings found;
        const auto moments = overlapping(clip);
        found.moment = bestOf(moments, clip.startTimeMs, clip.endTimeMs);
        // Layers are appended in moment order, and outcomeOf later takes the first match, so
        // changing this order can change a row's outcome.
        for (const auto& moment : moments) appendLayers(moment.id, found.layers);
        if (found.moment) found.playerIds = playerIds(found.moment->id);
        return found;
    }

private:
    // What bounds a game's overlap scans: its longest finished moment and its open moments,
    // read once per game.
    struct GameSpan {
        int64_t longestMs = 0;
        std::vector<Moment> open; // by start, then id
    };

    // Returns a reference into the cache. It stays valid while further games are added, because an
    // unordered_map does not move its elements when it grows.
    const GameSpan& spanOf(const std::string& gameId) {
        if (const auto known = spans_.find(gameId); known != spans_.end()) return known->second;
        GameSpan span;
        span.longestMs = OverlapWindow::longestMomentMs(db_, gameId);
        if (open_.ok()) {
            // A statement that has been stepped must be reset before it is bound again, as SQLite
            // refuses new bindings on one still in progress. Every reused statement in this class
            // follows the same order of reset, bind, step.
            open_.reset();
            open_.bindText(1, gameId);
            while (open_.step() == SQLITE_ROW) span.open.push_back(SQLiteRow::moment(open_));
        }
        return spans_.emplace(gameId, std::move(span)).first->second;
    }

    // The moments of the clip's game that overlap its range, as the covering-candidates statement
    // would list them.
    std::vector<Moment> overlapping(const Clip& clip) {
        const GameSpan& span = spanOf(clip.gameId);
        std::vector<Moment> closed;
        if (closed_.ok()) {
            closed_.reset();
            closed_.bindText(1, clip.gameId);
            closed_.bindInt64(2, clip.endTimeMs);
            // The bound comes from the game's longest finished moment, which is why spanOf has to
            // run first.
            closed_.bindInt64(3, OverlapWindow::earliestStart(clip.startTimeMs, span.longestMs));
            closed_.bindInt64(4, clip.startTimeMs);
            while (closed_.step() == SQLITE_ROW) closed.push_back(SQLiteRow::moment(closed_));
        }
        std::vector<Moment> open;
        // An open moment has no end to test, so starting by the clip's end is enough. The matches
        // are copied, and filtering keeps them sorted for the merge.
        for (const auto& moment : span.open)
            if (moment.startTimestampMs <= clip.endTimeMs) open.push_back(moment);
        std::vector<Moment> merged;
        merged.reserve(closed.size() + open.size());
        // Must match the ORDER BY of both statements, because std::merge needs its inputs sorted
        // by the comparison it is given. Finished moments a at 10 and c at 40 merged with an open
        // b at 40 give a, b, c.
        const auto before = [](const Moment& a, const Moment& b) {
            return a.startTimestampMs != b.startTimestampMs ? a.startTimestampMs < b.startTimestampMs : a.id < b.id;
        };
        // Moving is allowed here because both vectors are local. Moving out of span.open instead
        // would empty the cached moments for the next clip of the game.
        std::merge(std::make_move_iterator(closed.begin()), std::make_move_iterator(closed.end()),
                   std::make_move_iterator(open.begin()), std::make_move_iterator(open.end()),
                   std::back_inserter(merged), before);
        return merged;
    }

    // As `getLayers`: the moment's layers oldest first. Neighbouring clips share moments, so each
    // moment's layers are read once per call.
    void appendLayers(const std::string& momentId, std::vector<Layer>& layers) {
        auto known = layersByMoment_.find(momentId);
        if (known == layersByMoment_.end()) {
            // The empty entry is stored before the query runs, so a moment without layers is
            // remembered as well and not queried again.
            known = layersByMoment_.emplace(momentId, std::vector<Layer>{}).first;
            if (layers_.ok()) {
                layers_.reset();
                layers_.bindText(1, momentId);
                while (layers_.step() == SQLITE_ROW) known->second.push_back(LayerRow::decode(layers_));
            }
        }
        // Copied, not moved, since the cached layers may be needed again by another clip.
        layers.insert(layers.end(), known->second.begin(), known->second.end());
    }

    // As `MomentPlayerLinks::linkedPlayerIds`.
    std::vector<std::string> playerIds(const std::string& momentId) {
        std::vector<std::string> ids;
        if (!players_.ok()) return ids;
        players_.reset();
        players_.bindText(1, momentId);
        while (players_.step() == SQLITE_ROW) ids.push_back(players_.text(0));
        return ids;
    }

    sqlite3* db_;
    Statement closed_;
    Statement open_;
    Statement layers_;
    Statement players_;
    // Both caches last as long as the reader and are never refreshed. That is sound only while
    // nothing writes in between, so a reader must not be kept beyond its queue turn.
    std::unordered_map<std::string, GameSpan> spans_;
    std::unordered_map<std::string, std::vector<Layer>> layersByMoment_;
};

// The position of the layer decides, not the order of kOutcomeTypes: layers "Missed" then "Made"
// give "Missed". Without a matching layer there is no outcome.
std::optional<std::string> outcomeOf(const std::vector<Layer>& layers) {
    for (const auto& layer : layers)
        for (std::string_view type : kOutcomeTypes)
            if (layer.layerType == type) return layer.layerType;
    return std::nullopt;
}

// Joins game and start time into one text for set lookups: game "g1" at 60,000 ms becomes
// "g1|60000". Moments and clips must both be keyed here for their keys to compare equal.
std::string momentKey(const std::string& gameId, int64_t startMs) { return gameId + "|" + std::to_string(startMs); }

} // namespace

int64_t DatabaseManager::quarter(int64_t startMs) { return PlaylistClipWithMetadata::quarterOf(startMs); }

// Without a connection the moment list is empty, so the result is empty as well.
std::optional<Moment> DatabaseManager::coveringMoment(const std::string& gameId, int64_t startMs, int64_t endMs) {
    return queue().sync([&] { return coveringMomentOn(connection(), gameId, startMs, endMs); });
}

// Layers are grouped by moment, the moments ordered by start and then id, so the list as a whole
// is not sorted by layer creation time.
std::vector<Layer> DatabaseManager::overlappingLayers(const std::string& gameId, int64_t startMs, int64_t endMs) {
    return queue().sync([&] {
        std::vector<Layer> layers;
        sqlite3* db = connection();
        for (const auto& moment : overlappingMoments(db, gameId, startMs, endMs)) {
            auto own = DatabaseManager::getLayers(db, moment.id);
            layers.insert(layers.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
        }
        return layers;
    });
}

// Returns one row per stored clip. Repeated ids give a single row and unknown ids give none. The
// query has no ORDER BY, so rows need not follow clipIds; a caller that cares about playlist order
// must match them by clip id.
std::vector<PlaylistClipWithMetadata>
DatabaseManager::getPlaylistClipsWithMetadata(const std::vector<std::string>& clipIds) {
    std::vector<PlaylistClipWithMetadata> rows;
    if (clipIds.empty()) return rows;
    const auto ids = distinct(clipIds);
    // One turn reads every row's clip and surroundings; the teams database, which has a queue of
    // its own, is read once outside it.
    std::vector<std::pair<Clip, ClipSurroundings>> read = queue().sync([&] {
        std::vector<std::pair<Clip, ClipSurroundings>> found;
        sqlite3* db = connection();
        if (db == nullptr) return found;
        // One read transaction for the thousands of small statements, instead of one each; a
        // savepoint, so that it also nests in a bracket the caller holds open.
        const bool bracketed = Connection::execute(db, "SAVEPOINT playlist_rows").has_value();
        {
            // The inner block ends the reader's life, and with it its prepared statements, before
            // the savepoint is released. A SELECT still in progress would otherwise keep the read
            // transaction open.
            auto clips = readClips(db, ids);
            found.reserve(clips.size());
            ClipSurroundingsReader surroundings(db);
            for (auto& clip : clips) {
                // The surroundings must be read before the clip is moved into the result, since
                // they depend on its game and times.
                auto around = surroundings.of(clip);
                found.emplace_back(std::move(clip), std::move(around));
            }
        }
        // Released only if the savepoint was really opened. If opening it failed, the reads still
        // ran, just without a shared transaction.
        if (bracketed) (void)Connection::execute(db, "RELEASE playlist_rows");
        return found;
    });
    // teamPlayers is an optional callback; when it is not set, the roster is empty.
    const auto roster = teamPlayers ? teamPlayers() : std::vector<PlayerInfo>{};
    const auto rosterById = MomentPlayerLinks::index(roster);
    rows.reserve(read.size());
    for (auto& [clip, surroundings] : read) {
        PlaylistClipWithMetadata row;
        // Taken before the next line moves the clip away.
        row.quarter = quarter(clip.startTimeMs);
        row.clip = std::move(clip);
        row.moment = std::move(surroundings.moment);
        row.layers = std::move(surroundings.layers);
        // Reads row.layers, which the line above has just filled; surroundings.layers has been
        // moved from by now.
        row.outcome = outcomeOf(row.layers);
        row.players = MomentPlayerLinks::resolvePlayers(surroundings.playerIds, rosterById);
        rows.push_back(std::move(row));
    }
    return rows;
}

// A playlist matches when one of its clips has the same game and exactly the same start time as
// one of the moments. This is equality, not overlap: a clip starting 1 ms later does not match.
// Empty input, or playlists without clips, returns before the queue is used.
std::set<std::string> DatabaseManager::playlistIdsContaining(const std::vector<Moment>& moments,
                                                             const std::vector<Playlist>& playlists) {
    std::set<std::string> result;
    if (moments.empty() || playlists.empty()) return result;
    std::vector<std::string> gathered;
    for (const auto& playlist : playlists) gathered.insert(gathered.end(), playlist.clipIds.begin(), playlist.clipIds.end());
    if (gathered.empty()) return result;

    return queue().sync([&] {
        sqlite3* db = connection();
        if (db == nullptr) return result;
        std::unordered_set<std::string> momentKeys;
        // Only finished moments take part. If all the given ones are open, there is nothing to
        // match and no clip is read.
        for (const auto& moment : moments)
            if (moment.endTimestampMs) momentKeys.insert(momentKey(moment.gameId, moment.startTimestampMs));
        if (momentKeys.empty()) return result;

        // Maps each clip id to its key. Ids with no stored clip, or in a chunk whose statement
        // failed to prepare, get no entry and so match nothing below.
        std::unordered_map<std::string, std::string> clipKeys;
        // Playlists may share clips, so each id is looked up once however many playlists hold it.
        const auto ids = distinct(gathered);
        for (const auto part : InListChunks::split(ids, InListChunks::chunkSize(db, 0))) {
            Statement st(db, std::string(kClipKeysHead) + InListChunks::placeholders(part.size(), ",") + ")");
            if (!st.ok()) {
                SQLiteDiagnostics::report("read playlist clip keys", std::nullopt, db);
                continue;
            }
            for (size_t i = 0; i < part.size(); ++i) st.bindText(static_cast<int>(i) + 1, part[i]);
            while (st.step() == SQLITE_ROW) clipKeys.emplace(st.text(0), momentKey(st.text(1), st.int64(2)));
        }
        for (const auto& playlist : playlists) {
            for (const auto& clipId : playlist.clipIds) {
                const auto key = clipKeys.find(clipId);
                if (key != clipKeys.end() && momentKeys.contains(key->second)) {
                    result.insert(playlist.id);
                    // One matching clip is enough, so the rest of this playlist is skipped.
                    break;
                }
            }
        }
        return result;
    });
}

} // namespace vantorel
