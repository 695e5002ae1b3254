/*
 * Exercises the daily backup of the container, the copying of a legacy folder into it, the search
 * for legacy data the container lacks, and read-only opening of databases. The tests work on real
 * files and SQLite databases under temporary folders, which the helpers below fill and read back.
 * What gets logged is observed through CapturedEvents, which takes over the global CoreDiagnostics
 * sink while it lives. Dates are passed in, so the results do not depend on the day the tests run.
 */
#include <algorithm>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include "container/ContainerBackup.h"
#include "container/LegacyContainerMigration.h"
#include "container/LegacyDataSentinel.h"
#include "container/ReadOnlyDatabase.h"
#include "database/Connection.h"
#include "database/SQLiteQuery.h"
#include "support/DiagnosticEvent.h"
#include "testing/TempDir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

void makeDatabase(const fs::path& path, const std::string& script) {
    fs::create_directories(path.parent_path());
    auto db = Connection::open(path.string(), Connection::Mode::create);
    // ASSERT_TRUE needs a function returning void and leaves only this helper. After a failure
    // here the calling test still carries on, without its database.
    ASSERT_TRUE(db.has_value());
    ASSERT_TRUE(Connection::execute(db->handle(), script).has_value());
}

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the next step reads it.
    std::ofstream(path, std::ios::binary) << text;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> names(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) found.push_back(entry.path().filename().string());
    // A directory iterator gives entries in no fixed order, so without sorting the ElementsAre
    // checks could fail at random.
    std::sort(found.begin(), found.end());
    return found;
}

// Collects the core's events for the duration of a test.
struct CapturedEvents {
    std::vector<DiagnosticEvent> events;
    CapturedEvents() {
        // The sink holds a pointer to this object, so the object must stay where it is until its
        // destructor clears the sink. A second instance alive at the same time would take the
        // events away from the first.
        CoreDiagnostics::sink = [this](const DiagnosticEvent& event) { events.push_back(event); };
    }
    ~CapturedEvents() { CoreDiagnostics::sink = nullptr; }
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& event : events) texts.push_back(event.message);
        return texts;
    }
};

Date localNoon(int year, int month, int day) {
    // tm counts years from 1900 and months from 0, so March 2026 is 126 and 2. With tm_isdst at
    // -1, mktime works out daylight saving itself. Noon leaves hours on either side before the
    // local date changes.
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = 12;
    parts.tm_isdst = -1;
    return Date::fromUnixSeconds(static_cast<double>(std::mktime(&parts)));
}

struct BackupFixture : ::testing::Test {
    TempDir root;
    // Both paths are built from root, so root has to stay declared before them. SetUp creates the
    // container alone; the backups folder is left for the code under test to create.
    fs::path container = root / "Vantorel";
    fs::path backups = root / "Backups (Vantorel)";
    void SetUp() override { fs::create_directories(container); }
};

TEST_F(BackupFixture, TakesCompactedSnapshotsAndTheRegistryOncePerDay) {
    // In WAL mode, rows can sit in a separate -wal file. The backup has to bring them into the
    // single database file, because the folder listing checked below leaves no room for a log.
    makeDatabase(container / "vantorel.db",
                 "PRAGMA journal_mode = WAL; CREATE TABLE t (x); INSERT INTO t VALUES (1), (2), (3);");
    makeDatabase(container / "blueprints.db", "CREATE TABLE blueprints (id); INSERT INTO blueprints VALUES ('a');");
    writeFile(container / "project_registry.json", "[]");
    CapturedEvents log;
    const Date day = localNoon(2026, 3, 1);

    ContainerBackup::perform(container, backups, day);

    const fs::path folder = backups / "2026-03-01";
    EXPECT_THAT(names(folder), ElementsAre("blueprints.db", "project_registry.json", "vantorel.db"));
    EXPECT_EQ(readFile(folder / "project_registry.json"), "[]");
    Connection copy = openDatabaseReadOnly(folder / "vantorel.db");
    ASSERT_TRUE(copy);
    EXPECT_EQ(SQLiteQuery::integer(copy.handle(), "SELECT COUNT(*) FROM t"), 3);
    EXPECT_THAT(log.messages(), ElementsAre("Container backup 2026-03-01: 3 file(s)"));
    EXPECT_EQ(log.events.front().severity, DiagnosticSeverity::info);

    // The same day again: nothing rewritten, nothing logged.
    writeFile(container / "project_registry.json", "[{}]");
    // One hour after noon is still the same day. The registry was changed just before, so a
    // rewritten copy would show [{}].
    ContainerBackup::perform(container, backups, day.addingSeconds(3600));
    EXPECT_EQ(readFile(folder / "project_registry.json"), "[]");
    EXPECT_EQ(log.events.size(), 1u);

    ContainerBackup::perform(container, backups, localNoon(2026, 3, 2));
    EXPECT_TRUE(fs::exists(backups / "2026-03-02" / "vantorel.db"));
}

TEST_F(BackupFixture, RegistryAloneCountsOneAndAnEmptyContainerLeavesNoFolder) {
    CapturedEvents log;
    // A run that finds nothing must not use up the day: the second call has the same date and
    // still backs up the registry.
    ContainerBackup::perform(container, backups, localNoon(2026, 5, 4));
    EXPECT_FALSE(fs::exists(backups / "2026-05-04"));
    EXPECT_THAT(log.events, IsEmpty());

    writeFile(container / "project_registry.json", "[]");
    ContainerBackup::perform(container, backups, localNoon(2026, 5, 4));
    EXPECT_THAT(names(backups / "2026-05-04"), ElementsAre("project_registry.json"));
    EXPECT_THAT(log.messages(), ElementsAre("Container backup 2026-05-04: 1 file(s)"));
}

TEST_F(BackupFixture, KeepsTheSevenNewestDaysAndNothingElseIsTouched) {
    writeFile(container / "project_registry.json", "[]");
    // The padding matters, since a day name needs two digits for the day: 1 becomes 2026-01-01.
    for (int day = 1; day <= 8; ++day) fs::create_directories(backups / fmt::format("2026-01-{:02}", day));
    fs::create_directories(backups / "2026-0a-01");
    fs::create_directories(backups / "notes");
    writeFile(backups / "2025-12-31", "a file named like a day");

    // The new 2026-01-20 and the six days from 03 to 08 make up the seven that stay, so 01 and 02
    // are removed. The names 2026-0a-01 and notes do not have the form of a day and are left
    // alone.
    ContainerBackup::perform(container, backups, localNoon(2026, 1, 20));

    // The file named like a day counts among the days but is never removed.
    EXPECT_THAT(names(backups), ElementsAre("2025-12-31", "2026-01-03", "2026-01-04", "2026-01-05", "2026-01-06",
                                            "2026-01-07", "2026-01-08", "2026-01-20", "2026-0a-01", "notes"));
}

TEST(ContainerBackup, SnapshotsIntoAPathHoldingASingleQuote) {
    TempDir root;
    // SQL ends a string literal at a single quote, so a path with one in it breaks a statement
    // that includes it unescaped.
    const fs::path container = root / "O'Brien's" / "Vantorel";
    makeDatabase(container / "teams.db", "CREATE TABLE teams (id); INSERT INTO teams VALUES ('x');");
    const fs::path day = root / "O'Brien's" / "Backups (Vantorel)" / "2026-01-01";
    // snapshot is called directly here, without perform, so the test makes the day's folder first.
    fs::create_directories(day);
    EXPECT_TRUE(ContainerBackup::snapshot("teams.db", container, day));
    Connection copy = openDatabaseReadOnly(day / "teams.db");
    ASSERT_TRUE(copy);
    EXPECT_EQ(SQLiteQuery::integer(copy.handle(), "SELECT COUNT(*) FROM teams"), 1);
}

TEST(ContainerBackup, RoomRuleNeedsTenTimesTheDatabasesFree) {
    constexpr uint64_t GB = 1000ull * 1000 * 1000;
    struct Case {
        uint64_t databases;
        std::optional<uint64_t> available;
        bool room;
    } cases[] = {
        {GB, 9 * GB, false}, {GB, 10 * GB, false}, {GB, 10 * GB + GB / 2, true},
        {0, 0, true},        {GB, std::nullopt, true},
    };
    for (const auto& c : cases) EXPECT_EQ(ContainerBackup::enoughRoom(c.databases, c.available), c.room);
}

TEST(ContainerBackup, DayNamesAreTenDigitsAndDashesInFourTwoTwo) {
    EXPECT_TRUE(ContainerBackup::isDayName("2026-03-01"));
    // Being ten characters long is not enough, as "2026-3-01x" shows, and neither is using just
    // digits and dashes: "------0000" does both but has them in the wrong places.
    for (const char* name : {"2026-3-01x", "2026-0a-01", "20260-3-01", "2026-03-1", "2026/03/01", "------0000"})
        EXPECT_FALSE(ContainerBackup::isDayName(name)) << name;
}

TEST(LegacyContainerMigration, CopiesDatabasesWithTheirLogsAndNeverOverwrites) {
    TempDir root;
    const fs::path legacy = root / "legacy";
    const fs::path container = root / "container";
    writeFile(legacy / "teams.db", "teams");
    writeFile(legacy / "teams.db-wal", "wal");
    writeFile(legacy / "vantorel.db", "old app db");
    writeFile(legacy / "vantorel.db-wal", "old wal");
    // A log file with no database beside it is of no use and must not be copied.
    writeFile(legacy / "orphan.db-shm", "ignored");
    writeFile(legacy / "Projects" / "a.txt", "a");
    writeFile(legacy / "Projects" / "b.txt", "legacy b");
    // The container already has this database, so the legacy one stays behind together with its
    // log. Placing the old log beside the current file would pair it with a database it does not
    // belong to.
    writeFile(container / "vantorel.db", "current");
    writeFile(container / "Projects" / "b.txt", "current b");

    const auto outcome = LegacyContainerMigration::migrate(legacy, container);

    // Three files arrive: teams.db, its log and Projects/a.txt. Two are already there and are
    // kept: vantorel.db and Projects/b.txt. The Projects folder is thus merged file by file, not
    // skipped because it exists.
    EXPECT_EQ(outcome, (LegacyContainerMigration::Outcome{3, 2, 0}));
    EXPECT_EQ(readFile(container / "teams.db"), "teams");
    EXPECT_EQ(readFile(container / "teams.db-wal"), "wal");
    EXPECT_EQ(readFile(container / "vantorel.db"), "current");
    EXPECT_FALSE(fs::exists(container / "vantorel.db-wal"));
    EXPECT_FALSE(fs::exists(container / "orphan.db-shm"));
    EXPECT_EQ(readFile(container / "Projects" / "a.txt"), "a");
    EXPECT_EQ(readFile(container / "Projects" / "b.txt"), "current b");
    // Names containing ".incoming-" must not be left over anywhere once the migration has ended,
    // at whatever depth.
    for (const auto& entry : fs::recursive_directory_iterator(container))
        EXPECT_EQ(entry.path().filename().string().find(".incoming-"), std::string::npos);
    // The legacy folder is only read.
    EXPECT_EQ(readFile(legacy / "vantorel.db-wal"), "old wal");

    // A legacy folder that does not exist is no error; it gives a default Outcome.
    EXPECT_EQ(LegacyContainerMigration::migrate(root / "missing", container), (LegacyContainerMigration::Outcome{}));
}

TEST(LegacyDataSentinel, ComparesRowCountsByTableName) {
    TempDir root;
    makeDatabase(root / "legacy.db", "CREATE TABLE teams (id); INSERT INTO teams VALUES (1);");
    makeDatabase(root / "empty-tables.db", "CREATE TABLE teams (id);");
    // Setting user_version makes SQLite write its header, so this is a real database without
    // tables and not an empty file.
    makeDatabase(root / "no-tables.db", "PRAGMA user_version = 1;");
    makeDatabase(root / "rows.db", "CREATE TABLE teams (id); INSERT INTO teams VALUES (2), (3);");
    makeDatabase(root / "other-table.db", "CREATE TABLE other (id);");
    writeFile(root / "garbage.db", "this is not a database at all, not even close to one");

    // Legacy rows count as held out when the container's table of the same name is empty, and also
    // when its database has no tables at all. Row contents are not compared: id 1 is covered by a
    // table holding 2 and 3. A database that has tables, but not this one, is covered too.
    EXPECT_EQ(LegacyDataSentinel::compare(root / "legacy.db", root / "empty-tables.db"), LegacyDatabaseVerdict::holdsData);
    EXPECT_EQ(LegacyDataSentinel::compare(root / "legacy.db", root / "no-tables.db"), LegacyDatabaseVerdict::holdsData);
    EXPECT_EQ(LegacyDataSentinel::compare(root / "legacy.db", root / "rows.db"), LegacyDatabaseVerdict::covered);
    EXPECT_EQ(LegacyDataSentinel::compare(root / "legacy.db", root / "other-table.db"), LegacyDatabaseVerdict::covered);
    EXPECT_EQ(LegacyDataSentinel::compare(root / "garbage.db", root / "rows.db"), LegacyDatabaseVerdict::unreadable);
}

TEST(LegacyDataSentinel, ScanCountsAndReportsByVerdict) {
    TempDir root;
    const fs::path legacy = root / "com.vantorel.vantorel-v1";
    const fs::path container = root / "Vantorel";
    makeDatabase(legacy / "teams.db", "CREATE TABLE teams (id); INSERT INTO teams VALUES (1);");
    makeDatabase(container / "teams.db", "CREATE TABLE teams (id);");
    writeFile(legacy / "vantorel.db", "not sqlite, not sqlite, not sqlite, not sqlite, not sqlite");
    makeDatabase(container / "vantorel.db", "CREATE TABLE t (x);");
    makeDatabase(legacy / "lonely.db", "CREATE TABLE t (x);");

    const auto result = LegacyDataSentinel::scan(legacy, container);
    // Three databases are seen: teams.db has a row the container lacks, and vantorel.db cannot be
    // read. lonely.db has no counterpart in the container, so it adds to the total and to neither
    // of the last two numbers.
    EXPECT_EQ(result, (LegacyScanResult{true, 3, 1, 1}));

    // Capturing starts after the scan, so the events counted below come from report alone. The
    // unreadable database is reported first, as a warning, and the critical event follows.
    CapturedEvents log;
    LegacyDataSentinel::report(result);
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_EQ(log.events[0].severity, DiagnosticSeverity::warning);
    EXPECT_EQ(log.events[0].message,
              "Legacy data present: 1 of 3 database(s) could not be read to compare with the container");
    EXPECT_EQ(log.events[1].severity, DiagnosticSeverity::critical);

    fs::create_directories(root / "empty-legacy");
    // Cleared so that the exact match below sees just the next report. An empty legacy folder
    // still gets one message, while an absent one gets none.
    log.events.clear();
    LegacyDataSentinel::report(LegacyDataSentinel::scan(root / "empty-legacy", container));
    EXPECT_THAT(log.messages(), ElementsAre("Legacy data present: 0 database(s), none held out \u2014 each is "
                                            "already in the container or will be brought in"));
    log.events.clear();
    LegacyDataSentinel::report(LegacyDataSentinel::scan(root / "absent", container));
    EXPECT_THAT(log.events, IsEmpty());
}

TEST(ReadOnlyDatabase, MissingFileGivesNothingAndCreatesNothing) {
    TempDir root;
    EXPECT_FALSE(openDatabaseReadOnly(root / "missing.db"));
    // SQLite can create a missing file when a database is opened for writing, so the test also
    // looks for a file left behind.
    EXPECT_FALSE(fs::exists(root / "missing.db"));
}

} // namespace
} // namespace vantorel
