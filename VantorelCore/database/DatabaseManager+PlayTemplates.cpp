/*
 * Stores play templates as rows of play_templates, encoding each document to text on the way in
 * and decoding it on the way out, with sort_order deciding how they are listed. Built-in templates
 * carry a builtinKey, and a second table, play_template_seeds, remembers which keys were already
 * added, so a built-in that was deleted stays away until a restore is asked for. Every new row
 * goes through insertPlayTemplate once its caller has chosen a sort order. Methods that read
 * before they write do both within one queue turn, so the position they computed still holds when
 * the row is inserted.
 */
#include <set>

#include <sqlite3.h>

#include "database/DatabaseManager.h"
#include "database/PlayStatements.h"
#include "database/SQLiteDiagnostics.h"
#include "database/SQLiteQuery.h"
#include "database/StorableValue.h"
#include "database/StoredTime.h"

namespace vantorel {

namespace {

// MAX over an empty table is NULL and NULL + 1 stays NULL, so COALESCE gives 0 to the first
// template. With a highest stored order of 4 the result is 5; gaps below the maximum are not
// reused.
constexpr std::string_view kNextSortOrderPlayTemplatesSql = "SELECT COALESCE(MAX(sort_order) + 1, 0) FROM play_templates";
constexpr std::string_view kInsertPlayTemplatesSql =
    "    INSERT INTO play_templates (template_id, name, builtin_key, play_data, sort_order, created_at, modified_at)\n"
    "    VALUES (?, ?, ?, ?, ?, ?, ?)";
// created_at separates rows that share a sort_order, which can happen after a reorder that names
// only some templates. playTemplates() reads these columns by position, so the list and its
// indexes must change together.
constexpr std::string_view kListPlayTemplatesSql =
    "    SELECT template_id, name, builtin_key, play_data, sort_order, created_at, modified_at\n"
    "    FROM play_templates ORDER BY sort_order, created_at";
constexpr std::string_view kSeededKeysSql = "SELECT builtin_key FROM play_template_seeds";
constexpr std::string_view kPresentKeysSql = "SELECT builtin_key FROM play_templates WHERE builtin_key IS NOT NULL";
// OR IGNORE lets a key that is already recorded pass without an error, so seeding the same key
// again does not fail the transaction around it.
constexpr std::string_view kSeedSql = "INSERT OR IGNORE INTO play_template_seeds (builtin_key, seeded_at) VALUES (?, ?)";
constexpr std::string_view kRenamePlayTemplatesSql = "UPDATE play_templates SET name = ?, modified_at = ? WHERE template_id = ?";
constexpr std::string_view kDocumentPlayTemplatesSql = "UPDATE play_templates SET play_data = ?, modified_at = ? WHERE template_id = ?";
constexpr std::string_view kDeletePlayTemplatesSql = "DELETE FROM play_templates WHERE template_id = ?";
constexpr std::string_view kReorderPlayTemplatesSql = "UPDATE play_templates SET sort_order = ? WHERE template_id = ?";

// Call this in the same queue turn as the insert that uses the value, or two inserts could be
// given the same position. An empty result or text that does not parse as an integer falls back to
// 0.
int64_t nextPlayTemplateSortOrder(sqlite3* db) {
    const auto values = PlayStatements::textColumn(db, kNextSortOrderPlayTemplatesSql);
    if (values.empty()) return 0;
    return SQLiteQuery::parseInteger(values.front()).value_or(0);
}

// Name, document and sort order are all checked before the statement runs, so a refusal writes
// nothing. It opens no queue turn or transaction of its own; the caller must already be in one.
// The argument's createdAt and updatedAt are ignored: both columns take the same current time, so
// a fresh row has them equal.
std::expected<void, DatabaseError> insertPlayTemplate(sqlite3* db, const PlayTemplate& playTemplate) {
    if (!StorableValue::name(playTemplate.name))
        return StorableValue::refused("save template", "a name holding a NUL or too long");
    const auto json = PlayStatements::encode(playTemplate.document);
    if (!json) return std::unexpected(DatabaseManager::reportSerializationFailure("save template"));
    if (!fitsInt32(playTemplate.sortOrder))
        return std::unexpected(DatabaseError::executionFailed("sort order out of range"));
    const int64_t now = nowStoredMilliseconds();
    return PlayStatements::step(db, kInsertPlayTemplatesSql, "save template", [&](Statement& st) {
        st.bindText(1, playTemplate.id);
        st.bindText(2, playTemplate.name);
        st.bindText(3, playTemplate.builtinKey);
        st.bindText(4, *json);
        st.bindInt32(5, playTemplate.sortOrder);
        st.bindInt64(6, now);
        st.bindInt64(7, now);
    });
}

std::set<std::string> keySet(sqlite3* db, std::string_view sql) {
    const auto values = PlayStatements::textColumn(db, sql);
    return {values.begin(), values.end()};
}

} // namespace

// An empty list can mean no templates, no open database or a statement that failed to prepare;
// only the last of these is reported here.
std::vector<PlayTemplate> DatabaseManager::playTemplates() {
    return queue().sync([&] {
        std::vector<PlayTemplate> templates;
        sqlite3* db = connection();
        if (db == nullptr) return templates;
        Statement st(db, kListPlayTemplatesSql);
        if (!st.ok()) {
            SQLiteDiagnostics::report("read the play templates", std::nullopt, db);
            return templates;
        }
        while (st.step() == SQLITE_ROW) {
            // A row lacking an id, name or document is skipped instead of failing the whole list.
            // builtin_key is not tested because NULL is its normal value for a template that is
            // not built in.
            if (st.isNull(0) || st.isNull(1) || st.isNull(3)) continue;
            auto document = PlayStatements::decode(st.text(3));
            // A document that cannot be decoded costs only its own template; the row itself stays
            // in the table.
            if (!document) continue;
            PlayTemplate t;
            t.id = st.text(0);
            t.name = st.text(1);
            t.builtinKey = st.optionalText(2);
            t.document = std::move(*document);
            t.sortOrder = static_cast<int32_t>(st.int64(4));
            t.createdAt = dateFromStoredMilliseconds(st.int64(5));
            t.updatedAt = dateFromStoredMilliseconds(st.int64(6));
            templates.push_back(std::move(t));
        }
        return templates;
    });
}

// Adds the built-ins whose keys have never been recorded as seeded, and records each of them.
// Calling it again with the same list finds no candidates and writes nothing.
std::expected<void, DatabaseError> DatabaseManager::addBuiltInPlayTemplates(const std::vector<PlayTemplate>& builtIn) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        // The two sets answer different questions: seeded says a key was handled before, present
        // says a row with it exists now. A key that is seeded but not present was deleted since,
        // and is deliberately left alone.
        const auto seeded = keySet(db, kSeededKeysSql);
        const auto present = keySet(db, kPresentKeysSql);
        std::vector<const PlayTemplate*> candidates;
        for (const auto& t : builtIn)
            if (t.builtinKey && !seeded.contains(*t.builtinKey)) candidates.push_back(&t);
        if (candidates.empty()) return {};
        return inTransaction(db, "add the built-in sets", [&](sqlite3*) -> std::expected<void, DatabaseError> {
            // Read once and then counted up in memory. If the highest order is 4 and the second of
            // three candidates is already present, the first gets 5 and the third gets 6.
            int64_t next = nextPlayTemplateSortOrder(db);
            for (const PlayTemplate* candidate : candidates) {
                // A template that is present but not yet seeded only needs its seed row; inserting
                // it again would duplicate it.
                if (!present.contains(*candidate->builtinKey)) {
                    PlayTemplate placed = *candidate;
                    placed.sortOrder = next++;
                    if (auto inserted = insertPlayTemplate(db, placed); !inserted) return inserted;
                }
                // The seed is written in the same transaction as the template. Were it stored
                // separately, a failure in between could leave a template that is never
                // remembered, or a key marked as added with no template behind it.
                auto seed = PlayStatements::step(db, kSeedSql, "add the built-in sets", [&](Statement& st) {
                    st.bindText(1, *candidate->builtinKey);
                    st.bindInt64(2, nowStoredMilliseconds());
                });
                if (!seed) return seed;
            }
            return {};
        });
    });
}

// Compares against the stored rows alone and ignores the seeds, which is how a deleted built-in
// comes back. Restored templates are appended after the existing ones, not returned to their
// former positions, and those still present keep their edits.
std::expected<void, DatabaseError> DatabaseManager::restoreBuiltInPlayTemplates(const std::vector<PlayTemplate>& builtIn) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        const auto present = keySet(db, kPresentKeysSql);
        std::vector<const PlayTemplate*> missing;
        for (const auto& t : builtIn)
            if (t.builtinKey && !present.contains(*t.builtinKey)) missing.push_back(&t);
        if (missing.empty()) return {};
        return inTransaction(db, "restore the built-in sets", [&](sqlite3*) -> std::expected<void, DatabaseError> {
            int64_t next = nextPlayTemplateSortOrder(db);
            for (const PlayTemplate* t : missing) {
                PlayTemplate placed = *t;
                placed.sortOrder = next++;
                if (auto inserted = insertPlayTemplate(db, placed); !inserted) return inserted;
            }
            return {};
        });
    });
}

// Always inserts, and always at the end: the sortOrder passed in is replaced. The returned copy
// differs from the argument only in that sortOrder, so the stored timestamps have to be read back
// through playTemplates().
std::expected<PlayTemplate, DatabaseError> DatabaseManager::savePlayTemplate(const PlayTemplate& playTemplate) {
    return queue().sync([&]() -> std::expected<PlayTemplate, DatabaseError> {
        sqlite3* db = connection();
        if (db == nullptr) return std::unexpected(DatabaseError::noDatabase());
        PlayTemplate placed = playTemplate;
        placed.sortOrder = nextPlayTemplateSortOrder(db);
        if (auto inserted = insertPlayTemplate(db, placed); !inserted) return std::unexpected(inserted.error());
        return placed;
    });
}

// The name is checked before any database work, by the same rule insertPlayTemplate applies, so a
// rename cannot store a name that a save would refuse.
std::expected<void, DatabaseError> DatabaseManager::renamePlayTemplate(const std::string& id, const std::string& name) {
    if (!StorableValue::name(name)) return StorableValue::refused("rename template", "a name holding a NUL or too long");
    const int64_t now = nowStoredMilliseconds();
    return write(kRenamePlayTemplatesSql, "rename template", [&](Statement& st) {
        st.bindText(1, name);
        st.bindInt64(2, now);
        st.bindText(3, id);
    });
}

// Replaces only the document and the modification time; name, key and position stay as stored.
// Encoding comes first, so a document that cannot be encoded leaves the old one in place.
std::expected<void, DatabaseError> DatabaseManager::savePlayTemplateDocument(const PlayDocument& document,
                                                                             const std::string& id) {
    const auto json = PlayStatements::encode(document);
    if (!json) return std::unexpected(reportSerializationFailure("save template"));
    const int64_t now = nowStoredMilliseconds();
    return write(kDocumentPlayTemplatesSql, "save template", [&](Statement& st) {
        st.bindText(1, *json);
        st.bindInt64(2, now);
        st.bindText(3, id);
    });
}

// The statement removes only the template row. The seed of a built-in is not named here, and that
// remaining seed is what stops addBuiltInPlayTemplates from adding it again.
std::expected<void, DatabaseError> DatabaseManager::deletePlayTemplate(const std::string& id) {
    return write(kDeletePlayTemplatesSql, "delete template", [&](Statement& st) { st.bindText(1, id); });
}

// Each id receives its index as sort order: {c, a, b} stores c = 0, a = 1, b = 2. Templates not
// listed keep their old number and may then tie with a listed one; an id listed twice ends at its
// later index. modified_at is left alone, since moving a template does not edit it.
std::expected<void, DatabaseError> DatabaseManager::reorderPlayTemplates(const std::vector<std::string>& ids) {
    // Checking the count once covers every index bound below, as each is smaller than the size.
    if (!fitsInt32(static_cast<int64_t>(ids.size())))
        return std::unexpected(DatabaseError::executionFailed("sort order out of range"));
    return transaction("reorder templates", [&](sqlite3* db) -> std::expected<void, DatabaseError> {
        for (size_t i = 0; i < ids.size(); ++i) {
            auto written = PlayStatements::step(db, kReorderPlayTemplatesSql, "reorder templates", [&](Statement& st) {
                st.bindInt32(1, static_cast<int64_t>(i));
                st.bindText(2, ids[i]);
            });
            if (!written) return written;
        }
        return {};
    });
}

} // namespace vantorel
