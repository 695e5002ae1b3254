/*
 * Decides whether a project database may be opened, before the open changes anything in it. Checks
 * run from cheap to costly: file size, table names, the migration ledger, then the shape of the
 * schema. The first one that settles the matter returns, either with a refusal or with a result
 * telling the open what to restore or verify. Later checks rely on the earlier ones, so the schema
 * is compared only for a file that has known tables and no ledger.
 */
#include "database/ProjectFileCheck.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include <sqlite3.h>

#include "database/SchemaHistory.h"
#include "database/Statement.h"

namespace vantorel {

namespace {

// The query in ledgerIsReadable spells this name out itself, so the two must change together.
constexpr std::string_view kLedgerTable = "schema_migrations";

// The underscore is escaped because LIKE takes a bare one as any character, which would also hide
// a table called sqlitex. SQLite's own tables must stay out, or a file without other tables would
// not count as empty.
std::expected<std::set<std::string>, DatabaseError> tablesOf(sqlite3* db) {
    Statement st(db, R"sql(SELECT name FROM sqlite_master
                           WHERE type = 'table' AND name NOT LIKE 'sqlite\_%' ESCAPE '\')sql");
    if (!st.ok()) return std::unexpected(DatabaseError::openFailed(Connection::errorMessage(db)));
    std::set<std::string> tables;
    int rc = SQLITE_ROW;
    while ((rc = st.step()) == SQLITE_ROW) tables.insert(st.text(0));
    // An error in mid-list must not pass for a short list, since a missing ledger or table name
    // would change the verdict.
    if (rc != SQLITE_DONE) return std::unexpected(DatabaseError::openFailed(Connection::errorMessage(db)));
    return tables;
}

// Preparing is enough: SQLite resolves both column names then, so a table lacking either one fails
// here. No row is read, and an empty ledger passes.
bool ledgerIsReadable(sqlite3* db) {
    Statement st(db, "SELECT migration_name, applied_at FROM schema_migrations LIMIT 1");
    return st.ok();
}

std::unexpected<DatabaseError> refused(DatabaseError::Kind kind, std::string why) {
    return std::unexpected(DatabaseError::refused(kind, std::move(why)));
}

} // namespace

std::expected<ProjectFileCheck, DatabaseError> ProjectFileCheck::inspect(const std::string& path,
                                                                         Connection::Mode mode) {
    const bool mustExist = mode == Connection::Mode::existing;
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return ProjectFileCheck{}; // missing: the open itself creates it or reports it
    if (size == 0) {
        if (mustExist) return refused(DatabaseError::Kind::emptyFile, "the file is empty");
        return ProjectFileCheck{};
    }

    // A connection that only reads writes nothing to the file. (A read-only one would leave
    // write-ahead-log files behind that it may not remove.)
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    // The handle is handed over before rc is tested, because SQLite usually supplies one even when
    // the open fails.
    const Connection look(raw);
    if (rc != SQLITE_OK) return std::unexpected(DatabaseError::openFailed(Connection::errorMessage(raw)));

    // SQLite reads the file only when first needed, so a file that is not a database tends to get
    // through the open and fail here.
    const auto tables = tablesOf(raw);
    if (!tables) return std::unexpected(tables.error());
    if (tables->empty()) {
        if (mustExist) return refused(DatabaseError::Kind::emptyFile, "the file holds no tables");
        return ProjectFileCheck{};
    }
    // A readable ledger settles the matter without looking at the other tables.
    if (tables->contains(std::string(kLedgerTable))) {
        if (ledgerIsReadable(raw)) return ProjectFileCheck{};
        return refused(DatabaseError::Kind::unknownLayout, "its schema_migrations table is not a migration ledger");
    }

    const SchemaHistory& history = SchemaHistory::shared();
    const bool anyOfOurs =
        std::any_of(tables->begin(), tables->end(), [&](const std::string& t) { return history.isKnownTable(t); });
    // One known table is enough to go on; extra tables are left to the shape comparison.
    if (!anyOfOurs) return refused(DatabaseError::Kind::foreignFile, "none of its tables belongs to an analysis");

    // An exact match with a known step comes first, because it tells which migrations to record as
    // already applied.
    if (const auto steps = history.stepsMatching(SchemaHistory::shapeOf(raw)))
        return ProjectFileCheck{history.migrationsIn(*steps), true, false};
    // An older layout of its own (a legacy database): the migrations may run when they would bring
    // it to the current one.
    if (SchemaHistory::shapeAfterMigrating(raw) == history.currentShape()) return ProjectFileCheck{{}, false, true};
    return refused(DatabaseError::Kind::unknownLayout,
                   "the schema_migrations ledger is missing and the migrations would not bring its tables to the "
                   "current layout");
}

} // namespace vantorel
