#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <mpv/client.h>

#include "platform/media/MediaPlayer.h"
#include "platform/media/SoftwareVideoRenderer.h"
#include "platform/power/PlayingVideoHold.h"
#include "testing/RenderedFrame.h"
#include "testing/TempDir.h"
#include "testing/TestMedia.h"

using namespace vantorel;
using vantorel::test::TestMedia;

namespace {

// Runs the event loop until `done` holds or the bound passes; says whether it held.
bool waitUntil(const std::function<bool()>& done, int milliseconds = 15'000) {
    const QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// A player with a software picture and no sound, tracking what it signalled.
struct PlayerUnderTest {
    MediaPlayer player{{MediaPlayer::VideoOutput::render, "null"}};
    SoftwareVideoRenderer renderer{&player};
    int loadedCount = 0;
    std::vector<int> failures;
    int endCount = 0;
    std::vector<std::pair<quint64, bool>> finishedSeeks;

    PlayerUnderTest() {
        QObject::connect(&player, &MediaPlayer::loaded, [this] { ++loadedCount; });
        QObject::connect(&player, &MediaPlayer::loadFailed, [this](int code, const QString&) { failures.push_back(code); });
        QObject::connect(&player, &MediaPlayer::endReached, [this] { ++endCount; });
        QObject::connect(&player, &MediaPlayer::seekFinished,
                         [this](quint64 id, bool ok) { finishedSeeks.emplace_back(id, ok); });
    }

    bool loadStandardClip() {
        const size_t failuresBefore = failures.size();
        const int loadsBefore = loadedCount;
        player.load(QString::fromStdString(TestMedia::standardClip().string()));
        return waitUntil([&] { return loadedCount > loadsBefore || failures.size() > failuresBefore; }) &&
               loadedCount == loadsBefore + 1;
    }

    bool seekFinished(quint64 id) {
        return waitUntil([&] { return !finishedSeeks.empty() && finishedSeeks.back().first >= id; });
    }

    // The index stamped in the picture once the renderer shows `expected`, or whatever it shows
    // when the bound passes; a paused player draws no further frames, so a wrong landing stays.
    int shownFrame(int expected) {
        waitUntil([&] { return test::frameIndexOf(renderer.image()) == expected; }, 5'000);
        return test::frameIndexOf(renderer.image());
    }
};

} // namespace

TEST(MediaPlayer, LoadsPausedOnTheFirstFrameWithItsDuration) {
    PlayerUnderTest t;
    ASSERT_TRUE(t.loadStandardClip());
    EXPECT_TRUE(t.player.isLoaded());
    EXPECT_TRUE(t.player.isPaused());
    EXPECT_NEAR(t.player.duration(), 5.0, 0.1);
    EXPECT_NEAR(t.player.frameRate(), 30.0, 0.01);
    EXPECT_EQ(t.shownFrame(0), 0);
    EXPECT_EQ(t.renderer.image().size(), QSize(640, 360));
    EXPECT_TRUE(t.failures.empty());
}

TEST(MediaPlayer, ExactSeekAndFrameStepsLandOnTheExpectedFrames) {
    PlayerUnderTest t;
    ASSERT_TRUE(t.loadStandardClip());
    struct Step {
        std::function<uint64_t(MediaPlayer&)> action;
        int frame;
    };
    const std::vector<Step> steps = {
        {[](MediaPlayer& p) { return p.seek(2.5); }, 75},
        {[](MediaPlayer& p) { return p.stepFrames(1); }, 76},
        {[](MediaPlayer& p) { return p.stepFrames(-1); }, 75},
        {[](MediaPlayer& p) { return p.stepFrames(10); }, 85},
        {[](MediaPlayer& p) { return p.seek(1.0); }, 30},
        {[](MediaPlayer& p) { return p.stepFrames(-31); }, 0},
    };
    for (const Step& step : steps) {
        const uint64_t id = step.action(t.player);
        ASSERT_TRUE(t.seekFinished(id)) << "seek " << id;
        EXPECT_TRUE(t.finishedSeeks.back().second);
        EXPECT_EQ(t.shownFrame(step.frame), step.frame);
        EXPECT_NEAR(t.player.currentTime(), step.frame / 30.0, 0.5 / 30.0);
    }
}

// A clip opened inside a frame shows the frame on screen at its start, however far inside.
TEST(MediaPlayer, AClipOpenedInsideAFrameShowsTheFrameThatCoversItsStart) {
    for (const double inside : {0.0, 0.002, 0.010, 0.030}) {
        SCOPED_TRACE(inside);
        PlayerUnderTest t;
        MediaPlayer::LoadOptions options;
        options.start = 75 / 30.0 + inside;
        t.player.load(QString::fromStdString(TestMedia::standardClip().string()), options);
        ASSERT_TRUE(waitUntil([&] { return t.loadedCount > 0 || !t.failures.empty(); }));
        ASSERT_EQ(t.loadedCount, 1);
        EXPECT_EQ(t.shownFrame(75), 75);
        EXPECT_NEAR(t.player.currentTime(), *options.start, 0.5 / 30.0);
    }
}

// mpv waits a moment for a frame to be drawn, then gives up and keeps it as its current one;
// a busy main thread must still show it.
TEST(MediaPlayer, AFrameThatArrivesWhileTheMainThreadIsBusyIsStillShown) {
    PlayerUnderTest t;
    ASSERT_TRUE(t.loadStandardClip());
    ASSERT_EQ(t.shownFrame(0), 0);
    for (const auto& [seconds, frame] : {std::pair{2.5, 75}, std::pair{1.0, 30}}) {
        t.player.seek(seconds);
        std::this_thread::sleep_for(std::chrono::milliseconds(1'500)); // busy past mpv's wait for the frame
        EXPECT_EQ(t.shownFrame(frame), frame);
    }
}

TEST(MediaPlayer, ANewPictureSizeRedrawsAPausedFrame) {
    PlayerUnderTest t;
    ASSERT_TRUE(t.loadStandardClip());
    ASSERT_EQ(t.shownFrame(0), 0);
    t.renderer.setTargetSize(QSize(320, 400));
    EXPECT_TRUE(waitUntil([&] { return t.renderer.image().size() == QSize(320, 400); }, 5'000));
    EXPECT_TRUE(t.player.isPaused());
}

TEST(MediaPlayer, EverySeekFinishesExactlyOnceInOrderEvenWhenCombined) {
    PlayerUnderTest t;
    ASSERT_TRUE(t.loadStandardClip());
    const uint64_t first = t.player.seek(1.0);
    t.player.seek(2.0);
    const uint64_t last = t.player.seek(3.0);
    ASSERT_TRUE(t.seekFinished(last));
    waitUntil([] { return false; }, 200); // a stray second answer would arrive here
    ASSERT_EQ(t.finishedSeeks.size(), 3u);
    for (size_t i = 0; i < t.finishedSeeks.size(); ++i) EXPECT_EQ(t.finishedSeeks[i].first, first + i);
    EXPECT_EQ(t.shownFrame(90), 90);
}

TEST(MediaPlayer, SeekWithNothingLoadedFinishesAsFailed) {
    PlayerUnderTest t;
    const uint64_t id = t.player.seek(1.0);
    ASSERT_TRUE(t.seekFinished(id));
    EXPECT_EQ(t.finishedSeeks, (std::vector<std::pair<quint64, bool>>{{id, false}}));
}

TEST(MediaPlayer, UnreadableFilesSignalLoadFailureOnce) {
    test::TempDir dir;
    {
        std::ofstream corrupt(dir / "corrupt.mp4", std::ios::binary);
        for (int i = 0; i < 4096; ++i) corrupt.put(static_cast<char>((i * 7919) % 251));
    }
    const std::vector<std::filesystem::path> files = {dir / "missing.mp4", dir / "corrupt.mp4"};
    for (const auto& file : files) {
        PlayerUnderTest t;
        t.player.load(QString::fromStdString(file.string()));
        ASSERT_TRUE(waitUntil([&] { return !t.failures.empty(); })) << file.filename();
        waitUntil([] { return false; }, 200);
        EXPECT_EQ(t.failures.size(), 1u) << file.filename();
        EXPECT_EQ(t.loadedCount, 0) << file.filename();
        EXPECT_FALSE(t.player.isLoaded());
    }
}

TEST(MediaPlayer, ALoadAfterAFailureStillLoads) {
    PlayerUnderTest t;
    t.player.load("/nonexistent/clip.mp4");
    ASSERT_TRUE(waitUntil([&] { return !t.failures.empty(); }));
    ASSERT_TRUE(t.loadStandardClip());
    EXPECT_EQ(t.failures.size(), 1u);
}

// A silent file's picture is all it has: opened with no renderer (none came, or its screen let go
// of it while the file opened) mpv has nothing to play. That is the picture's failure, which a
// new picture mends, never the file's; a file that cannot be read stays the file's failure.
TEST(MediaPlayer, AFileOpenedWithoutItsPictureFailsAsTheOutputNotAsTheFile) {
    const auto silent = TestMedia::numberedClip(25, 2);
    test::TempDir dir;
    {
        std::ofstream corrupt(dir / "corrupt.mp4", std::ios::binary);
        for (int i = 0; i < 4096; ++i) corrupt.put(static_cast<char>((i * 7919) % 251));
    }
    struct Case {
        const char* name;
        std::filesystem::path file;
        bool rendererUntilLoad; // a renderer that goes right after the load is asked for
        bool fileFails;
    };
    const Case cases[] = {
        {"never a renderer", silent, false, false},
        {"renderer released while opening", silent, true, false},
        {"unreadable file, no renderer", dir / "corrupt.mp4", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaPlayer player{{MediaPlayer::VideoOutput::render, "null"}};
        std::vector<int> failures;
        QObject::connect(&player, &MediaPlayer::loadFailed, [&](int code, const QString&) { failures.push_back(code); });
        auto renderer = c.rendererUntilLoad ? std::make_unique<SoftwareVideoRenderer>(&player) : nullptr;
        player.load(QString::fromStdString(c.file.string()));
        renderer.reset();
        ASSERT_TRUE(waitUntil([&] {
            return player.status() == MediaPlayer::Status::ready || player.status() == MediaPlayer::Status::failed;
        }));
        if (c.fileFails) {
            ASSERT_EQ(player.status(), MediaPlayer::Status::failed);
            EXPECT_FALSE(MediaPlayer::isTransientError(player.lastError())) << player.lastError();
            continue;
        }
        // mpv may have set the picture up before the renderer went: then the file simply opened.
        if (player.status() == MediaPlayer::Status::failed) {
            EXPECT_TRUE(MediaPlayer::isTransientError(player.lastError())) << player.lastError();
            ASSERT_EQ(failures.size(), 1u);
            EXPECT_TRUE(MediaPlayer::isTransientError(failures.front()));
        }
        // A new picture opens the file again.
        SoftwareVideoRenderer next(&player);
        player.load(QString::fromStdString(c.file.string()));
        ASSERT_TRUE(waitUntil([&] { return player.status() == MediaPlayer::Status::ready; }));
    }
}

TEST(MediaPlayer, PlayingToTheEndSignalsEndReachedOnce) {
    PlayerUnderTest t;
    ASSERT_TRUE(t.loadStandardClip());
    ASSERT_TRUE(t.seekFinished(t.player.seek(4.6)));
    t.player.play();
    ASSERT_TRUE(waitUntil([&] { return t.endCount > 0; }));
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(t.endCount, 1);
    EXPECT_TRUE(t.player.isAtEnd());
    EXPECT_TRUE(waitUntil([&] { return t.player.isPaused(); }));
}

// The screen stays awake exactly while some picture plays: a paused, finished or closed player
// hands its share back, and one that shows no picture never takes one.
TEST(MediaPlayer, APlayingPictureHoldsTheScreenAwakeUntilItStops) {
    ASSERT_EQ(PlayingVideoHold::playing(), 0);
    auto first = std::make_unique<PlayerUnderTest>();
    PlayerUnderTest second;
    MediaPlayer noPicture{{MediaPlayer::VideoOutput::none, "null"}};
    ASSERT_TRUE(first->loadStandardClip());
    ASSERT_TRUE(second.loadStandardClip());
    noPicture.load(QString::fromStdString(TestMedia::standardClip().string()));
    ASSERT_TRUE(waitUntil([&] { return noPicture.isLoaded(); }));

    first->player.play();
    EXPECT_TRUE(waitUntil([] { return PlayingVideoHold::playing() == 1; }));
    noPicture.play();
    ASSERT_TRUE(waitUntil([&] { return !noPicture.isPaused(); }));
    EXPECT_EQ(PlayingVideoHold::playing(), 1) << "a player without a picture keeps nothing awake";

    ASSERT_TRUE(second.seekFinished(second.player.seek(4.6)));
    second.player.play();
    EXPECT_TRUE(waitUntil([] { return PlayingVideoHold::playing() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return second.endCount > 0; }));
    EXPECT_TRUE(waitUntil([] { return PlayingVideoHold::playing() == 1; })) << "the end hands the share back";

    first->player.pause();
    EXPECT_TRUE(waitUntil([] { return PlayingVideoHold::playing() == 0; }));
    first->player.play();
    EXPECT_TRUE(waitUntil([] { return PlayingVideoHold::playing() == 1; }));
    first.reset(); // closed while playing
    EXPECT_EQ(PlayingVideoHold::playing(), 0);
    noPicture.pause();
}

TEST(MediaPlayer, SoundPlaysThroughASystemOutputOrSilenceNeverSdl) {
    // Without a sound device mpv's own choice reached SDL, which crashed inside libSDL2.
    const auto clip = TestMedia::make("media-player-with-sound.mp4",
                                      "-f lavfi -i testsrc2=size=160x90:rate=25 -f lavfi -i sine=frequency=440 "
                                      "-t 2 -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest");
    MediaPlayer player{{MediaPlayer::VideoOutput::discard, {}}};
    bool loaded = false;
    QObject::connect(&player, &MediaPlayer::loaded, [&] { loaded = true; });
    player.load(QString::fromStdString(clip.string()));
    ASSERT_TRUE(waitUntil([&] { return loaded; }));
    player.play();
    ASSERT_TRUE(waitUntil([&] { return !player.audioOutputInUse().isEmpty(); }));
    const QStringList allowed = QString::fromLatin1(MediaPlayer::kSystemAudioOutputs).split(',');
    EXPECT_TRUE(allowed.contains(player.audioOutputInUse())) << player.audioOutputInUse().toStdString();
    EXPECT_TRUE(waitUntil([&] { return player.readTimeNow() > 0.3; }));
}

TEST(MediaPlayer, TimeAskedAfterAPauseIsWhereThePlayerStops) {
    PlayerUnderTest t;
    std::optional<double> told;
    t.player.askTime([&](double seconds) { told = seconds; }); // nothing loaded: the last time known
    EXPECT_FALSE(told.has_value()) << "answered on a later turn, never inside the call";
    ASSERT_TRUE(waitUntil([&] { return told.has_value(); }));
    EXPECT_EQ(*told, 0.0);

    ASSERT_TRUE(t.loadStandardClip());
    t.player.play();
    ASSERT_TRUE(waitUntil([&] { return t.player.currentTime() > 1.0; }));
    t.player.pause();
    told.reset();
    t.player.askTime([&](double seconds) { told = seconds; });
    ASSERT_TRUE(waitUntil([&] { return told.has_value() && t.player.isPaused(); }));
    waitUntil([] { return false; }, 200); // a frame shown after the answer would move the time here
    EXPECT_NEAR(*told, t.player.readTimeNow(), 1e-6);
    const int frame = static_cast<int>(std::lround(*told * 30));
    EXPECT_EQ(t.shownFrame(frame), frame);
}

// mpv hands a renderer that stays with its player the last file's frame, or a black one, as the
// next file opens (a new picture size redraws it): the next file's picture starts with its own
// first frame, and until then there is none.
TEST(MediaPlayer, ARendererKeptForTheNextLoadShowsNothingOfTheLast) {
    const auto isBlack = [](const QImage& image) {
        for (int y = 0; y < image.height(); y += 8)
            for (int x = 0; x < image.width(); x += 8)
                if (qGray(image.pixel(x, y)) > 24) return false;
        return true;
    };
    enum class Before { emptied, paused, playing };
    // The frame comes over at varying moments: a few rounds of each.
    for (int round = 0; round < 3; ++round)
        for (const Before before : {Before::emptied, Before::paused, Before::playing}) {
            SCOPED_TRACE(before == Before::emptied ? "emptied first" : before == Before::paused ? "paused" : "playing");
            PlayerUnderTest t;
            ASSERT_TRUE(t.loadStandardClip());
            ASSERT_TRUE(t.seekFinished(t.player.seek(2.5)));
            ASSERT_EQ(t.shownFrame(75), 75);
            if (before == Before::emptied) {
                t.player.unload();
                waitUntil([] { return false; }, 100);
                EXPECT_FALSE(t.player.hasOpenedFile());
            }
            if (before == Before::playing) {
                t.player.play();
                ASSERT_TRUE(waitUntil([&] { return test::frameIndexOf(t.renderer.image()) > 80; }));
            }
            std::vector<QImage> shown;
            QObject::connect(&t.renderer, &SoftwareVideoRenderer::frameReady, [&] { shown.push_back(t.renderer.image()); });
            t.player.load(QString::fromStdString(TestMedia::standardClip().string()));
            t.player.pause();
            t.renderer.setTargetSize({320, 180});
            EXPECT_FALSE(t.player.hasOpenedFile());
            EXPECT_TRUE(t.renderer.image().isNull());
            ASSERT_TRUE(waitUntil([&] { return !shown.empty(); }));
            waitUntil([] { return false; }, 200);
            EXPECT_TRUE(t.player.hasOpenedFile());
            // The next file opens on its first frame; a frame or two may play before the pause lands.
            for (const QImage& frame : shown) {
                EXPECT_LT(test::frameIndexOf(frame), 5);
                EXPECT_FALSE(isBlack(frame));
            }
        }
}

// A camcorder's transport stream: no index, a keyframe every 250 frames (libx264's default), its
// clock starting past zero with the sound ahead of the picture. Opened at a time, by a new player or
// reloaded where it stands as a screen that takes over the picture does, it lands at that time, not
// a keyframe later, even when the main thread is busy while mpv opens the file (mpv seeks the start
// by itself as it opens, before the player has read how far before a target this file needs it).
TEST(MediaPlayer, ATransportStreamOpenedAtATimeLandsThereWhileTheMainThreadIsBusy) {
    const auto footage = TestMedia::make(
        "camcorder-keyframe-250.ts",
        "-f lavfi -i testsrc2=size=640x360:rate=30 -f lavfi -i sine=frequency=440 -t 20 -vf \"" +
            TestMedia::frameIndexFilter() + "\" -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -f mpegts");
    const QString path = QString::fromStdString(footage.string());
    const auto entryId = [](MediaPlayer& player) {
        int64_t id = -1;
        mpv_get_property(player.handle(), "playlist/0/id", MPV_FORMAT_INT64, &id);
        return id;
    };
    // Holds the main thread, reading mpv without its events, until mpv has opened the new entry
    // and sought its start.
    const auto holdUntilOpened = [&](MediaPlayer& player, int64_t previousEntry) {
        const QDeadlineTimer deadline(15'000);
        while (!deadline.hasExpired()) {
            int playing = 0;
            int seeking = 1;
            double start = 0;
            if (entryId(player) != previousEntry &&
                mpv_get_property(player.handle(), "playlist/0/playing", MPV_FORMAT_FLAG, &playing) >= 0 && playing &&
                mpv_get_property(player.handle(), "demuxer-start-time", MPV_FORMAT_DOUBLE, &start) >= 0 &&
                mpv_get_property(player.handle(), "seeking", MPV_FORMAT_FLAG, &seeking) >= 0 && !seeking)
                return true;
            std::this_thread::yield();
        }
        return false;
    };
    const auto openAt = [&](MediaPlayer& player, double at) {
        int loads = 0;
        const auto connection = QObject::connect(&player, &MediaPlayer::loaded, [&] { ++loads; });
        const int64_t previous = entryId(player);
        MediaPlayer::LoadOptions options;
        options.start = at;
        player.load(path, options);
        const bool held = holdUntilOpened(player, previous);
        const bool loaded = waitUntil([&] { return loads > 0 || player.status() == MediaPlayer::Status::failed; });
        QObject::disconnect(connection);
        return held && loaded && player.status() == MediaPlayer::Status::ready;
    };
    MediaPlayer reloaded{{MediaPlayer::VideoOutput::discard, "null"}};
    ASSERT_TRUE(openAt(reloaded, 0.5));
    ASSERT_TRUE(reloaded.frameTiming() && reloaded.frameTiming()->seekMarginSeconds > 8);
    const double first = reloaded.frameTiming()->firstFrameSeconds;
    ASSERT_GT(first, 0.0);
    // The first frame's own time, inside the first group of pictures, inside the second.
    for (const double at : {first, 4.8, 14.8, 8.34 + first})
        for (const bool fresh : {true, false}) {
            SCOPED_TRACE(testing::Message() << at << (fresh ? " new player" : " reloaded"));
            MediaPlayer newPlayer{{MediaPlayer::VideoOutput::discard, "null"}};
            MediaPlayer& player = fresh ? newPlayer : reloaded;
            ASSERT_TRUE(openAt(player, at));
            EXPECT_NEAR(player.currentTime(), at, 0.5 / 30.0);
            EXPECT_NEAR(player.readTimeNow(), at, 0.5 / 30.0);
        }
}
