/*
 * Checks what opening a project file does when the file is foreign, empty, in an unknown layout,
 * or has lost its migration ledger. The helpers build such files with raw SQLite connections or
 * plain streams, and the tests then open them through DatabaseManager and compare bytes, table
 * shapes, logs and printed output. Refused files must stay exactly as they were, while a
 * recognizable analysis without its ledger must end up in the current layout with a full ledger.
 * Files have to be closed between the building and opening steps.
 */
#include <fstream>
#include <functional>
#include <iterator>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "DatabaseTestSupport.h"
#include "database/Connection.h"
#include "database/MigrationCatalogue.h"
#include "database/SchemaHistory.h"
#include "testing/AnalysisDatabase.h"
#include "testing/TempDir.h"

using namespace vantorel;
using namespace vantorel::test;
using testing::HasSubstr;
using testing::Not;
namespace fs = std::filesystem;

namespace {

// Binary mode matters because the result is compared byte for byte. The extra braces build the
// end-of-stream iterator.
std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Runs `sql` on `file` through a connection of its own, as another program would.
void writeWithSQLite(const fs::path& file, const std::string& sql) {
    sqlite3* raw = nullptr;
    // The create flag lets a case start from a path where no file exists yet.
    sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const Connection db(raw);
    auto done = Connection::execute(raw, sql);
    ASSERT_TRUE(done.has_value()) << done.error();
}

// A current analysis, closed again, whose ledger is then removed.
void analysisWithoutLedger(const fs::path& file, const std::string& more = "") {
    // The printed text is captured and dropped, which keeps migration output out of the test log.
    printedBy([&] { openProject(file); });
    closeDatabase(file);
    // The extra SQL runs after the ledger is dropped, so it can add rows or alter tables that the
    // ledger would otherwise describe.
    writeWithSQLite(file, "DROP TABLE schema_migrations;" + more);
}

// The base script and the first `steps` migrations, as a build that stopped there left them,
// but with the ledger lost.
void analysisStoppedAfter(const fs::path& file, size_t steps) {
    std::string script(projectBaseSchema());
    const auto migrations = migrationsInOrder();
    writeWithSQLite(file, script);
    for (size_t i = 0; i < steps; ++i) {
        sqlite3* raw = nullptr;
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        const Connection db(raw);
        (void)Connection::execute(raw, "BEGIN");
        // Each migration gets its own transaction. One that fails is rolled back whole, leaves no
        // partial change behind, and the loop carries on with the next.
        const bool ran = Connection::execute(raw, migrations[i].sql).has_value();
        (void)Connection::execute(raw, ran ? "COMMIT" : "ROLLBACK");
    }
}

SchemaHistory::Shape shapeOf(const fs::path& file) {
    return onConnection(file, [](sqlite3* db) { return SchemaHistory::shapeOf(db); });
}

} // namespace

TEST(ProjectFileCheck, AFileThatIsNotAnAnalysisIsRefusedAndLeftByteForByte) {
    // Two cases can share a refusal kind and differ only in the logged reason: a zero-byte file
    // and one without tables are both emptyFile. That is why each case checks the kind as well as
    // the log.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        DatabaseError::Kind refusal;
        const char* logged;
    } cases[] = {
        {"another program's SQLite file",
         [](const fs::path& f) {
             // None of these tables has a name an analysis uses, which makes the file foreign and
             // not merely of an unknown layout.
             writeWithSQLite(f, "CREATE TABLE recipes (id INTEGER PRIMARY KEY, title TEXT);"
                                "INSERT INTO recipes (title) VALUES ('bread'), ('soup');");
         },
         DatabaseError::Kind::foreignFile, "none of its tables belongs to an analysis; it was left unchanged"},
        {"a zero-byte file", [](const fs::path& f) { std::ofstream(f).flush(); }, DatabaseError::Kind::emptyFile,
         "the file is empty"},
        {"an SQLite file without tables", [](const fs::path& f) { writeWithSQLite(f, "PRAGMA user_version = 7;"); },
         DatabaseError::Kind::emptyFile, "the file holds no tables"},
        {"not an SQLite file", [](const fs::path& f) { std::ofstream(f) << std::string(4096, 'x'); },
         DatabaseError::Kind::openFailed, "file is not a database"},
        {"an analysis without its ledger in a layout the migrations would not make current",
         [](const fs::path& f) { analysisWithoutLedger(f, "ALTER TABLE tags ADD COLUMN rating INTEGER;"); },
         DatabaseError::Kind::unknownLayout, "the migrations would not bring its tables to the current layout"},
        {"another program's migration ledger beside a table of the same name as one of ours",
         [](const fs::path& f) {
             // Sharing the names schema_migrations and players with an analysis isn't enough to be
             // accepted. The ledger table is looked at too, and this one is refused for what it
             // is.
             writeWithSQLite(f, "CREATE TABLE schema_migrations (version TEXT PRIMARY KEY);"
                                "CREATE TABLE players (id INTEGER PRIMARY KEY, name TEXT);");
         },
         DatabaseError::Kind::unknownLayout, "its schema_migrations table is not a migration ledger"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "project.db";
        c.make(file);
        // Read after the case has built its file and before any manager touches it, so any later
        // difference comes from the opening.
        const std::string before = bytesOf(file);
        EventRecorder recorder;
        DatabaseManager manager(file.string());
        // A default std::expected<void> holds success, so the refusal asserted below can only come
        // from the assignment inside the lambda.
        std::expected<void, DatabaseError> opened;
        const std::string printed = printedBy([&] { opened = manager.openProjectConnection(file.string()); });
        ASSERT_FALSE(opened.has_value());
        EXPECT_EQ(opened.error().kind, c.refusal);
        EXPECT_TRUE(recorder.contains(c.logged)) << testing::PrintToString(recorder.messages());
        // The refusal has to come before any migration starts, since a migration could already
        // change the file.
        EXPECT_THAT(printed, Not(HasSubstr("Running database migrations")));
        EXPECT_FALSE(isOpen(file));
        // A refused file must not stay registered as open, so it can't be leased either.
        EXPECT_FALSE(DatabaseManager::leasing(file.string()).has_value());
        EXPECT_EQ(bytesOf(file), before);
        // A leftover write-ahead log would show that the refused file had been switched to WAL
        // mode.
        EXPECT_FALSE(fs::exists(file.string() + "-wal"));
    }
}

TEST(ProjectFileCheck, RefusalsSayWhatHappenedInTheirOwnWords) {
    // Each kind has its own wording, but all of them must tell the user about the file being
    // changed or left unchanged.
    for (auto kind : {DatabaseError::Kind::foreignFile, DatabaseError::Kind::emptyFile,
                      DatabaseError::Kind::unknownLayout})
        EXPECT_THAT(DatabaseError::refused(kind, "why").message(), HasSubstr("changed"));
}

TEST(ProjectFileCheck, CreatingAnAnalysisStillTakesAnEmptyFile) {
    TempDir dir;
    const fs::path file = dir / "project.db";
    std::ofstream(file).flush();
    // The same zero-byte file is refused by the plain opening above; the create mode is what makes
    // it acceptable.
    const std::string printed = printedBy([&] { openProject(file, DatabaseManager::OpenMode::create); });
    // Applied and skipped together make up the whole list: with 30 migrations this would read 29
    // applied, 1 skipped.
    EXPECT_THAT(printed, HasSubstr(std::to_string(migrationsInOrder().size() - 1) + " applied, 1 skipped, 0 failed"));
    closeDatabase(file);
}

TEST(ProjectFileCheck, AnAnalysisWhoseLedgerWentMissingOpensAtTheStepItsTablesShow) {
    TempDir reference;
    const fs::path fresh = reference / "fresh.db";
    printedBy([&] { openProject(fresh); });
    // The shape of a freshly created analysis is the yardstick for every repaired file below.
    const auto current = shapeOf(fresh);
    closeDatabase(fresh);

    const size_t all = migrationsInOrder().size();
    // Covers both ends of the list, their neighbours and a point further in. The fixed 20 needs at
    // least that many migrations to exist.
    for (size_t steps : {size_t{0}, size_t{1}, size_t{2}, size_t{20}, all - 1, all}) {
        SCOPED_TRACE(steps);
        TempDir dir;
        const fs::path file = dir / "project.db";
        analysisStoppedAfter(file, steps);
        EventRecorder recorder;
        const std::string printed = printedBy([&] { openProject(file, DatabaseManager::OpenMode::existing); });
        EXPECT_TRUE(recorder.contains("The schema_migrations ledger was missing"));
        EXPECT_FALSE(recorder.contains("REFUSED"));
        EXPECT_FALSE(recorder.contains("failed:"));
        // A summary with "0 failed" passes, while one with "3 failed" would match and fail the
        // test.
        EXPECT_THAT(printed, Not(testing::ContainsRegex("[1-9] failed")));
        // Equal shapes show that the missing steps really ran. The ledger count below shows that
        // the steps already present were recorded as well, one row per migration.
        EXPECT_EQ(shapeOf(file), current);
        EXPECT_EQ(queryInteger(file, "SELECT count(*) FROM schema_migrations"), static_cast<int64_t>(all));
        closeDatabase(file);
    }
}

TEST(ProjectFileCheck, MomentsOfAnAnalysisWhoseLedgerWentMissingAreStoredAndReadBack) {
    TempDir dir;
    const fs::path file = dir / "project.db";
    // The moment T is written starred before the file is opened, so reading it back shows that
    // existing data survives the ledger's repair.
    analysisWithoutLedger(
        file, "INSERT INTO projects (project_id, name, created_at, modified_at) VALUES ('P', 'Team', 0, 0);"
              "INSERT INTO games (game_id, project_id, game_date, created_at, modified_at) VALUES ('G', 'P', 0, 0, 0);"
              "INSERT INTO tags (tag_id, game_id, tag_category, start_timestamp_ms, created_at, is_starred) "
              "VALUES ('T', 'G', 'Offense', 0, 0, 1);");
    std::string printed;
    // An optional lets the manager be created inside the capturing lambda and still be used after
    // it.
    std::optional<DatabaseManager> manager;
    const std::string upToDate = "✅ Database schema up to date (" + std::to_string(migrationsInOrder().size()) +
                                 " migrations already applied)";
    printed = printedBy([&] { manager.emplace(openProject(file, DatabaseManager::OpenMode::existing)); });
    // The tables were already current, so every migration must count as applied even though the
    // ledger was gone.
    EXPECT_THAT(printed, HasSubstr(upToDate));

    ASSERT_TRUE(manager->startMoment("G", "Defense", std::nullopt, 500, std::nullopt).has_value());
    const auto moments = manager->getMoments("G");
    ASSERT_EQ(moments.size(), 2u);
    // T starts at 0 and the new moment at 500, so the front entry is the one stored before the
    // repair.
    EXPECT_TRUE(moments.front().isStarred);
    // Closing first makes the next call open the file anew instead of meeting a connection that is
    // still open.
    closeDatabase(file);

    // The next opening finds the ledger whole.
    printed = printedBy([&] { openProject(file, DatabaseManager::OpenMode::existing); });
    EXPECT_THAT(printed, HasSubstr(upToDate));
    closeDatabase(file);
}
