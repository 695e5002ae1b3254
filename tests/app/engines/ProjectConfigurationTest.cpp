#include <gmock/gmock.h>

#include "VideoImportFixture.h"
#include "../project/ProjectTestSupport.h"
#include "engines/configuration/ProjectConfigurationModel.h"
#include "engines/wizard/WizardState.h"
#include "state/WindowUndoStack.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::CapturedLog;
using ::testing::ElementsAre;

struct Configuration : test::VideoImportFixture {
    WindowUndoStack undo;
    std::unique_ptr<ProjectConfigurationModel> model;
    std::vector<QString> toasts;

    void SetUp() override {
        VideoImportFixture::SetUp();
        model = std::make_unique<ProjectConfigurationModel>(*database, bundle.projectId, [this] { return std::optional(bundle); },
                                                            &undo, "en");
        model->projects = &manager;
        QObject::connect(model.get(), &ProjectConfigurationModel::toast,
                         [this](const QString& text, const QString&, const QString&) { toasts.push_back(text); });
    }
    void TearDown() override {
        model.reset();
        VideoImportFixture::TearDown();
    }
    // Adds files to a game the way the import does, waiting for the result.
    std::vector<std::string> add(const std::string& game, std::vector<fs::path> files, std::optional<int64_t> order) {
        std::optional<ProjectManager::ImportResult> result;
        manager.importVideos(files, game, bundle, *database, VideoImportMode::copy, order,
                             [&](ProjectManager::ImportResult r) { result = std::move(r); });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result->value_or(std::vector<std::string>{});
    }
    std::vector<std::optional<int64_t>> orders(const std::string& game) {
        std::vector<std::optional<int64_t>> out;
        const auto videos = database->getVideosForGame(game).value();
        for (const auto& v : videos) out.push_back(v.sequenceOrder);
        return out;
    }
};

TEST_F(Configuration, RemovingOneOfThreeMergedVideosRenumbersTheRestAndDeletesItsFile) {
    const std::string game = gameId();
    for (int i = 0; i < 3; ++i) add(game, {userFile(clip(2.5), "Part" + std::to_string(i) + ".mp4")}, i);
    model->loadGames();
    const auto videos = model->videosByGame.at(game);
    ASSERT_EQ(videos.size(), 3u);
    const fs::path file = bundle.bundlePath / videos[1].filePath;
    ASSERT_TRUE(fs::exists(file));
    model->deleteVideo(videos[1], game);
    EXPECT_THAT(orders(game), ElementsAre(0, 1));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_THAT(toasts, ElementsAre("Video removed"));

    // A stored path outside the bundle is never deleted.
    const fs::path outside = userFile(clip(2.5), "Outside.mp4");
    const auto id = database->saveVideo(game, outside.string(), "baseline", 2500, 2, 64, 36, "h264", std::nullopt, std::nullopt);
    model->loadVideos(game);
    const auto it = std::ranges::find(model->videosByGame.at(game), *id, &DatabaseManager::VideoInfo::videoId);
    model->deleteVideo(*it, game);
    EXPECT_TRUE(fs::exists(outside));
}

TEST_F(Configuration, MergingIntoOneTimelineCanBeUndoneAndRedone) {
    const std::string game = gameId();
    add(game, {userFile(clip(2.5), "A.mp4"), userFile(clip(4), "B.mp4")}, std::nullopt);
    model->loadGames();
    model->setArrangement(game, true);
    EXPECT_THAT(orders(game), ElementsAre(0, 1));
    EXPECT_EQ(toasts.back(), "Merged into one timeline");
    ASSERT_TRUE(undo.canUndo());
    undo.undo();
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
    sheet.angleAssignments = {"sideline", "", "tactical high"};
    size_t banner = 0;
    QObject::connect(&manager, &ProjectManager::videoImportsChanged, [&] {
        for (const auto& job : manager.videoImports) banner = std::max(banner, size_t(job.projectId == bundle.projectId));
    });
    bool done = false;
    model->confirmImport(sheet, {{0, game}}, [&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(banner, 1u);
    EXPECT_TRUE(manager.videoImports.empty());
    const auto rows = database->getVideosForGame(game).value();
    ASSERT_EQ(rows.size(), 3u);
    std::multiset<std::string> angles;
    for (const auto& r : rows) angles.insert(r.cameraAngle);
    EXPECT_EQ(angles, (std::multiset<std::string>{"sideline", "baseline", "tactical_high"}));
    EXPECT_THAT(toasts, ElementsAre("Added 3 videos"));
}

TEST_F(Configuration, AFortyMinuteAngleAgainstASixtyMinuteGameIsRefusedBeforeAnythingIsCopied) {
    const std::string game = gameId();
    ASSERT_TRUE(database->saveVideo(game, "videos/x.mp4", "baseline", 3'600'000, 30, 64, 36, "h264", std::nullopt,
                                    std::nullopt).has_value());
    WizardState sheet;
    sheet.games = {WizardGame{"x", "Game 1", Date::now(), {}, false}};
    sheet.importedVideos.push_back({"f", "Forty.mp4", 2'400'000, root / "User" / "Forty.mp4", {}, 0});
    QString refused;
    QObject::connect(model.get(), &ProjectConfigurationModel::importRefused, [&](const QString& m) { refused = m; });
    model->confirmImport(sheet, {{0, game}}, [] { FAIL() << "nothing may be imported"; });
    EXPECT_TRUE(refused.startsWith("Game 1: ")) << refused.toStdString();
    EXPECT_EQ(database->getVideosForGame(game).value().size(), 1u);
}

} // namespace
} // namespace vantorel
