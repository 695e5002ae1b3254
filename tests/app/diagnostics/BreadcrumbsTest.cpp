/*
 * Checks how diagnostic events become breadcrumb text, log file lines and toasts. Formatting, the
 * cap and threading are tested on local Breadcrumbs objects, and routing of core events on a local
 * writer in a temporary folder. The last two tests go through the shared writer, breadcrumbs and
 * notification centre, which keep entries from other tests, so they look at the newest entries or
 * search for their own text. Log files are read after a flush, which brings the written lines to
 * disk.
 */
#include <thread>

#include <gtest/gtest.h>

#include "services/NotificationCenter.h"
#include "diagnostics/DiagnosticsLaunch.h"
#include "log/Breadcrumbs.h"
#include "log/DiagnosticLog.h"
#include "app/diagnostics/DiagnosticsTestSupport.h"
#include "log/LogFileWriter.h"
#include "testing/TempDir.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

// Carries a hint and a path with a folder, so the tests can show that the hint is left out and the
// path is cut to its file name.
DiagnosticEvent event(DiagnosticSeverity severity, std::string message) {
    return DiagnosticEvent{severity, DiagnosticSubsystem::playlist, std::move(message), "a hint",
                           "Vantorel/PlaylistManager.cpp", "add(clip:)", 88};
}

} // namespace

TEST(Breadcrumbs, ShowLevelAndLocationOnlyFromWarningUpAndNeverTheHint) {
    // Whole strings are compared, so a stray level, location or hint would fail here.
    EXPECT_EQ(Breadcrumbs::entry(event(DiagnosticSeverity::info, "clip added"), "10:11:12"), "10:11:12 clip added");
    EXPECT_EQ(Breadcrumbs::entry(event(DiagnosticSeverity::success, "saved"), "10:11:12"), "10:11:12 saved");
    EXPECT_EQ(Breadcrumbs::entry(event(DiagnosticSeverity::warning, "slow"), "10:11:12"),
              "10:11:12 WARN slow  [PlaylistManager.cpp:88 add(clip:)]");
    EXPECT_EQ(Breadcrumbs::entry(event(DiagnosticSeverity::critical, "gone"), "10:11:12"),
              "10:11:12 CRIT gone  [PlaylistManager.cpp:88 add(clip:)]");
}

TEST(Breadcrumbs, KeepTheNewest200) {
    Breadcrumbs crumbs;
    // One more than the cap: event 1 is pushed out, leaving 2 to 201.
    for (int i = 1; i <= 201; ++i) crumbs.record(event(DiagnosticSeverity::info, std::to_string(i)));
    const auto entries = crumbs.snapshot();
    ASSERT_EQ(entries.size(), 200u);
    // The leading space matters, since a bare 2 would also match 12 or 102.
    EXPECT_TRUE(entries.front().ends_with(" 2"));
    EXPECT_TRUE(entries.back().ends_with(" 201"));
}

TEST(Breadcrumbs, RecordingFromManyThreadsLosesNothingBelowTheCap) {
    Breadcrumbs crumbs;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            // 8 threads with 20 events each make 160, below the cap of 200, so a smaller count
            // would mean that a record was lost between threads.
            for (int i = 0; i < 20; ++i) crumbs.record(event(DiagnosticSeverity::info, "x"));
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(crumbs.snapshot().size(), 160u);
    // The threads are already joined, as they must be: destroying a joinable std::thread ends the
    // process.
    threads.clear();
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            // Another 800 events go far past the cap while threads compete, and the size must
            // still stop at exactly 200.
            for (int i = 0; i < 100; ++i) crumbs.record(event(DiagnosticSeverity::info, "y"));
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(crumbs.snapshot().size(), 200u);
}

TEST(DiagnosticLog, CoreEventsReachTheLogByTheirSeverity) {
    TempDir dir;
    LogFileWriter writer({[&] { return std::optional(dir.path()); }, std::chrono::system_clock::now, ""});
    Breadcrumbs crumbs;
    // The four severities cover the routes: debug reaches neither target, info reaches the file
    // alone, success and error reach both. That leaves two breadcrumbs from four events.
    for (auto severity : {DiagnosticSeverity::debug, DiagnosticSeverity::info, DiagnosticSeverity::success,
                          DiagnosticSeverity::error})
        DiagnosticLog::routeCoreEvent(event(severity, std::string(label(severity)) + " event"), writer, crumbs);
    writer.flush();
    const auto files = writer.recentLogFiles(1);
    ASSERT_EQ(files.size(), 1u);
    const auto log = readFile(files[0]);
    EXPECT_EQ(log.find("DEBUG event"), std::string::npos);
    EXPECT_NE(log.find("[INFO] [Playlist] PlaylistManager.cpp:88 add(clip:) \u2014 INFO event"), std::string::npos);
    EXPECT_NE(log.find("OK event"), std::string::npos);
    EXPECT_NE(log.find("ERROR event"), std::string::npos);
    const auto entries = crumbs.snapshot();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0].ends_with("OK event"));
    // The first ERROR is the level added by the breadcrumb, the second belongs to the message.
    // Success gets no level, so its OK comes from the message alone.
    EXPECT_TRUE(entries[1].find("ERROR ERROR event") != std::string::npos);
}

TEST(DiagnosticLog, TheApplicationsLogCallReachesFileAndBreadcrumbsWithItsLocation) {
    // Unlike a core event, a debug event logged by the application is expected in both the file
    // and the breadcrumbs.
    DiagnosticLog::log(DiagnosticSeverity::debug, DiagnosticSubsystem::navigation, "debug from the app");
    DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::navigation, "screen missing", "reopen");
    LogFileWriter::shared().flush();
    const auto files = LogFileWriter::shared().recentLogFiles(1);
    ASSERT_EQ(files.size(), 1u);
    const auto log = readFile(files[0]);
    EXPECT_NE(log.find("[DEBUG] [Nav] "), std::string::npos);
    EXPECT_NE(log.find(" \u2014 screen missing  \u2192 try: reopen"), std::string::npos);
    // The call passes no location, yet the line must name this source file as its origin.
    EXPECT_NE(log.find("[WARN] [Nav] BreadcrumbsTest.cpp:"), std::string::npos);
    const auto entries = Breadcrumbs::shared().snapshot();
    // Guards the index below: with fewer than two entries the unsigned subtraction would wrap
    // around.
    ASSERT_GE(entries.size(), 2u);
    EXPECT_TRUE(entries[entries.size() - 2].ends_with(" debug from the app"));
    EXPECT_TRUE(entries.back().find(" WARN screen missing  [BreadcrumbsTest.cpp:") != std::string::npos);
}

TEST(DiagnosticLog, InstalledCoreHooksLogCoreEventsAndToastNoticesWordForWord) {
    installCoreLogHooks();
    std::vector<QVariantMap> toasts;
    // The lambda writes to a local vector, so the connection must be cut before the test returns.
    const auto connection = QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted,
                                             [&](const QString&, const QVariantMap& info) { toasts.push_back(info); });
    CoreDiagnostics::database(DiagnosticSeverity::success, "core success reaches both");
    CoreDiagnostics::notice("What's New in Vantorel"); // a known key, still shown as given
    ASSERT_TRUE(waitUntil([&] { return !toasts.empty(); }));
    QObject::disconnect(connection);
    // The hooks are global. Replacing them with empty ones keeps later core events in this process
    // out of the log and the toasts.
    CoreDiagnostics::sink = [](const DiagnosticEvent&) {};
    CoreDiagnostics::notice = [](const std::string&) {};
    EXPECT_EQ(toasts[0]["message"].toString(), "What's New in Vantorel");
    // A notice carries no severity of its own, and its toast is posted as an error.
    EXPECT_EQ(toasts[0]["severity"].toInt(), static_cast<int>(DiagnosticSeverity::error));
    // The notice was sent after this event, yet the event is still the newest breadcrumb, so a
    // notice leaves none.
    EXPECT_TRUE(Breadcrumbs::shared().snapshot().back().ends_with(" core success reaches both"));
}
