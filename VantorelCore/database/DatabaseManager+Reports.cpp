/*
 * Keeps two kinds of project data in SQLite: analysis reports, one row per project and set of
 * games, and chat conversations, one row per project. The methods that touch the database fetch
 * the connection and do their work inside queue().sync, which hands the closure's result back to
 * the caller. Both save methods replace an existing row rather than add a second one. The getters
 * answer nullopt for a failure as well as for a missing row, while the writing methods return a
 * DatabaseError. Saving and reading a report both build the row's key with gamesKey, so they meet
 * at the same row.
 */
#include <algorithm>

#include <fmt/format.h>
#include <sqlite3.h>

#include "database/ConsoleLine.h"
#include "database/DatabaseManager.h"
#include "database/StorageFailure.h"
#include "database/StoredTime.h"

namespace vantorel {

// Makes the key independent of the order and repetition of the selection: {"g2", "g1", "g2"} sorts
// to g1, g2, g2, loses the repeat and becomes "g1,g2". The key is stored in analysis_reports, so a
// change to the sorting or the separator would leave reports saved earlier out of reach.
std::string DatabaseManager::gamesKey(const std::vector<std::string>& gameIds) {
    std::vector<std::string> ids = gameIds;
    // Sorting has to come first, because std::unique only drops equal elements that stand next to
    // each other.
    std::sort(ids.begin(), ids.end());
    // std::unique moves the kept ids to the front without shrinking the vector; erase cuts off the
    // leftover tail.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::string key;
    for (const auto& id : ids) {
        if (!key.empty()) key += ',';
        key += id;
    }
    return key;
}

std::optional<DatabaseManager::StoredReport>
DatabaseManager::getAnalysisReport(const std::string& projectId, const std::vector<std::string>& gameIds) {
    return queue().sync([&]() -> std::optional<StoredReport> {
        sqlite3* db = connection();
        if (db == nullptr) {
            printConsoleLine("❌ DatabaseManager.getAnalysisReport: No database connection");
            return std::nullopt;
        }
        Statement st(db, "SELECT markdown, generated_at FROM analysis_reports WHERE project_id = ? AND games_key = ?");
        if (!st.ok()) {
            printConsoleLine("❌ DatabaseManager.getAnalysisReport: Failed to prepare: " + Connection::errorMessage(db));
            return std::nullopt;
        }
        st.bindText(1, projectId);
        st.bindText(2, gamesKey(gameIds));
        // A step error ends here just like an absent report, and neither prints a line, so a
        // caller can only treat nullopt as "nothing to show".
        if (st.step() != SQLITE_ROW) return std::nullopt;
        // Result columns count from 0, whereas the bind positions above count from 1.
        return StoredReport{st.text(0), st.int64(1)};
    });
}

std::expected<void, DatabaseError> DatabaseManager::saveAnalysisReport(const std::string& projectId,
                                                                       const std::vector<std::string>& gameIds,
                                                                       const std::string& markdown) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        // SQLite accepts this conflict target only if a unique index or primary key covers exactly
        // project_id and games_key; without one the statement fails to prepare. "excluded" names
        // the row the INSERT tried to add, so the stored text and time are both taken from the new
        // report.
        Statement st(db,
                     "INSERT INTO analysis_reports (project_id, games_key, markdown, generated_at) VALUES (?, ?, ?, ?) "
                     "ON CONFLICT(project_id, games_key) DO UPDATE SET markdown = excluded.markdown, "
                     "generated_at = excluded.generated_at");
        if (!st.ok()) {
            printConsoleLine("❌ DatabaseManager.saveAnalysisReport: Failed to prepare: " +
                             Connection::errorMessage(db));
            return prepareFailure(db);
        }
        st.bindText(1, projectId);
        st.bindText(2, gamesKey(gameIds));
        st.bindText(3, markdown);
        // The time is taken here and not passed in, and the conflict branch copies it too, so a
        // replaced report carries the time of its latest save.
        st.bindInt64(4, nowStoredMilliseconds());
        // An INSERT without a RETURNING clause yields no rows, so SQLITE_DONE is its one
        // successful result.
        if (st.step() != SQLITE_DONE) {
            printConsoleLine("❌ DatabaseManager.saveAnalysisReport: Failed to insert: " + Connection::errorMessage(db));
            return executionFailure(db);
        }
        printConsoleLine(fmt::format("✅ DatabaseManager.saveAnalysisReport: Saved report for {} game(s) in project {}",
                                     gameIds.size(), projectId));
        return {};
    });
}

std::optional<DatabaseManager::StoredConversation> DatabaseManager::getChatConversation(const std::string& projectId) {
    return queue().sync([&]() -> std::optional<StoredConversation> {
        sqlite3* db = connection();
        if (db == nullptr) {
            printConsoleLine("❌ DatabaseManager.getChatConversation: No database connection");
            return std::nullopt;
        }
        Statement st(db,
                     "SELECT conversation_id, facts_fingerprint FROM project_chat_conversations WHERE project_id = ?");
        if (!st.ok()) {
            printConsoleLine("❌ DatabaseManager.getChatConversation: Failed to prepare: " +
                             Connection::errorMessage(db));
            return std::nullopt;
        }
        st.bindText(1, projectId);
        if (st.step() != SQLITE_ROW) return std::nullopt;
        // The fingerprint is read as an optional, unlike the id, so a conversation can come back
        // without one.
        return StoredConversation{st.text(0), st.optionalText(1)};
    });
}

std::expected<void, DatabaseError> DatabaseManager::saveChatConversation(const std::string& projectId,
                                                                         const std::string& conversationId,
                                                                         const std::string& factsFingerprint) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        // The conflict target is project_id alone, which is what limits a project to one
        // conversation. Saving again overwrites the id, the fingerprint and the time together, and
        // the former conversation id is no longer stored.
        Statement st(db, "INSERT INTO project_chat_conversations (project_id, conversation_id, facts_fingerprint, "
                         "created_at) VALUES (?, ?, ?, ?) ON CONFLICT(project_id) DO UPDATE SET "
                         "conversation_id = excluded.conversation_id, facts_fingerprint = excluded.facts_fingerprint, "
                         "created_at = excluded.created_at");
        if (!st.ok()) {
            printConsoleLine("❌ DatabaseManager.saveChatConversation: Failed to prepare: " +
                             Connection::errorMessage(db));
            return prepareFailure(db);
        }
        st.bindText(1, projectId);
        st.bindText(2, conversationId);
        st.bindText(3, factsFingerprint);
        st.bindInt64(4, nowStoredMilliseconds());
        if (st.step() != SQLITE_DONE) {
            printConsoleLine("❌ DatabaseManager.saveChatConversation: Failed to insert: " +
                             Connection::errorMessage(db));
            return executionFailure(db);
        }
        printConsoleLine("✅ DatabaseManager.saveChatConversation: Saved conversation for project " + projectId);
        return {};
    });
}

// Changes the fingerprint alone and leaves conversation_id and created_at as they were. It does
// not insert: for a project without a row the UPDATE matches nothing, still ends in SQLITE_DONE,
// and the method returns success.
std::expected<void, DatabaseError> DatabaseManager::updateChatFactsFingerprint(const std::string& projectId,
                                                                               const std::string& fingerprint) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        Statement st(db, "UPDATE project_chat_conversations SET facts_fingerprint = ? WHERE project_id = ?");
        if (!st.ok()) {
            printConsoleLine("❌ DatabaseManager.updateChatFactsFingerprint: Failed to prepare: " +
                             Connection::errorMessage(db));
            return prepareFailure(db);
        }
        // Positions follow the SQL text, so the fingerprint comes before the project here, the
        // reverse of the save. Both are text, so a swap would bind without an error and simply
        // match the wrong row or none.
        st.bindText(1, fingerprint);
        st.bindText(2, projectId);
        if (st.step() != SQLITE_DONE) {
            printConsoleLine("❌ DatabaseManager.updateChatFactsFingerprint: Failed to update: " +
                             Connection::errorMessage(db));
            return executionFailure(db);
        }
        return {};
    });
}

} // namespace vantorel
