/*
 * Checks what a crash leaves on disk and what the next launch makes of it. Launches that install
 * handlers run in forked children, because the handlers change the whole process and the crash has
 * to kill something other than the test program. Successive children share one Logs folder, where
 * the marker file tells a launch that its predecessor did not shut down cleanly and the note file
 * holds the crash details. The parent judges each run by its wait status and by the files left
 * behind.
 */
#include <atomic>
#include <csignal>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/diagnostics/DiagnosticsTestSupport.h"
#include "diagnostics/CrashSentinel.h"
#include "log/LogFileWriter.h"
#include "support/SerialQueue.h"
#include "support/ThreadSignalStack.h"
#include "testing/TempDir.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

// One run of the application as the sentinel sees it, over a shared Logs folder. Meant to be
// built inside a forked child, since installing the handlers changes the whole process.
struct AppRun {
    explicit AppRun(const std::filesystem::path& logs)
        : writer({[logs] { return std::optional(logs); }, std::chrono::system_clock::now, ""}),
          sentinel({[logs] { return std::optional(logs); }, [this](const DiagnosticEvent& e) { writer.write(e); },
                    [this] { writer.flush(); }}) {}
    // Must stay ahead of the sentinel, whose callbacks use it: members are built in this order and
    // destroyed in reverse.
    LogFileWriter writer;
    CrashSentinel sentinel;
};

struct SentinelFixture {
    // The paths below derive from this folder and then from logs, so the order of these members
    // matters.
    TempDir dir;
    std::filesystem::path logs = dir / "Logs";
    std::filesystem::path note = logs / "last-crash.txt";
    std::filesystem::path marker = logs / "session.marker";

    // Joins up to ten recent files, so a search also finds lines that earlier runs wrote.
    std::string log() const {
        std::string all;
        for (const auto& file : LogFileWriter::recentLogFiles(logs, 10)) all += readFile(file);
        return all;
    }
    // Launches, then dies by `signalNumber`.
    int crashingRun(int signalNumber) const {
        return runInChild([&] {
            AppRun run(logs);
            run.sentinel.installAtLaunch();
            // Death by signal runs no destructors, so lines still waiting in the writer would be
            // lost without this.
            run.writer.flush();
            std::raise(signalNumber);
            // Reached only if the signal did not kill the child. Callers notice, because the
            // status then shows a normal exit.
            return 0;
        });
    }
    // Launches and reports through the exit code whether the previous run ended uncleanly.
    int launch(bool shutDownCleanly) const {
        // The child's memory vanishes with it, so the answer travels as exit code 1 or 0. A child
        // that did not exit normally gives -1, which matches neither.
        const int status = runInChild([&] {
            AppRun run(logs);
            run.sentinel.installAtLaunch();
            // Comes before the flush so that the shutdown's own log line reaches the file.
            if (shutDownCleanly) run.sentinel.markCleanShutdown();
            run.writer.flush();
            return run.sentinel.previousSessionEndedUncleanly() ? 1 : 0;
        });
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// On a thread of its own, where no test harness catches it.
void throwUncaught() {
    // An exception that leaves a thread's function calls std::terminate, so the join does not
    // return.
    std::thread([] { throw std::runtime_error("boom"); }).join();
}

// Recurses until the stack runs out long before the limit.
volatile int gRecursionLimit = 1 << 30;
// The volatile buffer and the addition after the call keep the compiler from turning the recursion
// into a loop. Each level takes at least 1 KiB, so reaching the limit of 2^30 levels would need 1
// TiB of stack. The limit is volatile too, so the compiler cannot work out the result beforehand.
int overflowStack(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (depth >= gRecursionLimit) return 0;
    return overflowStack(depth + 1) + frame[0];
}

} // namespace

// With the ordinary stack used up, a handler can run only on an alternate signal stack, so a
// written note shows that the main thread has one.
TEST(CrashSentinel, AStackOverflowStillLeavesItsNote) {
    SentinelFixture f;
    const int status = runInChild([&] {
        AppRun run(f.logs);
        run.sentinel.installAtLaunch();
        run.writer.flush();
        return overflowStack(0);
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_TRUE(readFile(f.note).starts_with("Fatal signal 11\n"));
}

TEST(CrashSentinel, AStackOverflowOnAThreadTheApplicationStartedStillLeavesItsNote) {
    struct Case {
        const char* name;
        std::function<int()> overflow;
    } cases[] = {
        {"a serial queue's worker",
         [] { return SerialQueue("com.vantorel.test.overflow").sync([] { return overflowStack(0); }); }},
        {"a pool thread",
         [] {
             int result = 0;
             std::thread([&] {
                 // An alternate signal stack belongs to one thread, so this must run on the thread
                 // that will overflow, before it does.
                 ThreadSignalStack::ensureForCurrentThread();
                 result = overflowStack(0);
             }).join();
             return result;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SentinelFixture f;
        const int status = runInChild([&] {
            AppRun run(f.logs);
            run.sentinel.installAtLaunch();
            run.writer.flush();
            return c.overflow();
        });
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGSEGV);
        EXPECT_TRUE(readFile(f.note).starts_with("Fatal signal 11\n"));
    }
}

TEST(CrashSentinel, ThreadsFaultingTogetherLeaveOneWholeNote) {
    static constexpr int kThreads = 4;
    SentinelFixture f;
    // Whether the handlers really overlap depends on timing, so the race is tried ten times.
    for (int attempt = 0; attempt < 10; ++attempt) {
        SCOPED_TRACE(attempt);
        // Otherwise a note from the previous attempt could pass for this one's.
        std::filesystem::remove(f.note);
        const int status = runInChild([&] {
            AppRun run(f.logs);
            run.sentinel.installAtLaunch();
            run.writer.flush();
            std::atomic<int> ready{0};
            std::vector<std::thread> threads;
            for (int i = 0; i < kThreads; ++i)
                threads.emplace_back([&ready] {
                    // Lives until the thread's function ends, so it is in place when the signal is
                    // raised.
                    const ThreadSignalStack signalStack;
                    ++ready;
                    // Spins until all four threads have arrived, so that they raise the signal as
                    // close together as possible.
                    while (ready.load() < kThreads) {
                    }
                    std::raise(SIGSEGV);
                });
            for (auto& thread : threads) thread.join();
            return 0;
        });
        ASSERT_TRUE(WIFSIGNALED(status));
        const auto note = readFile(f.note);
        EXPECT_TRUE(note.starts_with("Fatal signal 11\n")) << note;
        // More than two lines means that stack lines follow the heading, so the note was not cut
        // short by a competing thread.
        EXPECT_GT(linesOf(note).size(), 2u) << note;
    }
}

TEST(CrashSentinel, ARunKilledBySegmentationFaultLeavesItsNoteAndTheNextStartReportsIt) {
    SentinelFixture f;
    // No marker exists yet, so nothing is reported. This launch leaves its own marker by not
    // shutting down cleanly.
    EXPECT_EQ(f.launch(false), 0);
    EXPECT_TRUE(std::filesystem::exists(f.marker));
    EXPECT_EQ(readFile(f.note), ""); // made empty at launch

    const int status = f.crashingRun(SIGSEGV);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const auto note = readFile(f.note);
    EXPECT_TRUE(note.starts_with("Fatal signal 11\n")) << note;
    EXPECT_GT(linesOf(note).size(), 2u); // the stack follows

    // The crashed run left the marker in place, and this launch finds it.
    EXPECT_EQ(f.launch(false), 1);
    EXPECT_EQ(readFile(f.note), note); // kept for the whole next run
    const auto log = f.log();
    EXPECT_NE(log.find("[ERROR] [Crash] CrashSentinel.cpp:"), std::string::npos);
    EXPECT_NE(log.find(" \u2014 Previous session ended uncleanly (crash or force quit)\n"), std::string::npos);
}

TEST(CrashSentinel, TwoLaunchesWithoutCleanShutdownBothReportTheUncleanEnd) {
    SentinelFixture f;
    EXPECT_EQ(f.launch(false), 0);
    EXPECT_EQ(f.launch(false), 1);
    EXPECT_EQ(f.launch(false), 1);
    size_t reports = 0;
    for (const auto& line : linesOf(f.log()))
        if (line.ends_with("Previous session ended uncleanly (crash or force quit)")) ++reports;
    // Three launches give two reports, since the first has no predecessor. The middle launch must
    // leave a marker again even though it found one.
    EXPECT_EQ(reports, 2u);
}

TEST(CrashSentinel, ASecondCrashBeforeACleanShutdownKeepsTheFirstCrashsNote) {
    SentinelFixture f;
    ASSERT_EQ(WTERMSIG(f.crashingRun(SIGSEGV)), SIGSEGV);
    const auto first = readFile(f.note);
    ASSERT_TRUE(first.starts_with("Fatal signal 11\n"));
    // The second run dies by another signal, so the two notes could be told apart. For a normal
    // exit WTERMSIG gives 0, so these comparisons also prove that a signal ended the run.
    ASSERT_EQ(WTERMSIG(f.crashingRun(SIGBUS)), SIGBUS);
    const auto note = readFile(f.note);
    EXPECT_EQ(note, first);
    EXPECT_EQ(note.find("Fatal signal " + std::to_string(SIGBUS)), std::string::npos);
}

TEST(CrashSentinel, AnUncaughtExceptionLeavesItsNameReasonAndStackAndTheAbortKeepsIt) {
    SentinelFixture f;
    const int status = runInChild([&] {
        AppRun run(f.logs);
        run.sentinel.installAtLaunch();
        run.writer.flush();
        throwUncaught();
        return 0;
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    // std::terminate ends in abort, so SIGABRT follows the exception. Its handler must leave the
    // exception's note alone, which the last check confirms by finding no signal heading.
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    const auto note = readFile(f.note);
    const auto lines = linesOf(note);
    // Time, name and reason take three lines, so a fourth proves that at least one stack line was
    // written.
    ASSERT_GE(lines.size(), 4u) << note;
    EXPECT_TRUE(lines[0].ends_with(" +0000")) << lines[0];
    EXPECT_EQ(lines[1], "Uncaught exception: std::runtime_error");
    EXPECT_EQ(lines[2], "Reason: boom");
    EXPECT_LE(lines.size(), 3u + CrashSentinel::kExceptionStackLines);
    EXPECT_FALSE(note.ends_with("\n"));
    EXPECT_EQ(note.find("Fatal signal"), std::string::npos);
}

TEST(CrashSentinel, ExceptionNoteKeepsFifteenStackLinesAndSaysUnknownWithoutReason) {
    std::vector<std::string> stack;
    // Of frames 0 to 19 the first fifteen are kept. With three heading lines that makes 18, and
    // the last is frame 14.
    for (int i = 0; i < 20; ++i) stack.push_back("frame " + std::to_string(i));
    const auto time = std::chrono::system_clock::from_time_t(1'700'000'000); // 2023-11-14 22:13:20 UTC
    const auto note = CrashSentinel::exceptionNote(time, "Oops", std::nullopt, stack);
    const auto lines = linesOf(note);
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[0], "2023-11-14 22:13:20 +0000");
    EXPECT_EQ(lines[1], "Uncaught exception: Oops");
    EXPECT_EQ(lines[2], "Reason: unknown");
    EXPECT_EQ(lines.back(), "frame 14");
    // A short stack is used as it is, and no newline follows the last line.
    EXPECT_EQ(CrashSentinel::exceptionNote(time, "Oops", "why", {"only"}),
              "2023-11-14 22:13:20 +0000\nUncaught exception: Oops\nReason: why\nonly");
}

TEST(CrashSentinel, ACleanShutdownAfterACrashRemovesMarkerAndNote) {
    SentinelFixture f;
    ASSERT_EQ(WTERMSIG(f.crashingRun(SIGSEGV)), SIGSEGV);
    // Gives 1 although this run shuts down cleanly: the code speaks of the run before it.
    EXPECT_EQ(f.launch(true), 1);
    EXPECT_FALSE(std::filesystem::exists(f.marker));
    EXPECT_FALSE(std::filesystem::exists(f.note));
    EXPECT_NE(f.log().find("[INFO] [App] CrashSentinel.cpp:"), std::string::npos);
    EXPECT_NE(f.log().find("app terminating cleanly"), std::string::npos);
    // With the marker gone, the next launch has nothing to report.
    EXPECT_EQ(f.launch(false), 0);
}

TEST(CrashSentinel, WithoutAContainerFolderNothingIsWrittenButTheCleanShutdownStillLogs) {
    std::vector<DiagnosticEvent> logged;
    // No folder is available and the flush callback is empty, so the sentinel must manage without
    // either. No child is needed, because no handlers are installed.
    CrashSentinel sentinel({[] { return std::optional<std::filesystem::path>(); },
                            [&](const DiagnosticEvent& e) { logged.push_back(e); }, {}});
    sentinel.installAtLaunch(); // installs no handler in this process either
    EXPECT_FALSE(sentinel.previousSessionEndedUncleanly());
    sentinel.markCleanShutdown();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].message, "app terminating cleanly");
    EXPECT_EQ(logged[0].subsystem, DiagnosticSubsystem::app);
}
