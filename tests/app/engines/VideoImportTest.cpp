/*
 * Takes videos through a real ProjectManager, from the user's files to rows in the database, and
 * checks both the disk and the rows afterwards. Staging puts files under the bundle's incoming
 * folder; recording then moves them to their bundle places and writes a row for each. importVideos
 * does both in one call, after checking the new files against the game and waiting for that game's
 * turn. Results arrive through callbacks, so the tests park them in optionals and run the event
 * loop until these are filled. After a failure or refusal the incoming folder must be gone and the
 * user's files must still be where they were.
 */
#include <gmock/gmock.h>

#include "VideoImportFixture.h"
#include "../project/ProjectTestSupport.h"
#include "project/VideoStaging.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::CapturedLog;
using test::VideoImportFixture;

using VideoImport = VideoImportFixture;

// A 40-minute picture at one frame per second: long, but small and quick to make.
fs::path TestMedia40() {
    // 2400 seconds come out as the 2400000ms that the refusal in the angle test is expected to
    // log, so a change of length here has to be made there too.
    return test::TestMedia::make("import-forty-minutes.mp4",
                                 "-f lavfi -i color=c=gray:size=32x18:rate=1:duration=2400 -c:v libx264 -g 600");
}

// Turns the manager's callback into a return value by running the event loop until the result is
// in. With `reusingIn` set to a game, a file that game already holds may be used where it lies;
// without it each file is staged afresh.
ProjectManager::StageResult stage(VideoImportFixture& f, std::vector<fs::path> files, VideoImportMode mode,
                                  std::optional<std::string> reusingIn = std::nullopt,
                                  std::vector<int>* progress = nullptr) {
    std::optional<ProjectManager::StageResult> result;
    // The callbacks write to locals of this function by reference, so it has to wait for the
    // answer before it returns.
    f.manager.stageVideos(files, f.bundle, mode, reusingIn, [&](int n) { if (progress) progress->push_back(n); },
                          [&](ProjectManager::StageResult r) { result = std::move(r); });
    EXPECT_TRUE(VideoImportFixture::waitUntil([&] { return result.has_value(); }));
    // A timeout becomes an ordinary import error, so callers can look at the result without first
    // asking whether there is one.
    return result.value_or(std::unexpected(ProjectError::videoImportFailed("timed out")));
}

TEST_F(VideoImport, StagesIntoIncomingThenRecordsRowsAtTheirBundlePlaces) {
    const auto a = userFile(clip(2.5), "A.mp4"), b = userFile(clip(4), "B.MOV");
    std::vector<int> progress;
    std::vector<size_t> jobsSeen;
    // Each signal notes how many jobs are listed at that moment: the first has to find the new
    // job, and by the time the result is in the list is empty again.
    QObject::connect(&manager, &ProjectManager::videoImportsChanged, [&] { jobsSeen.push_back(manager.videoImports.size()); });
    const auto staged = stage(*this, {a, b}, VideoImportMode::copy, std::nullopt, &progress);
    ASSERT_TRUE(staged.has_value()) << staged.error().what();
    // The progress callback gets a running count of files, so two files give 1 and then 2.
    EXPECT_THAT(progress, ::testing::ElementsAre(1, 2));
    EXPECT_EQ(jobsSeen.front(), 1u);
    EXPECT_TRUE(manager.videoImports.empty());
    ASSERT_EQ(staged->size(), 2u);
    const StagedVideo& first = (*staged)[0];
    // Two parents up, because a staged file lies in a folder of its own below incoming; that keeps
    // files of the same name apart.
    EXPECT_EQ(first.file.parent_path().parent_path(), bundle.videosPath / "incoming");
    EXPECT_EQ(first.file.extension(), ".mp4");
    // The extension keeps the user's spelling; it is not turned into lower case.
    EXPECT_EQ((*staged)[1].file.extension(), ".MOV");
    // The lengths and sizes come from the made clip: 2.5 seconds are 2500 ms, at 64 pixels wide
    // and 2 frames a second.
    EXPECT_EQ(first.durationMs, 2500);
    EXPECT_EQ(first.width, 64);
    EXPECT_DOUBLE_EQ(first.frameRate, 2);
    ASSERT_TRUE(first.thumbnailPath.has_value());
    // The thumbnail's path is relative to the bundle, as a row's file path is, so it has to be
    // joined to the bundle path before use.
    EXPECT_TRUE(fs::exists(bundle.bundlePath / *first.thumbnailPath));
    EXPECT_TRUE(first.thumbnailPath->ends_with("_thumb.jpg"));
    EXPECT_TRUE(fs::exists(a)); // copy mode leaves the user's file

    const std::string game = gameId();
    const auto ids = manager.recordStagedVideos(*staged, game, bundle, *database, std::nullopt);
    ASSERT_TRUE(ids.has_value());
    ASSERT_EQ(ids->size(), 2u);
    const auto rows = database->getVideosForGame(game).value();
    ASSERT_EQ(rows.size(), 2u);
    // The game's id goes before the user's file name, and the path is stored relative to the
    // bundle.
    EXPECT_EQ(rows[0].filePath, "videos/" + game + "-A.mp4");
    // No angle was named on the way here, so the row falls back to baseline.
    EXPECT_EQ(rows[0].cameraAngle, "baseline");
    EXPECT_TRUE(fs::exists(bundle.bundlePath / rows[0].filePath));
    EXPECT_FALSE(fs::exists(bundle.videosPath / "incoming"));
}

TEST_F(VideoImport, AFailedFilePutsBackWhatWasStagedInBothModes) {
    // Both rounds share one fixture: userFile overwrites its copies, and the second round also
    // needs the first to have left nothing in incoming.
    for (const auto mode : {VideoImportMode::copy, VideoImportMode::move}) {
        CapturedLog log;
        const auto a = userFile(clip(2.5), "First.mp4"), c = userFile(clip(4), "Third.mp4");
        // The missing file stands in the middle, so one file is already staged when the failure
        // comes and one has not been reached.
        const auto staged = stage(*this, {a, root / "User" / "missing.mp4", c}, mode);
        ASSERT_FALSE(staged.has_value());
        EXPECT_EQ(staged.error().kind(), ProjectError::Kind::videoImportFailed);
        int failures = 0;
        // Each match adds one. Exactly one line shows that the failure is logged once and that the
        // third file was not tried and failed as well.
        for (const auto& e : log.events) failures += e.message.starts_with("Failed to import video: ");
        EXPECT_EQ(failures, 1);
        EXPECT_TRUE(fs::exists(a)) << "the moved file went back";
        EXPECT_TRUE(fs::exists(c)) << "files after the failure are untouched";
        EXPECT_FALSE(fs::exists(bundle.videosPath / "incoming"));
        EXPECT_TRUE(manager.videoImports.empty());
    }
}

TEST_F(VideoImport, AFileThatHoldsNoVideoIsRefusedByNameBeforeAnythingIsStaged) {
    const auto a = userFile(clip(2.5), "First.mp4");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // staging reads the file.
    std::ofstream(root / "User" / "Notes.mp4") << "a text file with a video's name\n";
    const auto staged = stage(*this, {a, root / "User" / "Notes.mp4"}, VideoImportMode::copy);
    ASSERT_FALSE(staged.has_value());
    EXPECT_NE(staged.error().message("en").find("“Notes.mp4” is not a video that can be played"), std::string::npos)
        << staged.error().message("en");
    EXPECT_FALSE(fs::exists(bundle.videosPath / "incoming")) << "the first file's copy went too";
    EXPECT_TRUE(manager.videoImports.empty());
}

// What is stored of a video is what the probe found: the size as shown (a portrait clip stands
// upright) and the picture's codec.
TEST_F(VideoImport, StagedVideosTakeTheSizeAsShownAndTheCodecFound) {
    // Both cases are made from this one 64 by 36 clip. The first only adds a quarter turn to the
    // stream's metadata, so 64 by 36 has to be stored as 36 by 64; the second encodes the picture
    // again and keeps the size.
    const auto base = clip(2.5);
    struct Case {
        std::string name;
        std::string arguments;
        int width, height;
        std::string codec;
    } cases[] = {
        {"import-portrait.mp4", "-i '" + base.string() + "' -c copy -metadata:s:v:0 rotate=90", 36, 64, "h264"},
        {"import-mjpeg.avi", "-i '" + base.string() + "' -c:v mjpeg -q:v 5", 64, 36, "mjpeg"},
    };
    for (const auto& c : cases) {
        const auto staged = stage(*this, {userFile(test::TestMedia::make(c.name, c.arguments), c.name)}, VideoImportMode::copy);
        ASSERT_TRUE(staged.has_value()) << c.name;
        EXPECT_EQ((*staged)[0].width, c.width) << c.name;
        EXPECT_EQ((*staged)[0].height, c.height) << c.name;
        EXPECT_EQ((*staged)[0].codec, c.codec) << c.name;
        // These files never become rows, so they are discarded here instead of staying in incoming
        // for the next case.
        VideoStaging::discard(*staged, {});
    }
}

TEST_F(VideoImport, NamesAreNeverReusedForDifferentContent) {
    const std::string game = gameId();
    // The game is passed as the place to look for reuse, though it has no videos yet, so this file
    // is staged and recorded in the usual way.
    const auto first = stage(*this, {userFile(clip(2.5), "Cam.mp4")}, VideoImportMode::copy, game);
    ASSERT_TRUE(manager.recordStagedVideos(first.value(), game, bundle, *database, std::nullopt).has_value());

    // The same file again is used where it lies; another camera's file of that name gets its own.
    const auto same = stage(*this, {root / "User" / "Cam.mp4"}, VideoImportMode::copy, game);
    // No staging folder means that nothing was copied: the entry points at the file already in the
    // bundle.
    EXPECT_FALSE(same.value()[0].stagingFolder.has_value());
    fs::create_directories(root / "Other");
    // Same name, but a red clip of 4 seconds instead of a blue one of 2.5, so only the content
    // tells the two apart.
    fs::copy_file(clip(4, "b"), root / "Other" / "Cam.mp4");
    const auto other = stage(*this, {root / "Other" / "Cam.mp4"}, VideoImportMode::copy, game);
    EXPECT_TRUE(other.value()[0].stagingFolder.has_value());
    // The number goes between the name and the extension, which leaves the extension usable.
    EXPECT_EQ(other.value()[0].fileName, "Cam 2.mp4");
    ASSERT_TRUE(manager.recordStagedVideos(other.value(), game, bundle, *database, std::nullopt).has_value());

    // Two files of one name recorded without reuse (a new analysis) both keep their content.
    const auto twins = stage(*this, {root / "User" / "Cam.mp4", root / "Other" / "Cam.mp4"}, VideoImportMode::copy);
    const auto ids = manager.recordStagedVideos(twins.value(), game, bundle, *database, std::nullopt);
    ASSERT_EQ(ids.value().size(), 2u);
    std::set<std::string> paths;
    const auto rows = database->getVideosForGame(game).value();
    for (const auto& row : rows) {
        paths.insert(row.filePath);
        EXPECT_TRUE(fs::exists(bundle.bundlePath / row.filePath));
    }
    // One path from the first import, one from the other camera and two from the twins make four.
    // The set drops duplicates, so four also means that no two rows share a file. The reused file
    // was never recorded and adds none.
    EXPECT_EQ(paths.size(), 4u);
}

TEST_F(VideoImport, AMissingThumbnailNeverFailsAndIsNeverRecorded) {
    // A file with sound only is accepted, since it has a length, but there is no picture to take a
    // thumbnail from.
    const auto sound = test::TestMedia::make("import-sound.m4a", "-f lavfi -i sine=duration=2 -c:a aac");
    const auto staged = stage(*this, {userFile(sound, "Voice.m4a")}, VideoImportMode::copy);
    ASSERT_TRUE(staged.has_value());
    EXPECT_FALSE((*staged)[0].thumbnailPath.has_value());
    EXPECT_GT((*staged)[0].durationMs, 0);
    const std::string game = gameId();
    ASSERT_TRUE(manager.recordStagedVideos(*staged, game, bundle, *database, std::nullopt).has_value());
    // Recording must leave the analysis without a thumbnail and not store an empty path or one
    // that leads nowhere.
    EXPECT_FALSE(database->getProjectThumbnailPath(bundle.projectId).has_value());
}

TEST_F(VideoImport, AngleImportsAreCheckedAgainstTheGameAndRunOneTurnAtATime) {
    CapturedLog log;
    const std::string game = gameId();
    // No file lies at this path: the check compares with the length stored in the row, here one
    // hour.
    ASSERT_TRUE(database->saveVideo(game, "videos/x.mp4", "baseline", 3'600'000, 30, 64, 36, "h264", std::nullopt,
                                    std::nullopt).has_value());
    const auto forty = TestMedia40();
    std::optional<ProjectManager::ImportResult> refused;
    manager.importVideos({userFile(forty, "Forty.mp4")}, game, bundle, *database, VideoImportMode::copy,
                         std::nullopt, [&](ProjectManager::ImportResult r) { refused = std::move(r); });
    ASSERT_TRUE(waitUntil([&] { return refused.has_value(); }));
    ASSERT_FALSE(refused->has_value());
    EXPECT_EQ(refused->error().kind(), ProjectError::Kind::notOneGame);
    // The log gives the shortest and the longest angle, counting the game's existing row along
    // with the new file.
    EXPECT_TRUE(log.has("importVideos: refused 1 file(s) into game " + game +
                        " \u2014 angles 2400000ms to 3600000ms"));
    EXPECT_FALSE(fs::exists(bundle.videosPath / "incoming"));
    EXPECT_TRUE(manager.importTurns.empty());

    // Merged footage skips the check; two imports into one game take turns in arrival order.
    const std::string merged = gameId("Merged");
    std::vector<std::string> order;
    std::optional<ProjectManager::ImportResult> one, two;
    // The number in place of nullopt marks merged footage. Here 2.5 seconds and 40 minutes go into
    // one game, which as angles would be refused.
    manager.importVideos({userFile(clip(2.5), "P1.mp4")}, merged, bundle, *database, VideoImportMode::copy, 0,
                         [&](auto r) { order.push_back("one"); one = std::move(r); });
    manager.importVideos({userFile(forty, "P2.mp4")}, merged, bundle, *database, VideoImportMode::copy, 1,
                         [&](auto r) { order.push_back("two"); two = std::move(r); });
    // Read before the event loop runs again: two imports were asked for but the entry holds one,
    // so the import that has the turn is not counted.
    EXPECT_EQ(manager.importTurns.at(bundle.projectId + "/" + merged).size(), 1u);
    ASSERT_TRUE(waitUntil([&] { return one && two; }));
    EXPECT_THAT(order, ::testing::ElementsAre("one", "two"));
    EXPECT_EQ(database->getVideosForGame(merged).value().size(), 2u);
    // A game's entry is removed once its last import is done, so the map does not keep empty
    // entries.
    EXPECT_TRUE(manager.importTurns.empty());
}

TEST_F(VideoImport, AnAnalysisClosedDuringTheCopyGetsNoRowAndKeepsNoStagedFile) {
    const std::string game = gameId();
    auto window = std::make_unique<ProjectContext>(ProjectContext::lobbyId, "", std::make_unique<test::FakeNavigation>());
    window->adopt(bundle.projectId, bundle.databasePath.string(), bundle);
    DatabaseManager& closing = window->database();
    // The window must have a database object of its own, because the test destroys that one while
    // the fixture's lives on.
    ASSERT_NE(&closing, database.get());

    // The window goes while the first file is being copied; a second import waits for the turn.
    QObject gate;
    // The connection is tied to `gate`, which is declared after `window` and so goes first; the
    // handler cannot run once `window` is out of scope.
    QObject::connect(&manager, &ProjectManager::videoImportsChanged, &gate, [&] {
        // The signal also comes when the list becomes empty, so the window goes only while a job
        // is listed. The later import raises the signal too and finds `window` already null.
        if (window && !manager.videoImports.empty()) window.reset();
    });
    std::optional<ProjectManager::ImportResult> first, second;
    manager.importVideos({userFile(clip(2.5), "First.mp4")}, game, bundle, closing, VideoImportMode::copy,
                         std::nullopt, [&](auto r) { first = std::move(r); });
    manager.importVideos({userFile(clip(4), "Second.mp4")}, game, bundle, closing, VideoImportMode::copy,
                         std::nullopt, [&](auto r) { second = std::move(r); });
    ASSERT_TRUE(waitUntil([&] { return first && second; }));
    EXPECT_EQ(window, nullptr);
    // The second import had only been waiting, yet it has to end with the same error as the first
    // and not stay unanswered.
    for (const auto* result : {&*first, &*second}) {
        ASSERT_FALSE(result->has_value());
        EXPECT_EQ(result->error().kind(), ProjectError::Kind::analysisClosed);
    }
    // The window's lease closed the file's connection; the analysis opens again as after a restart.
    DatabaseManager::queue().sync([] {});
    auto reopened = DatabaseManager::leasing(bundle.databasePath.string());
    ASSERT_TRUE(reopened.has_value()) << reopened.error().message();
    database = std::make_unique<DatabaseManager>(std::move(*reopened));
    const auto left = database->getVideosForGame(game);
    ASSERT_TRUE(left.has_value()) << left.error().message();
    EXPECT_TRUE(left->empty());
    EXPECT_FALSE(fs::exists(bundle.videosPath / "incoming"));
    EXPECT_TRUE(fs::exists(root / "User" / "First.mp4"));
    EXPECT_TRUE(manager.importTurns.empty());

    // The turn went on: the next import into that game runs.
    std::optional<ProjectManager::ImportResult> next;
    manager.importVideos({userFile(clip(2.5), "Next.mp4")}, game, bundle, *database, VideoImportMode::copy,
                         std::nullopt, [&](auto r) { next = std::move(r); });
    ASSERT_TRUE(waitUntil([&] { return next.has_value(); }));
    ASSERT_TRUE(next->has_value()) << next->error().what();
    const auto read = database->getVideosForGame(game);
    ASSERT_TRUE(read.has_value()) << read.error().message();
    const auto& rows = *read;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].filePath, "videos/" + game + "-Next.mp4");
    std::vector<fs::path> videos;
    for (const auto& entry : fs::recursive_directory_iterator(bundle.videosPath)) videos.push_back(entry.path());
    // The recursive walk lists folders as well as files, so a single entry proves that neither a
    // staged file nor an empty staging folder is left.
    EXPECT_EQ(videos, std::vector<fs::path>{bundle.bundlePath / rows[0].filePath});
}

} // namespace
} // namespace vantorel
