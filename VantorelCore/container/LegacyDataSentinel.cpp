/*
 * Compares the older folder's databases with those of the same name in the container and reports
 * whether data would be left behind. scan() opens each pair through compare(), which works on row
 * counts per table and not on the rows themselves, and report() turns the totals into diagnostics.
 * The result only informs: no data is moved or merged here.
 */
#include "container/LegacyDataSentinel.h"

#include <system_error>
#include <vector>

#include <fmt/format.h>
#include <sqlite3.h>

#include "container/LegacyContainerMigration.h"
#include "container/ReadOnlyDatabase.h"
#include "database/Statement.h"
#include "support/DiagnosticEvent.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// Doubling an inner quote keeps it part of the name: a"b becomes "a""b".
std::string quotedIdentifier(const std::string& name) {
    std::string quoted = "\"";
    for (const char c : name) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

} // namespace

void LegacyDataSentinel::reportAtLaunch(const std::optional<fs::path>& container) {
    if (!container) return;
    report(scan(container->parent_path() / LegacyContainerMigration::legacyFolderName, *container));
}

// The warning and the critical report can both appear for one scan; the info report appears only
// when neither applies.
void LegacyDataSentinel::report(const LegacyScanResult& result) {
    if (!result.folderExists) return;
    if (result.unreadable > 0)
        CoreDiagnostics::report(
            DiagnosticSeverity::warning, DiagnosticSubsystem::database,
            fmt::format("Legacy data present: {} of {} database(s) could not be read to compare with the container",
                        result.unreadable, result.databaseCount),
            "Compare them by hand with the app quit. Do not delete the legacy folder.");
    if (result.holdingData > 0)
        CoreDiagnostics::report(
            DiagnosticSeverity::critical, DiagnosticSubsystem::database,
            fmt::format("Legacy data present: {} of {} database(s) hold data the container's databases of the same "
                        "name do not, and will NOT be imported",
                        result.holdingData, result.databaseCount),
            "Quit the app before touching either directory. Do not delete the legacy folder \u2014 it holds the "
            "only copy of what was not imported.");
    if (result.holdingData == 0 && result.unreadable == 0)
        CoreDiagnostics::report(
            DiagnosticSeverity::info, DiagnosticSubsystem::database,
            fmt::format("Legacy data present: {} database(s), none held out \u2014 each is already in the container "
                        "or will be brought in",
                        result.databaseCount));
}

LegacyScanResult LegacyDataSentinel::scan(const fs::path& legacyFolder, const fs::path& container) {
    LegacyScanResult result;
    std::error_code error;
    if (!fs::is_directory(legacyFolder, error)) return result;
    result.folderExists = true;
    std::vector<std::string> names;
    for (fs::directory_iterator it(legacyFolder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    if (error) return result;
    for (const auto& name : names) {
        // The length is tested first because subtracting 3 from a shorter unsigned size would wrap
        // to a huge position.
        if (name.size() < 3 || name.compare(name.size() - 3, 3, ".db") != 0) continue;
        ++result.databaseCount;
        // With no database of that name in the container there is nothing to compare. It still
        // counts in databaseCount, and the migration can copy it since the name is free.
        if (!fs::exists(container / name, error)) continue;
        switch (compare(legacyFolder / name, container / name)) {
        case LegacyDatabaseVerdict::holdsData: ++result.holdingData; break;
        case LegacyDatabaseVerdict::unreadable: ++result.unreadable; break;
        case LegacyDatabaseVerdict::covered: break;
        }
    }
    return result;
}

// Looks for tables with rows in the old file that stand empty in the container. Five old rows
// against zero give holdsData; five against three do not, since any rows there count as the table
// being in use.
LegacyDatabaseVerdict LegacyDataSentinel::compare(const fs::path& legacy, const fs::path& container) {
    const auto old = tableRowCounts(legacy);
    // A failure to read either side is kept apart from covered, so that report() warns instead of
    // calling the data accounted for.
    if (!old) return LegacyDatabaseVerdict::unreadable;
    const auto current = tableRowCounts(container);
    if (!current) return LegacyDatabaseVerdict::unreadable;
    for (const auto& [table, rows] : *old) {
        if (rows < 1) continue;
        // A container database without a single table has taken nothing over, so the first old
        // table with rows decides. If the old tables are all empty, the verdict stays covered.
        if (current->empty()) return LegacyDatabaseVerdict::holdsData;
        const auto twin = current->find(table);
        if (twin != current->end() && twin->second == 0) return LegacyDatabaseVerdict::holdsData;
    }
    return LegacyDatabaseVerdict::covered;
}

// Gives all counts or none. An empty map means a readable database without tables, while nullopt
// means it could not be read, and compare() treats the two differently.
std::optional<std::map<std::string, int64_t>> LegacyDataSentinel::tableRowCounts(const fs::path& database) {
    Connection db = openDatabaseReadOnly(database);
    if (!db) return std::nullopt;
    std::vector<std::string> tables;
    {
        // SQLite's own tables, such as sqlite_sequence, are left out because their rows are
        // bookkeeping and not user data.
        Statement list(db.handle(), "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
        if (!list.ok()) return std::nullopt;
        int rc;
        while ((rc = list.step()) == SQLITE_ROW)
            if (auto name = list.optionalText(0)) tables.push_back(*name);
        // The loop also ends on an error, so only SQLITE_DONE proves that the list of tables is
        // complete.
        if (rc != SQLITE_DONE) return std::nullopt;
    }
    std::map<std::string, int64_t> counts;
    for (const auto& table : tables) {
        // Table names come from the file's own catalogue, quoted as identifiers.
        Statement count(db.handle(), "SELECT COUNT(*) FROM " + quotedIdentifier(table));
        // COUNT(*) yields one row even for an empty table, so anything but SQLITE_ROW is a read
        // failure and not a zero.
        if (!count.ok() || count.step() != SQLITE_ROW) return std::nullopt;
        counts[table] = count.int64(0);
    }
    return counts;
}

} // namespace vantorel
