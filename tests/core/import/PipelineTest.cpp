#include <fstream>

#include <gtest/gtest.h>

#include "testing/ZipWriter.h"
#include "ImportDatabase.h"
#include "import/AnalysisImport.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using Kind = AnalysisImportError::Kind;

// Media facts by file name, standing in for the application's probe (tested there on real media).
class AnalysisImportTest : public test::ImportDatabase {
protected:
    void SetUp() override {
        ImportDatabase::SetUp();
        fs::create_directories(scratch);
        AnalysisImport::scratchParent = [this] { return scratch; };
        AnalysisImport::mediaFacts = [this](const fs::path& file) -> std::optional<ImportMediaFacts> {
            const auto found = durations.find(file.filename().string());
            if (found == durations.end()) return std::nullopt;
            return ImportMediaFacts{found->second, 640, 360, 25.0};
        };
    }
    void TearDown() override {
        AnalysisImport::mediaFacts = nullptr;
        AnalysisImport::scratchParent = [] { return fs::temp_directory_path(); };
        ImportDatabase::TearDown();
    }
    bool scratchIsEmpty() const { return fs::is_empty(scratch); }
    PreparedAnalysisImport::CommitOptions options() const {
        PreparedAnalysisImport::CommitOptions o;
        o.videosDirectory = bundle / "videos";
        return o;
    }

    fs::path scratch = dir / "scratch";
    std::map<std::string, int64_t> durations{{"clip1.mp4", 10000}, {"clip2.mp4", 20000}, {"clip10.mp4", 15000}};
};

TEST_F(AnalysisImportTest, APerClipArchiveLaysItsClipsEndToEnd) {
    test::ZipWriter zip;
    zip.add("export/clips/clip10.mp4", "c", 0).add("export/clips/clip2.mp4", "b", 0).add("export/clips/clip1.mp4", "a", 0);
    zip.add("export/game.csv", "Start,End,Code\n0,1,A\n0,1,B\n0,1,C\n").add("__MACOSX/export/._game.csv", "junk");
    zip.write(dir / "game.zip");
    auto prepared = AnalysisImport::prepare(dir / "game.zip");
    ASSERT_TRUE(prepared) << prepared.error().message("en");
    EXPECT_TRUE((*prepared)->isPerClip());
    EXPECT_EQ((*prepared)->sourceName(), "game");
    const auto summary = (*prepared)->commit(*db, gameId, options());
    ASSERT_TRUE(summary) << summary.error().message("en");
    EXPECT_EQ(summary->videosImported, 3);
    EXPECT_TRUE(summary->perClip);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tags WHERE (tag_category, start_timestamp_ms, end_timestamp_ms) IN "
                    "(VALUES ('A', 0, 10000), ('B', 10000, 30000), ('C', 30000, 45000))"),
              3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM videos WHERE (camera_angle, sequence_order, duration_ms) IN "
                    "(VALUES ('Clip 1', 0, 10000), ('Clip 2', 1, 20000), ('Clip 3', 2, 15000))"),
              3);
    EXPECT_TRUE(fs::exists(bundle / "videos" / (gameId + "-clip10.mp4")));
    EXPECT_TRUE(scratchIsEmpty());
    EXPECT_EQ((*prepared)->commit(*db, gameId, options()).error().kind, Kind::alreadyImported);
}

TEST_F(AnalysisImportTest, PerClipImportsCheckTheGameTheCountsAndTheMedia) {
    fs::create_directories(dir / "folder/clips");
    for (const char* clip : {"clip1.mp4", "clip2.mp4", "clip10.mp4"}) std::ofstream(dir / "folder/clips" / clip) << "x";
    std::ofstream(dir / "folder/game.csv") << "Start,Code\n1,A\n2,B\n";
    auto prepared = AnalysisImport::prepare(dir / "folder");
    ASSERT_TRUE(prepared);
    EXPECT_EQ((*prepared)->commit(*db, gameId, options()).error(), AnalysisImportError::perClipCountMismatch(2, 3));
    auto noDestination = options();
    noDestination.videosDirectory.reset();
    EXPECT_EQ((*prepared)->commit(*db, gameId, noDestination).error(), AnalysisImportError::perClipNoDestination(3));
    durations.erase("clip2.mp4");
    std::ofstream(dir / "folder/game.csv") << "Start,Code\n1,A\n2,B\n3,C\n";
    auto unreadable = AnalysisImport::prepare(dir / "folder");
    EXPECT_EQ((*unreadable)->commit(*db, gameId, options()).error(), AnalysisImportError::perClipUnreadableMedia({"clip2.mp4"}));
    ASSERT_TRUE(db->saveVideo(gameId, "videos/x.mp4", "Main", 1000, 30, 1, 1, "h264", std::nullopt, std::nullopt));
    EXPECT_EQ((*unreadable)->commit(*db, gameId, options()).error(), AnalysisImportError::perClipNeedsEmptyGame(3, 1));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tags"), 0);
}

TEST_F(AnalysisImportTest, RefusedArchivesLeaveNoScratchFolder) {
    test::ZipWriter escaping;
    escaping.add("../evil.csv", "Start,Code\n1,A\n");
    escaping.write(dir / "evil.zip");
    EXPECT_EQ(AnalysisImport::prepare(dir / "evil.zip").error().kind, Kind::parsingFailed);
    test::ZipWriter noData;
    noData.add("clip.mp4", "x");
    noData.write(dir / "nodata.zip");
    EXPECT_EQ(AnalysisImport::prepare(dir / "nodata.zip").error().kind, Kind::noEventsFound);
    EXPECT_TRUE(scratchIsEmpty());
    EXPECT_FALSE(fs::exists(dir / "evil.csv"));
}

TEST_F(AnalysisImportTest, AFileOutsideTheFootageAsksForASyncPointThenUsesTheAnswer) {
    ASSERT_TRUE(db->saveVideo(gameId, "videos/g.mp4", "Main", 600000, 30, 1, 1, "h264", std::nullopt, std::nullopt));
    std::ofstream(dir / "late.csv") << "Start,Code\n3600,A\n3900,B\n";
    auto prepared = AnalysisImport::prepare(dir / "late.csv");
    ASSERT_TRUE(prepared);
    const auto asked = (*prepared)->commit(*db, gameId, options());
    ASSERT_EQ(asked.error().kind, Kind::needsSyncPoint);
    EXPECT_EQ(asked.error().question, (SyncPointQuestion{3600000, 3300001, 3600000}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tags"), 0);
    auto answered = options();
    answered.syncShiftMs = *shiftForAnswer(asked.error().question, "4:00");
    const auto summary = (*prepared)->commit(*db, gameId, answered);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->shiftedByMs, 3360000);
    EXPECT_EQ(summary->videosImported, 0);
    EXPECT_EQ(count("SELECT MIN(start_timestamp_ms) FROM tags"), 240000);
}

} // namespace
} // namespace vantorel
