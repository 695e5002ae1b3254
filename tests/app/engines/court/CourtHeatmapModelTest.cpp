/*
 * Runs the court heatmap model against a shell script standing where the engine's script is
 * expected. The rig puts the engine folder into QSettings, the model starts the script as a real
 * process, turns its output into progress text and picks up the maps and metadata it leaves in the
 * result folder. The phase comes from two sides: refresh derives it from the files on disk, and
 * generate moves it while a run is under way. Runs end asynchronously, so a test that starts one
 * waits on the Qt event loop before it looks at the outcome. The first two tests call static
 * functions and need no rig.
 */
#include <chrono>
#include <fstream>

#include <QImage>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include "engines/court/CourtHeatmapModel.h"
#include "engines/court/PossessionAnalysisModel.h"
#include "services/AppLanguage.h"
#include "app/engines/assistant/ScriptedAssistantService.h"
#include "testing/TempDir.h"

using namespace vantorel;
namespace fs = std::filesystem;

namespace {

// Fills in just the two fields that the selection cases vary; an order of nullopt is a video
// without a place in the sequence.
DatabaseManager::VideoInfo video(std::string path, std::optional<int64_t> order) {
    DatabaseManager::VideoInfo info;
    info.filePath = std::move(path);
    info.sequenceOrder = order;
    return info;
}

// A bundle with one game video and a stand-in engine (its interpreter runs the script with sh)
// chosen in the settings.
struct HeatmapRig : ::testing::Test {
    test::TempDir dir;
    ProjectBundle bundle;
    fs::path file;
    fs::path engine;

    void SetUp() override {
        bundle.bundlePath = dir / "A.vantorel";
        bundle.videosPath = bundle.bundlePath / "videos";
        fs::create_directories(bundle.videosPath);
        file = bundle.videosPath / "g.mp4";
        engine = dir / "engine";
        fs::create_directories(engine / ".venv/bin");
        // The shim drops its first argument and hands the rest to sh, so the script's path has to
        // come second and the script's own $1 is what follows that path. The exec keeps the
        // process id: ending the process that was started ends the shell that runs the script.
        std::ofstream(engine / ".venv/bin/python") << "#!/bin/sh\nshift\nexec /bin/sh \"$@\"\n";
        fs::permissions(engine / ".venv/bin/python", fs::perms::owner_all);
        // QSettings outlives the fixture, so TearDown has to take this value out again or later
        // tests in the process would find an engine folder that is gone.
        QSettings().setValue(PossessionAnalysisModel::kEngineDirSetting, QString::fromStdString(engine.string()));
        // A real, decodable PNG, which the engine script and the refresh test copy into place as
        // the teams' maps.
        QImage map(40, 20, QImage::Format_RGB32);
        map.fill(Qt::red);
        map.save(QString::fromStdString((dir / "map.png").string()));
    }
    void TearDown() override { QSettings().remove(PossessionAnalysisModel::kEngineDirSetting); }
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before a run can start. A second call truncates the file and so replaces the earlier script.
    void engineWrites(const std::string& body) { std::ofstream(engine / CourtHeatmapModel::kScript) << body; }
    // An engine that writes two maps into its "--out" folder ($3) after `before`.
    void engineMakesMaps(const std::string& before = {}) {
        // The two progress values lie on either side of the change in wording, 59 for tracking the
        // court and 60 for locating players. The generated_at value falls in the year 2100, later
        // than an anchors file written during the test, so the maps do not count as stale. One
        // colour has a leading # and the other has none.
        engineWrites(before + "mkdir -p \"$3\"\necho 'PROGRESS 59'\necho 'PROGRESS 60'\n"
                     "cp " + (dir / "map.png").string() + " \"$3/heatmap_team0.png\"\n"
                     "cp " + (dir / "map.png").string() + " \"$3/heatmap_team1.png\"\n"
                     "echo '{\"teams\":[{\"hex\":\"1e90ff\",\"samples\":10},{\"hex\":\"#ffffff\",\"samples\":12}],"
                     "\"coverage_pct\":42,\"anchor_frames\":2,\"generated_at\":4102444800,\"generation_seconds\":75}' "
                     "> \"$3/meta.json\"\n");
    }
    // Waits by running the event loop, which the model needs to receive the engine's output and
    // its end; a plain sleep would hold both back. It gives false after ten seconds, and true at
    // once when nothing is running.
    bool settles(CourtHeatmapModel& model) {
        return QTest::qWaitFor([&] { return !model.runningGameId(); }, 10000);
    }
};

} // namespace

TEST(CourtHeatmapModel, TheGameVideoIsTheFirstBySequenceInsideTheVideosFolder) {
    ProjectBundle bundle;
    bundle.videosPath = "/bundles/A.vantorel/videos";
    struct Case {
        const char* name;
        std::vector<DatabaseManager::VideoInfo> videos;
        std::optional<fs::path> file;
    };
    // With orders 2, none and 1, the video with 1 wins although it is listed last. In "every
    // prefix removed" both "videos/" parts go, which leaves old/c.mp4. In "climbing out" the rest
    // is ../../secret.mp4, which would leave the videos folder, so there is no answer.
    const Case cases[] = {
        {"by order", {video("videos/b.mp4", 2), video("videos/none.mp4", std::nullopt), video("videos/a.mp4", 1)},
         bundle.videosPath / "a.mp4"},
        {"none ordered: first read", {video("videos/x.mp4", std::nullopt), video("videos/y.mp4", std::nullopt)},
         bundle.videosPath / "x.mp4"},
        {"no prefix", {video("game1.mp4", std::nullopt)}, bundle.videosPath / "game1.mp4"},
        {"every prefix removed", {video("videos/old/videos/c.mp4", 0)}, bundle.videosPath / "old/c.mp4"},
        {"climbing out", {video("videos/../../secret.mp4", 0)}, std::nullopt},
        {"no video", {}, std::nullopt},
    };
    // The bundle is just a path here and no files are created, so the choice rests on the records
    // and not on what exists on disk.
    for (const auto& c : cases) EXPECT_EQ(CourtHeatmapModel::gameVideoFile(bundle, c.videos), c.file) << c.name;
}

TEST(CourtHeatmapModel, ProgressAndCandidateLines) {
    // Surrounding blanks are ignored, and the wording changes between 59 and 60 percent.
    EXPECT_EQ(CourtHeatmapModel::progressText(" PROGRESS 59 "), QStringLiteral("Tracking the court \u2014 59%"));
    EXPECT_EQ(CourtHeatmapModel::progressText("PROGRESS 60"), QStringLiteral("Locating players \u2014 60%"));
    // A missing number, a fraction and a lower-case keyword are not progress, so the caller gets
    // no text.
    for (const char* none : {"PROGRESS", "PROGRESS 12.5", "progress 10"}) EXPECT_FALSE(CourtHeatmapModel::progressText(none));

    // Of the five candidate entries two survive, 12.5 and 30: "x" and "nan" are not usable times,
    // and "40 " is dropped for its trailing blank. The WARN entry adds no time but sets the
    // uniform sampling flag.
    const auto answer = CourtHeatmapModel::candidateAnswer(
        true, "CANDIDATE 12.5\nCANDIDATE x\nWARN: uniform sampling\nCANDIDATE nan\nCANDIDATE 30\nCANDIDATE 40 \n", std::nullopt);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->times, (std::vector<double>{12.5, 30}));
    EXPECT_TRUE(answer->uniformSampling);
    // An engine that ends well without naming a time is still an error, so a caller that gets an
    // answer has times to work with.
    EXPECT_EQ(CourtHeatmapModel::candidateAnswer(true, "nothing\n", std::nullopt).error().message,
              ToastText::key("Couldn't pick calibration frames from this video"));
    // The engine's own words are kept verbatim, while the model's fallback text is a key that can
    // be translated.
    EXPECT_EQ(CourtHeatmapModel::candidateAnswer(false, "", "no video").error().message, ToastText::verbatim("no video"));
    EXPECT_EQ(CourtHeatmapModel::candidateAnswer(false, "", std::nullopt).error().message,
              ToastText::key("Couldn't pick calibration frames \u2014 check the engine setup"));

    // An engine that cannot start is told in the user's language; what an engine says stays its own.
    test::TempDir noEngine;
    // The folder is empty, so there is no interpreter to start. Calling result() blocks until the
    // attempt is over.
    const auto output = EngineProcess::run(noEngine.path().string(), "analyze_heatmap.py", {}, {}).result();
    ASSERT_FALSE(output.ok);
    const auto launch = output.errorMessage();
    ASSERT_TRUE(launch);
    const auto failure = CourtHeatmapModel::candidateAnswer(false, "", launch).error().message;
    EXPECT_TRUE(failure.isKey);
    EXPECT_EQ(failure.logText(), "analysis engine couldn't start");
    // The failure was built before the language changes, so a French text below shows that the
    // translation happens on display and not on creation. The catalogues are reloaded to follow
    // the setting.
    QSettings().setValue("appLanguage", "french");
    AppLanguage::reloadCatalogues();
    EXPECT_EQ(failure.displayText(), QStringLiteral("le moteur d\u2019analyse n\u2019a pas pu d\u00e9marrer"));
    EXPECT_EQ(EngineProcess::shownMessage(*launch), "le moteur d\u2019analyse n\u2019a pas pu d\u00e9marrer");
    EXPECT_EQ(EngineProcess::shownMessage("no video"), "no video");
    // The setting and the catalogues are shared by the whole process, so both go back to the
    // default for the tests that follow.
    QSettings().remove("appLanguage");
    AppLanguage::reloadCatalogues();
}

TEST_F(HeatmapRig, RefreshReadsCalibrationMapsAndStaleness) {
    using Kind = CourtHeatmapModel::Phase::Kind;
    CourtHeatmapModel model;
    // Without a game there is nothing to show, even though the video and the bundle are given.
    model.refresh(std::nullopt, file, bundle);
    EXPECT_EQ(model.phase().kind, Kind::unavailable);
    model.refresh("G1", file, bundle);
    EXPECT_EQ(model.phase().kind, Kind::needsCalibration);
    // An object instead of a list still counts as a calibration file, but one with no anchors:
    // ready to generate, with a count of 0.
    std::ofstream(CourtHeatmapModel::anchorsFile(file)) << "{}";
    model.refresh("G1", file, bundle);
    EXPECT_EQ(model.phase(), (CourtHeatmapModel::Phase{Kind::readyToGenerate, 0}));
    std::ofstream(CourtHeatmapModel::anchorsFile(file)) << "[{}, {}, {}]";
    model.refresh("G1", file, bundle);
    EXPECT_EQ(model.phase(), (CourtHeatmapModel::Phase{Kind::readyToGenerate, 3}));

    const fs::path results = CourtHeatmapModel::resultFolder(bundle, "G1");
    EXPECT_EQ(results, bundle.bundlePath / "analysis" / "heatmaps" / "G1");
    fs::create_directories(results);
    // Whole seconds since the epoch, the unit in which generated_at is stored.
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // Leaves out generation_seconds on purpose, which lets the test check below that the duration
    // stays empty when the metadata has none.
    const auto meta = [&](long long generated) {
        std::ofstream(results / "meta.json") << R"({"teams":[{"hex":"1e90ff","samples":1},{"hex":"fff","samples":2}],)"
                                             << R"("coverage_pct":87,"anchor_frames":3,"generated_at":)" << generated << "}";
    };
    // The anchors file was written a moment ago, so maps dated an hour ahead are newer than the
    // calibration. The wide margin keeps the rounding of file times out of the comparison.
    meta(now + 3600);
    fs::copy_file(dir / "map.png", results / "heatmap_team0.png");
    model.refresh("G1", file, bundle);
    EXPECT_EQ(model.phase().kind, Kind::readyToGenerate) << "team 1's map is missing";
    fs::copy_file(dir / "map.png", results / "heatmap_team1.png");
    model.refresh("G1", file, bundle);
    ASSERT_EQ(model.phase().kind, Kind::ready);
    EXPECT_FALSE(model.phase().result->calibrationStale);
    EXPECT_FALSE(model.phase().result->generationSeconds);
    EXPECT_EQ(model.phase().result->imageURLs.back(), results / "heatmap_team1.png");
    // The same maps, now dated an hour before the anchors file: they are still shown, but marked
    // as made from an older calibration.
    meta(now - 3600);
    model.refresh("G1", file, bundle);
    EXPECT_TRUE(model.phase().result->calibrationStale);
    fs::remove(CourtHeatmapModel::anchorsFile(file));
    model.refresh("G1", file, bundle);
    EXPECT_EQ(model.phase().kind, Kind::needsCalibration) << "maps without a calibration are not shown";

    // The model is showing G1, so marking G2 as generating leaves the phase alone. Once G2 is
    // selected the running state wins even without a video or bundle, which would otherwise give
    // unavailable.
    model.setGenerating("G2", QStringLiteral("Tracking the court\u2026"));
    EXPECT_EQ(model.phase().kind, Kind::needsCalibration);
    model.refresh("G2", std::nullopt, std::nullopt);
    EXPECT_EQ(model.phase().kind, Kind::generating);
}

TEST_F(HeatmapRig, GenerationRunsTheEngineAndReportsItsOutcome) {
    using Kind = CourtHeatmapModel::Phase::Kind;
    std::ofstream(CourtHeatmapModel::anchorsFile(file)) << "[{}, {}]";
    CourtHeatmapModel model;
    model.refresh("G1", file, bundle);
    // The pause keeps the engine busy while the calls below look at the running model and try to
    // start a second game.
    engineMakesMaps("sleep 0.2\n");
    test::PostedToasts toasts;
    model.generate("G1", file, bundle);
    EXPECT_EQ(model.phase().kind, Kind::generating);
    EXPECT_EQ(model.progress(), QStringLiteral("Starting\u2026"));
    EXPECT_TRUE(model.generationStartedAt());
    model.generate("G2", file, bundle); // one generation at a time
    EXPECT_EQ(model.runningGameId(), "G1");
    ASSERT_TRUE(settles(model));
    ASSERT_EQ(model.phase().kind, Kind::ready);
    EXPECT_EQ(model.phase().result->teams.size(), 2u);
    EXPECT_EQ(model.phase().result->generationSeconds, 75);
    // The last progress text stays after the run, whereas the start time is cleared.
    EXPECT_EQ(model.progress(), QStringLiteral("Locating players \u2014 60%"));
    EXPECT_FALSE(model.generationStartedAt());
    EXPECT_EQ(toasts.settled().back(), "Court heatmaps are ready");

    // An "ERROR: " message on stderr becomes the toast with that prefix cut off. An exit code of 0
    // is not enough for success: without maps in the result folder the run counts as failed.
    const std::pair<std::string, std::string> failures[] = {
        {"echo 'ERROR: lost the court' >&2\nexit 3\n", "Court heatmaps: lost the court"},
        {"exit 0\n", "Court heatmap generation failed \u2014 check the engine setup"},
    };
    for (const auto& [script, toast] : failures) {
        // The maps of the successful run have to go first, or they would still be found and hide
        // the failure.
        fs::remove_all(CourtHeatmapModel::resultFolder(bundle, "G1"));
        engineWrites(script);
        model.generate("G1", file, bundle);
        ASSERT_TRUE(settles(model));
        EXPECT_EQ(model.phase(), (CourtHeatmapModel::Phase{Kind::readyToGenerate, 2})) << toast;
        EXPECT_EQ(toasts.settled().back(), toast);
    }
}

TEST_F(HeatmapRig, CancelEndsTheEngineQuietlyAndAnotherGamesRunLeavesThePhase) {
    using Kind = CourtHeatmapModel::Phase::Kind;
    std::ofstream(CourtHeatmapModel::anchorsFile(file)) << "[{}]";
    CourtHeatmapModel model;
    // The shim and the script both exec, so the chain stays one process; a plain sleep would be a
    // child that could outlive the shell being ended.
    engineWrites("exec sleep 30\n"); // the process id is the sleeper
    test::PostedToasts toasts;
    model.generate("G1", file, bundle);
    model.cancel(); // before the process id has arrived: it is ended when it does
    // The engine would sleep for thirty seconds, so settling within ten shows that it was ended
    // and did not run out.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(settles(model));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(model.phase(), (CourtHeatmapModel::Phase{Kind::readyToGenerate, 1}));
    EXPECT_TRUE(toasts.settled().empty());

    engineMakesMaps("sleep 0.2\n");
    model.generate("G1", file, bundle);
    // G9 has no video or bundle, so the phase becomes unavailable. The end of G1's run must not
    // overwrite it, because the phase belongs to the game being shown.
    model.refresh("G9", std::nullopt, std::nullopt); // the user moved on
    ASSERT_TRUE(settles(model));
    EXPECT_EQ(model.phase().kind, Kind::unavailable);
    model.refresh("G1", file, bundle);
    EXPECT_EQ(model.phase().kind, Kind::ready) << "the finished maps are found later";
}

TEST_F(HeatmapRig, CandidateTimesComeFromTheEngine) {
    // Saves the second and third script arguments to a file, which lets the test check the option
    // and the count that the engine received.
    engineWrites("echo \"$2 $3\" > " + (dir / "args").string() + "\necho 'CANDIDATE 12.5'\necho 'CANDIDATE 30'\n");
    // There are two layers: the optional tells whether the callback has run, and the answer inside
    // holds either times or an error. The callback writes here by reference, so this variable has
    // to outlive the wait.
    std::optional<CourtHeatmapModel::CandidateAnswer> answer;
    QObject context;
    CourtHeatmapModel::candidateTimes(file, 5, &context, [&](CourtHeatmapModel::CandidateAnswer a) { answer = a; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 10000));
    ASSERT_TRUE(*answer);
    EXPECT_EQ((*answer)->times, (std::vector<double>{12.5, 30}));
    std::string args;
    std::getline(std::ifstream(dir / "args"), args);
    EXPECT_EQ(args, "--candidate-times 5");

    // With no engine folder configured the callback is still called, this time with an error, so a
    // caller is not left waiting.
    QSettings().remove(PossessionAnalysisModel::kEngineDirSetting);
    answer.reset();
    CourtHeatmapModel::candidateTimes(file, 5, &context, [&](CourtHeatmapModel::CandidateAnswer a) { answer = a; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 10000));
    EXPECT_EQ(answer->error().message, ToastText::key("Engine not configured"));
}
