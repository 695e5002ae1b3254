#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "DatabaseTestSupport.h"
#include "database/DatabaseFileWatch.h"
#include "database/WalCheckpointer.h"
#include "testing/TempDir.h"

using namespace vantorel;
using namespace vantorel::test;
namespace fs = std::filesystem;

namespace {

void closeDatabaseAt(const fs::path& file) {
    DatabaseManager::queue().sync([&] { DatabaseManager::closeConnectionInternal(file.string()); });
}

// Another analysis's database file, made and closed in `dir`, renamed over `file`.
void renameAnotherAnalysisOver(const fs::path& dir, const fs::path& file) {
    printedBy([&] { (void)openProject(dir / "other.db"); });
    closeDatabaseAt(dir / "other.db");
    fs::rename(dir / "other.db", file);
}

// An analysis's database file replaced or deleted under an open analysis: writes went on
// answering "stored" into a file nobody would open again. The next one is refused and told.
TEST(DatabaseFileWatch, AWriteAfterTheFileWasReplacedOrDeletedIsRefusedAndToldOnce) {
    TempDir dir;
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> act;
    } cases[] = {
        {"renamed over", [&](const fs::path& file) { renameAnotherAnalysisOver(dir.path(), file); }},
        {"deleted", [](const fs::path& file) { fs::remove(file); }},
        {"its folder moved", [&](const fs::path& file) { fs::rename(file.parent_path(), dir / "moved"); }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / ("analysis" + std::to_string(++n)) / "project.db";
        fs::create_directories(file.parent_path());
        std::optional<DatabaseManager> db;
        printedBy([&] { db.emplace(openProject(file)); });
        ASSERT_TRUE(db->createProject("Before", "basketball", std::nullopt));
        EventRecorder recorder;
        c.act(file);
        for (const char* name : {"After", "Again"})
            printedBy([&] { EXPECT_FALSE(db->createProject(name, "basketball", std::nullopt)); });
        EXPECT_EQ(recorder.notices(), std::vector<std::string>{DatabaseFileWatch::kReplacedNotice});
        EXPECT_TRUE(recorder.contains("was replaced or deleted while open"));
        // Reads still answer from what was opened.
        EXPECT_EQ(queryInteger(file, "SELECT COUNT(*) FROM projects"), 1);
        closeDatabaseAt(file);
        if (fs::exists(dir / "moved")) fs::remove_all(dir / "moved");
    }
}

// SQLite leaves the log of a file that has left its path where it was: a database later opened at
// the path read the old file's pages from it as its own (the replacement showed the old analysis,
// and its first checkpoint wrote them into it). Closing empties the log into the file the
// connection holds and removes the two files.
TEST(DatabaseFileWatch, ClosingAfterTheFileLeftItsPathLeavesNoLogThere) {
    TempDir dir;
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> act;
        fs::path oldFileNow; // relative to the case's folder; empty when it is gone
        bool replaced;       // another analysis's file is at the path now
    } cases[] = {
        {"renamed over",
         [&](const fs::path& file) {
             renameAnotherAnalysisOver(dir.path(), file);
             // A checkpoint asked for just before: by its path it would write the log into the replacement.
             WalCheckpointer::request(file.string());
             WalCheckpointer::drain();
         },
         "", true},
        {"renamed away", [](const fs::path& file) { fs::rename(file, file.parent_path() / "aside.db"); }, "aside.db",
         false},
        {"deleted", [](const fs::path& file) { fs::remove(file); }, "", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir / ("analysis" + std::to_string(++n));
        const fs::path file = folder / "project.db";
        fs::create_directories(folder);
        std::optional<DatabaseManager> db;
        printedBy([&] { db.emplace(openProject(file)); });
        // More than one page, so that the log holds frames the file has not taken yet.
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(db->createProject("Before " + std::to_string(i), "basketball", std::nullopt));
        ASSERT_TRUE(fs::exists(fs::path(file.string() + "-wal")));
        EventRecorder recorder;
        c.act(file);
        printedBy([&] { closeDatabaseAt(file); });
        EXPECT_FALSE(fs::exists(fs::path(file.string() + "-wal")));
        EXPECT_FALSE(fs::exists(fs::path(file.string() + "-shm")));
        EXPECT_FALSE(recorder.contains("Could not empty the log"));
        if (c.replaced) {
            printedBy([&] { db.emplace(openProject(file, DatabaseManager::OpenMode::existing)); });
            EXPECT_EQ(queryInteger(file, "SELECT COUNT(*) FROM projects"), 0);
            closeDatabaseAt(file);
        }
        if (!c.oldFileNow.empty()) {
            const fs::path moved = folder / c.oldFileNow;
            printedBy([&] { db.emplace(openProject(moved, DatabaseManager::OpenMode::existing)); });
            EXPECT_EQ(queryInteger(moved, "SELECT COUNT(*) FROM projects"), 20);
            closeDatabaseAt(moved);
        }
    }
}

// Untouched, the file takes every write, and a file moved away and back is the one opened again.
TEST(DatabaseFileWatch, TheSameFileBackInPlaceTakesWritesAgain) {
    TempDir dir;
    const fs::path file = dir / "project.db";
    std::optional<DatabaseManager> db;
    printedBy([&] { db.emplace(openProject(file)); });
    EventRecorder recorder;
    ASSERT_TRUE(db->createProject("One", "basketball", std::nullopt));
    fs::rename(file, dir / "aside.db");
    printedBy([&] { EXPECT_FALSE(db->createProject("Two", "basketball", std::nullopt)); });
    fs::rename(dir / "aside.db", file);
    EXPECT_TRUE(db->createProject("Three", "basketball", std::nullopt));
    EXPECT_EQ(queryInteger(file, "SELECT COUNT(*) FROM projects"), 2);
    EXPECT_EQ(recorder.notices().size(), 1u);
    closeDatabaseAt(file);
}

// An analysis removed and another made at its place: the connection left from the first must not
// take the second's writes (they went into the deleted file and were lost at close).
TEST(DatabaseFileWatch, AnAnalysisMadeWhereARemovedOneWasOpensItsOwnFile) {
    TempDir dir;
    const fs::path file = dir / "Scouting.vantorel" / "project.db";
    fs::create_directories(file.parent_path());
    std::optional<DatabaseManager> db;
    printedBy([&] { db.emplace(openProject(file)); });
    ASSERT_TRUE(db->createProject("Removed", "basketball", std::nullopt));
    fs::remove_all(file.parent_path());
    fs::create_directories(file.parent_path());
    EventRecorder recorder;
    printedBy([&] { db.emplace(openProject(file)); });
    ASSERT_TRUE(db->createProject("Made", "basketball", std::nullopt));
    EXPECT_EQ(queryStrings(file, "SELECT name FROM projects"), std::vector<std::string>{"Made"});
    EXPECT_TRUE(recorder.notices().empty());
    closeDatabaseAt(file);
    // What the file itself holds, read again from the disk.
    printedBy([&] { db.emplace(openProject(file, DatabaseManager::OpenMode::existing)); });
    EXPECT_EQ(queryStrings(file, "SELECT name FROM projects"), std::vector<std::string>{"Made"});
    closeDatabaseAt(file);
}

} // namespace
