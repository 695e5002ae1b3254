// The playlist export sheet's movie: each video option read back from the written file, and the
// run's refusals shown in the sheet.
#include <gmock/gmock.h>

#include <QTest>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "../../engines/playlist/PlaylistFixture.h"
#include "engines/annotation/AnnotationManager.h"
#include "engines/annotation/kinds/ArrowAnnotation.h"
#include "engines/export/ExportManager.h"
#include "engines/export/FrameExtractor.h"
#include "screens/export/VideoExportOptionsSection.h"
#include "screens/playlists/PlaylistExportSheet.h"
#include "engines/export/PlaylistVideoExportRun.h"
#include "testing/AnsweredFilePanels.h"
#include "testing/DecodedMovie.h"
#include "testing/TestMedia.h"
#include "window/ProjectImportExport.h"

namespace vantorel::test {
namespace {

namespace fs = std::filesystem;

// 6 s at 10 fps, 320×180, each frame stamped with its index; with a tone.
fs::path movieFootage() {
    return TestMedia::make("playlist-sheet-320x180-10fps-6s.mp4",
                           fmt::format("-f lavfi -i testsrc2=size=320x180:rate=10:duration=6 "
                                       "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=6 "
                                       "-vf \"{}\" -c:v libx264 -preset veryfast -crf 18 -g 10 -pix_fmt yuv420p "
                                       "-c:a aac -shortest",
                                       TestMedia::frameIndexFilter(20)));
}

// The extractor answers through a callback, so the outer optional means "answered" and the inner
// one "has an image". The loop keeps the event loop turning for at most 2000 waits of 5 ms, about
// 10 s. A timeout and a failed extraction both come back as nullopt.
std::optional<QImage> frameAt(const fs::path& file, double seconds) {
    FrameExtractor extractor(file);
    QObject receiver;
    std::optional<std::optional<QImage>> got;
    extractor.extractFrame(seconds, &receiver, [&](std::optional<QImage> image) { got = std::move(image); });
    for (int i = 0; i < 2000 && !got; ++i) QTest::qWait(5);
    return got ? *got : std::nullopt;
}

// Thresholds instead of an exact Qt::red, because H.264 in yuv420p shifts colours slightly. Red
// must stay above 170 while green and blue stay below 90.
bool reddish(QRgb pixel) { return qRed(pixel) > 170 && qGreen(pixel) < 90 && qBlue(pixel) < 90; }

// A playlist of two clips of the game's footage (2 s and 1 s) and a 1-second picture slide, and
// the sheet over it with the window's drawings: one thick red arrow at 1.5–2.5 s of game time.
struct PlaylistMovieExport : PlaylistFixture {
    AnsweredFilePanels panels;
    std::vector<fs::path> revealed;
    // Read while the fixture is constructed, before SetUp replaces the hook, so TearDown can put
    // the original back. Otherwise the global would keep a lambda that points at a destroyed
    // fixture.
    std::function<void(const fs::path&)> savedReveal = ProjectImportExport::showInFolder;
    // Sheets hold a pointer to this manager, so it must outlive them. They are locals of the test
    // bodies and go before the fixture does.
    AnnotationManager drawings{nullptr};
    Playlist list;
    // Raised by each sheet's onDismiss. Tests read it to tell a finished export, which closes the
    // sheet, from a refused one, which leaves it open.
    int dismissed = 0;

    void SetUp() override {
        PlaylistFixture::SetUp();
        ProjectImportExport::showInFolder = [this](const fs::path& p) { revealed.push_back(p); };
        fs::create_directories(bundle.videosPath);
        fs::copy_file(movieFootage(), bundle.videosPath / "game.mp4");
        // Length, frame rate and size repeat those of the generated footage: 6000 ms, 10 fps,
        // 320×180.
        ASSERT_TRUE(database->saveVideo(gameId, "videos/game.mp4", "Main", 6000, 10, 320, 180, "h264", std::nullopt,
                                        std::nullopt));
        list = playlist("Press Break");
        // The ranges are game time in ms: 3000 − 1000 gives 2 s and 4000 − 3000 gives 1 s. With
        // the 1 s slide the merged movie lasts 4 s, the length the tests expect.
        for (auto [title, start, end] : {std::tuple{"Entry", 1000, 3000}, std::tuple{"Reversal", 3000, 4000}}) {
            const Clip made = database->createClip(gameId, start, end, title, "", {}).value();
            ASSERT_EQ(manager->addClips({made}, std::nullopt, list.id, bundle.projectId, false).added, 1);
        }
        // addSlide takes no playlist id and works on the loaded playlist, so the load has to come
        // first.
        manager->loadPlaylist(stored(list.id));
        const auto slide = manager->addSlide("Set", std::nullopt);
        ASSERT_TRUE(slide);
        const fs::path picture = root / "set.png";
        QImage image(320, 180, QImage::Format_RGB32);
        image.fill(Qt::white);
        ASSERT_TRUE(image.save(QString::fromStdString(picture.string())));
        // The last argument is the slide's length in seconds; the expected movie lengths of 4 s
        // with slides and 3 s without depend on it.
        manager->updateCustomItemMedia(slide->id, picture.string(), std::nullopt, 1.0);

        // Read in a 1920×1080 space, y 540 is the middle row and x 200 to 1700 covers about 33 to
        // 283 of a 320-wide picture. That spans the columns 60 to 250 sampled by the drawings
        // test. The arrow shows from 1500 to 2500 ms of game time.
        auto arrow = std::make_shared<ArrowAnnotation>(AnnotationCommon{"arrow", "Arrow", "angle_0", Qt::red, 60, 1, 1500, 2500},
                                                       QPointF(200, 540), QPointF(1700, 540), EndCapStyle::rounded);
        drawings.setAnnotations({arrow});
    }
    void TearDown() override {
        // The export manager is shared between tests, and a failed assertion can leave a run
        // going. It is cancelled and waited for before the reveal hook and the fixture's files go,
        // since the run may still use both.
        ExportManager::shared().cancel();
        ExportManager::shared().waitForIdle(60000);
        ProjectImportExport::showInFolder = savedReveal;
        PlaylistFixture::TearDown();
    }
    // Reloads the playlist first, so the sheet sees what a test has just changed in the database.
    // With withBundle false the project bundle stays empty, which is how the "no project" refusal
    // is provoked.
    std::unique_ptr<PlaylistExportSheet> sheet(bool withBundle = true) {
        manager->loadPlaylist(stored(list.id));
        PlaylistExportSheet::Inputs in;
        in.playlist = manager->currentPlaylist.get();
        in.enrichedClips = manager->enrichedClips.get();
        in.customItems = manager->customItems.get();
        in.projectId = bundle.projectId;
        in.originalMomentNumbers = manager->originalMomentNumbers.get();
        in.gamesById = manager->gamesById.get();
        if (withBundle) in.projectBundle = bundle;
        in.onDismiss = [this] { ++dismissed; };
        in.annotationManager = &drawings;
        // Built from in.projectBundle before the next line moves `in` away; the order of these two
        // lines matters.
        ProjectSource analysis{database.get(), in.projectBundle, std::nullopt};
        return std::make_unique<PlaylistExportSheet>(std::move(analysis), std::move(in));
    }
    // Exports to `name` with the choices `edit` makes; the file (or folder) written, none on failure.
    fs::path exported(PlaylistExportSheet& on, const std::string& name) {
        // startExport asks for the destination, so the panel's answer has to be in place before
        // it.
        panels.answer = root / name;
        on.startExport();
        EXPECT_TRUE(ExportManager::shared().waitForIdle(120000));
        // Lets deliveries still queued for the sheet run, so that exportError and dismissed show
        // the finished run when the caller reads them.
        QCoreApplication::processEvents();
        return root / name;
    }
};

// Each case changes one choice against a common base and names what must differ in the decoded
// file. Medium quality scales 320×180 up to 1280×720, and leaving out the slide shortens 4 s to 3
// s.
TEST_F(PlaylistMovieExport, EveryVideoOptionShowsInTheWrittenMovie) {
    struct Case {
        const char* name;
        std::function<void(VideoExportSettings&)> choose;
        int width, height;
        bool sound;
        double seconds; // the merged movie's length
    };
    const Case cases[] = {
        {"defaults.mp4", [](VideoExportSettings&) {}, 320, 180, true, 4},
        {"medium.mp4", [](VideoExportSettings& v) { v.quality = VideoQuality::medium; }, 1280, 720, true, 4},
        {"silent.mp4", [](VideoExportSettings& v) { v.includesSound = false; }, 320, 180, false, 4},
        {"clips-only.mp4", [](VideoExportSettings& v) { v.includeCustomItems = false; }, 320, 180, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto on = sheet();
        // The base is set before the case's own choice, so that choice wins. Setting it afterwards
        // would undo the medium case.
        on->video().quality = VideoQuality::original;
        on->video().includeDrawings = false;
        c.choose(on->video());
        const fs::path file = exported(*on, c.name);
        ASSERT_FALSE(on->exportError()) << on->exportError()->toStdString();
        ASSERT_TRUE(fs::is_regular_file(file));
        EXPECT_EQ(revealed.back(), file);
        const DecodedMovie movie = DecodedMovie::of(file);
        EXPECT_EQ(movie.width, c.width);
        EXPECT_EQ(movie.height, c.height);
        EXPECT_EQ(movie.hasAudio, c.sound);
        // A quarter of a second is two and a half frames at 10 fps, room for rounding at the joins
        // and in the audio track, yet far less than the 1 s slide.
        EXPECT_NEAR(movie.durationSeconds, c.seconds, 0.25);
    }
    EXPECT_EQ(dismissed, 4);

    // One file per item, in playlist order, into the folder named after the chosen file.
    auto apart = sheet();
    apart->video().quality = VideoQuality::original;
    // Without merging, the chosen "apart.mp4" only lends its stem: the items go into the folder
    // "apart", so the path returned by exported() is not used here.
    apart->video().mergeIntoSingle = false;
    apart->video().includeDrawings = false;
    exported(*apart, "apart.mp4");
    ASSERT_FALSE(apart->exportError()) << apart->exportError()->toStdString();
    std::vector<std::string> files;
    // Directory iteration has no defined order, hence the sort. The three-digit prefix makes name
    // order equal to playlist order.
    for (const auto& entry : fs::directory_iterator(root / "apart")) files.push_back(entry.path().filename().string());
    std::ranges::sort(files);
    // The original quality is written as QuickTime movies.
    ASSERT_THAT(files, ::testing::ElementsAre("001_Entry.mov", "002_Reversal.mov", "003_Set.mov"));
    EXPECT_NEAR(DecodedMovie::of(root / "apart" / "001_Entry.mov").durationSeconds, 2, 0.25);
    EXPECT_NEAR(DecodedMovie::of(root / "apart" / "002_Reversal.mov").durationSeconds, 1, 0.25);
}

// Two exports that differ only in includeDrawings are compared with each other. Looking for red in
// one movie would not do, because the test footage has strong colours of its own.
TEST_F(PlaylistMovieExport, DrawingsAreBurntInOnlyWhenChosen) {
    // The arrow runs across the middle of the picture from 0.5 s to 1.5 s into the first clip.
    std::map<bool, std::optional<QImage>> frames;
    for (const bool withDrawings : {true, false}) {
        auto on = sheet();
        on->video().quality = VideoQuality::original;
        on->video().includeDrawings = withDrawings;
        const fs::path file = exported(*on, withDrawings ? "drawn.mp4" : "bare.mp4");
        ASSERT_FALSE(on->exportError()) << on->exportError()->toStdString();
        // One second into the movie is 2.0 s of game time, as the first clip starts at 1.0 s. That
        // is the middle of the arrow's 1.5–2.5 s.
        frames[withDrawings] = frameAt(file, 1.0);
        ASSERT_TRUE(frames[withDrawings]);
        // Edits after the start do not reach the movie: the run took copies.
        drawings.setAnnotations({});
        // The arrow is put back so the second pass has one to leave out. Otherwise the bare movie
        // would lack it whatever includeDrawings said.
        drawings.setAnnotations({std::make_shared<ArrowAnnotation>(
            AnnotationCommon{"arrow", "Arrow", "angle_0", Qt::red, 60, 1, 1500, 2500}, QPointF(200, 540),
            QPointF(1700, 540), EndCapStyle::rounded)});
    }
    // Red along the middle row where the bare movie has none: the arrow.
    const auto arrowPixels = [](const QImage& drawn, const QImage& bare) {
        int count = 0;
        for (int x = 60; x < 260; x += 10) {
            // The sample columns are given for a 320-wide picture and scaled to the real width. x
            // runs 60, 70, … 250, which makes 20 samples, and 15 of them must be red only in the
            // drawn movie.
            const int at = x * drawn.width() / 320;
            count += reddish(drawn.pixel(at, drawn.height() / 2)) && !reddish(bare.pixel(at, bare.height() / 2));
        }
        return count;
    };
    EXPECT_GE(arrowPixels(*frames[true], *frames[false]), 15);
    // Before the arrow's time the two movies show the same picture.
    const auto drawnEarly = frameAt(root / "drawn.mp4", 0.2), bareEarly = frameAt(root / "bare.mp4", 0.2);
    ASSERT_TRUE(drawnEarly && bareEarly);
    // 0.2 s into the movie is 1.2 s of game time, before the arrow starts at 1.5 s. One stray
    // sample is allowed for compression noise.
    EXPECT_LE(arrowPixels(*drawnEarly, *bareEarly), 1);
}

TEST_F(PlaylistMovieExport, TheCaptionBarAndTheVoiceNotesComeOnlyWhenChosen) {
    OverlayConfig overlay;
    overlay.fields = {"moment"};
    // The overlay and the voice note are stored in the database, and sheet() loads the playlist
    // again for each case, so every export sees them.
    ASSERT_TRUE(database->updatePlaylistOverlayConfig(list.id, nlohmann::json(overlay).dump()));
    const fs::path voice = TestMedia::make("playlist-sheet-voice-1s.m4a",
                                           "-f lavfi -i sine=frequency=880:sample_rate=48000:duration=1 -c:a aac");
    // The note names its file as plain "voice.m4a", so the copy lies directly in the bundle folder
    // under that name.
    fs::copy_file(voice, bundle.bundlePath / "voice.m4a");
    manager->loadPlaylist(stored(list.id));
    ASSERT_TRUE(database->setVoiceNote(list.id, manager->enrichedClips.get()[0].clip.id, VoiceNote{"voice.m4a", {}, {}}));

    struct Case {
        const char* name;
        // The first three flags are choices, the last two the expected result. The voice-only case
        // turns the game sound off and still expects an audio track, since the note supplies one
        // by itself.
        bool overlays, sound, voiceNotes;
        bool captioned, audible;
    };
    const Case cases[] = {
        {"captioned.mov", true, true, true, true, true},
        {"plain.mov", false, true, true, false, true},
        {"voice-only.mov", false, false, true, false, true},
        {"mute.mov", false, false, false, false, false},
    };
    std::map<std::string, double> bottoms;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto on = sheet();
        EXPECT_TRUE(on->offersVoiceNotes());
        // One row more than the five of a playlist without voice notes.
        EXPECT_EQ(on->videoOptions()->rows().size(), 6u);
        on->video().quality = VideoQuality::original;
        on->video().includeDrawings = false;
        on->video().includeCustomItems = false;
        on->video().includeOverlays = c.overlays;
        on->video().includesSound = c.sound;
        on->video().includesVoiceNotes = c.voiceNotes;
        const fs::path file = exported(*on, c.name);
        ASSERT_FALSE(on->exportError()) << on->exportError()->toStdString();
        EXPECT_EQ(DecodedMovie::of(file).hasAudio, c.audible);
        bottoms[c.name] = DecodedMovie::bottomBrightness(file, 0.5, 10);
    }
    // The bar darkens the bottom of the picture.
    EXPECT_LT(bottoms["captioned.mov"], bottoms["plain.mov"] - 20);
    // Neither movie has the bar, so their bottoms must match closely. This shows that the drop of
    // more than 20 comes from the bar and not from the sound choices.
    EXPECT_NEAR(bottoms["plain.mov"], bottoms["mute.mov"], 10);
}

// First what the sheet offers for this playlist, then three refusals. The refusals change the
// project step by step, and the slides-only check at the end needs the state they leave behind.
TEST_F(PlaylistMovieExport, TheSheetOffersWhatThePlaylistHoldsAndSaysWhyAMovieCannotBeMade) {
    auto on = sheet();
    EXPECT_TRUE(on->videoOptions()->isVisibleTo(on.get())); // the video card is chosen at the start
    EXPECT_TRUE(on->offersCustomItems());
    EXPECT_TRUE(on->offersSound());
    EXPECT_FALSE(on->offersVoiceNotes());
    EXPECT_EQ(on->videoOptions()->rows().size(), 5u); // merge, overlays, drawings, slides, sound
    // The length the sheet announces is the one of the movie its first choices make.
    const auto length = PlaylistVideoExportRun::movieLengthMs(PlaylistVideoExportRun::prepare(
        manager->currentPlaylist.get(), manager->enrichedClips.get(), manager->customItems.get(),
        VideoExportSettings::defaults(), &drawings, ProjectSource{database.get(), bundle, std::nullopt}));
    ASSERT_TRUE(length);
    // 2000 ms and 1000 ms of clips plus the 1000 ms slide.
    EXPECT_NEAR(*length, 4000, 50);
    on->video().quality = VideoQuality::high;
    EXPECT_EQ(on->proposedFileName(), "Press Break.mp4");
    on->video().quality = VideoQuality::original;
    EXPECT_EQ(on->proposedFileName(), "Press Break.mov");
    on->selectFormat(VideoExportFormat::xml);
    EXPECT_FALSE(on->videoOptions()->isVisibleTo(on.get()));

    struct Case {
        const char* name;
        bool withBundle;
        std::function<void(VideoExportSettings&)> choose;
        std::function<void()> arrange;
        const char* error;
    };
    const Case cases[] = {
        {"no project", false, [](auto&) {}, [] {}, "Export failed: No project loaded"},
        {"footage gone", true, [](auto&) {}, [this] { fs::remove(bundle.videosPath / "game.mp4"); },
         "No video/media could be found for: Entry, Reversal"},
        {"nothing left", true, [](auto& v) { v.includeCustomItems = false; },
         [this] {
             // Iterates over a copy of the clips, because removeClip changes the manager's list
             // while the loop runs.
             const auto clips = manager->enrichedClips.get();
             for (const auto& clip : clips) manager->removeClip(clip.clip.id, list.id, bundle.projectId);
         },
         "Nothing to export — the playlist has no clips, slides, or videos."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Arranged before the sheet is built, because sheet() loads the playlist as it stands
        // then. What an earlier case removed stays removed: the footage is already gone when the
        // last case runs.
        c.arrange();
        auto failing = sheet(c.withBundle);
        c.choose(failing->video());
        const int before = dismissed;
        exported(*failing, "refused.mp4");
        // Only the start of the message is compared. A missing error becomes an empty string, so
        // it fails the match instead of reading an empty optional.
        EXPECT_THAT(failing->exportError().value_or("").toStdString(), ::testing::StartsWith(c.error));
        EXPECT_FALSE(failing->isExporting());
        // A refusal keeps the sheet open so its message can be read, so the count must not move.
        EXPECT_EQ(dismissed, before);
        EXPECT_FALSE(fs::exists(root / "refused.mp4"));
    }

    // A playlist of slides alone has no sound to offer.
    auto slides = sheet();
    // The last case above removed both clips, so only the slide is left.
    EXPECT_FALSE(slides->offersSound());
    EXPECT_EQ(slides->videoOptions()->rows().size(), 4u);
}

} // namespace
} // namespace vantorel::test
