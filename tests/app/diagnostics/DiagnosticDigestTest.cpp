/*
 * Checks how log text becomes a short list of problems. Single lines are parsed into entries, ids
 * and numbers in their messages are masked, and entries that then read alike are grouped, sorted
 * and rendered as text. The grouping tests build lines with line(), send them through problemsOf()
 * and compare the groups or the text made from them. Strings are compared whole, so dashes,
 * spacing and order are part of what is fixed here.
 */
#include <gtest/gtest.h>

#include "diagnostics/DiagnosticDigest.h"

using namespace vantorel;

namespace {

// The views borrow from `lines`. Callers pass temporaries and read the groups after those are
// gone, so a group has to own its text.
std::vector<ProblemGroup> problemsOf(const std::vector<std::string>& lines) {
    return DiagnosticDigest::problems(std::vector<std::string_view>(lines.begin(), lines.end()));
}

std::string line(const std::string& time, const std::string& level, const std::string& tag,
                 const std::string& text) {
    return "2026-03-14 " + time + ".123 [" + level + "] [" + tag + "] " + text;
}

} // namespace

TEST(DiagnosticDigest, ParsesLocationMessageAndHintOfALogLine) {
    // The first long dash ends the location; the second one belongs to the message, whose spaces
    // are trimmed. The fraction of the second is dropped from the time.
    const auto entry = DiagnosticDigest::parse(
        "2026-03-14 09:26:53.589 [ERROR] [Database] DatabaseManager.cpp:42 fetch() \u2014 no connection \u2014 "
        "project closed  \u2192 try: reopen the project ");
    ASSERT_TRUE(entry);
    EXPECT_EQ(*entry, (DiagnosticDigest::Entry{"09:26:53", DiagnosticSeverity::error, "Database",
                                               "DatabaseManager.cpp:42 fetch()", "no connection \u2014 project closed",
                                               "reopen the project"}));
    // The date may be absent. With no dash the whole text is the message and the location is an
    // empty string, while a missing hint is nullopt.
    const auto plain = DiagnosticDigest::parse("12:00:01 [WARN] [App]   slow start");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->time, "12:00:01");
    EXPECT_EQ(plain->location, "");
    EXPECT_EQ(plain->message, "slow start");
    EXPECT_EQ(plain->hint, std::nullopt);
}

TEST(DiagnosticDigest, LinesOutsideTheLogFormGiveNoEntry) {
    // Each line breaks one rule: an unknown level, no time before the first bracket, no bracket,
    // no tag, a level in lower case.
    for (const char* text : {"2026-03-14 09:26:53.589 [PRINT] [stdout] hello", "[ERROR] [App] starts with a bracket",
                             "no bracket at all", "2026-03-14 09:26:53.589 [ERROR] only level",
                             "2026-03-14 09:26:53.589 [error] [App] lower-case level"})
        EXPECT_FALSE(DiagnosticDigest::parse(text)) << text;
}

// A number touching a letter or underscore stays, and é counts as a letter. A decimal is masked
// even after a letter, so v2.0 gives v<n>. In 1.2.3 the decimal 1.2 goes first and leaves .3,
// giving <n>.<n>. An id ends after its twelfth final digit, so a thirteenth is masked as a number
// of its own.
TEST(DiagnosticDigest, MasksIdsDecimalsAndStandaloneNumbersButNotDigitsInWords) {
    struct Case {
        const char* message;
        const char* masked;
    } cases[] = {
        {"clip 12 of 3E4A9F10-1B2C-4D5E-8F90-A1B2C3D4E5F6 took 1.25 s", "clip <n> of <id> took <n> s"},
        {"decoder h264 failed on .mp4 at 1080p", "decoder h264 failed on .mp4 at 1080p"},
        {"1.2.3 and v2.0", "<n>.<n> and v<n>"},
        {"x_12 (7) caf\u00E9 9\u00E9", "x_12 (<n>) caf\u00E9 9\u00E9"},
        {"id 00000000-0000-0000-0000-0000000000001", "id <id><n>"},
    };
    for (const auto& c : cases) EXPECT_EQ(DiagnosticDigest::normalized(c.message), c.masked) << c.message;
}

TEST(DiagnosticDigest, GroupsRepeatsAndShowsFirstAndLastTime) {
    // Clips 4, 17 and 2 mask to one message and form one group; the INFO line is skipped. The hint
    // does not split groups: the first one, "retry", is kept.
    const auto groups = problemsOf({
        line("10:00:01", "ERROR", "Export", "Exporter.cpp:9 run() \u2014 clip 4 failed  \u2192 try: retry"),
        line("10:00:02", "INFO", "Export", "Exporter.cpp:9 run() \u2014 clip 5 fine"),
        line("10:05:00", "ERROR", "Export", "Exporter.cpp:9 run() \u2014 clip 17 failed  \u2192 try: other"),
        line("10:09:59", "ERROR", "Export", "Exporter.cpp:9 run() \u2014 clip 2 failed"),
    });
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0], (ProblemGroup{DiagnosticSeverity::error, "Export", "Exporter.cpp:9 run()",
                                       "clip <n> failed", "retry", 3, "10:00:01", "10:09:59"}));
    EXPECT_EQ(DiagnosticDigest::text(groups), "3 errors\n"
                                              "  \u00D73  ERROR  [Export]  clip <n> failed\n"
                                              "        at Exporter.cpp:9 run()   10:00:01\u201310:09:59\n"
                                              "        \u2192 try: retry");
}

TEST(DiagnosticDigest, SortsBySeverityThenCountKeepingFirstSeenOrder) {
    std::vector<std::string> lines;
    auto add = [&](const char* level, const char* message, int times) {
        for (int i = 0; i < times; ++i) lines.push_back(line("11:00:00", level, "App", std::string("A.cpp:1 f() \u2014 ") + message));
    };
    // Severity outranks count, so "fatal" with 2 comes before "five times" with 5. The two errors
    // seen twice tie and keep the order in which they were added.
    add("ERROR", "twice", 2);
    add("WARN", "warned", 1);
    add("ERROR", "five times", 5);
    add("ERROR", "also twice", 2);
    add("CRIT", "fatal", 2);
    const auto groups = problemsOf(lines);
    std::vector<std::string> order;
    for (const auto& g : groups) order.push_back(g.message);
    EXPECT_EQ(order, (std::vector<std::string>{"fatal", "five times", "twice", "also twice", "warned"}));
    // The summary adds up occurrences, not groups: 2 + 5 + 2 gives 9 errors.
    EXPECT_EQ(DiagnosticDigest::summary(groups), "2 critical \u00B7 9 errors \u00B7 1 warning");
    EXPECT_EQ(DiagnosticDigest::text(groups).substr(0, 36), "2 critical \u00B7 9 errors \u00B7 1 warning\n");
    const auto single = problemsOf({line("11:00:00", "ERROR", "App", "A.cpp:1 f() \u2014 x")});
    EXPECT_EQ(DiagnosticDigest::summary(single), "1 error");
}

TEST(DiagnosticDigest, NoProblemsSaysSo) {
    const auto groups = problemsOf({line("11:00:00", "INFO", "App", "A.cpp:1 f() \u2014 fine")});
    EXPECT_TRUE(groups.empty());
    EXPECT_EQ(DiagnosticDigest::summary(groups), "none");
    EXPECT_EQ(DiagnosticDigest::text(groups), "No warnings or errors were recorded in these logs.");
}
