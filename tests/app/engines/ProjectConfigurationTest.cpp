/*
 * Drives the project configuration model against a real database, project bundle and import
 * manager, and checks what ends up in the rows, in the files and in the messages to the user.
 * Videos enter either through a real import, which answers later and has to be waited for, or as
 * bare rows where no footage is needed. A video's sequence order carries the arrangement: a number
 * is its place in a merged timeline, and none means a separate camera angle. After rows are
 * written directly, the model has to load again before it knows them. The last test stands apart
 * and sums running imports without any of this.
 */
#include <gmock/gmock.h>

#include "VideoImportFixture.h"
#include "../project/ProjectTestSupport.h"
#include "container/BundleVideoPath.h"
#include "engines/configuration/ProjectConfigurationModel.h"
#include "engines/videoimport/VideoImportTally.h"
#include "support/Uuid.h"
#include "engines/wizard/WizardState.h"
#include "services/WindowUndoStack.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::CapturedLog;
using ::testing::ElementsAre;

// Adds a model, an undo stack and a record of messages to the import fixture. The record keeps the
// order of the messages, so tests can check both their wording and that nothing else was reported.
struct Configuration : test::VideoImportFixture {
    WindowUndoStack undo;
    std::unique_ptr<ProjectConfigurationModel> model;
    std::vector<QString> toasts;

    void SetUp() override {
        // The base comes first, because it provides the database and the bundle that the model is
        // built on.
        VideoImportFixture::SetUp();
        model = std::make_unique<ProjectConfigurationModel>(*database, bundle.projectId, [this] { return std::optional(bundle); },
                                                            &undo, "en");
        model->projects = &manager;
        QObject::connect(model.get(), &ProjectConfigurationModel::toast,
                         [this](const QString& text, const QString&, const QString&) { toasts.push_back(text); });
    }
    void TearDown() override {
        // The model works on the base's database, so it has to go before the base takes that down.
        model.reset();
        VideoImportFixture::TearDown();
    }
    // Adds files to a game the way the import does, waiting for the result.
    std::vector<std::string> add(const std::string& game, std::vector<fs::path> files, std::optional<int64_t> order) {
        // Empty until the callback has run, which is what the wait looks for. A failed import
        // comes back as an empty list of ids.
        std::optional<ProjectManager::ImportResult> result;
        manager.importVideos(files, game, bundle, *database, VideoImportMode::copy, order,
                             [&](ProjectManager::ImportResult r) { result = std::move(r); });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result->value_or(std::vector<std::string>{});
    }
    std::vector<std::optional<int64_t>> orders(const std::string& game) {
        std::vector<std::optional<int64_t>> out;
        // Kept in a variable on purpose: looping over the temporary result directly could leave
        // the loop reading a list that is already destroyed.
        const auto videos = database->getVideosForGame(game).value();
        for (const auto& v : videos) out.push_back(v.sequenceOrder);
        return out;
    }
};

TEST_F(Configuration, RemovingOneOfThreeMergedVideosRenumbersTheRestAndKeepsItsFile) {
    const std::string game = gameId();
    // One import per file with its order given, so the game is a merged timeline numbered 0, 1, 2
    // from the start.
    for (int i = 0; i < 3; ++i) add(game, {userFile(clip(2.5), "Part" + std::to_string(i) + ".mp4")}, i);
    model->loadGames();
    // This is a copy. The entries stay usable after a delete has changed the model's own list.
    const auto videos = model->videosByGame.at(game);
    ASSERT_EQ(videos.size(), 3u);
    const fs::path file = bundle.bundlePath / videos[1].filePath;
    ASSERT_TRUE(fs::exists(file));
    model->deleteVideo(videos[1], game);
    // Removing the middle one leaves 0 and 2, which are closed up to 0 and 1. Only the row goes;
    // the footage stays in the bundle.
    EXPECT_THAT(orders(game), ElementsAre(0, 1));
    EXPECT_TRUE(fs::exists(file));
    EXPECT_THAT(toasts, ElementsAre("Video removed"));

    // A stored path outside the bundle is never deleted either.
    const fs::path outside = userFile(clip(2.5), "Outside.mp4");
    // Written straight to the database with an absolute path, as an import would not do, so the
    // model has to load the videos again to find it.
    const auto id = database->saveVideo(game, outside.string(), "baseline", 2500, 2, 64, 36, "h264", std::nullopt, std::nullopt);
    model->loadVideos(game);
    const auto it = std::ranges::find(model->videosByGame.at(game), *id, &DatabaseManager::VideoInfo::videoId);
    model->deleteVideo(*it, game);
    EXPECT_TRUE(fs::exists(outside));
}

// The same camera file added to a game twice is stored once, for both rows: removing the
// duplicate must leave the kept row its footage.
TEST_F(Configuration, RemovingADuplicateOfOneCameraFileLeavesTheKeptRowItsFile) {
    const std::string game = gameId();
    const fs::path camera = userFile(clip(2.5), "Camera.mp4");
    add(game, {camera}, std::nullopt);
    add(game, {camera}, std::nullopt);
    model->loadGames();
    const auto videos = model->videosByGame.at(game);
    ASSERT_EQ(videos.size(), 2u);
    // Both rows name one stored file, the condition that makes this delete risky for the other
    // row.
    ASSERT_EQ(videos[0].filePath, videos[1].filePath);
    model->deleteVideo(videos[1], game);
    ASSERT_EQ(model->videosByGame.at(game).size(), 1u);
    EXPECT_TRUE(fs::exists(bundle.bundlePath / videos[0].filePath));
    // Checks the model's view as well as the disk: the kept row must not be reported as missing
    // its footage.
    EXPECT_TRUE(model->footage.at(game).missingVideoIds.empty());
    EXPECT_TRUE(model->problems(game).empty());
}

TEST_F(Configuration, MergingIntoOneTimelineCanBeUndoneAndRedone) {
    const std::string game = gameId();
    // Added without an order, so the two start out as camera angles.
    add(game, {userFile(clip(2.5), "A.mp4"), userFile(clip(4), "B.mp4")}, std::nullopt);
    model->loadGames();
    model->setArrangement(game, true);
    EXPECT_THAT(orders(game), ElementsAre(0, 1));
    EXPECT_EQ(toasts.back(), "Merged into one timeline");
    ASSERT_TRUE(undo.canUndo());
    undo.undo();
    // Undo brings back the missing orders themselves, not some other numbering, and the model's
    // own view follows without a reload.
    EXPECT_THAT(orders(game), ElementsAre(std::nullopt, std::nullopt));
    EXPECT_FALSE(model->isMerged(game));
    undo.redo();
    EXPECT_TRUE(model->isMerged(game));
    model->setArrangement(game, false);
    EXPECT_EQ(toasts.back(), "Split into camera angles");
    EXPECT_FALSE(model->isMerged(game));
}

TEST_F(Configuration, AddingThreeVideosGivesThreeRowsOneToastAndTheProgressBanner) {
    const std::string game = gameId();
    model->loadGames();
    WizardState sheet;
    sheet.games = {WizardGame{"x", "Game 1", Date::now(), {}, false}};
    for (const char* name : {"One.mp4", "Two.mp4", "Three.mp4"})
        sheet.importedVideos.push_back({name, name, 2500, userFile(clip(2.5), name), {}, 0});
    // Matched to the files by position. An empty angle becomes "baseline", and the space in
    // "tactical high" is stored as an underscore.
    sheet.angleAssignments = {"sideline", "", "tactical high"};
    // Remembers whether a job of this project was seen at some point. The job list is empty again
    // when the import is done, so looking at it afterwards would tell nothing.
    size_t banner = 0;
    QObject::connect(&manager, &ProjectManager::videoImportsChanged, [&] {
        for (const auto& job : manager.videoImports) banner = std::max(banner, size_t(job.projectId == bundle.projectId));
    });
    bool done = false;
    // The map leads from a game's place in the sheet to the stored game it stands for.
    model->confirmImport(sheet, {{0, game}}, [&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(banner, 1u);
    EXPECT_TRUE(manager.videoImports.empty());
    const auto rows = database->getVideosForGame(game).value();
    ASSERT_EQ(rows.size(), 3u);
    // Compares the angles regardless of row order while still counting repeats.
    std::multiset<std::string> angles;
    for (const auto& r : rows) angles.insert(r.cameraAngle);
    EXPECT_EQ(angles, (std::multiset<std::string>{"sideline", "baseline", "tactical_high"}));
    EXPECT_THAT(toasts, ElementsAre("Added 3 videos"));
}

TEST_F(Configuration, AFortyMinuteAngleAgainstASixtyMinuteGameIsRefusedBeforeAnythingIsCopied) {
    const std::string game = gameId();
    // A bare row is enough, because the check goes by stored length: 3'600'000 ms is 60 minutes,
    // against 2'400'000 ms or 40 minutes for the new file.
    ASSERT_TRUE(database->saveVideo(game, "videos/x.mp4", "baseline", 3'600'000, 30, 64, 36, "h264", std::nullopt,
                                    std::nullopt).has_value());
    WizardState sheet;
    sheet.games = {WizardGame{"x", "Game 1", Date::now(), {}, false}};
    // No file is made at this path, so the refusal has to come from the sheet's numbers alone.
    sheet.importedVideos.push_back({"f", "Forty.mp4", 2'400'000, root / "User" / "Forty.mp4", {}, 0});
    QString refused;
    QObject::connect(model.get(), &ProjectConfigurationModel::importRefused, [&](const QString& m) { refused = m; });
    // There is no waiting here: the refusal must arrive before the call returns, and the
    // completion callback must not run at all.
    model->confirmImport(sheet, {{0, game}}, [] { FAIL() << "nothing may be imported"; });
    EXPECT_TRUE(refused.startsWith("Game 1: ")) << refused.toStdString();
    EXPECT_EQ(database->getVideosForGame(game).value().size(), 1u);
}

TEST_F(Configuration, RenamingInlineStartsFromTheStoredNameAndWritesOnlyANonEmptyName) {
    const std::string named = gameId("Finals");
    const std::string blank = gameId("");
    model->loadGames();
    struct Case {
        std::string game;
        std::string startsWith;
        std::string typed;
        std::string stored;
        std::vector<QString> toasts;
    };
    const std::vector<Case> cases = {
        {named, "Finals", "  Finals 2 ", "  Finals 2 ", {"Game renamed"}}, // stored exactly as typed
        {blank, "", "", "", {}},                                          // an empty field ends without a write
    };
    // Both games go through the same steps, and editing ends either way. The message list is
    // cleared each time so that the blank case can show that it reports nothing.
    for (const auto& c : cases) {
        toasts.clear();
        model->startRename(c.game);
        ASSERT_EQ(model->editingGameId, c.game);
        EXPECT_EQ(model->editingGameName, c.startsWith);
        model->editingGameName = c.typed;
        model->saveGameName(c.game);
        EXPECT_FALSE(model->editingGameId.has_value());
        const auto games = database->getGames(bundle.projectId).value();
        EXPECT_EQ(std::ranges::find(games, c.game, &Game::id)->name.value_or(""), c.stored);
        EXPECT_EQ(toasts, c.toasts);
    }
}

TEST_F(Configuration, TheArrangementMenuFollowsTheVideoCountAndTheStoredOrders) {
    struct Case {
        int videos;
        bool merged, enabled, mergeEnabled;
        const char* label;
        const char* tip;
    };
    // With no videos the menu is disabled. With one it opens, but merging stays off, and from two
    // on merging is offered. The label follows the stored orders, not the count alone.
    const std::vector<Case> cases = {
        {0, false, false, false, "Angles", "A merged timeline needs at least two videos"},
        {1, false, true, false, "Angles", "A merged timeline needs at least two videos"},
        {2, false, true, true, "Angles", "How this game's videos are arranged"},
        {2, true, true, true, "Timeline", "How this game's videos are arranged"},
    };
    for (const auto& c : cases) {
        // A new game for each case keeps the video counts apart.
        const std::string game = gameId();
        for (int i = 0; i < c.videos; ++i)
            (void)database->saveVideo(game, "videos/v" + std::to_string(i) + ".mp4", "baseline", 60'000, 30, 64, 36, "h264",
                                      std::nullopt, c.merged ? std::optional<int64_t>(i) : std::nullopt);
        const auto control = model->arrangementControl(game, c.videos);
        EXPECT_EQ(control.merged, c.merged);
        EXPECT_EQ(control.enabled, c.enabled);
        EXPECT_EQ(control.mergeEnabled, c.mergeEnabled);
        EXPECT_EQ(control.label, c.label);
        EXPECT_EQ(control.tip, c.tip);
    }
}

TEST_F(Configuration, TheImportSheetNamesItsTargetAndSetsTheArrangementOfNewGamesOnly) {
    const std::string merged = gameId("Merged");
    const std::string angles = gameId("Angles");
    // Orders 0 and 1 are what makes this game count as merged; the other game has no videos and
    // counts as angles.
    for (int i = 0; i < 2; ++i)
        (void)database->saveVideo(merged, "videos/m" + std::to_string(i) + ".mp4", "baseline", 60'000, 30, 64, 36, "h264",
                                  std::nullopt, i);
    model->loadGames();

    model->prepareImport(merged);
    EXPECT_EQ(model->importTargetLine(), "Adding to Merged \u2014 one merged timeline");
    EXPECT_TRUE(model->importWizard->games.at(0).isSequential);
    // Preparing again starts the sheet afresh for the other game, which is then the one at place
    // 0.
    model->prepareImport(angles);
    EXPECT_EQ(model->importTargetLine(), "Adding to Angles \u2014 camera angles");
    {
        // A second model over the same data, differing only in language, shows that the wording
        // follows the locale given to the model.
        ProjectConfigurationModel french(*database, bundle.projectId, [this] { return std::optional(bundle); }, &undo,
                                         "fr_FR");
        french.loadGames();
        french.prepareImport(angles);
        EXPECT_EQ(french.importTargetLine(), "Ajout \u00e0 Angles \u2014 angles de cam\u00e9ra");
    }
    // No new game: reads false, and writing changes nothing.
    model->setNewGamesArrangement(true);
    EXPECT_FALSE(model->newGamesArrangement());
    EXPECT_FALSE(model->importWizard->games.at(0).isSequential);

    model->importWizard->addGame();
    // Set between the two additions, so it reaches just the one new game there is; the game added
    // next starts out as angles.
    model->setNewGamesArrangement(true);
    model->importWizard->addGame();
    std::vector<std::string> names;
    std::vector<bool> sequential;
    for (const auto& g : model->importWizard->games) {
        names.push_back(g.name);
        sequential.push_back(g.isSequential);
    }
    // New games are named by their place in the sheet, so the first one is "Game 2" behind the
    // existing one.
    EXPECT_THAT(names, ElementsAre("Angles", "Game 2", "Game 3"));
    EXPECT_THAT(sequential, ElementsAre(false, true, false));
    EXPECT_TRUE(model->newGamesArrangement()); // the first new game's setting
    model->setNewGamesArrangement(false);
    // Now that there are two new games, one write sets both. The existing game at place 0 keeps
    // its own arrangement.
    model->setNewGamesArrangement(true);
    sequential.clear();
    for (const auto& g : model->importWizard->games) sequential.push_back(g.isSequential);
    EXPECT_THAT(sequential, ElementsAre(false, true, true));
}

TEST_F(Configuration, ANewMergedGameOfTheSheetIsCreatedAsAnglesWithItsVideosInSheetOrder) {
    const std::string existing = gameId();
    (void)gameId("Second");
    model->loadGames();
    model->prepareImport(existing);
    model->importWizard->addGame();
    model->importWizard->addGame(); // a new game without files is created all the same
    model->setNewGamesArrangement(true);
    for (const char* name : {"Half 2.mp4", "Half 1.mp4"}) {
        // The last value is the place of the target game in the sheet, here the first new one. The
        // assignment list below it runs in step with the videos, so both get one entry per file.
        model->importWizard->importedVideos.push_back({name, name, 2500, userFile(clip(2.5), name), {}, 1});
        model->importWizard->videoGameAssignments.push_back(1);
    }
    bool done = false;
    model->confirmImportWizard([&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    const auto games = database->getGames(bundle.projectId).value();
    ASSERT_EQ(games.size(), 4u);
    // Hides the fixture's `orders()` here: these are the places of the games, not of videos.
    std::vector<int64_t> orders;
    for (const auto& g : games) orders.push_back(g.displayOrder);
    EXPECT_THAT(orders, ElementsAre(0, 0, 3, 4)); // the screen listed two games
    // The merging is not recorded in the game's mode. It shows in the videos, each of which has a
    // sequence order.
    EXPECT_EQ(games[2].videoMode, GameVideoMode::angles);
    std::vector<std::string> files;
    const auto videos = database->getVideosForGame(games[2].id).value();
    for (const auto& v : videos) {
        files.push_back(BundleVideoPath::displayName(v.filePath));
        EXPECT_TRUE(v.sequenceOrder.has_value());
    }
    // The names are against the alphabet on purpose, so sorting by name would be noticed.
    EXPECT_THAT(files, ElementsAre("Half 2.mp4", "Half 1.mp4"));
    EXPECT_THAT(toasts, ElementsAre("Added 2 videos"));
    EXPECT_EQ(model->importsRunning(), 0);
}

TEST_F(Configuration, TwoFilesForAMergedGameOfThreeAreNumberedLast) {
    const std::string game = gameId();
    for (int i = 0; i < 3; ++i) add(game, {userFile(clip(2.5), "Part" + std::to_string(i) + ".mp4")}, i);
    model->loadGames();
    model->prepareImport(game);
    // The target is place 0, the existing game and the only one in the sheet. Its videos hold 0 to
    // 2, so the new files have to continue with 3 and 4 in sheet order.
    for (const char* name : {"Part3.mp4", "Part4.mp4"})
        model->importWizard->importedVideos.push_back({name, name, 2500, userFile(clip(2.5, "b"), name), {}, 0});
    bool done = false;
    model->confirmImportWizard([&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    std::vector<std::string> files;
    const auto videos = database->getVideosForGame(game).value();
    for (const auto& v : videos) files.push_back(BundleVideoPath::displayName(v.filePath));
    EXPECT_THAT(files, ElementsAre("Part0.mp4", "Part1.mp4", "Part2.mp4", "Part3.mp4", "Part4.mp4"));
    EXPECT_THAT(orders(game), ElementsAre(0, 1, 2, 3, 4));
}

TEST_F(Configuration, TheFootageCheckCountsOpenMomentsAtTheirStart) {
    const std::string game = gameId();
    ASSERT_TRUE(database->saveVideo(game, "videos/x.mp4", "baseline", 60'000, 30, 64, 36, "h264", std::nullopt,
                                    std::nullopt).has_value());
    ASSERT_TRUE(database->createTag(newUuidString(), game, "Offense", 1'000, 2'000, std::nullopt, std::nullopt).has_value());
    ASSERT_TRUE(database->startMoment(game, "Defense", std::nullopt, 70'000, std::nullopt).has_value()); // open, past the end
    model->loadGames();
    const auto& spans = model->footage.at(game).moments;
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[1].startMs, 70'000);
    // An open moment has no end, so its start of 70'000 serves as both. That lies beyond the
    // 60'000 ms of video, while the closed moment at 1'000 does not, hence "1 of 2".
    EXPECT_EQ(spans[1].endMs, 70'000);
    // The video's file is not in the bundle, so the missing-file line comes after it.
    EXPECT_THAT(model->problems(game).front(), ::testing::StartsWith("1 of 2 moments start at or after the end"));
}

TEST(VideoImportTally, SumsTheRunningImportsOfOneAnalysisOnly) {
    // Analysis A has two jobs of 4 and 5 files, giving 2 and 9. The last number of each job plays
    // no part in the sum.
    const std::vector<VideoImportJob> jobs = {{"1", "A", 4, "f1", 2}, {"2", "B", 7, "f2", 1}, {"3", "A", 5, "f3", 0}};
    EXPECT_EQ(VideoImportTally::of(jobs, "A"), (VideoImportTally{2, 9}));
    EXPECT_EQ(VideoImportTally::of(jobs, "B"), (VideoImportTally{1, 7}));
    // No matching job gives no tally at all rather than one of zeros, and the same goes for a
    // missing analysis id or an empty job list.
    EXPECT_EQ(VideoImportTally::of(jobs, "C"), std::nullopt);
    EXPECT_EQ(VideoImportTally::of(jobs, std::nullopt), std::nullopt);
    EXPECT_EQ(VideoImportTally::of({}, "A"), std::nullopt);
}

} // namespace
} // namespace vantorel
