/*
 * Takes database connections through their life on real files in temporary folders: creating,
 * migrating, reopening, refusing, leasing and closing. Outcomes are read from return values, from
 * standard output captured by printedBy and from events gathered by an EventRecorder. Open
 * connections belong to the whole process, are found by path text and are worked on one database
 * queue, so state can outlive a test. Tests that open a project therefore close it again before
 * its TempDir goes.
 */
#include <fstream>
#include <future>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DatabaseTestSupport.h"
#include "database/DatabaseDiagnostics.h"
#include "testing/AnalysisDatabase.h"
#include "testing/TempDir.h"

using namespace vantorel;
using namespace vantorel::test;
using testing::HasSubstr;
using testing::Not;
namespace fs = std::filesystem;

namespace {

// Every table of a current project database with its columns in order.
const std::vector<std::pair<std::string, std::string>> kCurrentSchema = {
#include "CurrentSchema.inc"
};

// The separator depends on whether out is still empty, so {"id", "name"} gives "id,name" and no
// parts give an empty string. This relies on the first part not being empty.
std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& part : parts) out += (out.empty() ? "" : ",") + part;
    return out;
}

} // namespace

TEST(DatabaseManager, FreshProjectGetsTheCurrentSchemaAndReopeningFindsItUpToDate) {
    TempDir dir;
    const fs::path file = dir / "project.db";
    // The recorder has to exist before the project is opened, because it gets only events sent
    // during its own lifetime.
    EventRecorder recorder;
    // The manager returned by openProject is dropped at once, yet the connection stays open. The
    // queries below find it again by its path.
    const std::string printed = printedBy([&] { openProject(file); });
    EXPECT_THAT(printed, HasSubstr("✅ Database schema created successfully\n🔄 Running database migrations...\n"));
    EXPECT_THAT(printed, HasSubstr("✅ Applied migration: 'possessions'\n"));
    EXPECT_THAT(printed, HasSubstr("✅ Migrations completed: 56 applied, 1 skipped, 0 failed\n"));
    EXPECT_THAT(printed, Not(HasSubstr("Applied migration: 'game_video_mode_20260721'")));
    EXPECT_TRUE(recorder.contains("Opened project database ("));

    // 56 applied and 1 skipped make 57 rows: a skipped migration is recorded as well, which is why
    // the reopening below counts 57 as already applied.
    EXPECT_EQ(queryInteger(file, "SELECT count(*) FROM schema_migrations"), 57);
    const auto tables = queryStrings(file, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                           "'sqlite_%'");
    // Both sizes are pinned because the loop below visits only the listed tables. A table added to
    // the database but not to the list would otherwise go unnoticed.
    EXPECT_EQ(tables.size(), 36u);
    ASSERT_EQ(kCurrentSchema.size(), 36u);
    for (const auto& [table, columns] : kCurrentSchema) EXPECT_EQ(joined(columnsOf(file, table)), columns) << table;
    EXPECT_EQ(queryInteger(file, "SELECT count(*) FROM categories"), 2);
    EXPECT_EQ(queryInteger(file, "SELECT count(*) FROM app_metadata WHERE updated_at % 1000 = 0"), 1);
    EXPECT_EQ(queryStrings(file, "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
    EXPECT_EQ(queryInteger(file, "PRAGMA foreign_keys"), 1);
    closeDatabase(file);

    // The file was closed just above, so this is a real second opening, and the 57 comes from the
    // rows stored in it.
    const std::string reopened = printedBy([&] { openProject(file, DatabaseManager::OpenMode::existing); });
    EXPECT_THAT(reopened, HasSubstr("✅ Database schema up to date (57 migrations already applied)\n"));
    EXPECT_THAT(reopened, Not(HasSubstr("Applied migration")));
    closeDatabase(file);
}

TEST(DatabaseManager, OpeningAnExistingProjectNeverCreatesAMissingFile) {
    TempDir dir;
    const fs::path file = dir / "gone.vantorel" / "project.db";
    // The folder exists and only the file is missing. An opening that allowed creation would
    // therefore succeed and leave a new file, which the checks below would find.
    fs::create_directories(file.parent_path());
    DatabaseManager manager(file.string());
    EventRecorder recorder;
    const auto opened = manager.openProjectConnection(file.string());
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error().kind, DatabaseError::Kind::openFailed);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(isOpen(file));
    EXPECT_EQ(manager.databasePath(), file.string());
    // Activating and leasing are two further ways to reach a connection and must not create the
    // file either, so its absence is checked again after them.
    EXPECT_FALSE(manager.activateConnection(file.string()).has_value());
    EXPECT_FALSE(DatabaseManager::leasing(file.string()).has_value());
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(recorder.contains("Error opening " + DatabaseDiagnostics::logName(file.string())));
}

TEST(DatabaseManager, AFileThatIsNotADatabaseIsRefusedBeforeAnythingRunsAndNotKeptOpen) {
    TempDir dir;
    const fs::path file = dir / "project.db";
    // SQLite reads the header only on first access, so merely opening this file raises no error;
    // the refusal needs a read. The content matters too, since an empty file would pass as a new,
    // empty database.
    std::ofstream(file) << std::string(4096, 'x'); // not an SQLite file
    EventRecorder recorder;
    DatabaseManager manager(file.string());
    std::string printed;
    // The lambda is called on the spot so that opened can be const: printedBy hands back only the
    // text, and the result has to be carried out beside it.
    const auto opened = [&] {
        // A default std::expected<void> counts as success, so the failure checked below can come
        // only from the call.
        std::expected<void, DatabaseError> result;
        printed = printedBy([&] { result = manager.openProjectConnection(file.string()); });
        return result;
    }();
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error().kind, DatabaseError::Kind::openFailed);
    EXPECT_FALSE(isOpen(file));
    EXPECT_TRUE(recorder.contains("Refused to open " + DatabaseDiagnostics::logName(file.string()) +
                                  ": file is not a database"));
    EXPECT_THAT(printed, Not(HasSubstr("Running database migrations")));
}

TEST(DatabaseManager, ReopeningAnOpenPathSwitchesWithoutRerunningTheSchema) {
    TempDir dir;
    const fs::path file = dir / "project.db";
    DatabaseManager manager = openProject(file);
    // An ASSERT inside a lambda leaves only that lambda, not the test. Comparing the whole output,
    // not a part of it, shows that no schema or migration line was printed.
    const std::string printed = printedBy([&] { ASSERT_TRUE(manager.openProjectConnection(file.string())); });
    EXPECT_EQ(printed, "✅ Switched to existing connection: " + DatabaseDiagnostics::logName(file.string()) + "\n");

    // The same file under another spelling is another connection.
    const fs::path doubled = dir.path().string() + "//project.db";
    // The count covers the whole process, where other databases may be open too, so only the
    // difference is checked. It is read on the queue, where connections are opened and closed.
    const size_t before = DatabaseManager::queue().sync([] { return DatabaseManager::openConnectionCount(); });
    printedBy([&] { openProject(doubled, DatabaseManager::OpenMode::existing); });
    EXPECT_EQ(DatabaseManager::queue().sync([] { return DatabaseManager::openConnectionCount(); }), before + 1);
    closeDatabase(doubled);
    closeDatabase(file);
}

TEST(DatabaseManager, TwoLeasesKeepOneConnectionAndTheLastReleaseClosesIt) {
    TempDir dir;
    const fs::path file = dir / "project.db";
    // Leasing does not create a missing file, so the project is first made in full and closed
    // again. The leases then start from a path with no open connection.
    printedBy([&] { openProject(file); });
    closeDatabase(file);

    EventRecorder recorder;
    // An optional lets each manager be built inside the lambda and destroyed at a chosen moment by
    // reset(), which is what gives its lease back.
    std::optional<DatabaseManager> first;
    std::optional<DatabaseManager> second;
    printedBy([&] {
        first.emplace(std::move(DatabaseManager::leasing(file.string()).value()));
        second.emplace(std::move(DatabaseManager::leasing(file.string()).value()));
    });
    EXPECT_TRUE(first->holdsLease());
    EXPECT_EQ(ConnectionLease::count(file.string()), 2);
    EXPECT_EQ(recorder.messages().size(), 1u) << "opened once";

    first.reset();
    // The empty job returns only after the work queued before it. Had the first release led to a
    // close, it would have happened by now.
    DatabaseManager::queue().sync([] {});
    EXPECT_TRUE(isOpen(file));

    second.reset();
    // messages() drains the queue before copying, so the close set off by the second release has
    // run and its events are included.
    const auto messages = recorder.messages();
    EXPECT_FALSE(isOpen(file));
    // The next line indexes size() - 2, which would wrap around to a huge unsigned number with
    // fewer than two messages, so this check has to stop the test.
    ASSERT_GE(messages.size(), 2u);
    EXPECT_THAT(messages[messages.size() - 2], HasSubstr("Closed project database ("));
    EXPECT_EQ(messages.back(), "Project database closed — its last holder was released");
}

TEST(DatabaseManager, ALeaseTakenBeforeTheReleaseRunsKeepsTheConnection) {
    TempDir dir;
    const fs::path file = dir / "project.db";
    printedBy([&] { openProject(file); });
    closeDatabase(file);
    std::optional<DatabaseManager> holder;
    printedBy([&] { holder.emplace(std::move(DatabaseManager::leasing(file.string()).value())); });

    std::promise<void> gate;
    // This job blocks the queue until the promise is fulfilled, holding back what is queued after
    // it. share() gives a copyable future, so the lambda that holds it can be copied too.
    DatabaseManager::queue().async([future = gate.get_future().share()] { future.wait(); });
    // Creating a recorder does not touch the queue, but reading its events drains it. A read
    // before gate.set_value() would wait forever.
    EventRecorder recorder;
    holder.reset();                   // the release waits behind the gate
    // Taken on the test's thread while the queue is blocked, so taking a lease must not wait for
    // the queue. The count is up again before the pending release gets to look at it.
    ConnectionLease newcomer(file.string());
    gate.set_value();
    // messages() first waits for the release to run, so an empty list means that it ran and closed
    // nothing.
    EXPECT_TRUE(recorder.messages().empty());
    EXPECT_TRUE(isOpen(file));
    closeDatabase(file);
}

TEST(DatabaseManager, AMissingConnectionIsReportedOncePerMinutePerPath) {
    TempDir dir;
    Date now = Date::now();
    // The clock is shared by all managers and this lambda refers to a local variable, so it has to
    // be replaced before the test returns. Stepping it by hand tests the minute without waiting.
    DatabaseManager::reportClock = [&now] { return now; };
    DatabaseManager first((dir / "never-opened.db").string());
    DatabaseManager second((dir / "other.db").string());
    EventRecorder recorder;
    // A failed write also records its own "delete tags failed" event. Matching the start of the
    // message counts the connection reports alone.
    auto reports = [&] {
        int n = 0;
        for (const auto& event : recorder.events())
            if (event.message.starts_with("No open connection for ")) ++n;
        return n;
    };

    EXPECT_EQ(first.write("DELETE FROM tags", "delete tags").error(), DatabaseError::noDatabase());
    EXPECT_EQ(reports(), 1);
    // Exactly 60 seconds after the first report the path is still held back, while the other path,
    // with a limit of its own, is reported at the same moment.
    now = now.addingSeconds(60);
    (void)first.write("DELETE FROM tags", "delete tags");
    EXPECT_EQ(reports(), 1);
    (void)second.write("DELETE FROM tags", "delete tags");
    EXPECT_EQ(reports(), 2);
    // Now 61 seconds have passed since the first report but only 1 since the suppressed write. The
    // third report shows that a suppressed write does not restart the minute.
    now = now.addingSeconds(1);
    (void)first.write("DELETE FROM tags", "delete tags");
    EXPECT_EQ(reports(), 3);
    DatabaseManager::reportClock = [] { return Date::now(); };

    // The first write left two events in this order: the missing connection, then the failure of
    // the write itself.
    const auto events = recorder.events();
    EXPECT_EQ(events[0].severity, DiagnosticSeverity::critical);
    EXPECT_EQ(events[0].message, "No open connection for " +
                                     DatabaseDiagnostics::logName((dir / "never-opened.db").string()) +
                                     " — query dropped");
    EXPECT_TRUE(events[0].hint.has_value());
    EXPECT_EQ(events[1].message, "delete tags failed — the database is not open");
    // Four writes give three notices: the notice goes out with a report and is held back with it.
    EXPECT_EQ(recorder.notices(),
              std::vector<std::string>(3, "Couldn't reach the project database — please restart Vantorel if this "
                                          "persists."));
}

TEST(DatabaseManager, AnEmptyPathFailsQuietlyWithoutTheToast) {
    // An empty path means that no project is current. The write fails with the same error as on a
    // closed project, but the complete message list below has no report of a missing connection.
    DatabaseManager nowhere("");
    EventRecorder recorder;
    EXPECT_EQ(nowhere.write("DELETE FROM tags", "delete tags").error(), DatabaseError::noDatabase());
    EXPECT_TRUE(recorder.notices().empty());
    EXPECT_EQ(recorder.messages(), std::vector<std::string>{"delete tags failed — the database is not open"});
}

TEST(DatabaseManager, ActivatingAClosedProjectReopensItBroughtUpToDate) {
    TempDir dir;
    const fs::path file = dir / "project.db";
    DatabaseManager manager = openProject(file);
    // The manager keeps its path although the connection is closed behind it, so activation has to
    // open the file anew and not just switch to it.
    closeDatabase(file);
    const std::string printed = printedBy([&] { ASSERT_TRUE(manager.activateConnection(file.string())); });
    EXPECT_TRUE(isOpen(file));
    EXPECT_THAT(printed, HasSubstr("✅ Database schema up to date (57 migrations already applied)"));
    // The setting was lost with the old connection, so this shows that activation sets up the new
    // one as a first opening does.
    EXPECT_EQ(queryInteger(file, "PRAGMA foreign_keys"), 1);
    closeDatabase(file);
}

TEST(DatabaseManager, TheApplicationDatabaseGetsTheBaseSchemaOnly) {
    // The shared instance lives as long as the process. If an earlier test has already used it,
    // this call prints nothing and the checks below still hold.
    printedBy([] { DatabaseManager::shared(); });
    const fs::path file = testContainer() / "vantorel.db";
    ASSERT_TRUE(fs::exists(file));
    ASSERT_TRUE(isOpen(file));
    const auto tables = queryStrings(file, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    // Eight tables against the 36 of a project show that the project migrations did not run here.
    // SQLite's own tables are not filtered out, so one of those would fail the comparison too.
    EXPECT_EQ(tables, (std::vector<std::string>{"app_metadata", "clip_players", "clips", "games", "players",
                                                "projects", "teams", "videos"}));
    EXPECT_EQ(DatabaseManager::globalBlueprintStorePath(), (testContainer() / "blueprints.db").string());
}

TEST(DatabaseManager, TheSharedInstanceFollowsTheCurrentPath) {
    TempDir dir;
    const fs::path file = dir / "project.db";
    // Any first opening of the application database happens before the recorder exists, so its
    // events stay out of the checks below.
    printedBy([] { DatabaseManager::shared(); });
    auto& shared = DatabaseManager::shared();
    EventRecorder recorder;

    shared.closeConnection((dir / "never-open.db").string());
    // Clearing empties the path, which puts the next write in the quiet case: an error but no
    // notice.
    shared.clearCurrentConnection();
    EXPECT_EQ(shared.databasePath(), "");
    EXPECT_EQ(shared.write("DELETE FROM projects", "clear projects").error(), DatabaseError::noDatabase());
    EXPECT_TRUE(recorder.notices().empty());

    printedBy([&] { ASSERT_TRUE(shared.openProjectConnection(file.string(), DatabaseManager::OpenMode::create)); });
    EXPECT_EQ(shared.databasePath(), file.string());
    EXPECT_TRUE(shared.write("DELETE FROM projects", "clear projects"));
    EXPECT_EQ(printedBy([&] { shared.checkpoint(); }), "✅ Database checkpoint completed\n");
    shared.checkpointAllConnections();

    shared.closeConnection(file.string());
    // The path stays set after closing, so the next write counts as a lost connection and brings a
    // notice, unlike the write after clearCurrentConnection() above.
    EXPECT_EQ(shared.databasePath(), file.string()) << "closing leaves the path current";
    EXPECT_FALSE(shared.write("DELETE FROM projects", "clear projects"));
    EXPECT_EQ(recorder.notices().size(), 1u);
    // The shared instance outlives this test, so it must not keep a path into a folder that is
    // about to be deleted.
    shared.clearCurrentConnection();
}

// A project's handle belongs to the database queue until it closes; a handle of one's own belongs to no queue.
TEST(DatabaseManager, AProjectConnectionIsUsableOnlyOnTheQueueUntilItCloses) {
    TempDir dir;
    const fs::path file = dir / "project.db";
    openProject(file);
    // The handle is carried off the queue only to ask about its ownership. Statements on it would
    // have to run on the queue.
    sqlite3* db = DatabaseManager::queue().sync([&] { return DatabaseManager::openConnection(file.string()); });
    ASSERT_NE(db, nullptr);
    EXPECT_FALSE(Connection::onItsQueue(db));
    EXPECT_TRUE(DatabaseManager::queue().sync([&] { return Connection::onItsQueue(db); }));
    // Closing uses the handle, so it has to run as a queue job while the handle still belongs to
    // the queue.
    DatabaseManager::queue().sync([&] { DatabaseManager::closeConnectionInternal(file.string()); });
    EXPECT_TRUE(Connection::onItsQueue(db)); // forgotten with the close, so a new handle there starts free

    // Opened directly and not through DatabaseManager, so the handle is tied to no queue and the
    // statement below may run on the test's own thread.
    auto own = Connection::open((dir / "own.db").string(), Connection::Mode::create);
    ASSERT_TRUE(own);
    EXPECT_TRUE(Connection::onItsQueue(own->handle()));
    EXPECT_TRUE(Connection::execute(own->handle(), "CREATE TABLE t (x)"));
}
