/*
 * Runs whole imports against a real database and real folders: an archive or folder is prepared,
 * then committed into a game, and the tests look at the rows, the copied videos and what is left
 * in the scratch folder. The fixture swaps AnalysisImport's two static hooks, so unpacking happens
 * in a folder the tests can inspect and clip lengths come from a table. Two tests kill a child
 * process in the middle of an import and check that the next one tidies up.
 */
#include <csignal>
#include <fstream>
#include <set>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "testing/ZipWriter.h"
#include "ImportDatabase.h"
#include "import/AnalysisFileParser.h"
#include "import/AnalysisImport.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using Kind = AnalysisImportError::Kind;

// Media facts by file name, standing in for the application's probe (tested there on real media).
class AnalysisImportTest : public test::ImportDatabase {
protected:
    // The base goes first because it opens the database the imports write to. The hooks belong to
    // AnalysisImport and not to the fixture, so they are set again for each test.
    void SetUp() override {
        ImportDatabase::SetUp();
        fs::create_directories(scratch);
        AnalysisImport::scratchParent = [this] { return scratch; };
        AnalysisImport::mediaFacts = [this](const fs::path& file) -> std::optional<ImportMediaFacts> {
            const auto found = durations.find(file.filename().string());
            // A file missing from the table counts as media that can't be read.
            if (found == durations.end()) return std::nullopt;
            return ImportMediaFacts{found->second, 640, 360, 25.0};
        };
    }
    // Both hooks hold a pointer to this fixture, so they are replaced before it is destroyed.
    void TearDown() override {
        AnalysisImport::mediaFacts = nullptr;
        AnalysisImport::scratchParent = [] { return fs::temp_directory_path(); };
        ImportDatabase::TearDown();
    }
    bool scratchIsEmpty() const { return fs::is_empty(scratch); }
    // Returned by value; a test can change its copy, as those for the destination and the sync
    // shift do.
    PreparedAnalysisImport::CommitOptions options() const {
        PreparedAnalysisImport::CommitOptions o;
        o.videosDirectory = bundle / "videos";
        return o;
    }

    fs::path scratch = dir / "scratch";
    // Keyed by bare file name, in milliseconds. Erasing an entry makes that clip unreadable.
    std::map<std::string, int64_t> durations{{"clip1.mp4", 10000}, {"clip2.mp4", 20000}, {"clip10.mp4", 15000}};
};

TEST(AnalysisImportFiles, ImportableExtensionsAreTheDataFilesAndZip) {
    EXPECT_EQ(AnalysisImport::importableExtensions(), (std::set<std::string>{"csv", "json", "tsv", "txt", "xml", "zip"}));
    // Keeps the two lists in step: a data format added to the parser must be importable too.
    for (const auto& extension : AnalysisFileParser::dataExtensions())
        EXPECT_TRUE(AnalysisImport::importableExtensions().contains(extension)) << extension;
    EXPECT_FALSE(AnalysisImport::importableExtensions().contains("mp4"));
}

TEST_F(AnalysisImportTest, APerClipArchiveLaysItsClipsEndToEnd) {
    test::ZipWriter zip;
    // Added out of order on purpose: the rows must be matched to clip1, clip2, clip10, not to the
    // order in the archive.
    zip.add("export/clips/clip10.mp4", "c", 0).add("export/clips/clip2.mp4", "b", 0).add("export/clips/clip1.mp4", "a", 0);
    // The __MACOSX entry also ends in .csv and must not be taken for the data file.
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
    // Each moment takes its clip's whole length and not the 0 to 1 in the file: 10 seconds, then
    // 20, then 15, each starting where the last ended. The rows differ, so a count of 3 means each
    // was found.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tags WHERE (tag_category, start_timestamp_ms, end_timestamp_ms) IN "
                    "(VALUES ('A', 0, 10000), ('B', 10000, 30000), ('C', 30000, 45000))"),
              3);
    // Angles are numbered by position, so clip10.mp4 becomes Clip 3.
    EXPECT_EQ(count("SELECT COUNT(*) FROM videos WHERE (camera_angle, sequence_order, duration_ms) IN "
                    "(VALUES ('Clip 1', 0, 10000), ('Clip 2', 1, 20000), ('Clip 3', 2, 15000))"),
              3);
    // The copy carries the game's id in front of its own name.
    EXPECT_TRUE(fs::exists(bundle / "videos" / (gameId + "-clip10.mp4")));
    EXPECT_TRUE(scratchIsEmpty());
    // A prepared import can be committed successfully once; its unpacked files are gone by now.
    EXPECT_EQ((*prepared)->commit(*db, gameId, options()).error().kind, Kind::alreadyImported);
}

// Prepare and commit in one: the commit's summary or either step's failure, and no unpacked
// archive left behind either way.
TEST_F(AnalysisImportTest, RunPreparesAndCommitsInOneStep) {
    test::ZipWriter zip;
    zip.add("clips/clip1.mp4", "a", 0).add("clips/clip2.mp4", "b", 0).add("game.csv", "Start,End,Code\n0,1,A\n0,1,B\n");
    zip.write(dir / "pair.zip");
    test::ZipWriter short_;
    // One row for two clips, which the commit has to refuse.
    short_.add("clips/clip1.mp4", "a", 0).add("clips/clip2.mp4", "b", 0).add("game.csv", "Start,End,Code\n0,1,A\n");
    short_.write(dir / "short.zip");

    // This failure must leave the game without videos, or the good archive further down would be
    // refused for a game that isn't empty.
    const auto mismatch = AnalysisImport::run(dir / "short.zip", *db, gameId, options());
    EXPECT_EQ(mismatch.error(), AnalysisImportError::perClipCountMismatch(1, 2));
    EXPECT_TRUE(scratchIsEmpty());
    // A failure to prepare comes through run with the same kind.
    EXPECT_EQ(AnalysisImport::run(dir / "missing.csv", *db, gameId, options()).error().kind,
              AnalysisImport::prepare(dir / "missing.csv").error().kind);

    const auto summary = AnalysisImport::run(dir / "pair.zip", *db, gameId, options());
    ASSERT_TRUE(summary) << summary.error().message("en");
    EXPECT_EQ(summary->videosImported, 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tags WHERE (tag_category, start_timestamp_ms, end_timestamp_ms) IN "
                    "(VALUES ('A', 0, 10000), ('B', 10000, 30000))"),
              2);
    EXPECT_TRUE(scratchIsEmpty());
}

TEST_F(AnalysisImportTest, PerClipImportsCheckTheGameTheCountsAndTheMedia) {
    // A plain folder goes through the same steps as an archive, without unpacking.
    fs::create_directories(dir / "folder/clips");
    for (const char* clip : {"clip1.mp4", "clip2.mp4", "clip10.mp4"}) std::ofstream(dir / "folder/clips" / clip) << "x";
    std::ofstream(dir / "folder/game.csv") << "Start,Code\n1,A\n2,B\n";
    auto prepared = AnalysisImport::prepare(dir / "folder");
    ASSERT_TRUE(prepared);
    // Two rows against three clips. A refused commit leaves the prepared import usable, and it is
    // tried again just below.
    EXPECT_EQ((*prepared)->commit(*db, gameId, options()).error(), AnalysisImportError::perClipCountMismatch(2, 3));
    auto noDestination = options();
    noDestination.videosDirectory.reset();
    // The counts still don't match here, so the missing destination must be checked before them.
    EXPECT_EQ((*prepared)->commit(*db, gameId, noDestination).error(), AnalysisImportError::perClipNoDestination(3));
    durations.erase("clip2.mp4");
    // Three rows now match the three clips, which lets the commit get as far as reading the media.
    // It is prepared afresh so that the new rows are read.
    std::ofstream(dir / "folder/game.csv") << "Start,Code\n1,A\n2,B\n3,C\n";
    auto unreadable = AnalysisImport::prepare(dir / "folder");
    EXPECT_EQ((*unreadable)->commit(*db, gameId, options()).error(), AnalysisImportError::perClipUnreadableMedia({"clip2.mp4"}));
    ASSERT_TRUE(db->saveVideo(gameId, "videos/x.mp4", "Main", 1000, 30, 1, 1, "h264", std::nullopt, std::nullopt));
    // clip2.mp4 is still unreadable, yet the game's existing video is what gets reported: the game
    // is checked before the media.
    EXPECT_EQ((*unreadable)->commit(*db, gameId, options()).error(), AnalysisImportError::perClipNeedsEmptyGame(3, 1));
    // None of the refusals above may have written a moment.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tags"), 0);
}

TEST_F(AnalysisImportTest, RefusedArchivesLeaveNoScratchFolder) {
    test::ZipWriter escaping;
    // The name climbs out of the folder being unpacked into, and the whole archive is refused for
    // it.
    escaping.add("../evil.csv", "Start,Code\n1,A\n");
    escaping.write(dir / "evil.zip");
    EXPECT_EQ(AnalysisImport::prepare(dir / "evil.zip").error().kind, Kind::parsingFailed);
    test::ZipWriter noData;
    noData.add("clip.mp4", "x");
    noData.write(dir / "nodata.zip");
    // A video with no data file beside it gives no events.
    EXPECT_EQ(AnalysisImport::prepare(dir / "nodata.zip").error().kind, Kind::noEventsFound);
    EXPECT_TRUE(scratchIsEmpty());
    EXPECT_FALSE(fs::exists(dir / "evil.csv"));
}

TEST_F(AnalysisImportTest, AnArchiveUnpackingFarBeyondItsSizeIsRefusedBeforeItFillsTheDisk) {
    test::ZipWriter zip;
    // 96 MiB of zeros shrink to almost nothing, which makes the unpacked size more than 500 times
    // the archive's.
    zip.add("game.csv", "Start,Code\n1,A\n").add("padding.bin", std::string(96 << 20, '\0'));
    zip.write(dir / "bomb.zip");
    // Checks the premise: were the padding stored at full size, the test would prove nothing about
    // the ratio.
    ASSERT_LT(fs::file_size(dir / "bomb.zip"), 200'000u);
    const auto refused = AnalysisImport::prepare(dir / "bomb.zip");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, Kind::parsingFailed);
    // Several faults share the kind parsingFailed, so the wording shows that the size was the
    // reason.
    EXPECT_NE(refused.error().message("en").find("more than this import accepts"), std::string::npos)
        << refused.error().message("en");
    EXPECT_TRUE(scratchIsEmpty());
}

// Runs `work` in a child process that signals through a pipe when it reaches the chosen point
// (`reached`, called by the work) and is killed there. False when the child ended first.
template <typename Work>
bool killedAtTheChosenPoint(Work work) {
    // Index 0 is the reading end, kept by the parent; index 1 is the writing end, kept by the
    // child.
    int signal[2];
    if (::pipe(signal) != 0) return false;
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        ::close(signal[0]);
        // After writing its byte the child sleeps until killed, so no destructor gets to clean up.
        // If the work returns instead, _exit ends the child without running the rest of the test
        // program a second time.
        work([&] {
            const char reached = 'k';
            (void)!::write(signal[1], &reached, 1);
            ::pause();
        });
        ::_exit(0);
    }
    ::close(signal[1]);
    // The parent has just closed its own writing end. If the child ends without writing, the read
    // therefore returns 0 instead of waiting for ever.
    char reached = 0;
    const bool atThePoint = ::read(signal[0], &reached, 1) == 1;
    ::kill(child, SIGKILL);
    // Waiting for the child also reaps it, and guarantees it is gone before the caller looks at
    // the files it left.
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(signal[0]);
    return atThePoint && WIFSIGNALED(status);
}

TEST_F(AnalysisImportTest, AnUnpackedArchiveLeftByAKilledImportIsSweptByTheNext) {
    test::ZipWriter zip;
    zip.add("game.csv", "Start,Code\n1,A\n");
    zip.write(dir / "game.zip");
    ASSERT_TRUE(killedAtTheChosenPoint([&](auto reached) {
        // Still alive when reached() is called, so its unpacked folder stays on disk. If preparing
        // fails, reached() is never called and the assertion around this fails.
        auto prepared = AnalysisImport::prepare(dir / "game.zip");
        if (prepared) reached();
    }));
    ASSERT_FALSE(scratchIsEmpty()) << "the killed import's archive stays until the next one";
    // The sweep may take folders left by imports, but not one it didn't make.
    fs::create_directories(scratch / "unrelated");

    auto prepared = AnalysisImport::prepare(dir / "game.zip");
    ASSERT_TRUE(prepared);
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(scratch)) left.push_back(entry.path().filename());
    ASSERT_EQ(left.size(), 2u); // this import's own folder and the unrelated one
    (*prepared)->discard();
    EXPECT_TRUE(fs::exists(scratch / "unrelated"));
    // Removed by hand, so that the check below speaks for the import's own folder.
    fs::remove(scratch / "unrelated");
    EXPECT_TRUE(scratchIsEmpty());
}

TEST_F(AnalysisImportTest, AVideoStandsUnderItsNameOnlyWithTheRowThatNamesIt) {
    fs::create_directories(dir / "folder/clips");
    // Each file holds its own name as content.
    for (const char* clip : {"clip1.mp4", "clip2.mp4", "clip10.mp4"}) std::ofstream(dir / "folder/clips" / clip) << clip;
    std::ofstream(dir / "folder/game.csv") << "Start,Code\n1,A\n2,B\n3,C\n";
    const auto videos = bundle / "videos";
    // Killed while copying the second clip: the first is copied whole.
    ASSERT_TRUE(killedAtTheChosenPoint([&](auto reached) {
        // Set in the child alone: after the fork the parent keeps the fixture's hook. The hook is
        // asked for each clip, so the second call comes once the first clip has been copied.
        AnalysisImport::mediaFacts = [&, seen = 0](const fs::path&) mutable -> std::optional<ImportMediaFacts> {
            if (++seen == 2) reached();
            return ImportMediaFacts{1000, 640, 360, 25.0};
        };
        (void)AnalysisImport::copyVideos({dir / "folder/clips/clip1.mp4", dir / "folder/clips/clip2.mp4"}, {}, true,
                                         gameId, videos);
    }));
    // Counts regular files, so the incoming folder inside videos doesn't show up. A folder that
    // doesn't exist gives an empty set.
    const auto filesIn = [](const fs::path& folder) {
        std::set<std::string> names;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file()) names.insert(it->path().filename().string());
        return names;
    };
    // Even the clip that was copied whole must not stand in the videos folder yet, because no row
    // names it.
    EXPECT_TRUE(filesIn(videos).empty());

    // What the next import finds in the incoming folder: a file whose row was written before the
    // kill goes into place; the rest (the killed copy, an orphan) goes.
    EXPECT_FALSE(filesIn(videos / "incoming").empty());
    std::ofstream(videos / "incoming" / "named.mp4") << "named";
    std::ofstream(videos / "incoming" / "orphan.mp4") << "half";
    // The row names videos/named.mp4, the file's final place, while the file itself still lies in
    // incoming. No row names orphan.mp4.
    ASSERT_TRUE(db->saveVideo(gameId, "videos/named.mp4", "Main", 1000, 30, 1, 1, "h264", std::nullopt, std::nullopt));
    AnalysisImport::settleIncoming(*db, videos);
    EXPECT_EQ(filesIn(videos), std::set<std::string>{"named.mp4"});
    EXPECT_TRUE(filesIn(videos / "incoming").empty());
    // A per-clip import needs a game without videos, and the file goes too so that the comparison
    // of names below is exact.
    execute("DELETE FROM videos");
    fs::remove(videos / "named.mp4");

    auto again = AnalysisImport::prepare(dir / "folder");
    ASSERT_TRUE(again);
    const auto summary = (*again)->commit(*db, gameId, options());
    ASSERT_TRUE(summary) << summary.error().message("en");
    // The killed attempt neither blocks this import nor leaves extra files among its three.
    EXPECT_EQ(filesIn(videos), (std::set<std::string>{gameId + "-clip1.mp4", gameId + "-clip2.mp4", gameId + "-clip10.mp4"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM videos"), 3);
    EXPECT_TRUE(filesIn(videos / "incoming").empty());
}

TEST_F(AnalysisImportTest, AFileOutsideTheFootageAsksForASyncPointThenUsesTheAnswer) {
    // Ten minutes of footage, while the moments start at 60 and 65 minutes, beyond its end.
    ASSERT_TRUE(db->saveVideo(gameId, "videos/g.mp4", "Main", 600000, 30, 1, 1, "h264", std::nullopt, std::nullopt));
    std::ofstream(dir / "late.csv") << "Start,Code\n3600,A\n3900,B\n";
    auto prepared = AnalysisImport::prepare(dir / "late.csv");
    ASSERT_TRUE(prepared);
    const auto asked = (*prepared)->commit(*db, gameId, options());
    ASSERT_EQ(asked.error().kind, Kind::needsSyncPoint);
    // The last two numbers bound the shift. At 3300001 the later moment lands at 599999, just
    // inside the 600000 of footage; at 3600000 the earlier one lands at 0.
    EXPECT_EQ(asked.error().question, (SyncPointQuestion{3600000, 3300001, 3600000}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tags"), 0);
    auto answered = options();
    // 4:00 says where the first moment belongs in the video: 3600000 - 240000 = 3360000, which
    // lies within the bounds.
    answered.syncShiftMs = *shiftForAnswer(asked.error().question, "4:00");
    // The same prepared import is committed again; asking the question wrote nothing and didn't
    // use it up.
    const auto summary = (*prepared)->commit(*db, gameId, answered);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->shiftedByMs, 3360000);
    EXPECT_EQ(summary->videosImported, 0);
    // The first moment now starts at the answered 4:00; the second follows 300000 later, at
    // 540000.
    EXPECT_EQ(count("SELECT MIN(start_timestamp_ms) FROM tags"), 240000);
}

} // namespace
} // namespace vantorel
