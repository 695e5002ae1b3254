/*
 * Covers diagnostic events from the place that raises them to the text shown. A core hook fills in
 * the caller's file, function and line and passes the event to one global sink, which does nothing
 * by default. Further tests check the exact raw values of the enumerations and the shortened forms
 * of paths and errors meant for logs.
 */
#include <gtest/gtest.h>

#include "support/DiagnosticEvent.h"

using namespace vantorel;

TEST(DiagnosticEvent, TextIsLocationMessageAndOptionalHint) {
    DiagnosticEvent e{DiagnosticSeverity::error, DiagnosticSubsystem::database, "insert failed", std::nullopt,
                      "VantorelCore/DatabaseManager.cpp", "insert(moment:)", 42};
    EXPECT_EQ(e.location(), "DatabaseManager.cpp:42 insert(moment:)");
    EXPECT_EQ(e.text(), "DatabaseManager.cpp:42 insert(moment:) \u2014 insert failed");
    // An empty hint is still a hint, so the arrow is printed; only an absent one leaves it out.
    e.hint = "";
    EXPECT_EQ(e.text(), "DatabaseManager.cpp:42 insert(moment:) \u2014 insert failed  \u2192 try: ");
    // With no folder in front the name is used whole.
    e.file = "Plain.cpp";
    EXPECT_EQ(e.location(), "Plain.cpp:42 insert(moment:)");
    e.file = "";
    EXPECT_EQ(e.location(), ":42 insert(moment:)");
}

TEST(DiagnosticEvent, EnumerationsParseOnlyTheirExactRawValues) {
    EXPECT_EQ(diagnosticSeverityFromRaw(5), DiagnosticSeverity::critical);
    EXPECT_EQ(diagnosticSeverityFromRaw(6), std::nullopt);
    EXPECT_EQ(diagnosticSeverityFromRaw(-1), std::nullopt);
    EXPECT_EQ(diagnosticSubsystemFromString("database"), DiagnosticSubsystem::database);
    EXPECT_EQ(diagnosticSubsystemFromString("Database"), std::nullopt);
    // The raw value, the enumerator and the display name are three separate spellings: export,
    // exporting and Export.
    EXPECT_EQ(diagnosticSubsystemFromString("export"), DiagnosticSubsystem::exporting);
    EXPECT_LT(DiagnosticSeverity::warning, DiagnosticSeverity::error);
    struct Case {
        DiagnosticSubsystem subsystem;
        const char* name;
    } cases[] = {{DiagnosticSubsystem::importing, "Import"}, {DiagnosticSubsystem::playDiagram, "PlayDiagram"},
                 {DiagnosticSubsystem::liveCapture, "LiveCapture"}, {DiagnosticSubsystem::navigation, "Nav"},
                 {DiagnosticSubsystem::exporting, "Export"}, {DiagnosticSubsystem::app, "App"}};
    for (const auto& c : cases) EXPECT_EQ(displayName(c.subsystem), c.name);
    EXPECT_EQ(label(DiagnosticSeverity::success), "OK");
}

TEST(DiagnosticEvent, CoreHooksCarryTheCallersLocationAndDoNothingUntilInstalled) {
    CoreDiagnostics::database(DiagnosticSeverity::error, "dropped before install");
    std::vector<DiagnosticEvent> seen;
    CoreDiagnostics::sink = [&](const DiagnosticEvent& e) { seen.push_back(e); };
    CoreDiagnostics::database(DiagnosticSeverity::warning, "slow query", "vacuum");
    // The installed sink refers to the local vector, so it must be replaced before the test ends.
    // This comes ahead of the assertion because a failing ASSERT returns at once and would leave a
    // dangling reference behind.
    CoreDiagnostics::sink = [](const DiagnosticEvent&) {};
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].subsystem, DiagnosticSubsystem::database);
    EXPECT_EQ(seen[0].file, "DiagnosticEventTest.cpp");
    // GoogleTest places the test's code in a method called TestBody; the class and return type are
    // expected to be cut off.
    EXPECT_EQ(seen[0].function, "TestBody()");
    EXPECT_GT(seen[0].line, 0);
    EXPECT_EQ(seen[0].hint, "vacuum");
}

TEST(DiagnosticEvent, LogSafeNamesKeepOnlyTheExtension) {
    EXPECT_EQ(logSafeName(std::string_view("/home/coach/Game 1.MP4")), "<.MP4 file>");
    EXPECT_EQ(logSafeName(std::string_view("/home/coach/Projects")), "<file>");
    // The error is reduced to its category name and number, leaving out the system's message.
    EXPECT_EQ(logSafeDescription(std::make_error_code(std::errc::no_space_on_device)),
              "generic " + std::to_string(ENOSPC));
}
