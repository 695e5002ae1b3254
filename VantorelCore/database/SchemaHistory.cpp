/*
 * Replays the base script and the migrations in an in-memory database and records the layout after
 * each step, so that a real database's layout can be looked up among them. A layout is a sorted
 * list of text lines, and an empty one stands for failure throughout. The replay happens once, in
 * the constructor behind shared(); after that the lookups only read its results.
 * shapeAfterMigrating does a separate replay over a copy of a given schema and does not touch the
 * shared history.
 */
#include "database/SchemaHistory.h"

#include <algorithm>

#include <fmt/format.h>
#include <sqlite3.h>

#include "database/Connection.h"
#include "database/MigrationCatalogue.h"
#include "database/Statement.h"

namespace vantorel {

namespace {

// The two queries below spell this name out themselves, so a rename has to reach them as well.
constexpr std::string_view kSchemaLedgerTable = "schema_migrations";

// Columns of tables and views, then indexes and triggers; SQLite's own objects and the ledger
// are no part of a layout.
constexpr std::string_view kColumnsQuery = R"sql(
SELECT m.type, m.name, p.name, p.type, p."notnull", p.dflt_value, p.pk
FROM sqlite_master AS m JOIN pragma_table_info(m.name) AS p
WHERE m.type IN ('table', 'view') AND m.name NOT LIKE 'sqlite\_%' ESCAPE '\' AND m.name <> 'schema_migrations'
)sql";
// The underscore is escaped because LIKE takes a bare one for any single character, which would
// also leave out a name such as "sqlitex1".
constexpr std::string_view kObjectsQuery = R"sql(
SELECT type, name, tbl_name FROM sqlite_master
WHERE type IN ('index', 'trigger') AND name NOT LIKE 'sqlite\_%' ESCAPE '\' AND tbl_name <> 'schema_migrations'
)sql";

// A column without a default has SQL NULL there, which text() alone would read as an empty string.
std::string field(Statement& st, int column) { return st.isNull(column) ? "NULL" : st.text(column); }

void tableNames(sqlite3* db, std::set<std::string>& names) {
    Statement st(db, "SELECT name FROM sqlite_master WHERE type = 'table'");
    while (st.ok() && st.step() == SQLITE_ROW) names.insert(st.text(0));
    names.erase(std::string(kSchemaLedgerTable));
}

} // namespace

SchemaHistory::Shape SchemaHistory::shapeOf(sqlite3* db) {
    Shape shape;
    Statement columns(db, kColumnsQuery);
    if (!columns.ok()) return {};
    int rc = SQLITE_ROW;
    while ((rc = columns.step()) == SQLITE_ROW)
        shape.push_back(fmt::format("{} {} column {} {} notnull={} default={} pk={}", field(columns, 0),
                                    field(columns, 1), field(columns, 2), field(columns, 3), field(columns, 4),
                                    field(columns, 5), field(columns, 6)));
    // Anything but SQLITE_DONE means the read broke off; a partial layout could pass for a
    // different one, so none is returned.
    if (rc != SQLITE_DONE) return {};
    Statement objects(db, kObjectsQuery);
    if (!objects.ok()) return {};
    while ((rc = objects.step()) == SQLITE_ROW)
        shape.push_back(fmt::format("{} {} on {}", field(objects, 0), field(objects, 1), field(objects, 2)));
    if (rc != SQLITE_DONE) return {};
    std::sort(shape.begin(), shape.end());
    return shape;
}

const SchemaHistory& SchemaHistory::shared() {
    static const auto* history = new SchemaHistory;
    return *history;
}

std::optional<SchemaHistory::TableColumns> SchemaHistory::columnsByTable(sqlite3* db) {
    Statement st(db, "SELECT m.name, p.name FROM sqlite_master AS m JOIN pragma_table_info(m.name) AS p "
                     "WHERE m.type = 'table'");
    if (!st.ok()) return std::nullopt;
    TableColumns columns;
    int rc = SQLITE_ROW;
    while ((rc = st.step()) == SQLITE_ROW) columns[st.text(0)].insert(st.text(1));
    // A partial map is refused too, since lostColumn would take the unread columns for lost ones.
    if (rc != SQLITE_DONE) return std::nullopt;
    return columns;
}

// Names are compared exactly. With tags {a, b, c} before and tags {a, b} after, the result is
// "tags.c"; columns that were added are not reported.
std::optional<std::string> SchemaHistory::lostColumn(const TableColumns& before, const TableColumns& after) {
    for (const auto& [table, columns] : before) {
        const auto now = after.find(table);
        if (now == after.end()) continue; // dropped on purpose once its rows moved elsewhere
        for (const auto& column : columns)
            if (!now->second.contains(column)) return table + "." + column;
    }
    return std::nullopt;
}

bool SchemaHistory::runQuietly(sqlite3* db, std::string_view sql) {
    const bool drops = sql.find("DROP TABLE") != std::string_view::npos;
    // Columns are compared only for scripts that contain "DROP TABLE" in exactly this spelling,
    // and the first reading has to come before the script runs.
    const auto before = drops ? columnsByTable(db) : std::nullopt;
    (void)Connection::execute(db, "BEGIN");
    bool ran = Connection::execute(db, sql).has_value();
    if (ran && drops) {
        const auto after = columnsByTable(db);
        // Read while the transaction is still open, so a lost column can be undone. If either
        // reading failed the migration counts as failed.
        ran = before && after && !lostColumn(*before, *after);
    }
    (void)Connection::execute(db, ran ? "COMMIT" : "ROLLBACK");
    return ran;
}

SchemaHistory::Shape SchemaHistory::shapeAfterMigrating(sqlite3* db) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const Connection scratch(raw);
    // Tables before the indexes, views and triggers that name them.
    Statement objects(db, R"sql(SELECT sql FROM sqlite_master
                                WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite\_%' ESCAPE '\'
                                ORDER BY CASE type WHEN 'table' THEN 0 WHEN 'index' THEN 1 ELSE 2 END, rowid)sql");
    if (!objects.ok()) return {};
    int rc = SQLITE_ROW;
    // One object that cannot be recreated ends the attempt, as the result would describe some
    // other schema.
    while ((rc = objects.step()) == SQLITE_ROW)
        if (!Connection::execute(raw, objects.text(0))) return {};
    if (rc != SQLITE_DONE) return {};
    (void)Connection::execute(raw, "PRAGMA foreign_keys = ON;");
    (void)Connection::execute(raw, projectBaseSchema());
    // A migration that fails is rolled back and the next one still runs on what is there.
    for (const auto& migration : migrationsInOrder()) (void)runQuietly(raw, migration.sql);
    return shapeOf(raw);
}

SchemaHistory::SchemaHistory() {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const Connection scratch(raw);
    (void)Connection::execute(raw, "PRAGMA foreign_keys = ON;");
    (void)Connection::execute(raw, projectBaseSchema());
    shapes_.push_back(shapeOf(raw));
    tableNames(raw, tables_);
    for (const auto& migration : migrationsInOrder()) {
        changed_.push_back(runQuietly(raw, migration.sql));
        shapes_.push_back(shapeOf(raw));
        tableNames(raw, tables_);
    }
}

std::optional<size_t> SchemaHistory::stepsMatching(const Shape& shape) const {
    if (shape.empty()) return std::nullopt;
    // A rolled-back migration repeats the layout before it, and the search stops at the first
    // match. A match at shapes_[3] gives 3: the base script and three migrations.
    const auto found = std::find(shapes_.begin(), shapes_.end(), shape);
    if (found == shapes_.end()) return std::nullopt;
    return static_cast<size_t>(found - shapes_.begin());
}

std::vector<std::string_view> SchemaHistory::migrationsIn(size_t steps) const {
    std::vector<std::string_view> names;
    const auto migrations = migrationsInOrder();
    // With steps 3 and changed_ starting true, false, true, the names of migrations 0 and 2 come
    // back.
    for (size_t i = 0; i < steps && i < migrations.size(); ++i)
        if (changed_[i]) names.push_back(migrations[i].name);
    return names;
}

} // namespace vantorel
