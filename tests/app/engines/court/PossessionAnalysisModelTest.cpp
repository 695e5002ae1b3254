/*
 * Runs the possession analysis from the engine's output to the rows in a real database. A shell
 * script stands in for the engine and writes a CSV at the path it is given; the model reads it and
 * stores the drafted moments in place of its earlier ones, then reports by toast. The tests follow
 * what has to survive when that path breaks off: hand-tagged moments, the earlier draft after a
 * refused insert, and an untouched database after a cancelled run or a closed analysis. Runs are
 * asynchronous, so a test waits until the phase is no longer running.
 */
#include <algorithm>
#include <fstream>

#include <sqlite3.h>

#include <QSettings>

#include <gtest/gtest.h>

#include "engines/court/PossessionAnalysisModel.h"
#include "app/engines/assistant/AssistantFactsFixture.h"
#include "app/engines/assistant/ScriptedAssistantService.h"

using namespace vantorel;
namespace fs = std::filesystem;

namespace {

// An analysis with one game and an engine folder chosen in the settings, whose interpreter is a
// shell running the script as shell commands.
struct PossessionRig : test::AssistantFactsFixture {
    fs::path engine;
    std::string gameId;

    // The base fixture goes first, because the root folder, the database and the game creation
    // used below come from it.
    void SetUp() override {
        test::AssistantFactsFixture::SetUp();
        gameId = game("Opener");
        engine = root / "engine";
        fs::create_directories(engine / ".venv/bin");
        // Drops the first argument and runs the rest with sh, so the script's path has to come
        // second. Inside the script, $2 is then the place where the CSV is expected.
        std::ofstream(engine / ".venv/bin/python") << "#!/bin/sh\nshift\nexec /bin/sh \"$@\"\n";
        fs::permissions(engine / ".venv/bin/python", fs::perms::owner_all);
        QSettings().setValue(PossessionAnalysisModel::kEngineDirSetting, QString::fromStdString(engine.string()));
    }
    void TearDown() override {
        // The setting is removed before the base fixture takes down the folder it points into.
        QSettings().remove(PossessionAnalysisModel::kEngineDirSetting);
        test::AssistantFactsFixture::TearDown();
    }
    void engineWrites(const std::string& body) { std::ofstream(engine / PossessionAnalysisModel::kScript) << body; }

    // Runs one analysis to its end and returns the toasts posted meanwhile. The phase has to be
    // running as soon as analyze returns, otherwise the wait would pass at once; a test for a run
    // that cannot start therefore calls the model directly.
    std::vector<std::string> analyze(PossessionAnalysisModel& model) {
        test::PostedToasts toasts;
        model.analyze(root / "game.mp4", gameId, *database);
        EXPECT_EQ(model.phase(), PossessionAnalysisModel::Phase::running);
        EXPECT_TRUE(test::waitForAssistant([&] { return model.phase() != PossessionAnalysisModel::Phase::running; }));
        return toasts.settled();
    }
};

} // namespace

TEST(PossessionAnalysisModel, ReadsTheEnginesProgressLines) {
    EXPECT_EQ(PossessionAnalysisModel::progressText("  PROGRESS 42\t"), QStringLiteral("Analyzing game \u2014 42%"));
    // The first of the five steps shows as 0 percent, while the fourth and fifth have texts of
    // their own.
    EXPECT_EQ(PossessionAnalysisModel::progressText("[1/5] loading"), QStringLiteral("Analyzing game \u2014 0%"));
    EXPECT_EQ(PossessionAnalysisModel::progressText("[4/5]"), QStringLiteral("Detecting possessions\u2026"));
    EXPECT_EQ(PossessionAnalysisModel::progressText("[5/5] x"), QStringLiteral("Refining boundaries\u2026"));
    // Steps 2 and 3 give no text of their own, and neither do malformed percentages or other
    // engine chatter.
    for (const char* none : {"PROGRESS abc", "PROGRESS", "[2/5]", "[3/5] tracking", "loading weights"})
        EXPECT_FALSE(PossessionAnalysisModel::progressText(none)) << none;
}

// The engine writes the CSV at its second argument, the way the real one does.
constexpr const char* kPossessionsCsv =
    "cat > \"$2\" <<'CSV'\n"
    "start_s,end_s,side,end_type,points,orebounds,end_event_s,oreb_times\n"
    "0,45,L,score,3,,44,12.5;;30\n"
    "50,95.5,R,turnover,,,,\n"
    "CSV\n";

TEST_F(PossessionRig, DraftedPossessionsReplaceTheEarlierAISet) {
    // The script also notes the CSV path it was given, so that the test can check the file's name
    // and its removal afterwards.
    engineWrites(std::string("echo 'PROGRESS 50'\necho 'HALFTIME at 24:00'\necho \"$2\" > ") + (root / "csv-path").string() +
                 "\n" + kPossessionsCsv);
    const std::string manual = database->createTag("manual", gameId, "Offense", 0, 1000, std::nullopt, std::nullopt)->id;
    PossessionAnalysisModel model;
    // The second run must replace the two rows of the first. Together with the manual moment that
    // makes 3; if the runs added up there would be 5.
    for (int run = 0; run < 2; ++run) {
        const auto toasts = analyze(model);
        EXPECT_EQ(model.phase(), PossessionAnalysisModel::Phase::idle);
        EXPECT_EQ(toasts.back(), "Vel AI drafted 2 possessions \u2014 review the AI rows and fix what's off");
        // The engine's halftime message reaches the user as a toast of its own, before the closing
        // one.
        EXPECT_NE(std::find(toasts.begin(), toasts.end(), "HALFTIME at 24:00"), toasts.end());
    }
    const auto moments = database->fetchMoments(gameId).value();
    ASSERT_EQ(moments.size(), 3u) << "a rerun leaves one AI set beside the hand-tagged moment";
    for (const auto& m : moments) {
        if (m.id == manual) continue;
        // The L row becomes offense and the R row defense. The first lasts 45 seconds and has no
        // note, the second runs from 50 to 95.5, which is 45.5 seconds, and gets the long
        // possession note. The rebound list 12.5;;30 has an empty entry in the middle, which must
        // not become a layer.
        if (m.momentCategory == "AI Offense") {
            EXPECT_EQ(m.color, "3298ff");
            EXPECT_FALSE(m.notes);
            ASSERT_EQ(m.layers.size(), 3u);
        } else {
            EXPECT_EQ(m.momentCategory, "AI Defense");
            EXPECT_EQ(m.color, "ff6532");
            EXPECT_EQ(m.notes, PossessionCsv::longPossessionNote);
        }
    }
    // The CSV lay in a folder of this user's own, removed after reading.
    std::ifstream pathFile(root / "csv-path");
    std::string csv;
    std::getline(pathFile, csv);
    EXPECT_EQ(fs::path(csv).filename(), "possessions-" + gameId + ".csv");
    EXPECT_FALSE(fs::exists(fs::path(csv).parent_path()));
}

TEST_F(PossessionRig, AFailingInsertKeepsTheEarlierSet) {
    engineWrites(kPossessionsCsv);
    PossessionAnalysisModel model;
    analyze(model);
    ASSERT_EQ(database->fetchMoments(gameId).value().size(), 2u);
    {
        sqlite3* raw = nullptr;
        // A second connection to the same database file. The trigger becomes part of the stored
        // schema, so it also applies to the inserts that the model makes through its own
        // connection.
        ASSERT_EQ(sqlite3_open(database->databasePath().c_str(), &raw), SQLITE_OK);
        // Refuses just the rebound labels, which the first CSV row needs. ABORT undoes the failing
        // statement but not the transaction around it, so keeping the earlier set depends on the
        // model rolling back the whole replacement.
        ASSERT_EQ(sqlite3_exec(raw, "CREATE TRIGGER no_rebounds BEFORE INSERT ON labels WHEN NEW.label_type = "
                                    "'Off. Rebound (AI)' BEGIN SELECT RAISE(ABORT, 'refused'); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(raw);
    }
    // Compares complete moments, not their number: a set that was deleted and drafted again would
    // have the same size.
    const auto before = database->fetchMoments(gameId).value();
    const auto toasts = analyze(model);
    EXPECT_EQ(model.phase(), PossessionAnalysisModel::Phase::failed);
    EXPECT_EQ(toasts.back(), "Couldn't save the drafted possessions \u2014 the earlier ones are kept");
    EXPECT_EQ(database->fetchMoments(gameId).value(), before);
}

TEST_F(PossessionRig, ARunWhoseAnalysisClosedMeanwhileDraftsNothing) {
    engineWrites(std::string("sleep 0.3\n") + kPossessionsCsv);
    PossessionAnalysisModel model;
    test::PostedToasts toasts;
    // Called directly and not through the helper, because the database has to disappear while the
    // engine is still sleeping.
    model.analyze(root / "game.mp4", gameId, *database);
    // Has to come before the reset below, since the model was handed a reference to the database
    // and must let go of it while it is still valid.
    model.forgetDatabase();
    const auto path = database->databasePath();
    database.reset(); // the window's database is gone: the run must not reach it
    ASSERT_TRUE(test::waitForAssistant([&] { return model.phase() != PossessionAnalysisModel::Phase::running; }));
    EXPECT_EQ(model.phase(), PossessionAnalysisModel::Phase::idle);
    EXPECT_EQ(toasts.settled().back(), PossessionAnalysisModel::kAnalysisClosed);
    // Opens the same file again, by the path saved before the reset, to show that the finished run
    // left nothing in it.
    database = std::make_unique<DatabaseManager>(path);
    EXPECT_TRUE(database->fetchMoments(gameId).value().empty());
}

TEST_F(PossessionRig, FailuresLeaveTheModelFailedWithTheEnginesReason) {
    // The cases are a reason on stderr, a bare failing exit code, a good exit without a CSV, and a
    // CSV whose header has blanks after its commas and lacks most columns. The last two both end
    // as having no segments.
    const std::pair<std::string, std::string> cases[] = {
        {"echo 'ERROR: no court found' >&2\nexit 2\n", "Possession analysis: no court found"},
        {"exit 1\n", "Possession analysis failed \u2014 check the engine setup"},
        {"echo 'PROGRESS 100'\n", "Possession analysis produced no segments"},
        {"printf 'start_s, end_s, side\\n0,10,L\\n' > \"$2\"\n", "Possession analysis produced no segments"},
    };
    // One model serves all the cases, so this also shows that a failed run does not block the next
    // one.
    PossessionAnalysisModel model;
    for (const auto& [script, toast] : cases) {
        engineWrites(script);
        const auto toasts = analyze(model);
        EXPECT_EQ(model.phase(), PossessionAnalysisModel::Phase::failed) << toast;
        EXPECT_EQ(toasts.back(), toast);
    }
    EXPECT_TRUE(database->fetchMoments(gameId).value().empty());

    QSettings().remove(PossessionAnalysisModel::kEngineDirSetting);
    EXPECT_FALSE(PossessionAnalysisModel::engineDirectory(root / "no-root"));
    test::PostedToasts toasts;
    // The phase is checked straight away with no wait, because a missing engine is reported before
    // a process is started.
    model.analyze(root / "game.mp4", gameId, *database);
    EXPECT_EQ(model.phase(), PossessionAnalysisModel::Phase::failed) << "without an engine nothing starts";
    EXPECT_EQ(toasts.settled().back(), "Engine not configured");
}

TEST_F(PossessionRig, ACancelledRunEndsTheEngineAndDraftsNothing) {
    // The engine never ends by itself; cancelling, even before its process id arrived, ends it.
    engineWrites(std::string("echo 'PROGRESS 5'\nsleep 600\n") + kPossessionsCsv);
    PossessionAnalysisModel model;
    test::PostedToasts toasts;
    model.analyze(root / "game.mp4", gameId, *database);
    // Follows analyze directly, with no event loop in between, so the cancellation has to be
    // remembered until there is a process to end.
    model.cancel();
    ASSERT_TRUE(test::waitForAssistant([&] { return model.phase() != PossessionAnalysisModel::Phase::running; }));
    EXPECT_EQ(model.phase(), PossessionAnalysisModel::Phase::idle);
    EXPECT_EQ(toasts.settled().back(), PossessionAnalysisModel::kStarted) << "a cancelled run says nothing more";
    EXPECT_TRUE(database->fetchMoments(gameId).value().empty());
}
