#include <fstream>

#include <gtest/gtest.h>

#include "engines/court/CourtHeatmapModel.h"
#include "testing/TempDir.h"

using namespace vantorel;
namespace fs = std::filesystem;

namespace {

DatabaseManager::VideoInfo video(std::string path, std::optional<int64_t> order) {
    DatabaseManager::VideoInfo info;
    info.filePath = std::move(path);
    info.sequenceOrder = order;
    return info;
}

} // namespace

TEST(CourtHeatmapModel, TheGameVideoIsTheFirstBySequenceInsideTheVideosFolder) {
    ProjectBundle bundle;
    bundle.videosPath = "/bundles/A.vantorel/videos";
    struct Case {
        const char* name;
        std::vector<DatabaseManager::VideoInfo> videos;
        std::optional<fs::path> file;
    };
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
    for (const auto& c : cases) EXPECT_EQ(CourtHeatmapModel::gameVideoFile(bundle, c.videos), c.file) << c.name;
}

TEST(CourtHeatmapModel, RefreshTellsCalibrationHeatmapsAndARunningGeneration) {
    using Kind = CourtHeatmapModel::Phase::Kind;
    test::TempDir dir;
    ProjectBundle bundle;
    bundle.bundlePath = dir / "A.vantorel";
    bundle.videosPath = bundle.bundlePath / "videos";
    fs::create_directories(bundle.videosPath);
    const fs::path file = bundle.videosPath / "g.mp4";
    CourtHeatmapModel model;

    model.refresh(std::nullopt, file, bundle);
    EXPECT_EQ(model.phase().kind, Kind::unavailable);
    model.refresh("G1", std::nullopt, bundle);
    EXPECT_EQ(model.phase().kind, Kind::unavailable);
    model.refresh("G1", file, bundle);
    EXPECT_EQ(model.phase().kind, Kind::needsCalibration);

    std::ofstream(CourtHeatmapModel::anchorsFile(file)) << "[{}, {}, {}]";
    model.refresh("G1", file, bundle);
    EXPECT_EQ(model.phase(), (CourtHeatmapModel::Phase{Kind::readyToGenerate, 3}));

    const fs::path results = CourtHeatmapModel::resultFolder(bundle, "G1");
    fs::create_directories(results);
    std::ofstream(results / "meta.json") << R"({"coverage_pct": 87, "anchor_frames": 3, "teams": ["Home", "Away"]})";
    model.refresh("G1", file, bundle);
    ASSERT_EQ(model.phase().kind, Kind::ready);
    EXPECT_EQ(model.phase().result->coveragePct, 87);
    EXPECT_EQ(model.phase().result->imageURLs, (std::vector{results / "Home.png", results / "Away.png"}));

    // A generation for another game keeps its own; coming back to its game shows it running.
    model.setGenerating("G2", QStringLiteral("Tracking the court\u2026"));
    EXPECT_EQ(model.phase().kind, Kind::ready);
    model.refresh("G2", std::nullopt, std::nullopt);
    EXPECT_EQ(model.phase().kind, Kind::generating);
}
