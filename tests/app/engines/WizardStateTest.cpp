/*
 * Checks the state behind the new-analysis wizard: first its rules alone, on made-up list entries,
 * then the reading of real files, and last whole saves through a real ProjectManager. Videos,
 * their angles and their games are held in parallel lists matched by position, so an edit of one
 * has to carry the others along. Files are read in the background and counted in videosBeingRead,
 * which has to fall back to zero before the wizard may go on. A save answers through a callback;
 * when it is refused or fails, no bundle may be left behind.
 */
#include <gmock/gmock.h>

#include "VideoImportFixture.h"
#include "../project/ProjectTestSupport.h"
#include "container/BundleVideoPath.h"
#include "database/DatabaseManager.h"
#include "engines/wizard/WizardState.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::VideoImportFixture;
using ::testing::ElementsAre;

std::vector<std::string> names(const WizardState& state) {
    std::vector<std::string> out;
    for (const auto& v : state.importedVideos) out.push_back(v.name);
    return out;
}

// The name doubles as the id, so names within one list should differ. Without a `url` the path
// leads to a folder that does not exist, which suits rules that never open the file and saves that
// are meant to fail.
VideoFile listed(const std::string& name, int64_t durationMs, fs::path url = {}) {
    return {name, name, durationMs, url.empty() ? fs::path("/nowhere/" + name) : url, {}, 0};
}

TEST(WizardState, StepsAreGatedByNameSportReadingAndTemplate) {
    WizardState state;
    EXPECT_EQ(state.currentStep, WizardStep::analysisDetails);
    EXPECT_EQ(state.sport, "Basketball");
    ASSERT_EQ(state.games.size(), 1u);
    EXPECT_EQ(state.games[0].name, "Game 1");
    // The sport and the first game are already filled in, so the empty name is what holds this
    // step back.
    EXPECT_FALSE(state.canAdvance());
    state.analysisName = "   ";
    EXPECT_TRUE(state.canAdvance()) << "a name of spaces counts";
    state.sport.clear();
    EXPECT_FALSE(state.canAdvance());
    state.sport = "Football";
    state.goToNextStep();
    EXPECT_TRUE(state.canAdvance()) << "no videos at all may go on";
    state.videosBeingRead = 1;
    EXPECT_FALSE(state.canAdvance());
    // This moves on although canAdvance has just said no: goToNextStep does not check the gate
    // itself, so its caller has to.
    state.goToNextStep();
    EXPECT_EQ(state.currentStep, WizardStep::templateRoster);
    EXPECT_FALSE(state.canAdvance());

    struct Case { int choice; std::optional<std::string> id; bool canCreate; };
    // Only choice 2 needs a blueprint id as well. videosBeingRead is still 1 here, so canCreate
    // does not depend on it.
    for (const Case& c : {Case{2, std::nullopt, false}, Case{2, "B", true}, Case{0, std::nullopt, true},
                          Case{1, std::nullopt, true}}) {
        state.selectedTemplate = c.choice;
        state.selectedBlueprintId = c.id;
        EXPECT_EQ(state.canCreate(), c.canCreate) << c.choice;
    }
}

TEST(WizardState, VideoListGamesAndAssignmentsMoveTogether) {
    WizardState state;
    state.importedVideos = {listed("A", 1), listed("B", 1), listed("C", 1)};
    state.angleAssignments = {"baseline", "sideline", "bench"};
    // The target is the place in the finished list: A is taken out, leaving B and C, and put in at
    // index 2.
    state.moveVideo(0, 2);
    EXPECT_THAT(names(state), ElementsAre("B", "C", "A"));
    EXPECT_THAT(state.angleAssignments, ElementsAre("sideline", "bench", "baseline"));
    // Index 3 is past the end of three videos, so the call changes nothing.
    state.moveVideo(1, 3);
    EXPECT_THAT(names(state), ElementsAre("B", "C", "A"));

    // There is no fourth video and no second game yet. The list grows to reach index 3, and the
    // gap is filled with game 0.
    state.assignVideo(3, 1);
    EXPECT_THAT(state.videoGameAssignments, ElementsAre(0, 0, 0, 1));
    state.addGame();
    state.addGame();
    EXPECT_EQ(state.games[2].name, "Game 3");
    state.videoGameAssignments = {2, 1, 0, 2};
    // Videos of the removed game fall to game 0, and higher numbers move down by one: 2, 1, 0, 2
    // becomes 1, 0, 0, 1.
    state.removeGame(1);
    EXPECT_EQ(state.games.size(), 2u);
    EXPECT_THAT(state.videoGameAssignments, ElementsAre(1, 0, 0, 1));
    state.removeGame(0);
    // Two games were left, so the first call removes one and this one has to do nothing.
    state.removeGame(0);
    EXPECT_EQ(state.games.size(), 1u) << "the last game stays";

    state.gameMode = ProjectGameMode::singleGame;
    EXPECT_EQ(state.videosByGame().size(), 1u);
    // Index 1 is C, whose angle is bench; both have to go together, or A would end up with C's
    // angle.
    state.removeVideo(state.importedVideos[1].id);
    EXPECT_THAT(names(state), ElementsAre("B", "A"));
    EXPECT_THAT(state.angleAssignments, ElementsAre("sideline", "baseline"));
}

TEST(WizardState, FootageWarningJudgesAnglesButNotSequences) {
    WizardState state;
    state.games[0].name = "Final";
    // A gap of 5 minutes in an hour passes, while 3 minutes between 10 and 13 warn below, so the
    // gap in minutes alone does not decide.
    state.importedVideos = {listed("A", 60 * 60'000), listed("B", 65 * 60'000)};
    EXPECT_FALSE(state.footageWarning({}, "en"));
    state.importedVideos = {listed("A", 10 * 60'000), listed("B", 13 * 60'000), listed("Unread", 0)};
    const auto warning = state.footageWarning({}, "en");
    ASSERT_TRUE(warning);
    EXPECT_TRUE(warning->starts_with("Final: ")) << *warning;
    // Parts played one after another may differ in length, so the same files give no warning.
    state.games[0].isSequential = true;
    EXPECT_FALSE(state.footageWarning({}, "en"));
    state.games[0].isSequential = false;
    // Only one game exists, so index 4 has no name to show and the warning makes one from the
    // number: 4 + 1 gives Game 5.
    state.assignVideo(0, 4);
    state.assignVideo(1, 4);
    EXPECT_TRUE(state.footageWarning({}, "en")->starts_with("Game 5: "));
    // The assignments to game 4 are still set, but a single game takes in all videos and goes by
    // the analysis's name.
    state.gameMode = ProjectGameMode::singleGame;
    state.analysisName = "Scouting";
    EXPECT_TRUE(state.footageWarning({}, "en")->starts_with("Scouting: "));
    // An existing 60-minute angle against a 40-minute file.
    state.importedVideos = {listed("Forty", 40 * 60'000)};
    // The map goes from a game's index to the lengths of the angles it already has, so even a
    // single new file can be warned about.
    EXPECT_TRUE(state.footageWarning({{0, {60 * 60'000}}}, "en"));
}

TEST(WizardState, ReadsAddedFilesRefusesWhatIsNoVideoAndDropsBatchesClearedMeanwhile) {
    WizardState state;
    const auto clip = VideoImportFixture::clip(2.5);
    test::TempDir dir;
    const auto text = dir / "notes.mp4";
    std::ofstream(text) << "not a video, only its name says so\n";
    QStringList refused;
    QObject::connect(&state, &WizardState::videoRefused, [&](const QString& message) { refused << message; });
    state.addVideos({clip, "/nowhere/missing.mp4", text});
    // The count rises as soon as the files are added, before any has been read, so the step is
    // blocked from the start.
    EXPECT_EQ(state.videosBeingRead, 3);
    // A file that cannot be read has to lower the count too, or this wait would never end.
    ASSERT_TRUE(VideoImportFixture::waitUntil([&] { return state.videosBeingRead == 0; }));
    ASSERT_EQ(state.importedVideos.size(), 1u);
    EXPECT_EQ(state.importedVideos[0].durationMs, 2500);
    EXPECT_EQ(state.importedVideos[0].thumbnail.size(), QSize(64, 36));
    EXPECT_EQ(state.angleAssignments.size(), 1u);
    ASSERT_EQ(refused.size(), 2);
    // Refusals arrive in the order in which the files were added.
    EXPECT_TRUE(refused[0].contains("missing.mp4"));
    EXPECT_TRUE(refused[1].contains("notes.mp4"));

    std::atomic<bool> release = false;
    state.readVideo = [&](const fs::path&) {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return WizardState::ReadVideo{1000, QImage(), {}};
    };
    state.addVideos({clip, clip, clip});
    state.clearVideos();
    release = true;
    QElapsedTimer settle; // lets any late answer arrive
    // The test expects nothing to happen, so there is no condition to wait for and the event loop
    // runs for a fixed time instead.
    settle.start();
    while (settle.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(state.importedVideos.empty());
    // Late answers of a cleared batch must not be counted down again, which would take this below
    // zero.
    EXPECT_EQ(state.videosBeingRead, 0);
}

// A file whose picture no decoder here reads stays listed, with its length, and the user is told
// why it shows no picture; a file that decodes tells nothing.
TEST(WizardState, AFileWithoutADecoderIsListedAndTheUserIsToldWhy) {
    WizardState state;
    QStringList told, refused;
    QObject::connect(&state, &WizardState::videoWithoutPicture, [&](const QString& message) { told << message; });
    QObject::connect(&state, &WizardState::videoRefused, [&](const QString& message) { refused << message; });
    const fs::path undecodable = test::TestMedia::undecodableClip();
    state.addVideos({undecodable, VideoImportFixture::clip(2.5)});
    ASSERT_TRUE(VideoImportFixture::waitUntil([&] { return state.videosBeingRead == 0; }));
    ASSERT_EQ(state.importedVideos.size(), 2u);
    // The container's length need not be exactly 5 seconds, so 100 ms either way are allowed.
    EXPECT_NEAR(state.importedVideos[0].durationMs, 5000, 100);
    EXPECT_TRUE(refused.isEmpty());
    // Two files were added and one message came, so the clip that decodes stayed silent.
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0], "“undecodable-vvc1-640x360-5s.mp4” was added, but its picture cannot be shown: this computer "
                       "has no decoder for its video codec (vvc1).");
}

// A wizard ready to save into a folder outside the fixture's container. `state` keeps a pointer to
// the base's manager, which is built before it and destroyed after it.
struct WizardSave : VideoImportFixture {
    WizardState state;
    void SetUp() override {
        VideoImportFixture::SetUp();
        state.projects = &manager;
        state.saveLocation = root / "Analyses";
        fs::create_directories(*state.saveLocation);
        state.analysisName = "Derby";
    }
    WizardState::SaveResult save() {
        std::optional<WizardState::SaveResult> result;
        state.saveProject("en", [&](WizardState::SaveResult r) { result = std::move(r); });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(std::unexpected(ProjectSaveError("timed out")));
    }
    // Reads the saved analysis through a database object of its own, since the fixture's belongs
    // to another analysis. The folder follows from the name Derby, so tests that use this must
    // keep that name.
    std::vector<DatabaseManager::VideoInfo> videosOf(const std::string& projectId) {
        DatabaseManager db((*state.saveLocation / "Derby.vantorel" / "project.db").string());
        return db.getVideos(projectId).value();
    }
    bool bundleExists() { return fs::exists(*state.saveLocation / "Derby.vantorel"); }
};

TEST_F(WizardSave, OneGameOfTwoAnglesIsWrittenWithItsKeysThumbnailsAndBlueprint) {
    state.importedVideos = {listed("High.mp4", 2500, userFile(clip(2.5), "High.mp4")),
                            listed("Low.mp4", 4000, userFile(clip(4), "Low.mp4"))};
    // A typed angle is stored as a key, so Tactical High becomes tactical_high; an empty one
    // becomes baseline.
    state.angleAssignments = {"Tactical High", ""};
    const auto saved = save();
    ASSERT_TRUE(saved.has_value()) << saved.error().text();
    EXPECT_EQ(state.creationProgress, 1.0);
    EXPECT_EQ(state.creationStatus, "Done");
    const auto videos = videosOf(*saved);
    ASSERT_EQ(videos.size(), 2u);
    // The angles are looked up by file name so that the test does not depend on row order.
    // displayName gives the user's name back from the stored path.
    std::map<std::string, std::string> angles;
    for (const auto& v : videos) {
        angles[BundleVideoPath::displayName(v.filePath)] = v.cameraAngle;
        EXPECT_FALSE(v.sequenceOrder.has_value());
        EXPECT_TRUE(fs::exists(*state.saveLocation / "Derby.vantorel" / v.filePath));
    }
    EXPECT_EQ(angles["High.mp4"], "tactical_high");
    EXPECT_EQ(angles["Low.mp4"], "baseline");
    EXPECT_TRUE(state.blueprintChoices.chosenBlueprintId(*saved).has_value());
    EXPECT_TRUE(manager.findProjectBundlePath(*saved).has_value());
    EXPECT_TRUE(fs::exists(root / "User" / "High.mp4")) << "copy mode keeps the user's files";
}

TEST_F(WizardSave, AnglesOfTenAndThirteenMinutesAreRefusedBeforeAnythingIsMade) {
    auto minutes = [](int n) {
        return test::TestMedia::make("import-minutes-" + std::to_string(n) + ".mp4",
                                     "-f lavfi -i color=c=gray:size=32x18:rate=1:duration=" + std::to_string(n * 60) +
                                         " -c:v libx264 -g 600");
    };
    // These files go through the real reader, so the lengths being judged are measured and not
    // made up as in `listed`.
    state.addVideos({minutes(10), minutes(13)});
    ASSERT_TRUE(waitUntil([&] { return state.videosBeingRead == 0; }));
    EXPECT_EQ(state.importedVideos[1].durationMs, 13 * 60'000);
    // A mark that a save would overwrite: finding 0.4 afterwards shows that the refusal came
    // before any progress was reported.
    state.creationProgress = 0.4;
    const auto saved = save();
    ASSERT_FALSE(saved.has_value());
    EXPECT_NE(saved.error().text().find("Game 1: "), std::string::npos) << saved.error().text();
    EXPECT_FALSE(bundleExists());
    EXPECT_EQ(state.creationProgress, 0.4);
}

TEST_F(WizardSave, ASequentialGameOfThreeIsNumberedInOrderAndMovedFilesLeaveTheirFolder) {
    state.games[0].isSequential = true;
    state.videoImportMode = VideoImportMode::move;
    for (const char* name : {"P1.mp4", "P2.mp4", "P3.mp4"})
        state.importedVideos.push_back(listed(name, 2500, userFile(clip(2.5), name)));
    const auto saved = save();
    ASSERT_TRUE(saved.has_value()) << saved.error().text();
    auto videos = videosOf(*saved);
    ASSERT_EQ(videos.size(), 3u);
    std::map<std::string, int64_t> orders;
    // A missing number becomes -1, which matches none of the expected values, so it fails the
    // comparison below instead of passing as 0.
    for (const auto& v : videos) orders[BundleVideoPath::displayName(v.filePath)] = v.sequenceOrder.value_or(-1);
    EXPECT_EQ(orders, (std::map<std::string, int64_t>{{"P1.mp4", 0}, {"P2.mp4", 1}, {"P3.mp4", 2}}));
    EXPECT_FALSE(fs::exists(root / "User" / "P1.mp4"));
}

TEST_F(WizardSave, VideosOfNoGameAreRefusedAndAFailedStagingLeavesNoAnalysis) {
    state.importedVideos = {listed("A.mp4", 2500, userFile(clip(2.5), "A.mp4"))};
    // Only game 0 exists, so this video belongs to none and would be lost without a word if the
    // save went ahead.
    state.assignVideo(0, 3);
    auto saved = save();
    ASSERT_FALSE(saved.has_value());
    EXPECT_NE(saved.error().text().find("no game"), std::string::npos) << saved.error().text();
    EXPECT_FALSE(bundleExists());

    // Without assignments the videos count as the first game's, which takes the first refusal
    // away.
    state.videoGameAssignments.clear();
    // This file does not exist, and it comes second, so the save fails in staging when the first
    // video has already been handled.
    state.importedVideos.push_back(listed("Gone.mp4", 2500));
    saved = save();
    ASSERT_FALSE(saved.has_value());
    EXPECT_FALSE(bundleExists());
    EXPECT_TRUE(manager.readRegistry().size() == 1u) << "only the fixture's own analysis is registered";
    state.importedVideos.pop_back();
    // The same name is saved again, which works only if the failed attempt left neither a bundle
    // nor a registry entry, and if A.mp4 is still in the user's folder.
    saved = save();
    EXPECT_TRUE(saved.has_value()) << "the name is free again";
}

} // namespace
} // namespace vantorel
