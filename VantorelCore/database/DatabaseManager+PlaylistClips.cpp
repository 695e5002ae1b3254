#include <algorithm>
#include <iterator>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "database/DatabaseManager.h"
#include "database/InListChunks.h"
#include "database/MomentPlayerLinks.h"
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
constexpr std::string_view kOverlappingIdsSql =
    "SELECT tag_id FROM tags WHERE game_id = ? AND start_timestamp_ms <= ? AND (end_timestamp_ms >= ? OR "
    "end_timestamp_ms IS NULL)";
constexpr std::string_view kLongestMomentSql =
    "SELECT COALESCE(MAX(end_timestamp_ms - start_timestamp_ms), 0) FROM tags WHERE game_id = ? AND "
    "end_timestamp_ms IS NOT NULL";
constexpr std::string_view kOpenMomentsTail =
    " FROM tags WHERE game_id = ? AND end_timestamp_ms IS NULL ORDER BY start_timestamp_ms, tag_id";
constexpr std::string_view kBoundedClosedTail =
    " FROM tags WHERE game_id = ? AND start_timestamp_ms <= ? AND start_timestamp_ms >= ? AND "
    "end_timestamp_ms >= ? ORDER BY start_timestamp_ms, tag_id";
constexpr std::string_view kClipKeysHead = "SELECT clip_id, game_id, start_time_ms FROM clips WHERE clip_id IN (";
constexpr std::array<std::string_view, 3> kOutcomeTypes = {"Made", "Missed", "Turnover"};

std::string coveringCandidatesSql() {
    return "SELECT " + SQLiteRow::momentColumnList() +
           " FROM tags WHERE game_id = ? AND start_timestamp_ms <= ? AND (end_timestamp_ms >= ? OR "
           "end_timestamp_ms IS NULL) ORDER BY start_timestamp_ms, tag_id";
}

Clip clipFromRow(const Statement& st) {
    Clip clip;
    clip.id = st.text(0);
    clip.gameId = st.text(1);
    clip.startTimeMs = st.int64(2);
    clip.endTimeMs = st.int64(3);
    clip.title = st.text(4);
    clip.notes = st.text(5);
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
    for (const auto part : InListChunks::split(ids, InListChunks::chunkSize(db, 0))) {
        Statement st(db, std::string(kClipRowsHead) + InListChunks::placeholders(part.size(), ", ") + ")");
        if (!st.ok()) {
            SQLiteDiagnostics::report("read playlist clips", std::nullopt, db);
            continue;
        }
        for (size_t i = 0; i < part.size(); ++i) st.bindText(static_cast<int>(i) + 1, part[i]);
        int rc = SQLITE_ROW;
        while ((rc = st.step()) == SQLITE_ROW) clips.push_back(clipFromRow(st));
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
    st.bindText(1, gameId);
    st.bindInt64(2, endMs);
    st.bindInt64(3, startMs);
    while (st.step() == SQLITE_ROW) moments.push_back(SQLiteRow::moment(st));
    return moments;
}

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

// What bounds a game's overlap scans: its longest closed moment and its open moments. Read once
// per call, so each clip scans only the moments that can reach it instead of every earlier one.
struct GameSpan {
    int64_t longestMs = 0;
    std::vector<Moment> open; // by start, then id
};

GameSpan gameSpanOf(sqlite3* db, const std::string& gameId) {
    GameSpan span;
    if (db == nullptr) return span;
    if (Statement st(db, kLongestMomentSql); st.ok()) {
        st.bindText(1, gameId);
        if (st.step() == SQLITE_ROW) span.longestMs = std::max<int64_t>(0, st.int64(0));
    }
    if (Statement st(db, "SELECT " + SQLiteRow::momentColumnList() + std::string(kOpenMomentsTail)); st.ok()) {
        st.bindText(1, gameId);
        while (st.step() == SQLITE_ROW) span.open.push_back(SQLiteRow::moment(st));
    }
    return span;
}

// The same moments as `overlappingMoments`, found through the game's span.
std::vector<Moment> overlappingMoments(sqlite3* db, const GameSpan& span, const std::string& gameId, int64_t startMs,
                                       int64_t endMs) {
    std::vector<Moment> closed;
    if (db == nullptr) return closed;
    Statement st(db, "SELECT " + SQLiteRow::momentColumnList() + std::string(kBoundedClosedTail));
    if (!st.ok()) return closed;
    const int64_t earliest =
        startMs < std::numeric_limits<int64_t>::min() + span.longestMs ? std::numeric_limits<int64_t>::min()
                                                                      : startMs - span.longestMs;
    st.bindText(1, gameId);
    st.bindInt64(2, endMs);
    st.bindInt64(3, earliest);
    st.bindInt64(4, startMs);
    while (st.step() == SQLITE_ROW) closed.push_back(SQLiteRow::moment(st));

    std::vector<Moment> merged;
    merged.reserve(closed.size() + span.open.size());
    const auto before = [](const Moment& a, const Moment& b) {
        return a.startTimestampMs != b.startTimestampMs ? a.startTimestampMs < b.startTimestampMs : a.id < b.id;
    };
    std::vector<Moment> open;
    for (const auto& moment : span.open)
        if (moment.startTimestampMs <= endMs) open.push_back(moment);
    std::merge(closed.begin(), closed.end(), open.begin(), open.end(), std::back_inserter(merged), before);
    return merged;
}

// What a playlist row needs from the project database, read in one turn: the overlapping
// moments serve both the covering choice and the layers, so the range is scanned once.
struct ClipSurroundings {
    std::optional<Moment> moment;
    std::vector<Layer> layers;
    std::vector<std::string> playerIds;
};

ClipSurroundings surroundingsOf(sqlite3* db, const GameSpan& span, const Clip& clip) {
    ClipSurroundings found;
    if (db == nullptr) return found;
    const auto moments = overlappingMoments(db, span, clip.gameId, clip.startTimeMs, clip.endTimeMs);
    found.moment = bestOf(moments, clip.startTimeMs, clip.endTimeMs);
    for (const auto& moment : moments) {
        auto own = DatabaseManager::getLayers(db, moment.id);
        found.layers.insert(found.layers.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
    }
    if (found.moment) found.playerIds = MomentPlayerLinks::linkedPlayerIds(db, found.moment->id);
    return found;
}

std::optional<std::string> outcomeOf(const std::vector<Layer>& layers) {
    for (const auto& layer : layers)
        for (std::string_view type : kOutcomeTypes)
            if (layer.layerType == type) return layer.layerType;
    return std::nullopt;
}

std::string momentKey(const std::string& gameId, int64_t startMs) { return gameId + "|" + std::to_string(startMs); }

} // namespace

int64_t DatabaseManager::quarter(int64_t startMs) { return PlaylistClipWithMetadata::quarterOf(startMs); }

std::optional<Moment> DatabaseManager::coveringMoment(const std::string& gameId, int64_t startMs, int64_t endMs) {
    return queue().sync([&] { return coveringMomentOn(connection(), gameId, startMs, endMs); });
}

std::vector<Layer> DatabaseManager::overlappingLayers(const std::string& gameId, int64_t startMs, int64_t endMs) {
    const auto ids = queue().sync([&] {
        std::vector<std::string> found;
        sqlite3* db = connection();
        if (db == nullptr) return found;
        Statement st(db, kOverlappingIdsSql);
        if (!st.ok()) return found;
        st.bindText(1, gameId);
        st.bindInt64(2, endMs);
        st.bindInt64(3, startMs);
        while (st.step() == SQLITE_ROW) found.push_back(st.text(0));
        return found;
    });
    std::vector<Layer> layers;
    for (const auto& id : ids) {
        auto own = queue().sync([&] {
            sqlite3* db = connection();
            return db ? DatabaseManager::getLayers(db, id) : std::vector<Layer>{};
        });
        layers.insert(layers.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
    }
    return layers;
}

std::vector<PlaylistClipWithMetadata>
DatabaseManager::getPlaylistClipsWithMetadata(const std::vector<std::string>& clipIds) {
    std::vector<PlaylistClipWithMetadata> rows;
    if (clipIds.empty()) return rows;
    const auto ids = distinct(clipIds);
    const auto clips = queue().sync([&] { return readClips(connection(), ids); });
    rows.reserve(clips.size());
    // One look at the teams database serves every row of the call.
    const auto roster = teamPlayers ? teamPlayers() : std::vector<PlayerInfo>{};
    std::unordered_map<std::string, GameSpan> spans;
    for (const auto& clip : clips) {
        PlaylistClipWithMetadata row;
        row.clip = clip;
        auto span = spans.find(clip.gameId);
        if (span == spans.end())
            span = spans.emplace(clip.gameId, queue().sync([&] { return gameSpanOf(connection(), clip.gameId); })).first;
        auto surroundings = queue().sync([&] { return surroundingsOf(connection(), span->second, clip); });
        row.moment = std::move(surroundings.moment);
        row.layers = std::move(surroundings.layers);
        row.outcome = outcomeOf(row.layers);
        row.quarter = quarter(clip.startTimeMs);
        row.players = MomentPlayerLinks::resolvePlayers(surroundings.playerIds, roster);
        rows.push_back(std::move(row));
    }
    return rows;
}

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
        for (const auto& moment : moments)
            if (moment.endTimestampMs) momentKeys.insert(momentKey(moment.gameId, moment.startTimestampMs));
        if (momentKeys.empty()) return result;

        std::unordered_map<std::string, std::string> clipKeys;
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
                    break;
                }
            }
        }
        return result;
    });
}

} // namespace vantorel
