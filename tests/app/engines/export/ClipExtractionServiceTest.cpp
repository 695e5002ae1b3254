/*
 * Drives clip extraction with real footage, a real database and a bundle on disk. A request names
 * a clip and a playlist; the service cuts the footage or takes over an existing copy, puts the
 * file into the playlist's folder in the bundle and stores its relative path in the playlist's
 * entry. Work runs in the background behind a shared lane, so tests wait for the active count or
 * the finished signal. The static helpers that resolve and copy stored paths are tested for where
 * they may read and write. Work that uses a database has to be released before that database goes.
 */
#include <fstream>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "ExtractionMedia.h"
#include "app/engines/VideoImportFixture.h"
#include "database/PlaylistClipOverrideStore.h"
#include "engines/export/ClipExtractionService.h"
#include "engines/export/ClipFootage.h"
#include "engines/playback/ConcurrencyLane.h"
#include "movie/MediaProbe.h"
#include "services/AppContainer.h"

using namespace vantorel;
namespace fs = std::filesystem;

namespace {

// A real analysis with one game whose video lies in the bundle, and a service of the test's own
// so that what it settled starts empty.
struct ClipExtraction : test::VideoImportFixture {
    std::unique_ptr<ClipExtractionService> service;
    std::string game;
    // Counts finished signals, including those of cancelled work, which has already left the
    // active count by then.
    int finished = 0;

    void SetUp() override {
        VideoImportFixture::SetUp();
        service = std::make_unique<ClipExtractionService>();
        // The handler captures the fixture, which is fine because TearDown destroys the service,
        // and the connection with it, first.
        QObject::connect(service.get(), &ClipExtractionService::extractionFinished, [this] { ++finished; });
        game = gameId();
        fs::copy_file(test::twoSecondFootage(), bundle.videosPath / "V1-game.mp4");
        ASSERT_TRUE(database->saveVideo(game, "videos/V1-game.mp4", "Main", 2000, 10, 160, 90, "h264", std::nullopt,
                                        std::nullopt));
    }
    void TearDown() override {
        // The service goes before the base fixture, because its work uses the database and the
        // bundle that the fixture takes down.
        service.reset();
        VideoImportFixture::TearDown();
    }

    // Passes a plain pointer, so the database has to outlive the work or be released from the
    // service first.
    ProjectSource source() { return {database.get(), bundle, std::nullopt}; }
    Clip clip(int64_t startMs, int64_t endMs, const std::string& onGame = "") {
        return database->createClip(onGame.empty() ? game : onGame, startMs, endMs, "Clip", "", {}).value();
    }
    std::string playlist(const std::vector<std::string>& clipIds) {
        return database
            ->createPlaylist(bundle.projectId, "List", PlaylistPurpose::teaching, PlaylistType::standalone,
                             std::nullopt, std::nullopt, clipIds)
            .value()
            .id;
    }
    // Gives nullopt when the playlist has stored no override for the clip; being a member of the
    // playlist is not enough to have an entry.
    std::optional<PlaylistClipOverride> entry(const std::string& playlistId, const std::string& clipId) {
        for (auto& e : database->getPlaylistClipOverrides(playlistId))
            if (e.clipId == clipId) return e;
        return std::nullopt;
    }
    // Reads the entry anew for each request, so a repeated request carries the path that the first
    // one stored.
    void request(const Clip& c, const std::string& playlistId) {
        service->requestExtraction(c, entry(playlistId, c.id), playlistId, bundle.projectId, source());
    }
    // Waits for the active count, which drops at once on cancel or release. Tests of those two
    // count finished signals instead.
    bool settle() { return waitUntil([this] { return service->activeCount() == 0; }); }
    std::string copyPath(const std::string& playlistId, const std::string& clipId) {
        return "embedded_clips/" + playlistId + "/" + clipId + ".mov";
    }
};

} // namespace

TEST_F(ClipExtraction, CutsEachPlaylistsCopyOnceAndStoresItInTheEntry) {
    const Clip c = clip(500, 1500);
    const std::string first = playlist({c.id});
    const std::string second = playlist({c.id});
    // The same clip and playlist asked for twice is one piece of work, while a second playlist
    // gets its own.
    request(c, first);
    request(c, first);
    EXPECT_EQ(service->activeCount(), 1u);
    request(c, second);
    EXPECT_EQ(service->activeCount(), 2u);
    ASSERT_TRUE(settle());

    for (const auto& p : {first, second}) {
        const std::string path = copyPath(p, c.id);
        EXPECT_EQ(entry(p, c.id)->embeddedMediaPath, path);
        ASSERT_TRUE(mediaHasVideo(bundle.bundlePath / path));
        // From 500 to 1500 ms is one second; the tolerance leaves room for a cut that is about a
        // tenth of a second off.
        EXPECT_NEAR(probeMedia(bundle.bundlePath / path)->durationSeconds, 1.0, 0.11);
        EXPECT_EQ(service->settled().at(ClipExtractionService::extractionKey(p, c.id)),
                  ClipExtractionService::Settled::verified(path));
    }
    EXPECT_TRUE(service->extractionErrors().empty());
    EXPECT_TRUE(service->extractionProgress().empty());

    // Verified and still there: nothing to do. An entry that points elsewhere is extracted again.
    request(c, first);
    EXPECT_EQ(service->activeCount(), 0u);
    // Changed in memory only: the entry handed over no longer matches the path that the service
    // verified, so the earlier outcome does not count.
    auto moved = entry(first, c.id);
    moved->embeddedMediaPath = "embedded_clips/elsewhere.mov";
    service->requestExtraction(c, moved, first, bundle.projectId, source());
    EXPECT_EQ(service->activeCount(), 1u);
    ASSERT_TRUE(settle());
}

TEST_F(ClipExtraction, AClipThatCannotBeCutIsGivenUpAndAMissingVideoIsTriedAgain) {
    const std::string otherGame = gameId("No video");
    struct Case {
        Clip clip;
        std::string message;
        bool givenUp;
    };
    // The footage is two seconds long, so a clip starting at 2000 ms lies beyond it, and one from
    // 700 to 700 has no length. Trying these again could not help. The third game has no video
    // yet, and one may still be added, so that clip stays open for another attempt.
    const Case cases[] = {
        {clip(2000, 2500), "The clip's time is not in its game's footage.", true},
        {clip(700, 700), "This clip has no duration, so there is nothing to extract.", true},
        {clip(0, 500, otherGame), "Source video not found for game", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const std::string p = playlist({c.clip.id});
        request(c.clip, p);
        ASSERT_TRUE(settle());
        EXPECT_EQ(service->extractionErrors().at(c.clip.id), c.message);
        // A failure leaves neither an entry nor a file behind, so nothing points to a copy that
        // does not exist.
        EXPECT_FALSE(entry(p, c.clip.id).has_value());
        EXPECT_FALSE(fs::exists(bundle.bundlePath / copyPath(p, c.clip.id)));
        request(c.clip, p);
        // This is the difference between the two kinds of failure: a clip that was given up starts
        // no work on the second request, the other one does.
        EXPECT_EQ(service->activeCount(), c.givenUp ? 0u : 1u);
        ASSERT_TRUE(settle());
    }
}

TEST_F(ClipExtraction, ACopyStoredOutsideTheBundleMovesIntoIt) {
    const Clip c = clip(0, 1000);
    const PlaylistClipOverrideStore store{database.get()};
    // One in the application's own folder, where older versions kept them, is moved; one
    // anywhere else is the user's file, copied and kept.
    const auto dataFolder = AppContainer::applicationSupportDirectory();
    ASSERT_TRUE(dataFolder);
    fs::create_directories(*dataFolder / "EmbeddedClips");
    const fs::path ours = *dataFolder / "EmbeddedClips" / "old-copy.mov";
    // The data folder is not part of the test's own root, so a copy left by an earlier run may
    // still be there and is overwritten.
    fs::copy_file(test::twoSecondFootage(), ours, fs::copy_options::overwrite_existing);
    const fs::path theirs = userFile(test::twoSecondFootage(), "old-copy.mp4");
    // The second value says whether the original file must still exist afterwards.
    for (const auto& [legacy, kept] : {std::pair{ours, false}, std::pair{theirs, true}}) {
        SCOPED_TRACE(legacy.string());
        const std::string p = playlist({c.id});
        ASSERT_TRUE(store.set(PlaylistClipOverrideField::embeddedMediaPath(legacy.string()), p, c.id, {c.id}));
        request(c, p);
        ASSERT_TRUE(settle());
        EXPECT_EQ(entry(p, c.id)->embeddedMediaPath, copyPath(p, c.id));
        EXPECT_TRUE(mediaHasVideo(bundle.bundlePath / copyPath(p, c.id)));
        EXPECT_EQ(fs::exists(legacy), kept);
    }
    // Taking over an existing copy is not recorded as a settled extraction, although the entries
    // now point into the bundle.
    EXPECT_TRUE(service->settled().empty());

    // A stored path naming something that is no video is never deleted; the clip is cut instead.
    const fs::path notAVideo = root / "User" / "notes.txt";
    std::ofstream(notAVideo) << "keep me";
    const std::string q = playlist({c.id});
    ASSERT_TRUE(store.set(PlaylistClipOverrideField::embeddedMediaPath(notAVideo.string()), q, c.id, {c.id}));
    // The stored path is no usable video, so the request falls back to cutting the clip from the
    // game's footage.
    request(c, q);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(fs::exists(notAVideo));
    EXPECT_EQ(entry(q, c.id)->embeddedMediaPath, copyPath(q, c.id));
}

TEST_F(ClipExtraction, StoredPathsResolveToExistingFilesInsideTheBundle) {
    const fs::path inside = bundle.bundlePath / "embedded_clips" / "P" / "c.mov";
    fs::create_directories(inside.parent_path());
    fs::copy_file(test::twoSecondFootage(), inside);
    const fs::path outside = userFile(test::twoSecondFootage(), "mine.mp4");
    std::ofstream(root / "User" / "notes.txt") << "not a movie";
    std::ofstream(root / "User" / "notes.mov") << "not a movie";
    struct Case {
        std::optional<std::string> stored;
        bool withBundle;
        std::optional<fs::path> found;
    };
    // An absolute path stands on its own and may lie outside the bundle, provided that the file is
    // there and really holds video. A relative path needs the bundle and must not climb out of it.
    // The file name does not decide: notes.mov is refused for its content.
    const Case cases[] = {
        {std::nullopt, true, std::nullopt},
        {"", true, std::nullopt},
        {outside.string(), false, outside},
        {(root / "User" / "absent.mp4").string(), true, std::nullopt},
        {(root / "User" / "notes.txt").string(), true, std::nullopt}, // a file, but no video
        {(root / "User" / "notes.mov").string(), true, std::nullopt}, // named like one, and still none
        {"embedded_clips/P/c.mov", true, inside},
        {"embedded_clips/P/c.mov", false, std::nullopt},
        {"embedded_clips/P/absent.mov", true, std::nullopt},
        {"../User/mine.mp4", true, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto found = ClipExtractionService::existingMediaURL(
            c.stored, c.withBundle ? std::optional(bundle) : std::nullopt);
        EXPECT_EQ(found, c.found) << c.stored.value_or("(none)");
    }
}

TEST_F(ClipExtraction, CopiesMediaIntoThePlaylistsFolder) {
    // The source has no extension, so the copy gets .mov; a source that has one keeps it, as the
    // .mp4 in the next test does.
    const fs::path bare = bundle.bundlePath / "imported" / "bare";
    fs::create_directories(bare.parent_path());
    fs::copy_file(test::twoSecondFootage(), bare);
    const auto copied = ClipExtractionService::copyEmbeddedMedia(bare.string(), "P", "c1", bundle);
    EXPECT_EQ(copied, "embedded_clips/P/c1.mov");
    EXPECT_EQ(fs::file_size(bundle.bundlePath / *copied), fs::file_size(bare));

    // Onto itself: the path comes back and nothing is copied.
    const auto again = ClipExtractionService::copyEmbeddedMedia(*copied, "P", "c1", bundle);
    EXPECT_EQ(again, copied);
    // One entry in the folder means that neither a second copy nor a temporary file was left.
    EXPECT_EQ(std::distance(fs::directory_iterator(bundle.bundlePath / "embedded_clips" / "P"), {}), 1);

    // Three reasons for no copy: the source is absent, there is no bundle to copy into, or the
    // playlist's id would lead out of the folder for copies.
    EXPECT_EQ(ClipExtractionService::copyEmbeddedMedia("/absent.mov", "P", "c2", bundle), std::nullopt);
    EXPECT_EQ(ClipExtractionService::copyEmbeddedMedia(bare.string(), "P", "c2", std::nullopt), std::nullopt);
    EXPECT_EQ(ClipExtractionService::copyEmbeddedMedia(bare.string(), "../P", "c2", bundle), std::nullopt);
}

TEST_F(ClipExtraction, CopiesMediaOnlyFromTheBundleOrTheApplicationsDataFolder) {
    // A stored path from another machine's package may name any file: only ours are read.
    const fs::path outside = root / "User" / "private.mov";
    fs::create_directories(outside.parent_path());
    fs::copy_file(test::twoSecondFootage(), outside);
    const auto dataFolder = AppContainer::applicationSupportDirectory();
    ASSERT_TRUE(dataFolder);
    const fs::path legacy = *dataFolder / "legacy-clip.mov";
    fs::create_directories(legacy.parent_path());
    fs::copy_file(test::twoSecondFootage(), legacy, fs::copy_options::overwrite_existing);

    // The text begins with the bundle's path but resolves outside it, so comparing prefixes
    // without resolving the ".." parts would let it through.
    const std::string climbing = (bundle.bundlePath / "videos" / ".." / ".." / "User" / "private.mov").string();
    for (const std::string& refused : {outside.string(), climbing, std::string("../User/private.mov")})
        EXPECT_EQ(ClipExtractionService::copyEmbeddedMedia(refused, "P", "c3", bundle), std::nullopt) << refused;
    EXPECT_FALSE(fs::exists(bundle.bundlePath / "embedded_clips" / "P" / "c3.mov"));

    EXPECT_EQ(ClipExtractionService::copyEmbeddedMedia(legacy.string(), "P", "c4", bundle), "embedded_clips/P/c4.mov");
    EXPECT_EQ(ClipExtractionService::copyEmbeddedMedia((bundle.videosPath / "V1-game.mp4").string(), "P", "c5", bundle),
              "embedded_clips/P/c5.mp4");
    // The data folder outlives the test, so the file put there is removed by hand.
    fs::remove(legacy);
}

TEST_F(ClipExtraction, CancelledExtractionsWaitingForTheLaneEndWithoutOutcome) {
    // The test takes every place in the lane, so the extractions wait behind it.
    ConcurrencyLane& lane = ConcurrencyLane::clipExtraction();
    for (int i = 0; i < 3; ++i) lane.enter();
    const Clip a = clip(0, 500);
    const Clip b = clip(500, 1000);
    const std::string p = playlist({a.id, b.id});
    const std::string other = playlist({a.id});
    request(a, p);
    request(b, p);
    request(a, other);
    // Wait until the three requests really stand in the queue; cancelling earlier would test work
    // that has not reached the lane.
    EXPECT_TRUE(waitUntil([&] { return lane.waiting() == 3; }));

    // Cancels by playlist: both clips of this one leave the active count at once, though their
    // work still waits in the lane. The same clip in the other playlist is not touched.
    service->cancelExtractions(p);
    EXPECT_EQ(service->activeCount(), 1u);
    EXPECT_TRUE(service->isActive(other, a.id));
    // Gives back the places taken above. The lane is shared by the process, so a missing leave
    // would hold up later extractions.
    for (int i = 0; i < 3; ++i) lane.leave();
    // Cancelled work also signals its end, so three signals mean that nothing is still on its way
    // to write a file.
    ASSERT_TRUE(waitUntil([&] { return finished == 3; }));

    EXPECT_TRUE(service->extractionErrors().empty());
    EXPECT_FALSE(service->settled().contains(ClipExtractionService::extractionKey(p, a.id)));
    EXPECT_FALSE(fs::exists(bundle.bundlePath / "embedded_clips" / p));
    EXPECT_EQ(entry(other, a.id)->embeddedMediaPath, copyPath(other, a.id));
}

TEST_F(ClipExtraction, ReleasingADatabaseWaitsForTheCallUnderWayAndKeepsTheWorkAwayFromIt) {
    const Clip a = clip(0, 1500);
    const std::string p = playlist({a.id});
    // Read before the queue is shut, since a read that goes through the queue would wait behind
    // the blocked task.
    const auto stored = entry(p, a.id);
    // The database queue is held shut, so the extraction stops inside its first database call.
    std::promise<void> open;
    // The task occupies the queue until the promise is fulfilled, and database work queued behind
    // it has to wait. A shared future can be copied, which lets the task carry it.
    DatabaseManager::queue().async([shut = open.get_future().share()] { shut.wait(); });
    service->requestExtraction(a, stored, p, bundle.projectId, source());
    // Progress for the clip shows that the extraction has started and is no longer just a request.
    ASSERT_TRUE(waitUntil([&] { return service->extractionProgress().contains(a.id); }));
    // Opening has to happen on another thread, because releaseDatabase blocks this one until the
    // call under way returns; opened from here, the two would wait for each other.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // shut while the release begins
        open.set_value();
    });
    service->releaseDatabase(*database);
    // The released work no longer counts as active, though it may still be winding down; its end
    // is awaited through the signal below.
    EXPECT_EQ(service->activeCount(), 0u);
    const std::string path = database->databasePath();
    database.reset(); // the sanitizer build sees any later touch
    // Joined before the promise and the thread object go out of scope; destroying a thread that is
    // still joinable would end the program.
    opener.join();
    ASSERT_TRUE(waitUntil([&] { return finished == 1; }));

    database = std::make_unique<DatabaseManager>(path);
    const auto after = entry(p, a.id);
    // An entry may exist or not, but it must hold no path: the work ended without an outcome and
    // left no file in the bundle.
    EXPECT_FALSE(after && after->embeddedMediaPath);
    EXPECT_TRUE(service->settled().empty());
    EXPECT_FALSE(fs::exists(bundle.bundlePath / copyPath(p, a.id)));
}
