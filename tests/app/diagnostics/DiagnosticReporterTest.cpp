/*
 * Checks the diagnostic report from assembly to saving: its header, environment, problems, recent
 * actions, crash note and log tails. ReportFixture hands the reporter closures over its own
 * fields, so a test sets up a situation by changing a field or writing a file before it asks for
 * the text. Assertions search for fixed runs of lines, because values such as the generation time
 * and the free disk space vary. The saving test also reads the process-wide breadcrumbs and
 * notifications, so the order of its steps matters.
 */
#include <gtest/gtest.h>

#include "services/NotificationCenter.h"
#include "app/diagnostics/DiagnosticsTestSupport.h"
#include "log/Breadcrumbs.h"
#include "diagnostics/DiagnosticReporter.h"
#include "log/LogFileWriter.h"
#include "testing/TempDir.h"
#include "ui/GlobalToast.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

// A Logs folder, breadcrumbs and machine figures the test controls; the home folder is the
// temporary folder itself.
struct ReportFixture {
    TempDir dir;
    // Members are initialised in the order of declaration, so `dir` has to stay above `logs`.
    std::filesystem::path logs = dir / "Logs";
    std::vector<std::string> crumbs;
    bool unclean = false;

    ReportFixture() { std::filesystem::create_directories(logs); }

    // The closures hold `this` and read the fields when they are called, so the fixture must
    // outlive the reporter and stay in place. The figures are chosen to show rounding: 123'400'000
    // bytes print as 123.4 MB and 16'000'000'000 as 16.00 GB.
    DiagnosticReporter reporter() {
        return DiagnosticReporter({[this] { return std::optional(logs); }, [this] { return crumbs; },
                                   [this] { return unclean; }, {},
                                   [] { return SystemFigures{123'400'000, 16'000'000'000, 2, "Debian GNU/Linux 12"}; },
                                   dir.path().string()});
    }
    void writeLog(const std::string& day, const std::string& content) const {
        std::ofstream(logs / ("vantorel-" + day + ".log"), std::ios::binary) << content;
    }
    // Returns the text from the first match of `heading` up to the blank line before the next
    // heading, or an empty string if there is no match. The start of a heading is enough. The last
    // section has no heading after it, so it keeps the newline that ends the report.
    std::string section(const std::string& report, const std::string& heading) const {
        const auto start = report.find(heading);
        if (start == std::string::npos) return "";
        const auto end = report.find("\n\n===", start);
        return report.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

} // namespace

TEST(DiagnosticReporter, WithoutProjectLogsOrCrashTheReportSaysSo) {
    ReportFixture f;
    // Empty sections still print a placeholder, while the crash note and the project volume line
    // are left out altogether.
    const auto report = f.reporter().reportText(std::nullopt, std::nullopt);
    EXPECT_TRUE(report.starts_with("=== Vantorel Diagnostic Report ===\nGenerated: "));
    EXPECT_TRUE(contains(report, "\nApp: Vantorel 1.0.0 (build "));
    EXPECT_TRUE(contains(report, "\nOS: Debian GNU/Linux 12\nOpen project: none\nPrevious session ended cleanly: yes"
                                 "\n\n=== Environment ===\nMemory: 123.4 MB of 16.00 GB\nDisplays: 2\nFree disk (home volume): "));
    EXPECT_FALSE(contains(report, "Project volume reachable"));
    EXPECT_TRUE(contains(report, "\nOpen project windows: 0\n\n=== Problems ===\n"
                                 "No warnings or errors were recorded in these logs.\n\n"
                                 "=== Recent actions (last 0) ===\n(none recorded)\n\n"
                                 "=== Logs ===\n(no log files found)\n"));
    EXPECT_FALSE(contains(report, "Last crash note"));
    EXPECT_TRUE(report.ends_with("(no log files found)\n"));
}

TEST(DiagnosticReporter, AMovedProjectIsNamedInTheHeaderAndReportedUnreachable) {
    ReportFixture f;
    // Nothing exists at this path, so free space is given for the home volume instead of the
    // project's.
    const auto report = f.reporter().reportText("Semifinal vs Rivals", (f.dir / "gone/project.db").string());
    EXPECT_TRUE(contains(report, "\nOpen project: Semifinal vs Rivals\nPrevious session ended cleanly: "));
    // A line break in the name becomes a space, which keeps the header at one line per field.
    const auto twoLines = f.reporter().reportText("Semifinal\nvs Rivals", std::nullopt);
    EXPECT_TRUE(contains(twoLines, "\nOpen project: Semifinal vs Rivals\n")) << "the name stays on its line";
    EXPECT_TRUE(contains(report, "\nFree disk (home volume): "));
    EXPECT_TRUE(contains(report, "\nProject volume reachable: NO \u2014 moved, renamed, or on a disconnected drive\n"));

    // The file's existence is what counts here: it turns the reachable line to yes and moves the
    // free space figure to the project volume.
    std::ofstream(f.dir / "project.db") << "db";
    const auto reachable = f.reporter().reportText("x", (f.dir / "project.db").string());
    EXPECT_TRUE(contains(reachable, "\nFree disk (project volume): "));
    EXPECT_TRUE(contains(reachable, "\nProject volume reachable: yes\n"));
}

TEST(DiagnosticReporter, ShowsTheCrashOfThePreviousRunAndMaskedBreadcrumbs) {
    ReportFixture f;
    f.unclean = true;
    // The note has no newline at its end, so the section can be compared exactly: the blank line
    // before the next heading comes from the report.
    std::ofstream(f.logs / "last-crash.txt") << "Fatal signal 11\nframe one";
    // The path lies under the fixture's home folder, which is why it must appear as ~/clip.mp4.
    for (int i = 0; i < 200; ++i) f.crumbs.push_back("10:00:00 opened " + (f.dir / "clip.mp4").string());
    const auto report = f.reporter().reportText(std::nullopt, std::nullopt);
    EXPECT_TRUE(contains(report, "Previous session ended cleanly: NO (crash or force quit)\n"));
    EXPECT_EQ(f.section(report, "=== Last crash note ==="), "=== Last crash note ===\nFatal signal 11\nframe one");
    const auto actions = f.section(report, "=== Recent actions");
    EXPECT_TRUE(actions.starts_with("=== Recent actions (last 200) ===\n10:00:00 opened ~/clip.mp4\n"));
    // Looks through the whole report, so an unmasked home path in another section fails as well.
    EXPECT_FALSE(contains(report, f.dir.path().string()));
}

TEST(DiagnosticReporter, TailsTheTwoNewestLogsAndGroupsTheirProblems) {
    ReportFixture f;
    const std::string errorLine = "2026-03-14 10:00:00.000 [ERROR] [Export] E.cpp:1 run() \u2014 clip 3 failed\n";
    // The file has to be larger than the tail budget for the cut to happen, and the error goes
    // last so that it falls within the tail.
    std::string big;
    while (big.size() < 5 * 1024 * 1024) big += "2026-03-15 09:00:00.000 [INFO] [App] A.cpp:1 f() \u2014 filler line\n";
    big += "2026-03-15 11:00:00.000 [ERROR] [Export] E.cpp:1 run() \u2014 clip 9 failed\n";
    // The newest day is written first and the oldest last, so choosing files by writing time
    // instead of by name would fail here.
    f.writeLog("2026-03-15", big);
    f.writeLog("2026-03-14", errorLine);
    f.writeLog("2026-03-13", "2026-03-13 10:00:00.000 [CRIT] [App] A.cpp:1 f() \u2014 too old to read\n");
    const auto report = f.reporter().reportText(std::nullopt, std::nullopt);

    const auto newest = f.section(report, "=== Log: vantorel-2026-03-15.log (tail) ===");
    ASSERT_FALSE(newest.empty());
    // Drops the heading line, leaving the tail itself.
    const auto body = newest.substr(newest.find('\n') + 1);
    EXPECT_TRUE(body.starts_with("\u20262026-03-15 09:00:00.000 [INFO]"));
    // The ellipsis in front of a cut tail takes three bytes in UTF-8 and comes on top of the
    // budget.
    EXPECT_LE(body.size(), static_cast<size_t>(DiagnosticReporter::kNewestTailBudget) + 3);
    EXPECT_EQ(f.section(report, "=== Log: vantorel-2026-03-14.log (tail) ==="),
              "=== Log: vantorel-2026-03-14.log (tail) ===\n" + errorLine + "\n"); // the last section, then the report's end
    EXPECT_FALSE(contains(report, "too old to read"));
    // Clips 9 and 3 mask to one message, so the two files share a group. The newer file is read
    // first, so the times stand in reading order: 11:00:00 from the 15th, then 10:00:00 from the
    // 14th. The critical line of the 13th would change the counts if a third file were read.
    EXPECT_TRUE(contains(f.section(report, "=== Problems ==="),
                         "=== Problems ===\n2 errors\n  \u00D72  ERROR  [Export]  clip <n> failed\n"
                         "        at E.cpp:1 run()   11:00:00\u201310:00:00"));
    EXPECT_LT(report.find("vantorel-2026-03-15.log (tail)"), report.find("vantorel-2026-03-14.log (tail)"));
}

TEST(DiagnosticReporter, ATailCutInsideACharacterStillReadsAsText) {
    TempDir dir;
    const auto file = dir / "cut.log";
    // A tail shorter than the file drops what is left of the line it starts in and puts an
    // ellipsis there. Of the 18 bytes asked for, the 12 of the second line remain.
    std::ofstream(file, std::ios::binary) << "first \u00E9\u00E9\u00E9 line\nsecond line\n";
    // 18 bytes from the end falls inside the second "é" of the first line.
    EXPECT_EQ(DiagnosticReporter::tail(file, 18), "\u2026second line\n");
    // A budget above the file size returns the content whole, with no ellipsis.
    EXPECT_EQ(DiagnosticReporter::tail(file, 1000), "first \u00E9\u00E9\u00E9 line\nsecond line\n");
    EXPECT_EQ(DiagnosticReporter::tail(dir / "missing.log", 10), "(unreadable)");
    // The bytes ff and fe occur in no valid UTF-8 text. One bad line makes the whole tail
    // unreadable, including the good line before it.
    std::ofstream(dir / "bad.log", std::ios::binary) << "ok\n\xff\xfe\n";
    EXPECT_EQ(DiagnosticReporter::tail(dir / "bad.log", 100), "(unreadable)");
}

TEST(DiagnosticReporter, NamesAndSizesReadAsSupportExpects) {
    // The name is made from local time, so the test builds its moment with localTime(). Hour and
    // minute are joined by a dot, and the seconds are left out.
    const auto time = localTime(2026, 3, 14, 9, 5, 0);
    EXPECT_EQ(DiagnosticReporter::suggestedFileName(time), "Vantorel Diagnostic 2026-03-14 09.05.txt");
    // Units step by 1000, not 1024. Kilobytes have no decimals, megabytes one and gigabytes two,
    // so 123'456 gives 123 KB and 3'450'000 gives 3.5 MB.
    struct Case {
        int64_t bytes;
        const char* text;
    } cases[] = {{0, "0 bytes"}, {1, "1 byte"}, {999, "999 bytes"}, {1000, "1 KB"}, {123'456, "123 KB"},
                 {3'450'000, "3.5 MB"}, {16'000'000'000, "16.00 GB"}};
    for (const auto& c : cases) EXPECT_EQ(DiagnosticReporter::formatByteCount(c.bytes), c.text);
}

TEST(DiagnosticReporter, SavingWritesTheReportOrLogsTwiceAndToastsOnce) {
    ReportFixture f;
    auto reporter = f.reporter();
    EXPECT_TRUE(reporter.saveTo(f.dir / "report.txt", "the report\n"));
    EXPECT_EQ(readFile(f.dir / "report.txt"), "the report\n");
    // No partial file may stay behind beside the report after a successful save.
    EXPECT_FALSE(std::filesystem::exists(f.dir / "report.txt.partial"));
    // The breadcrumbs belong to the process, so this must be read before anything else records
    // one.
    EXPECT_TRUE(Breadcrumbs::shared().snapshot().back().ends_with(" diagnostic report saved"));

    std::vector<std::pair<QString, QVariantMap>> toasts;
    // Connected before the failing save, so that its toast cannot be missed.
    const auto connection = QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted,
                                             [&](const QString& name, const QVariantMap& info) {
                                                 toasts.emplace_back(name, info);
                                             });
    // The parent folder does not exist, which makes the write fail.
    EXPECT_FALSE(reporter.saveTo(f.dir / "no-such-folder" / "report.txt", "the report\n"));
    // A failed save leaves two breadcrumbs, the technical cause and then the words shown to the
    // user. They are found by position from the end because the trail also holds entries from
    // earlier.
    const auto crumbs = Breadcrumbs::shared().snapshot();
    ASSERT_GE(crumbs.size(), 2u);
    EXPECT_TRUE(contains(crumbs[crumbs.size() - 2], " ERROR Failed to save diagnostic report: generic "));
    EXPECT_TRUE(contains(crumbs.back(),
                         " ERROR Couldn't save the diagnostic report \u2014 try a different location.  ["));
    ASSERT_TRUE(waitUntil([&] { return !toasts.empty(); }));
    // Gives a second toast the chance to arrive before the count is checked.
    QCoreApplication::processEvents();
    // The lambda refers to the local `toasts`, so the connection must not outlive this function.
    QObject::disconnect(connection);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].first, kGlobalToastNotification);
    EXPECT_EQ(toasts[0].second["message"].toString().toStdString(),
              "Couldn't save the diagnostic report — try a different location.");
    EXPECT_EQ(toasts[0].second["severity"].toInt(), static_cast<int>(DiagnosticSeverity::error));
}
