/*
 * These tests fix the text and grading of database diagnostics: the name a database gets in the
 * log, what a SQLite result code turns into, and the messages of DatabaseError. None of them opens
 * a database; the SQLite calls get a null handle, so the wording without a connection is what is
 * checked. Code that searches or compares these messages depends on the exact strings.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "DatabaseTestSupport.h"
#include "database/DatabaseDiagnostics.h"
#include "database/DatabaseError.h"
#include "database/SQLiteDiagnostics.h"

using namespace vantorel;

TEST(DatabaseDiagnostics, LogNameHashesThePathAndMarksRemovableMedia) {
    EXPECT_EQ(DatabaseDiagnostics::logName(""), "project database 811c9dc5");
    EXPECT_EQ(DatabaseDiagnostics::logName("a"), "project database e40c292c");
    // Only paths below /media/, /run/media/ or /mnt/ count as external. The match is
    // case-sensitive and starts at the root, so "/media" alone and a media folder inside a home
    // directory do not.
    struct Case {
        std::string path;
        bool external;
    } cases[] = {
        {"/media/coach/Drive/A.vantorel/project.db", true},
        {"/run/media/coach/Drive/project.db", true},
        {"/mnt/usb/project.db", true},
        {"/media", false},
        {"/MEDIA/x/project.db", false},
        {"/home/coach/media/project.db", false},
        {"/Volumes/Drive/project.db", false},
    };
    for (const auto& c : cases) {
        const std::string name = DatabaseDiagnostics::logName(c.path);
        EXPECT_EQ(name.ends_with(" (external drive)"), c.external) << c.path;
        // "project database " is 17 characters and the hash 8, which makes 25. The suffix "
        // (external drive)" adds 17 more, giving 42 whatever the length of the path.
        EXPECT_EQ(name.size(), c.external ? 42u : 25u) << c.path; // the path itself never shows
    }
}

TEST(SQLiteDiagnostics, CodesMapToNameAdviceAndSeverity) {
    struct Case {
        int32_t code;
        const char* name;
        bool hasAdvice;
        DiagnosticSeverity severity;
    } cases[] = {
        {2067, "SQLITE_CONSTRAINT", true, DiagnosticSeverity::error},
        {266, "SQLITE_IOERR", true, DiagnosticSeverity::critical},
        {5, "SQLITE_BUSY", true, DiagnosticSeverity::error},
        {26, "SQLITE_NOTADB", true, DiagnosticSeverity::critical},
        {8, "SQLITE_READONLY", true, DiagnosticSeverity::critical},
        {9, "SQLITE_9", false, DiagnosticSeverity::error},
        {0, "SQLITE_0", false, DiagnosticSeverity::error},
        {101, "SQLITE_101", false, DiagnosticSeverity::error},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SQLiteDiagnostics::codeName(c.code), c.name) << c.code;
        EXPECT_EQ(SQLiteDiagnostics::advice(c.code).has_value(), c.hasAdvice) << c.code;
        EXPECT_EQ(SQLiteDiagnostics::severity(c.code), c.severity) << c.code;
    }
    EXPECT_EQ(SQLiteDiagnostics::advice(2067), "the record conflicts with one already stored — likely a duplicate id");
}

TEST(SQLiteDiagnostics, ReportWritesTheOneFailureLineAndCheckPassesSuccessCodes) {
    test::EventRecorder recorder;
    // Without a code the report falls back to SQLITE_ERROR 1, and it carries no hint.
    SQLiteDiagnostics::report("delete clip", std::nullopt, nullptr);
    // The three success codes must record nothing, so exactly two events remain: the report above
    // and the failed check below.
    EXPECT_TRUE(SQLiteDiagnostics::check(SQLITE_OK, "x", nullptr));
    EXPECT_TRUE(SQLiteDiagnostics::check(SQLITE_ROW, "x", nullptr));
    EXPECT_TRUE(SQLiteDiagnostics::check(SQLITE_DONE, "x", nullptr));
    EXPECT_FALSE(SQLiteDiagnostics::check(2067, "save note", nullptr));
    const auto events = recorder.events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].message, "delete clip failed — no detail from SQLite (SQLITE_ERROR 1)");
    EXPECT_EQ(events[0].hint, std::nullopt);
    EXPECT_EQ(events[0].subsystem, DiagnosticSubsystem::database);
    // The name comes from the primary code, but the number printed is the full extended one.
    EXPECT_EQ(events[1].message, "save note failed — no detail from SQLite (SQLITE_CONSTRAINT 2067)");
    EXPECT_EQ(events[1].severity, DiagnosticSeverity::error);
    EXPECT_TRUE(events[1].hint.has_value());
}

TEST(DatabaseError, MessagesCarryTheirDetail) {
    EXPECT_EQ(DatabaseError::prepareFailed("near x").message(), "Failed to prepare SQL statement: near x");
    EXPECT_EQ(DatabaseError::noDatabase().message(), "Database connection not available");
    // With an empty detail the message ends without a colon.
    EXPECT_EQ((DatabaseError{DatabaseError::Kind::deleteFailed, {}}.message()), "Failed to delete record");
}
