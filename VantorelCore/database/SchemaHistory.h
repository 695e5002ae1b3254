#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace vantorel {

// The base script every project database starts from (run by createTablesInternal).
std::string_view projectBaseSchema();

// The layouts a project database passes through on its way to the current format: the base
// script, then each migration in turn. It tells how far a database whose migration ledger went
// missing had come, so the ledger can be written again instead of migrations re-running over
// tables they would damage.
class SchemaHistory {
public:
    // A database's layout: every table and view with its columns, every index and trigger, as
    // sorted lines, so two databases that hold the same things compare equal whatever the order
    // their columns were added in. Empty when the schema cannot be read.
    using Shape = std::vector<std::string>;
    static Shape shapeOf(sqlite3* db);

    // Built once, on first use, in a scratch in-memory database.
    static const SchemaHistory& shared();

    // The shape a database of `db`'s layout would reach through the base script and every
    // migration, tried on an empty copy of its schema; empty when the schema cannot be copied.
    static Shape shapeAfterMigrating(sqlite3* db);
    // The layout of a database made by this build.
    const Shape& currentShape() const { return shapes_.back(); }

    // Every table's column names; none when the schema cannot be read.
    using TableColumns = std::map<std::string, std::set<std::string>>;
    static std::optional<TableColumns> columnsByTable(sqlite3* db);
    // The first "table.column" of `before` that is gone from a table still in `after`: a rebuild
    // in an older form over a newer table, which would leave writes that succeed and reads that fail.
    static std::optional<std::string> lostColumn(const TableColumns& before, const TableColumns& after);
    // Runs one migration the way the runner does, in a transaction of its own; a migration that
    // fails, or would take a column away, is rolled back. Nothing is logged.
    static bool runQuietly(sqlite3* db, std::string_view sql);

    // How many leading migrations a database of this shape has been through (the fewest when
    // several fit, so data fixes between them run again); none when no step has this shape.
    std::optional<size_t> stepsMatching(const Shape& shape) const;
    // The names among the first `steps` migrations that change a database made by the base script
    // (a migration that fails there, like one the base script made redundant, is left out).
    std::vector<std::string_view> migrationsIn(size_t steps) const;
    // Whether any step of the history has a table of this name.
    bool isKnownTable(const std::string& name) const { return tables_.contains(name); }

private:
    SchemaHistory();

    std::vector<Shape> shapes_; // shapes_[k]: after the base script and the first k migrations
    std::vector<bool> changed_; // changed_[i]: migration i ran on the way
    std::set<std::string> tables_;
};

} // namespace vantorel
