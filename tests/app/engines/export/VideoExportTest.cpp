/*
 * Runs export jobs through a real export manager on a test analysis and checks the movies they
 * write by decoding them. The source footage carries its frame index in the picture, so a cut, an
 * order or a missing piece shows up as a list of numbers. The fixture replaces the save panel with
 * a function that answers at once, collects panel requests and toasts, and waits for the job to
 * end before a test looks at files, progress or skipped clips. The tests cover merged, separate
 * and whole-game exports, then refusals, cancelling and copying without encoding.
 */
#include <fstream>
#include <regex>
#include <set>

#include <QSettings>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/engines/VideoImportFixture.h"
#include "engines/export/ExportManager.h"
#include "services/NotificationCenter.h"
#include "testing/DecodedMovie.h"
#include "ui/GlobalToast.h"

using namespace vantorel;
using test::DecodedMovie;
using test::indexRange;
using test::TestMedia;
namespace fs = std::filesystem;

namespace {

// 2 s at 10 fps, 160×90, each frame stamped with its index; with a tone.
fs::path numberedGame() {
    // Two seconds at 10 fps give frames 0 to 19, so a time in milliseconds divided by 100 is the
    // frame index the tests expect. The keyframe interval of 30 is longer than the whole movie and
    // by itself forces no second keyframe, so clips generally begin at frames that depend on
    // earlier ones.
    return TestMedia::make("videoexport-160x90-10fps-2s.mp4",
                           fmt::format("-f lavfi -i testsrc2=size=160x90:rate=10:duration=2 "
                                       "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 "
                                       "-vf \"{}\" -c:v libx264 -preset veryfast -g 30 -pix_fmt yuv420p "
                                       "-c:a aac -shortest",
                                       TestMedia::frameIndexFilter(10)));
}

// A real analysis with two games whose videos lie in the bundle, a manager of the test's own and
// a save panel that answers with a file in the test's folder.
struct VideoExport : test::VideoImportFixture {
    std::unique_ptr<ExportManager> exports;
    std::string game, otherGame;
    std::vector<ExportSaveRequest> panels;
    std::optional<std::string> answer = "chosen.mp4"; // none dismisses the panel
    std::vector<QVariantMap> toasts;
    // Context object for the signal connections. It is declared last and so destroyed first, which
    // ends the connections before the members their lambdas use are gone.
    QObject receiver;

    void SetUp() override {
        VideoImportFixture::SetUp();
        exports = std::make_unique<ExportManager>();
        game = gameId("Home");
        otherGame = gameId("Away");
        // Both games get a copy of the same footage, and the stored row repeats its real length,
        // rate and size (2000 ms, 10 fps, 160×90). The path is saved relative to the bundle.
        for (const auto& [id, name] : {std::pair{game, "home.mp4"}, std::pair{otherGame, "away.mp4"}}) {
            fs::copy_file(numberedGame(), bundle.videosPath / name);
            ASSERT_TRUE(database->saveVideo(id, std::string("videos/") + name, "Main", 2000, 10, 160, 90, "h264",
                                            std::nullopt, std::nullopt));
        }
        fs::create_directories(root / "Out");
        // The presenter is static and captures this fixture, so it must not outlive the test;
        // TearDown clears it. It replies before returning, and an empty answer stands for a
        // dismissed panel.
        ExportManager::savePresenter = [this](const ExportSaveRequest& request, auto reply) {
            panels.push_back(request);
            reply(answer ? std::optional(root / "Out" / *answer) : std::nullopt);
        };
        QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted, &receiver,
                         [this](const QString& name, const QVariantMap& info) {
                             if (name == kGlobalToastNotification) toasts.push_back(info);
                         });
        // Fixes the default format, so that proposed names don't depend on a setting left by an
        // earlier run.
        QSettings().setValue(kDefaultExportFormatKey, "MP4");
    }
    void TearDown() override {
        // The manager goes first: its jobs were handed a raw pointer to the fixture's database,
        // which the base class may tear down below.
        exports.reset();
        ExportManager::savePresenter = nullptr;
        QSettings().remove(kDefaultExportFormatKey);
        VideoImportFixture::TearDown();
    }

    // The id is built from start and title only, so two clips that share both also share an id,
    // even across games. An empty onGame means the home game.
    Clip clip(int64_t startMs, int64_t endMs, const std::string& title = "Clip", std::string onGame = "") {
        Clip c;
        c.id = "clip-" + std::to_string(startMs) + "-" + title;
        c.gameId = onGame.empty() ? game : onGame;
        c.startTimeMs = startMs;
        c.endTimeMs = endMs;
        c.title = title;
        return c;
    }
    // Runs a video export to its end; the kind of the error it ended with, none after success.
    std::optional<ExportError::Kind> run(const ExportOptions& options, const std::vector<Clip>& clips,
                                         std::optional<std::string> wholeGame = std::nullopt) {
        // The job captures its arguments by value, so it doesn't rely on references to the
        // caller's temporaries.
        exports->begin([=, this] {
            exports->runExport(options, clips, {}, wholeGame, bundle.projectId, {database.get(), bundle, std::nullopt});
        });
        EXPECT_TRUE(exports->waitForIdle(120000));
        // Delivers events still queued on this thread once the job is idle, so that toasts and
        // progress are complete before the test reads them.
        QCoreApplication::processEvents();
        if (!exports->progress().error) return std::nullopt;
        try {
            std::rethrow_exception(exports->progress().error);
        } catch (const ExportError& error) {
            return error.kind();
        } catch (const std::exception& error) {
            ADD_FAILURE() << "not an export error: " << error.what();
        }
        // Reached only after a foreign exception, when the test has already been marked as failed;
        // the value just gives the caller something to compare.
        return ExportError::Kind::exportFailed;
    }
    static ExportOptions options(bool merge, VideoQuality quality = VideoQuality::low, bool sound = true) {
        ExportOptions o;
        o.mergeClips = merge;
        o.videoQuality = quality;
        o.includesSound = sound;
        return o;
    }
    std::vector<std::string> toastTexts() {
        std::vector<std::string> texts;
        for (const auto& t : toasts) texts.push_back(t.value("message").toString().toStdString());
        return texts;
    }
};

} // namespace

TEST_F(VideoExport, MergedClipsFollowEachOtherAndClipsOutsideTheirVideoAreSkipped) {
    // Of the four clips two survive: 500–1000 ms gives frames 5 to 9, and 1800–2600 ms is cut at
    // 2000 ms to frames 18 and 19. The one at 5000 ms starts past the end, and 700–700 ms has no
    // length.
    const auto error = run(options(true), {clip(500, 1000), clip(5000, 6000), clip(1800, 2600, "Late", otherGame),
                                           clip(700, 700)});
    ASSERT_FALSE(error) << int(*error);
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_TRUE(std::regex_match(panels[0].proposedName, std::regex(R"(Export_\d{4}-\d\d-\d\d_\d{6}\.mp4)")))
        << panels[0].proposedName;
    const auto output = root / "Out" / "chosen.mp4";
    EXPECT_EQ(exports->lastOutputURL(), output);
    const DecodedMovie movie = DecodedMovie::of(output);
    std::vector<int> frames = indexRange(5, 10);
    for (int i : indexRange(18, 20)) frames.push_back(i); // the late clip cut at the end of its video
    EXPECT_EQ(movie.frames, frames);
    EXPECT_EQ(movie.brand, "isom");
    EXPECT_TRUE(movie.hasAudio);
    // Five frames and two frames at 10 fps make 0.7 s; the tolerance is just over one frame.
    EXPECT_NEAR(movie.durationSeconds, 0.7, 0.11);
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"2 clips were skipped — their time isn't in the game's video."});
    // The sheet names what was left out: past the video, and without a length.
    EXPECT_EQ(exports->skippedClips(), (std::vector<std::string>{"Clip 0:05", "Clip 0:00"}));
    // The bar follows the movie being written, not the quick gathering of its clips.
    EXPECT_EQ(exports->progress().currentPhase, "Writing the movie");
    EXPECT_DOUBLE_EQ(exports->progress().percentage, 1.0);

    ASSERT_FALSE(run(options(true), {clip(500, 1000)}));
    EXPECT_TRUE(exports->skippedClips().empty()) << "a new job starts with nothing left out";
}

TEST_F(VideoExport, AWholeGameIsOneMovieAndSoundCanBeLeftOut) {
    answer = "game.mov";
    // The clip covers frame 0 alone, yet all 20 frames are expected: a whole game given to the job
    // takes precedence over the clips passed with it.
    ASSERT_FALSE(run(options(false, VideoQuality::original, false), {clip(0, 100)}, game));
    const DecodedMovie movie = DecodedMovie::of(root / "Out" / "game.mov");
    EXPECT_EQ(movie.frames, indexRange(0, 20));
    EXPECT_FALSE(movie.hasAudio);
    EXPECT_EQ(movie.brand, "qt  ");
    EXPECT_EQ(movie.width, 160);
    EXPECT_DOUBLE_EQ(exports->progress().percentage, 1.0);
    EXPECT_TRUE(panels.at(0).proposedName.ends_with(".mov")); // the original quality is always QuickTime
}

TEST_F(VideoExport, OneMoviePerClipGoesIntoAFolderNamedAfterTheChosenFile) {
    answer = "Export_2026-03-05_140709.mp4";
    const auto folder = root / "Out" / "Export_2026-03-05_140709";
    fs::create_directories(folder);
    // Occupies the name the second clip would otherwise take. The export must neither overwrite it
    // nor stop there, but move on to the next free number.
    std::ofstream(folder / "PnR_ left_right_0m00s 2.mp4") << "an earlier export";
    const auto error = run(options(false, VideoQuality::medium),
                           {clip(0, 300, "PnR: left/right"), clip(400, 700, "PnR: left/right"),
                            clip(0, 200, "PnR: left/right"), clip(3000, 4000, "Gone"), clip(1000, 1200, "")});
    ASSERT_FALSE(error) << int(*error);
    EXPECT_EQ(exports->lastOutputURL(), folder);
    struct Expected {
        const char* name;
        std::vector<int> frames;
    };
    // Three clips share a title and start within second 0, so they compete for one name: the first
    // gets it plain, 2 is taken on disk, and the others become 3 and 4. The colon and slash of the
    // title turn into underscores, and an empty title leaves only the time.
    for (const Expected& e : {Expected{"PnR_ left_right_0m00s.mp4", indexRange(0, 3)},
                              Expected{"PnR_ left_right_0m00s 3.mp4", indexRange(4, 7)},
                              Expected{"PnR_ left_right_0m00s 4.mp4", indexRange(0, 2)},
                              Expected{"_0m01s.mp4", indexRange(10, 12)}}) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(DecodedMovie::of(folder / e.name).frames, e.frames);
    }
    EXPECT_FALSE(fs::exists(folder / "Gone_0m03s.mp4"));
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find_first_of(":\\?*|\"<>"), std::string::npos)
            << entry.path().filename() << ": a name FAT and exFAT refuse";
    // Four new movies and the earlier export, which is still there.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 5);
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"1 clips were skipped — their time isn't in the game's video."});
    EXPECT_EQ(exports->skippedClips(), std::vector<std::string>{"Gone 0:03"});
    EXPECT_DOUBLE_EQ(exports->progress().percentage, 1.0);
}

TEST_F(VideoExport, RefusalsAndFailuresEndTheJobWithTheirError) {
    const std::string noVideo = gameId("No video");
    const std::string broken = gameId("Broken");
    // This game has both a database row and a file, so it gets past the check for missing videos
    // and fails only when the file is opened.
    std::ofstream(bundle.videosPath / "broken.mp4") << "not a movie";
    ASSERT_TRUE(database->saveVideo(broken, "videos/broken.mp4", "Main", 2000, 10, 160, 90, "h264", std::nullopt,
                                    std::nullopt));
    struct Case {
        const char* name;
        std::vector<Clip> clips;
        bool merge;
        std::optional<std::string> answer;
        ExportError::Kind error;
        size_t panels;
    };
    // The last number tells when the refusal comes. A game without a video is refused before the
    // panel appears (0), the other cases after it was shown (1). In the first case two clips
    // belong to the same game, and the toast checked below counts games, hence 1.
    const Case cases[] = {
        {"a game without video", {clip(0, 500), clip(0, 500, "x", noVideo), clip(9, 99, "y", noVideo)}, true,
         "a.mp4", ExportError::Kind::videoNotFound, 0},
        {"an unreadable video", {clip(0, 500), clip(0, 500, "z", broken)}, false, "c.mp4",
         ExportError::Kind::videoNotFound, 1},
        {"every clip outside its video", {clip(2500, 3000)}, true, "b.mp4", ExportError::Kind::noFootageInRange, 1},
        {"the panel dismissed", {clip(0, 500)}, true, std::nullopt, ExportError::Kind::cancelled, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panels.clear();
        answer = c.answer;
        EXPECT_EQ(run(options(c.merge), c.clips), c.error);
        EXPECT_EQ(panels.size(), c.panels);
        EXPECT_FALSE(exports->lastOutputURL().has_value());
        if (c.answer) {
            EXPECT_FALSE(fs::exists(root / "Out" / *c.answer));
        }
    }
    // Toasts pile up over the cases, so the text is searched for rather than compared with the
    // whole list.
    const auto texts = toastTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        "Export failed — the video for 1 games in this export isn't on this computer."),
              texts.end());
}

TEST_F(VideoExport, CancellingStopsBeforeTheNextClip) {
    answer = "cancelled.mp4";
    // Cancels from inside the progress signal as soon as the first clip is announced. The phase
    // staying at clip 1 and the absent second file show that the next clip was never begun.
    QObject::connect(exports.get(), &ExportManager::progressChanged, &receiver, [this] {
        if (exports->progress().currentPhase == "Exporting clip 1") exports->cancel();
    });
    EXPECT_EQ(run(options(false), {clip(0, 2000, "First"), clip(0, 500, "Second")}), ExportError::Kind::cancelled);
    EXPECT_FALSE(fs::exists(root / "Out" / "cancelled" / "Second_0m00s.mp4"));
    EXPECT_EQ(exports->progress().currentPhase, "Exporting clip 1");
}

TEST_F(VideoExport, AFailedOrCancelledMovieKeepsTheFileItWouldReplace) {
    const auto kept = root / "Out" / "kept.mp4";
    answer = "kept.mp4";
    const std::string before = "the movie the user exported yesterday";
    // Checks that the old file still has its exact bytes and that no temporary file is left
    // anywhere under the output folder.
    const auto unchanged = [&] {
        std::ifstream in(kept, std::ios::binary);
        std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(now, before);
        for (const auto& entry : fs::recursive_directory_iterator(root / "Out"))
            EXPECT_EQ(entry.path().filename().string().find(".partial"), std::string::npos) << entry.path();
    };
    std::ofstream(kept, std::ios::binary) << before;
    EXPECT_EQ(run(options(true), {clip(2500, 3000)}), ExportError::Kind::noFootageInRange);
    unchanged();

    // Cancelled once the file is chosen, re-encoded and copied alike (a cancel while the movie is
    // written leaves nothing either: the sessions' own tests show it).
    const auto presenter = ExportManager::savePresenter;
    ExportManager::savePresenter = [this, presenter](const ExportSaveRequest& request, auto reply) {
        exports->cancel();
        presenter(request, reply);
    };
    for (const VideoQuality quality : {VideoQuality::low, VideoQuality::original}) {
        SCOPED_TRACE(toString(quality));
        EXPECT_EQ(run(options(true, quality), {clip(0, 2000), clip(0, 2000)}), ExportError::Kind::cancelled);
        unchanged();
    }
}

TEST_F(VideoExport, TheOriginalQualityCopiesTheFootageFromEachClipsExactFrame) {
    // A copied packet is byte for byte one of the source's, while encoding anew would change it.
    // Membership in this set says nothing about order, which the decoded frame indexes check
    // instead.
    const auto source = DecodedMovie::picturePackets(bundle.videosPath / "home.mp4");
    const std::set<std::string> sourcePackets(source.begin(), source.end());
    const auto copied = [&](const fs::path& file) {
        std::string codec;
        const auto packets = DecodedMovie::picturePackets(file, &codec);
        EXPECT_EQ(codec, "h264");
        EXPECT_FALSE(packets.empty());
        for (const auto& packet : packets) EXPECT_TRUE(sourcePackets.contains(packet)) << "a packet was encoded anew";
    };
    // The clips are deliberately not in order of time: the merged movie must follow the list,
    // giving frames 5–9, 12–14 and 3–5.
    const std::vector<Clip> clips{clip(500, 1000, "A"), clip(1200, 1500, "B"), clip(300, 600, "C")};

    answer = "merged.mov";
    ASSERT_FALSE(run(options(true, VideoQuality::original), clips));
    const DecodedMovie merged = DecodedMovie::of(root / "Out" / "merged.mov");
    std::vector<int> frames = indexRange(5, 10);
    for (int i : indexRange(12, 15)) frames.push_back(i);
    for (int i : indexRange(3, 6)) frames.push_back(i);
    EXPECT_EQ(merged.frames, frames);
    EXPECT_TRUE(merged.hasAudio);
    EXPECT_EQ(merged.brand, "qt  ");
    copied(root / "Out" / "merged.mov");

    answer = "each.mov";
    ASSERT_FALSE(run(options(false, VideoQuality::original), clips));
    for (const auto& [name, first] : {std::pair{"A_0m00s.mov", 5}, std::pair{"B_0m01s.mov", 12}, std::pair{"C_0m00s.mov", 3}}) {
        SCOPED_TRACE(name);
        const auto file = root / "Out" / "each" / name;
        // Frames 5, 12 and 3 come from starts at 500, 1200 and 300 ms. Decoding must begin exactly
        // there, even where a frame needs earlier ones to be decoded.
        EXPECT_EQ(DecodedMovie::of(file).frames.front(), first);
        copied(file);
    }
}

TEST_F(VideoExport, EveryQualityCutsAClipToThePartInsideItsFootage) {
    // The footage runs 0 … 2 s: a clip from before its start to past its end keeps the whole of it.
    for (const VideoQuality quality : {VideoQuality::low, VideoQuality::original}) {
        SCOPED_TRACE(toString(quality));
        const bool copied = quality == VideoQuality::original;
        // Each quality has its own folder, so the count of one file below isn't disturbed by the
        // other round.
        const std::string name = copied ? "edges-copied" : "edges-encoded";
        answer = name + (copied ? ".mov" : ".mp4");
        ASSERT_FALSE(run(options(false, quality), {clip(-1000, 2500, "Edge")}));
        const auto folder = root / "Out" / name;
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
        // Stops the test here if the folder is empty, since front() on an empty vector is
        // undefined. The file is found by listing, so the test doesn't fix how a negative start is
        // written in a name.
        ASSERT_EQ(files.size(), 1u);
        const DecodedMovie movie = DecodedMovie::of(files.front());
        EXPECT_EQ(movie.frames, indexRange(0, 20));
        EXPECT_NEAR(movie.durationSeconds, 2.0, 0.11);
    }
}
