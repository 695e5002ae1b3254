#include <fstream>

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

    void SetUp() override {
        test::AssistantFactsFixture::SetUp();
        gameId = game("Opener");
        engine = root / "engine";
        fs::create_directories(engine / ".venv/bin");
        std::ofstream(engine / ".venv/bin/python") << "#!/bin/sh\nshift\nexec /bin/sh \"$@\"\n";
        fs::permissions(engine / ".venv/bin/python", fs::perms::owner_all);
        QSettings().setValue(PossessionAnalysisModel::kEngineDirSetting, QString::fromStdString(engine.string()));
    }
    void TearDown() override {
        QSettings().remove(PossessionAnalysisModel::kEngineDirSetting);
        test::AssistantFactsFixture::TearDown();
    }
    void engineWrites(const std::string& body) { std::ofstream(engine / PossessionAnalysisModel::kScript) << body; }

    std::vector<std::string> analyze(PossessionAnalysisModel& model) {
        test::PostedToasts toasts;
        model.analyze(root / "game.mp4", gameId, *database);
        EXPECT_EQ(model.phase(), PossessionAnalysisModel::Phase::running);
        EXPECT_TRUE(test::waitForAssistant([&] { return model.phase() != PossessionAnalysisModel::Phase::running; }));
        return toasts.settled();
    }
};

} // namespace

TEST(PossessionAnalysisModel, ReadsTheEnginesProgressAndPossessionLines) {
    EXPECT_EQ(PossessionAnalysisModel::progressText("PROGRESS 40"), QStringLiteral("Analyzing game \u2014 40%"));
    EXPECT_EQ(PossessionAnalysisModel::progressText("PROGRESS detecting"), QStringLiteral("Detecting possessions\u2026"));
    EXPECT_FALSE(PossessionAnalysisModel::progressText("PROGRESS 140"));
    EXPECT_FALSE(PossessionAnalysisModel::progressText("loading weights"));
    const auto offense = PossessionAnalysisModel::segment("POSSESSION offense 1000 5000");
    ASSERT_TRUE(offense);
    EXPECT_TRUE(offense->offense);
    EXPECT_EQ(offense->endMs, 5000);
    for (const char* bad : {"POSSESSION offense 5000 1000", "POSSESSION transition 0 10", "POSSESSION defense x 10"})
        EXPECT_FALSE(PossessionAnalysisModel::segment(bad)) << bad;
}

TEST_F(PossessionRig, DraftedPossessionsBecomeAIMomentsOfTheGame) {
    engineWrites("echo 'PROGRESS 50'\necho \"POSSESSION offense 1000 5000 $2\"\necho 'POSSESSION defense 6000 9000'\n");
    PossessionAnalysisModel model;
    const auto toasts = analyze(model);
    EXPECT_EQ(model.phase(), PossessionAnalysisModel::Phase::idle);
    ASSERT_EQ(toasts.size(), 2u);
    EXPECT_EQ(toasts[1], "Vel AI drafted 2 possessions \u2014 review the AI rows and fix what's off");
    std::multiset<std::string> categories;
    const auto moments = database->fetchMoments(gameId).value();
    for (const auto& moment : moments) categories.insert(moment.momentCategory);
    EXPECT_EQ(categories, (std::multiset<std::string>{"AI Defense", "AI Offense"}));
}

TEST_F(PossessionRig, ARunWhoseAnalysisClosedMeanwhileDraftsNothing) {
    engineWrites("sleep 0.3\necho 'POSSESSION offense 1000 5000'\n");
    PossessionAnalysisModel model;
    test::PostedToasts toasts;
    model.analyze(root / "game.mp4", gameId, *database);
    model.forgetDatabase();
    const auto path = database->databasePath();
    database.reset(); // the window's database is gone: the run must not reach it
    ASSERT_TRUE(test::waitForAssistant([&] { return model.phase() != PossessionAnalysisModel::Phase::running; }));
    EXPECT_EQ(model.phase(), PossessionAnalysisModel::Phase::idle);
    EXPECT_EQ(toasts.settled().back(), PossessionAnalysisModel::kAnalysisClosed);
    database = std::make_unique<DatabaseManager>(path);
    EXPECT_TRUE(database->fetchMoments(gameId).value().empty());
}

TEST_F(PossessionRig, FailuresLeaveTheModelFailedWithTheEnginesReason) {
    const std::pair<std::string, std::string> cases[] = {
        {"echo 'ERROR: no court found' >&2\nexit 2\n", "Possession analysis: no court found"},
        {"exit 1\n", "Possession analysis failed \u2014 check the engine setup"},
        {"echo 'PROGRESS 100'\n", "Possession analysis produced no segments"},
    };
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
    model.analyze(root / "game.mp4", gameId, *database);
    EXPECT_EQ(model.phase(), PossessionAnalysisModel::Phase::failed) << "without an engine nothing starts";
}
