/*
 * Records the possessions of a game and reads them back as Possession values. createPossession()
 * inserts a row without an end time, endPossession() later fills in the end, outcome and duration,
 * and getActivePossession() finds the row whose end_time_ms is still NULL. Both readers share
 * kPossessionColumns and decodePossession(), which matches stored text to enum cases and turns
 * text ids into numbers. Those numbers are not database keys: endPossession() and the queries need
 * the original text ids.
 */
#include <algorithm>
#include <cctype>

#include <fmt/format.h>
#include <sqlite3.h>

#include "database/ConsoleLine.h"
#include "database/DatabaseManager.h"
#include "database/StorageFailure.h"
#include "database/StorageLog.h"
#include "database/StoredTime.h"
#include "support/Uuid.h"

namespace vantorel {

namespace {

// decodePossession() reads by position, possession_id at 0 to created_at at 12. Add a column at
// the end, or every index after it shifts.
constexpr std::string_view kPossessionColumns =
    "possession_id, game_id, team_type, start_time_ms, end_time_ms, period, start_trigger, end_trigger, outcome, "
    "points_scored, tag_count, notes, created_at";

// Lower-case letters and digits only, so "Made Basket", "madeBasket" and "made_basket" meet.
std::string folded(std::string_view text) {
    std::string out;
    // The loop variable is unsigned because isalnum and tolower are undefined for negative values,
    // which a plain char can hold for bytes above 127.
    for (unsigned char c : text)
        if (std::isalnum(c) != 0) out.push_back(static_cast<char>(std::tolower(c)));
    return out;
}

// Callers store the side, triggers and outcome as they please: the record's raw value or the
// case name, in any capitalisation.
template <typename Enum, typename FromRaw>
std::optional<Enum> storedEnum(const std::optional<std::string>& stored, FromRaw fromRaw, int caseCount,
                               std::initializer_list<std::string_view> caseNames) {
    if (!stored) return std::nullopt;
    // The raw value is tried first; folding and the search through the names are only for text
    // that fromRaw does not take.
    if (auto exact = fromRaw(*stored)) return exact;
    const std::string wanted = folded(*stored);
    // The position of a name is cast straight to the enum, so caseNames must follow the
    // enumerators in order, starting at 0. If fromRaw does not take "Defense", it folds to
    // "defense", misses "offense" at 0, matches at 1 and returns the enumerator with value 1.
    int index = 0;
    for (const auto name : caseNames) {
        const auto value = static_cast<Enum>(index);
        if (wanted == folded(name) || wanted == folded(toString(value))) return value;
        // Stops at caseCount, so a list that is too long never casts a number past the last case.
        if (++index == caseCount) break;
    }
    return std::nullopt;
}

std::optional<Possession> decodePossession(const Statement& st) {
    using P = Possession;
    const auto team = storedEnum<P::TeamType>(st.optionalText(2), teamTypeFromString, 2, {"offense", "defense"});
    // The same thirteen names appear again for the end trigger below; a new or moved case has to
    // change in both lists.
    const auto start = storedEnum<P::PossessionTrigger>(
        st.optionalText(6), possessionTriggerFromString, 13,
        {"gameStart", "quarterStart", "madeBasket", "defensiveRebound", "steal", "turnover", "jumpBall",
         "fieldGoalMade", "offensiveRebound", "turnoverLost", "foul", "quarterEnd", "gameEnd"});
    // A row whose side or start cannot be named is not a possession the record can carry.
    if (st.isNull(0) || st.isNull(1) || !team || !start) return std::nullopt;
    Possession possession;
    possession.id = DatabaseManager::possessionNumber(st.text(0));
    possession.gameId = DatabaseManager::possessionNumber(st.text(1));
    possession.teamType = *team;
    possession.startTimeMs = st.int64(3);
    possession.endTimeMs = st.optionalInt64(4);
    possession.quarter = static_cast<int>(st.int64(5));
    possession.startTrigger = *start;
    // Unlike the side and the start, an absent or unknown end trigger or outcome is left empty and
    // the row is kept, since a possession still in play has neither.
    possession.endTrigger = storedEnum<P::PossessionTrigger>(
        st.optionalText(7), possessionTriggerFromString, 13,
        {"gameStart", "quarterStart", "madeBasket", "defensiveRebound", "steal", "turnover", "jumpBall",
         "fieldGoalMade", "offensiveRebound", "turnoverLost", "foul", "quarterEnd", "gameEnd"});
    possession.outcome =
        storedEnum<P::PossessionOutcome>(st.optionalText(8), possessionOutcomeFromString, 5,
                                         {"score", "turnover", "defensiveRebound", "foul", "endOfPeriod"});
    possession.pointsScored = static_cast<int>(st.int64(9));
    possession.tagCount = static_cast<int>(st.int64(10));
    possession.notes = st.text(11);
    possession.createdAt = dateFromStoredMilliseconds(st.int64(12));
    return possession;
}

} // namespace

int64_t DatabaseManager::possessionNumber(std::string_view textId) {
    // A UUID gives its first 15 hexadecimal digits (60 bits, never negative); other texts a 63-bit
    // FNV-1a hash.
    std::string hex;
    // Hyphens are skipped, and the first character that is not a hexadecimal digit empties the
    // buffer, sending the text to the hash. "game-1" fails at its g, for example.
    for (char c : textId) {
        if (c == '-') continue;
        if (std::isxdigit(static_cast<unsigned char>(c)) == 0) {
            hex.clear();
            break;
        }
        hex.push_back(c);
    }
    // Exactly 32 digits must remain, so a UUID gives the same number with or without hyphens and
    // in either case. "00000000-0000-0010-8000-000000000000" begins with the digits
    // 000000000000001 and gives 1. Digits after the fifteenth play no part, so ids differing only
    // there share a number.
    if (hex.size() == 32) return static_cast<int64_t>(std::stoull(hex.substr(0, 15), nullptr, 16));
    uint64_t hash = 1469598103934665603ULL;
    for (unsigned char c : textId) {
        hash ^= c;
        // Unsigned multiplication wraps modulo 2^64, so overflow is defined here and a text gives
        // the same number on each run.
        hash *= 1099511628211ULL;
    }
    // Shifting right by one clears the top bit, which keeps the signed result from being negative.
    return static_cast<int64_t>(hash >> 1);
}

// The side and trigger are stored as given. Text that storedEnum() cannot name is accepted here,
// but decodePossession() then leaves the row out of later reads.
std::expected<std::string, DatabaseError> DatabaseManager::createPossession(const std::string& gameId,
                                                                            const std::string& teamType,
                                                                            int64_t startTimeMs, int64_t period,
                                                                            const std::string& startTrigger) {
    return queue().sync([&]() -> std::expected<std::string, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        const std::string id = newUuidString();
        Statement st(db, "INSERT INTO possessions (possession_id, game_id, team_type, start_time_ms, period, "
                         "start_trigger, points_scored, tag_count, created_at) VALUES (?, ?, ?, ?, ?, ?, 0, 0, ?)");
        if (!st.ok()) {
            logStorageError("DatabaseManager.createPossession: Failed to prepare: " + Connection::errorMessage(db));
            return prepareFailure(db);
        }
        st.bindText(1, id);
        st.bindText(2, gameId);
        st.bindText(3, teamType);
        st.bindInt64(4, startTimeMs);
        st.bindInt32(5, period);
        st.bindText(6, startTrigger);
        st.bindInt64(7, nowStoredMilliseconds());
        if (st.step() != SQLITE_DONE) {
            logStorageError("DatabaseManager.createPossession: Failed to insert: " + Connection::errorMessage(db));
            return executionFailure(db);
        }
        printConsoleLine(fmt::format("✅ DatabaseManager.createPossession: Created possession at {}ms", startTimeMs));
        return id;
    });
}

std::expected<void, DatabaseError> DatabaseManager::endPossession(const std::string& possessionId, int64_t endTimeMs,
                                                                  const std::string& endTrigger,
                                                                  const std::string& outcome, int64_t pointsScored) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        // The duration is worked out in SQL from the row's own start, so the caller need not know
        // it: a start of 12000 and an end of 30000 store 18000. That is why endTimeMs is bound
        // twice, at 1 and at 5.
        Statement st(db, "UPDATE possessions SET end_time_ms = ?, end_trigger = ?, outcome = ?, points_scored = ?, "
                         "duration_ms = ? - start_time_ms, modified_at = ? WHERE possession_id = ?");
        if (!st.ok()) return prepareFailure(db);
        st.bindInt64(1, endTimeMs);
        st.bindText(2, endTrigger);
        st.bindText(3, outcome);
        st.bindInt32(4, pointsScored);
        st.bindInt64(5, endTimeMs);
        st.bindInt64(6, nowStoredMilliseconds());
        st.bindText(7, possessionId);
        // An update that matches no row also ends in SQLITE_DONE, so success does not prove that
        // possessionId exists.
        if (st.step() != SQLITE_DONE) return executionFailure(db);
        printConsoleLine("✅ DatabaseManager.endPossession: Ended possession " + possessionId);
        return {};
    });
}

std::vector<Possession> DatabaseManager::getPossessions(const std::string& gameId) {
    return queue().sync([&]() -> std::vector<Possession> {
        sqlite3* db = connection();
        // The return type has no room for an error, so the log is where a failure shows; the
        // caller sees the same empty list as for a game without possessions.
        if (db == nullptr) {
            logStorageError("DatabaseManager.getPossessions: No database connection");
            return {};
        }
        Statement st(db, "SELECT " + std::string(kPossessionColumns) +
                             " FROM possessions WHERE game_id = ? ORDER BY start_time_ms ASC");
        if (!st.ok()) {
            logStorageError("DatabaseManager.getPossessions: Failed to prepare: " + Connection::errorMessage(db));
            return {};
        }
        st.bindText(1, gameId);
        std::vector<Possession> possessions;
        while (st.step() == SQLITE_ROW) {
            printConsoleLine("✅ Found possession in database");
            // Rows that cannot be decoded are dropped one by one, so the result can be shorter
            // than the number of rows found.
            if (auto possession = decodePossession(st)) possessions.push_back(std::move(*possession));
        }
        return possessions;
    });
}

std::optional<Possession> DatabaseManager::getActivePossession(const std::string& gameId) {
    return queue().sync([&]() -> std::optional<Possession> {
        sqlite3* db = connection();
        if (db == nullptr) return std::nullopt;
        // Should several possessions of the game be open, the one that started last wins.
        Statement st(db, "SELECT " + std::string(kPossessionColumns) +
                             " FROM possessions WHERE game_id = ? AND end_time_ms IS NULL"
                             " ORDER BY start_time_ms DESC LIMIT 1");
        if (!st.ok()) return std::nullopt;
        st.bindText(1, gameId);
        if (st.step() != SQLITE_ROW) return std::nullopt;
        printConsoleLine("✅ Found active possession");
        // Only one row is fetched, so if it does not decode the answer is empty, even when an
        // older open possession exists.
        return decodePossession(st);
    });
}

} // namespace vantorel
