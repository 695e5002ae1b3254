/*
 * Checks the log writer against real files in a temporary folder: line format, masking, the daily
 * cap, the change of day, order across threads and capture of standard output. WriterFixture
 * supplies the folder, a clock the test sets and a fixed home path, so stamps and file names can
 * be compared exactly. The tests write, call flush() and then read the day's file; without the
 * flush, lines might not have reached the disk yet. The capture test does its work in a child
 * process.
 */
#include <atomic>
#include <regex>
#include <thread>

#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/diagnostics/DiagnosticsTestSupport.h"
#include "log/LogFileWriter.h"
#include "testing/TempDir.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

// A writer over a temporary Logs folder whose clock the test sets.
struct WriterFixture {
    TempDir dir;
    std::filesystem::path logs = dir / "Logs";
    // Kept as a tick count in an atomic because write() is called from several threads in one of
    // the tests, and the writer may read the clock on any of them. environment() turns the count
    // back into a time point.
    std::atomic<std::chrono::system_clock::time_point::rep> clock{
        localTime(2026, 3, 14, 9, 26, 53, 589).time_since_epoch().count()};

    // The closures hold `this`, so the fixture must be declared before the writer and outlive it.
    LogFileWriter::Environment environment() {
        return {[this] { return std::optional(logs); },
                [this] { return std::chrono::system_clock::time_point(std::chrono::system_clock::duration(clock.load())); },
                "/home/coach"};
    }
    void setClock(std::chrono::system_clock::time_point t) { clock = t.time_since_epoch().count(); }
    std::filesystem::path dayFile(const std::string& day) const { return logs / ("vantorel-" + day + ".log"); }
};

// The source path, function and line number come out as "Importer.cpp:12 run()", without the
// folder, and the importing subsystem as the tag "Import".
DiagnosticEvent logEvent(DiagnosticSeverity severity, std::string message) {
    return DiagnosticEvent{severity, DiagnosticSubsystem::importing, std::move(message), std::nullopt,
                           "Vantorel/Importer.cpp", "run()", 12};
}

} // namespace

TEST(LogFileWriter, WritesStampLevelTagAndTextWithTheHomeFolderMasked) {
    WriterFixture f;
    {
        LogFileWriter writer(f.environment());
        // Holds the home path twice, and the hint holds it once more: each occurrence has to be
        // replaced, not just the first.
        auto e = logEvent(DiagnosticSeverity::error, "copy /home/coach/a.mp4 to /home/coach/b.mp4 failed");
        e.hint = "check /home/coach";
        writer.write(e);
        writer.writeCaptured("PRINT", "/home/coach", "/home/coach stays");
        writer.flush();
    }
    const auto lines = linesOf(readFile(f.dayFile("2026-03-14")));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "2026-03-14 09:26:53.589 [ERROR] [Import] Importer.cpp:12 run() \u2014 copy ~/a.mp4 to "
                        "~/b.mp4 failed  \u2192 try: check ~");
    // Only event texts are masked; the tag is never touched.
    EXPECT_EQ(lines[1], "2026-03-14 09:26:53.589 [PRINT] [/home/coach] /home/coach stays");
}

TEST(LogFileWriter, StopsAtTheDailyCapWithOneWarningLinePerRun) {
    WriterFixture f;
    std::filesystem::create_directories(f.logs);
    const auto file = f.dayFile("2026-03-14");
    {
        std::ofstream out(file, std::ios::binary);
        // With the newline the file ends 9 bytes below the cap, so the next line still starts
        // under it.
        out << std::string(LogFileWriter::kDailyLogCapBytes - 10, 'x') << '\n';
    }
    const std::string capLine = "2026-03-14 09:26:53.589 [WARN] [Log] daily log cap reached \u2014 suppressing "
                                "further lines";
    {
        LogFileWriter writer(f.environment());
        // The cap is compared with the size before a line is written, so this line goes in uncut
        // and takes the file past the cap. The two lines after it are dropped and leave one
        // warning between them.
        writer.write(logEvent(DiagnosticSeverity::info, "crosses the cap and is written whole"));
        writer.write(logEvent(DiagnosticSeverity::info, "dropped"));
        writer.write(logEvent(DiagnosticSeverity::error, "dropped too"));
        writer.flush();
    }
    auto lines = linesOf(readFile(file));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[1].ends_with("crosses the cap and is written whole"));
    EXPECT_EQ(lines[2], capLine);
    {
        // A new writer finds the file already over the cap, so its first line is dropped at once.
        // It has not warned yet and adds one warning of its own, which makes four lines.
        LogFileWriter nextRun(f.environment());
        nextRun.write(logEvent(DiagnosticSeverity::info, "a later run"));
        nextRun.write(logEvent(DiagnosticSeverity::info, "and more"));
        nextRun.flush();
    }
    lines = linesOf(readFile(file));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], capLine);
}

TEST(LogFileWriter, MidnightStartsANewFileAndRemovesDaysOlderThanAWeek) {
    WriterFixture f;
    std::filesystem::create_directories(f.logs);
    // The 6th is eight days before the 14th and the 7th is seven days before it, one on each side
    // of the limit. The other names lack the prefix, the date or the extension of a day file and
    // must survive however old they look.
    for (const char* name : {"vantorel-2026-03-06.log", "vantorel-2026-03-07.log", "vantorel-notes.log",
                             "other-2026-01-01.log", "vantorel-2026-01-01.txt"})
        std::ofstream(f.logs / name) << "old\n";

    // One millisecond before midnight, so the next clock setting is the first moment of the new
    // day.
    f.setClock(localTime(2026, 3, 14, 23, 59, 59, 999));
    LogFileWriter writer(f.environment());
    writer.write(logEvent(DiagnosticSeverity::info, "before midnight"));
    writer.flush();
    // Today and the seven days before it stay.
    EXPECT_FALSE(std::filesystem::exists(f.logs / "vantorel-2026-03-06.log"));
    EXPECT_TRUE(std::filesystem::exists(f.logs / "vantorel-2026-03-07.log"));

    // The same writer stays open across midnight. It has to switch files and clean up again
    // without being restarted: on the 15th, the file of the 7th is eight days old.
    f.setClock(localTime(2026, 3, 15, 0, 0, 0, 0));
    writer.write(logEvent(DiagnosticSeverity::info, "after midnight"));
    writer.flush();
    EXPECT_TRUE(readFile(f.dayFile("2026-03-14")).find("before midnight") != std::string::npos);
    EXPECT_TRUE(readFile(f.dayFile("2026-03-15")).find("after midnight") != std::string::npos);
    EXPECT_TRUE(readFile(f.dayFile("2026-03-14")).find("after midnight") == std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(f.logs / "vantorel-2026-03-07.log"));
    for (const char* kept : {"vantorel-notes.log", "other-2026-01-01.log", "vantorel-2026-01-01.txt"})
        EXPECT_TRUE(std::filesystem::exists(f.logs / kept)) << kept;

    const auto recent = writer.recentLogFiles(2);
    ASSERT_EQ(recent.size(), 2u);
    // "notes" sorts above the dates; the newest day follows.
    EXPECT_EQ(recent[0].filename(), "vantorel-notes.log");
    EXPECT_EQ(recent[1].filename(), "vantorel-2026-03-15.log");
}

TEST(LogFileWriter, KeepsTheOrderOfEachThreadsLines) {
    WriterFixture f;
    constexpr int kThreads = 8;
    constexpr int kLines = 2000;
    {
        LogFileWriter writer(f.environment());
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < kLines; ++i)
                    writer.write(logEvent(DiagnosticSeverity::info, fmt::format("t{} {}", t, i)));
            });
        // Joining first means the flush covers the lines of all the threads.
        for (auto& thread : threads) thread.join();
        writer.flush();
    }
    // Holds the number expected next from each thread. Lines of different threads may mix freely,
    // but within one thread they must run 0, 1, 2 and so on.
    std::vector<int> next(kThreads, 0);
    // Anchored at the end because the stamp, the tag and the location come before the message.
    const std::regex message("t([0-9]+) ([0-9]+)$");
    int total = 0;
    for (const auto& line : linesOf(readFile(f.dayFile("2026-03-14")))) {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(line, m, message)) << line;
        const int t = std::stoi(m[1]);
        EXPECT_EQ(std::stoi(m[2]), next[t]++);
        ++total;
    }
    // Lines missing at the end of a thread leave no gap in its numbering, so the total of 16000 is
    // what reveals them.
    EXPECT_EQ(total, kThreads * kLines);
}

TEST(LogFileWriter, WithoutALogsFolderLinesAreDroppedQuietly) {
    // The folder lookup gives nothing, so there is nowhere to write. Writing and flushing must
    // still return normally, and the file list is empty.
    LogFileWriter writer({[] { return std::optional<std::filesystem::path>(); }, std::chrono::system_clock::now, ""});
    writer.write(logEvent(DiagnosticSeverity::critical, "nowhere to go"));
    writer.flush();
    EXPECT_TRUE(writer.recentLogFiles(2).empty());
}

TEST(LogFileWriter, CapturedStandardOutputBecomesOnePrintLinePerPrintedLine) {
    WriterFixture f;
    f.setClock(localTime(2026, 3, 14, 10, 0, 0));
    const auto file = f.dayFile("2026-03-14");
    // Capture takes over the standard output of a whole process, so it happens in a child and
    // leaves the test runner's own output alone. The child ends through _exit, which skips the
    // fixture's destructor, so the temporary folder is still there for the parent to read.
    const int status = runInChild([&] {
        static LogFileWriter* writer = new LogFileWriter(f.environment()); // lives as long as the stream
        writer->captureStandardOutput(STDOUT_FILENO, "stdout");
        // The empty line in the middle must not produce a log line.
        std::printf("alpha\n\nbeta\n");
        std::fflush(stdout);
        // Captured text may reach the file some time after the flush of stdout, so the child
        // polls: 2000 tries of 5 ms, about ten seconds, before it reports failure with exit code
        // 1.
        for (int tries = 0; tries < 2000; ++tries) {
            writer->flush();
            if (readFile(file).find("beta") != std::string::npos) return 0;
            ::usleep(5000);
        }
        return 1;
    });
    // The exit code has a meaning only if the child ended normally, so that is checked first.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    const auto lines = linesOf(readFile(file));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "2026-03-14 10:00:00.000 [PRINT] [stdout] alpha");
    EXPECT_EQ(lines[1], "2026-03-14 10:00:00.000 [PRINT] [stdout] beta");
}
