/*
 * Brings a project database up to the current schema and keeps schema_migrations, the ledger of
 * migrations that have run. The runner creates the ledger, marks one migration whose effect may
 * already be present, then walks the catalogue in order, giving each migration it runs a
 * transaction that also holds its ledger row. Two guards can refuse a migration: one looks for
 * rows before the SQL runs, the other compares columns afterwards. Other functions rebuild a
 * missing ledger and copy old blueprints into the global store.
 */
#include <cassert>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "database/ConsoleLine.h"
#include "database/DatabaseManager.h"
#include "database/MigrationCatalogue.h"
#include "database/SchemaHistory.h"
#include "database/StoredTime.h"
#include "support/DiagnosticEvent.h"
#include "support/JsonReading.h"

namespace vantorel {

namespace {

// IF NOT EXISTS leaves an existing ledger as it is. The primary key gives each migration at most
// one row.
constexpr std::string_view kLedgerSchema = R"sql(
CREATE TABLE IF NOT EXISTS schema_migrations (
    migration_name TEXT PRIMARY KEY,
    applied_at INTEGER NOT NULL
);
)sql";

// A failed read has its own value so that it cannot pass for notApplied, which would let a
// migration run twice.
enum class LedgerAnswer { applied, notApplied, unreadable };

LedgerAnswer askLedger(sqlite3* db, std::string_view name) {
    Statement st(db, "SELECT 1 FROM schema_migrations WHERE migration_name = ?");
    if (!st.ok()) return LedgerAnswer::unreadable;
    st.bindText(1, name);
    switch (st.step()) {
    case SQLITE_ROW: return LedgerAnswer::applied;
    case SQLITE_DONE: return LedgerAnswer::notApplied;
    default: return LedgerAnswer::unreadable;
    }
}

// Must run inside the migration's own transaction, so that the schema change and its ledger row
// are committed or rolled back together. A name already in the ledger breaks the primary key and
// gives false.
bool recordApplied(sqlite3* db, std::string_view name) {
    Statement st(db, "INSERT INTO schema_migrations (migration_name, applied_at) VALUES (?, ?)");
    if (!st.ok()) return false;
    st.bindText(1, name);
    st.bindInt64(2, nowStoredMilliseconds());
    return st.step() == SQLITE_DONE;
}

void logMigrationError(std::string message) {
    CoreDiagnostics::database(DiagnosticSeverity::error, std::move(message));
}

// Migrations run only on project databases; only the database queue touches this set.
std::set<std::string>& legacyBlueprintsCopied() {
    static auto* copied = new std::set<std::string>;
    return *copied;
}

} // namespace

// Returns an error when the whole run has to stop: no connection, no usable ledger or no
// transaction. A migration that fails or is refused is only counted, and the loop goes on. It gets
// no ledger row, so the next run meets it again.
std::expected<MigrationRunSummary, DatabaseError> DatabaseManager::runMigrationsInternal(sqlite3* db) {
    assert(queue().isCurrent());
    if (db == nullptr) {
        logMigrationError("DatabaseManager.runMigrations: No database connection");
        return std::unexpected(DatabaseError::noDatabase());
    }
    printConsoleLine("🔄 Running database migrations...");

    // Several migrations drop tables: without a readable ledger nothing may run.
    if (auto ledger = Connection::execute(db, kLedgerSchema); !ledger) {
        const std::string detail = ledger.error().empty() ? "unknown error" : ledger.error();
        logMigrationError("Migrations ABORTED: schema_migrations is unavailable (" + detail +
                          "). No migration was run — several of them drop tables, and without the ledger there is no "
                          "way to tell which have already been applied.");
        return std::unexpected(DatabaseError::executionFailed("schema_migrations is unavailable: " + detail));
    }

    // Has to come after the ledger exists and before the loop reads it. If the named column is
    // already in its table, the migration is recorded here and the loop skips it.
    const auto preMarked = preMarkedMigration();
    markMigrationApplied(db, preMarked.name, preMarked.table, preMarked.column);

    MigrationRunSummary summary;
    for (const auto& migration : migrationsInOrder()) {
        const std::string name(migration.name);
        const LedgerAnswer answer = askLedger(db, name);
        if (answer == LedgerAnswer::unreadable) {
            logMigrationError("Migrations ABORTED at '" + name +
                              "': the schema_migrations ledger could not be read, so there is no way to tell what has "
                              "already run. Nothing was migrated — some migrations drop tables, and re-running one "
                              "would destroy data.");
            return std::unexpected(DatabaseError::executionFailed("the schema_migrations ledger could not be read"));
        }
        if (answer == LedgerAnswer::applied) {
            ++summary.skipped;
            continue;
        }
        // Checked before the transaction opens, so a refusal here has nothing to roll back.
        if (const auto table = tableThatWouldLoseRows(name, db)) {
            logMigrationError("Migration '" + name + "' REFUSED: it would drop '" + *table +
                              "', which still holds rows, and recreate it empty. The schema_migrations ledger appears "
                              "to be missing this entry — nothing was changed.");
            ++summary.failed;
            continue;
        }
        // IMMEDIATE takes the write lock at once, so a lock conflict shows up before any of the
        // migration's SQL has run.
        if (auto begun = Connection::execute(db, "BEGIN IMMEDIATE"); !begun) {
            logMigrationError("Migrations ABORTED at '" + name + "': could not begin a transaction");
            return std::unexpected(DatabaseError::executionFailed("could not begin a migration transaction"));
        }
        // Only a migration that drops tables can take columns away; the others are not compared.
        const bool drops = migration.sql.find("DROP TABLE") != std::string_view::npos;
        const auto before = drops ? SchemaHistory::columnsByTable(db) : std::nullopt;
        // SQLite's schema changes are transactional, so the ROLLBACK below also brings back tables
        // that the script dropped before it failed.
        if (auto ran = Connection::execute(db, migration.sql); !ran) {
            if (!ran.error().empty()) logMigrationError("Migration '" + name + "' failed: " + ran.error());
            (void)Connection::execute(db, "ROLLBACK");
            ++summary.failed;
            continue;
        }
        if (drops) {
            const auto after = SchemaHistory::columnsByTable(db);
            // A snapshot that could not be read counts as a loss: with before missing, lost
            // becomes "(unreadable)" and the migration is rolled back just as for a vanished
            // column.
            const auto lost =
                before && after ? SchemaHistory::lostColumn(*before, *after) : std::optional<std::string>("(unreadable)");
            if (lost) {
                (void)Connection::execute(db, "ROLLBACK");
                logMigrationError("Migration '" + name + "' REFUSED: it would remove the column '" + *lost +
                                  "', which the table already has, leaving it older than the rest. The "
                                  "schema_migrations ledger appears to be missing this entry — nothing was changed.");
                ++summary.failed;
                continue;
            }
        }
        // COMMIT is tried only if the ledger row was written. A failed COMMIT can leave the
        // transaction open, and SQLite rejects the next BEGIN IMMEDIATE until it is rolled back.
        if (!recordApplied(db, name) || !Connection::execute(db, "COMMIT")) {
            (void)Connection::execute(db, "ROLLBACK");
            logMigrationError("Migration '" + name + "' rolled back: could not record it as applied");
            ++summary.failed;
            continue;
        }
        printConsoleLine("✅ Applied migration: '" + name + "'");
        ++summary.applied;
    }

    if (summary.applied > 0 || summary.failed > 0) {
        printConsoleLine(fmt::format("✅ Migrations completed: {} applied, {} skipped, {} failed", summary.applied,
                                     summary.skipped, summary.failed));
    } else {
        printConsoleLine(fmt::format("✅ Database schema up to date ({} migrations already applied)", summary.skipped));
    }
    return summary;
}

// Creates the ledger and writes the given names in one transaction, so a failure leaves no
// half-filled ledger that would make applied migrations look new. Pass the names in catalogue
// order, since the last one is reported as the point reached. An empty list adds no rows.
std::expected<void, DatabaseError> DatabaseManager::restoreMigrationLedger(sqlite3* db,
                                                                           const std::vector<std::string_view>& applied) {
    assert(queue().isCurrent());
    // Callers pass the error text as an argument, so it is read from the connection before
    // ROLLBACK can replace it.
    auto fail = [db](const std::string& why) {
        (void)Connection::execute(db, "ROLLBACK");
        logMigrationError("The missing schema_migrations ledger could not be written again: " + why);
        return std::unexpected(DatabaseError::executionFailed("the migration ledger could not be restored: " + why));
    };
    if (auto begun = Connection::execute(db, "BEGIN IMMEDIATE"); !begun) return fail("could not begin a transaction");
    if (auto made = Connection::execute(db, kLedgerSchema); !made) return fail(made.error());
    for (std::string_view name : applied) {
        // A name already present keeps its applied_at; a new row carries the time of the
        // restoration.
        Statement insert(db, "INSERT OR IGNORE INTO schema_migrations (migration_name, applied_at) VALUES (?, ?)");
        if (!insert.ok()) return fail(Connection::errorMessage(db));
        insert.bindText(1, name);
        insert.bindInt64(2, nowStoredMilliseconds());
        if (insert.step() != SQLITE_DONE) return fail(Connection::errorMessage(db));
    }
    if (auto committed = Connection::execute(db, "COMMIT"); !committed) return fail(committed.error());
    CoreDiagnostics::database(
        DiagnosticSeverity::warning,
        applied.empty() ? std::string("The schema_migrations ledger was missing; the tables are those of a new "
                                      "database, so every migration runs")
                        : fmt::format("The schema_migrations ledger was missing; the tables show {} migration(s) "
                                      "applied, up to '{}', and the ledger records them again",
                                      applied.size(), applied.back()));
    return {};
}

void DatabaseManager::markMigrationApplied(sqlite3* db, std::string_view migration, std::string_view table,
                                           std::string_view column) {
    assert(queue().isCurrent());
    // `table` comes only from the catalogue's own constants.
    Statement info(db, fmt::format("PRAGMA table_info({})", table));
    if (!info.ok()) return;
    bool found = false;
    while (info.step() == SQLITE_ROW) {
        if (!info.isNull(1) && info.text(1) == column) {
            found = true;
            break;
        }
    }
    info.finalize();
    if (!found) return;
    Statement insert(db, "INSERT OR IGNORE INTO schema_migrations (migration_name, applied_at) VALUES (?, ?)");
    if (!insert.ok()) return;
    insert.bindText(1, migration);
    insert.bindInt64(2, nowStoredMilliseconds());
    insert.step();
}

// Names the first non-empty table that the migration would drop. With one empty table and then one
// of 12 rows, the second is returned. A table whose count cannot be prepared, such as one that
// does not exist, is passed over.
std::optional<std::string> DatabaseManager::tableThatWouldLoseRows(std::string_view migration, sqlite3* db) {
    assert(queue().isCurrent());
    for (const auto& destructive : migrationsThatDropMoments()) {
        if (destructive.name != migration) continue;
        for (std::string_view table : destructive.droppedTables) {
            // `table` comes only from the catalogue's own constants.
            Statement count(db, fmt::format("SELECT count(*) FROM {}", table));
            if (!count.ok()) continue;
            if (count.step() == SQLITE_ROW && count.int64(0) > 0) return std::string(table);
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// Cheap answers come first and the parser decides the rest: "[]" is refused by comparison, "[ ]"
// only after parsing, and "[1]" gives true. Objects and text that does not parse give false.
bool DatabaseManager::isNonEmptyJSONArray(std::string_view text) {
    constexpr std::string_view kBlank = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(kBlank);
    // Leaves before substr, which throws when its start is npos.
    if (first == std::string_view::npos) return false;
    const auto last = text.find_last_not_of(kBlank);
    const std::string_view trimmed = text.substr(first, last - first + 1);
    if (trimmed == "[]" || trimmed == "null") return false;
    const auto parsed = parseJsonOrDiscarded(trimmed);
    return !parsed.is_discarded() && parsed.is_array() && !parsed.empty();
}

void DatabaseManager::migrateLegacyBlueprintsToGlobal(sqlite3* db, const std::string& sourcePath) {
    assert(queue().isCurrent());
    if (db == nullptr) return;
    sqlite3* store = globalBlueprintStore();
    // These returns come before the path is remembered, so a call made without a store does not
    // use up the source's single try. A failed prepare further down does.
    if (store == nullptr || store == db) return;
    // Each source is tried once per run, whatever the outcome.
    if (!legacyBlueprintsCopied().insert(sourcePath).second) return;

    Statement rows(db, "SELECT blueprint_id, name, moments_json, layers_json, created_at, modified_at FROM blueprints");
    if (!rows.ok()) return;
    Statement insert(store, "INSERT OR IGNORE INTO blueprints (blueprint_id, name, moments_json, layers_json, "
                            "created_at, modified_at, is_default) VALUES (?, ?, ?, ?, ?, ?, 0)");
    if (!insert.ok()) return;

    int64_t copied = 0;
    while (rows.step() == SQLITE_ROW) {
        if (rows.isNull(0)) continue;
        const std::string moments = rows.isNull(2) ? "[]" : rows.text(2);
        const std::string layers = rows.isNull(3) ? "[]" : rows.text(3);
        // One non-empty array is enough: moments "[]" with layers "[1]" is copied, two empty
        // arrays are not.
        if (!isNonEmptyJSONArray(moments) && !isNonEmptyJSONArray(layers)) continue;
        insert.reset();
        insert.clearBindings();
        insert.bindText(1, rows.text(0));
        insert.bindText(2, rows.text(1));
        insert.bindText(3, moments);
        insert.bindText(4, layers);
        insert.bindInt64(5, rows.int64(4));
        insert.bindInt64(6, rows.optionalInt64(5));
        // A row ignored as a duplicate still ends in SQLITE_DONE but changes 0 rows, so only new
        // blueprints are counted.
        if (insert.step() == SQLITE_DONE) copied += sqlite3_changes(store);
    }
    if (copied > 0)
        CoreDiagnostics::database(DiagnosticSeverity::info,
                                  fmt::format("Migrated {} legacy blueprint(s) into the global store", copied));
}

} // namespace vantorel
