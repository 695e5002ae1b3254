/*
 * Runs the video manager against real mpv players and real files, so that landing frames, drift,
 * retries and error messages are checked as they come out of the decoder. A test fills the rig's
 * map of games, asks for a game by id, and the manager calls back for that id's rows, builds its
 * players through the rig's factory and reports when the load is done. Loading, seeking and
 * stepping finish later than the call that starts them, so a test waits for the completion or the
 * state before it reads a result. Hooks and the output kind have to be set before the load,
 * because they are used while players are made.
 */
#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include <QTimer>

#include "engines/playback/MpvAnglePlayer.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "platform/media/SoftwareVideoRenderer.h"
#include "testing/RenderedFrame.h"
#include "PlaybackFixtures.h"
#include "PlaybackTestSupport.h"
#include "testing/TempDir.h"

using namespace vantorel;
using test::settle;
using test::waitUntil;

namespace {

// Rows without a sequence number are angles of one moment and get a player each; numbered rows are
// parts of one timeline and share a single player.
FootageVideo videoRow(const std::string& id, const std::filesystem::path& file, std::optional<int64_t> sequence = {}) {
    FootageVideo v;
    v.videoId = id;
    v.filePath = file.string();
    v.sequenceOrder = sequence;
    return v;
}

// A manager over real mpv players (no picture shown, no sound device) and the games it knows.
struct MpvRig {
    // Looked up with operator[], so an id that was never filled in yields an empty list of videos
    // rather than an error.
    std::map<std::string, std::vector<FootageVideo>> games;
    std::vector<ToastText> toasts;
    test::TempDir bundle;
    // Read each time the factory makes a player, so a test that needs drawn pictures changes it
    // before it loads a game.
    MediaPlayer::VideoOutput output = MediaPlayer::VideoOutput::discard;
    // Declared last and so destroyed first: its factory and toast hook point back into the rig,
    // and its players may still hold files in the bundle folder.
    SyncedVideoPlayerManager manager{[this] {
        return std::make_unique<MpvAnglePlayer>(MediaPlayer::Options{output, "null"});
    }};

    MpvRig() {
        manager.toasts = [this](const ToastText& text, DiagnosticSeverity, const std::string&) { toasts.push_back(text); };
    }

    // True means only that the completion ran within 30 seconds. A game whose file is missing or
    // corrupt also completes, so player status and toasts have to be checked separately.
    bool load(const std::string& gameId, double opening = 0) {
        bool done = false;
        manager.ensureGameLoaded(
            gameId, [this](const std::string& id) { return games[id]; }, bundle.path(), opening, [&] { done = true; });
        return waitUntil([&] { return done; }, 30'000);
    }

    // False covers both a seek that reported failure and one that gave no answer in time. The wait
    // stands first in the condition, so the landing flag is read after the answer has set it.
    bool seek(double seconds) {
        bool landed = false, answered = false;
        manager.seek(seconds, true, [&](bool ok) {
            landed = ok;
            answered = true;
        });
        return waitUntil([&] { return answered; }) && landed;
    }

    // The clips run at 25 frames a second, so 12.04 s gives frame 301. Rounding matters: a
    // reported 11.9999 s is still frame 300, where cutting off the fraction would give 299.
    int frameOf(int angle) const {
        return static_cast<int>(std::lround(manager.player(angle)->currentTime() * 25));
    }
};

} // namespace

TEST(SyncedVideoPlayerManagerWithMpv, AGameOfTwoAnglesTakesTheLongerDuration) {
    MpvRig rig;
    rig.games["g"] = {videoRow("a", test::longClip("long-40min.mp4", 40 * 60)),
                      videoRow("b", test::longClip("long-45min.mp4", 45 * 60))};
    ASSERT_TRUE(rig.load("g"));
    EXPECT_EQ(rig.manager.playerCount(), 2);
    EXPECT_EQ(rig.manager.loadedGameId(), "g");
    // The durations are 2400 s and 2700 s, so a value above 2600 can come only from the longer
    // angle. The load may complete before that length is known, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return rig.manager.duration() > 2600; }));
    EXPECT_NEAR(rig.manager.duration(), 45 * 60, 1.0);
}

TEST(SyncedVideoPlayerManagerWithMpv, SeekAndStepLandEveryAngleOnTheSameFrame) {
    MpvRig rig;
    rig.games["g"] = {videoRow("a", test::playbackClip("angle-a-20s.mp4", 20)),
                      videoRow("b", test::playbackClip("angle-b-20s.mp4", 20, true, "testsrc"))};
    ASSERT_TRUE(rig.load("g"));
    // The expected frame numbers below rest on this rate: 12 s times 25 is frame 300.
    EXPECT_DOUBLE_EQ(rig.manager.detectedFrameRate(), 25.0);
    ASSERT_TRUE(rig.seek(12.0));
    EXPECT_EQ(rig.frameOf(0), 300);
    EXPECT_EQ(rig.frameOf(1), 300);
    struct Step {
        int by, frame;
    };
    // Each entry goes on from the frame before it: 300 + 1 is 301, back to 300 and 299, then 5
    // more is 304. The list mixes directions and a jump with single steps, so an error that adds
    // up over several steps shows as well.
    for (const Step& s : std::vector<Step>{{1, 301}, {-1, 300}, {-1, 299}, {5, 304}, {1, 305}, {1, 306}, {1, 307}}) {
        rig.manager.step(s.by);
        // The step returns before the angles have landed; reading frames earlier could still give
        // the previous ones.
        ASSERT_TRUE(waitUntil([&] { return !rig.manager.pendingSeek(); }));
        EXPECT_EQ(rig.frameOf(0), s.frame) << s.by;
        EXPECT_EQ(rig.frameOf(1), s.frame) << s.by;
        // The time the transport's label shows is the frame's on screen, from the step's landing on.
        EXPECT_NEAR(rig.manager.currentTime() * 25, s.frame, 0.5) << s.by;
    }
}

TEST(SyncedVideoPlayerManagerWithMpv, PlayingAnglesStayWithinAFrameOfTheActiveOne) {
    MpvRig rig;
    rig.games["g"] = {videoRow("a", test::playbackClip("angle-a-20s.mp4", 20)),
                      videoRow("b", test::playbackClip("angle-b-20s.mp4", 20, true, "testsrc"))};
    // The opening time is handed to the load itself, so the angle must already stand at 2 s
    // without a seek.
    ASSERT_TRUE(rig.load("g", 2.0));
    EXPECT_NEAR(rig.manager.player(0)->currentTime(), 2.0, 0.001);
    rig.manager.play();
    // Sampling starts about a second and a half into playback, so the start itself is not
    // measured.
    ASSERT_TRUE(waitUntil([&] { return rig.manager.player(0)->currentTime() > 3.5; }));
    // Two reads are a moment apart, so neighbouring frames may show: one frame is in step. A
    // busy machine may let one sample slip before the drift check pulls the angle back.
    int inStep = 0;
    for (int sample = 0; sample < 5; ++sample) {
        const double active = rig.manager.player(0)->currentTime();
        const double other = rig.manager.player(1)->currentTime();
        // One frame is 0.04 s; the tiny extra keeps a gap of exactly one frame from failing
        // through floating-point rounding.
        if (std::abs(active - other) <= 1.0 / 25 + 1e-6) ++inStep;
        settle(200);
    }
    EXPECT_GE(inStep, 4);
    rig.manager.pause();
    EXPECT_FALSE(rig.manager.isPlaying());
}

TEST(SyncedVideoPlayerManagerWithMpv, AFollowerStartedLateIsBroughtBackWithinAFrame) {
    MpvRig rig;
    rig.output = MediaPlayer::VideoOutput::render;
    // Each angle's picture as drawn, so that the frames shown are compared, not reported times.
    std::vector<std::unique_ptr<SoftwareVideoRenderer>> pictures;
    // Called for each player as it is made, which puts the pictures in angle order: index 0 is the
    // active angle. The list is declared after the rig, so the renderers go before the players
    // whose media they point to.
    rig.manager.preparePlayer = [&](int, AnglePlayer* player) {
        pictures.push_back(std::make_unique<SoftwareVideoRenderer>(&static_cast<MpvAnglePlayer*>(player)->media()));
    };
    rig.games["g"] = {videoRow("a", test::playbackClip("angle-a-20s.mp4", 20)),
                      videoRow("b", test::playbackClip("angle-b-20s.mp4", 20, true, "testsrc")),
                      videoRow("c", test::playbackClip("angle-c-20s.mp4", 20, true, "smptebars"))};
    ASSERT_TRUE(rig.load("g", 2.0));
    ASSERT_EQ(pictures.size(), 3u);
    // The frames on screen at one instant, less the active angle's.
    const auto behind = [&] {
        // A positive lag means the follower is behind. The active angle is left out of the list,
        // so entry 0 is angle b and entry 1 is angle c.
        const int active = test::frameIndexOf(pictures[0]->image(), 640);
        std::vector<int> lags;
        for (size_t i = 1; i < pictures.size(); ++i) lags.push_back(active - test::frameIndexOf(pictures[i]->image(), 640));
        return lags;
    };
    rig.manager.play();
    ASSERT_TRUE(waitUntil([&] { return rig.manager.player(0)->currentTime() > 3.0; }));
    // Paused on the player itself, past the manager, which therefore still counts the game as
    // playing. At 25 frames a second 400 ms is about ten frames.
    rig.manager.player(1)->pause(); // angle b stalls for 400 ms
    settle(400);
    rig.manager.player(1)->play(1.0);
    // Proves that the stall really showed on screen before the recovery is judged; otherwise
    // angles that never parted would pass. Five frames is half of the expected ten, which leaves
    // room for a correction already under way.
    ASSERT_TRUE(waitUntil([&] { return behind()[0] >= 5; }, 2000)) << "the stall put angle b behind";
    // Within a few checks every angle shows the active angle's frame or its neighbour, and stays so.
    int inStep = 0;
    const bool settled = waitUntil([&] {
        const auto lags = behind();
        const bool together = std::ranges::all_of(lags, [](int lag) { return std::abs(lag) <= 1; });
        // One sample out of step sets the count back to zero, so angles that merely cross each
        // other on the way do not count as settled.
        inStep = together ? inStep + 1 : 0;
        return inStep >= 40; // 40 samples in a row, a fifth of a second or more
    }, 6000);
    EXPECT_TRUE(settled) << "lags " << behind()[0] << ", " << behind()[1];
    EXPECT_EQ(rig.manager.player(0)->rate(), 1.0); // the active angle is never nudged
    rig.manager.pause();
}

TEST(SyncedVideoPlayerManagerWithMpv, SwitchingAnglesKeepsTimeAndMovesTheSound) {
    MpvRig rig;
    rig.games["g"] = {videoRow("a", test::playbackClip("angle-a-20s.mp4", 20)),
                      videoRow("b", test::playbackClip("angle-b-20s.mp4", 20, true, "testsrc"))};
    ASSERT_TRUE(rig.load("g"));
    // Both angles are put at 5 s while paused, so the time checked after the switch cannot have
    // moved on by playing.
    ASSERT_TRUE(rig.seek(5.0));
    ASSERT_TRUE(rig.manager.switchToAngle(1));
    EXPECT_EQ(rig.manager.activePlayerIndex(), 1);
    EXPECT_NEAR(rig.manager.player(1)->currentTime(), 5.0, 0.001);
    EXPECT_FALSE(rig.manager.player(1)->isMuted());
    EXPECT_TRUE(rig.manager.player(0)->isMuted());
}

TEST(SyncedVideoPlayerManagerWithMpv, ASequentialGamePlaysAsOneTimeline) {
    MpvRig rig;
    // The rows stand out of order, part 2 before part 1. The total is 10 + 5 = 15 s either way, so
    // the duration check does not tell which part came first.
    rig.games["with sound"] = {videoRow("p2", test::playbackClip("part-5s.mp4", 5), 2),
                               videoRow("p1", test::playbackClip("part-10s.mp4", 10), 1)};
    // Here the second part has no sound track while the first has one, and the parts must still
    // join into one 15 s timeline.
    rig.games["one silent part"] = {videoRow("p1", test::playbackClip("part-10s.mp4", 10), 1),
                                    videoRow("p2", test::playbackClip("part-5s-silent.mp4", 5, false), 2)};
    // Both games go through the same rig, so the second load also replaces the first game's
    // player.
    for (const std::string game : {"with sound", "one silent part"}) {
        ASSERT_TRUE(rig.load(game)) << game;
        ASSERT_EQ(rig.manager.playerCount(), 1) << game;
        ASSERT_TRUE(waitUntil([&] { return rig.manager.duration() > 0; })) << game;
        EXPECT_NEAR(rig.manager.duration(), 15.0, 0.1) << game;
        ASSERT_TRUE(rig.seek(12.0)) << game; // two seconds into the second part
        EXPECT_NEAR(rig.manager.player(0)->currentTime(), 12.0, 0.001) << game;
    }
}

TEST(SyncedVideoPlayerManagerWithMpv, MissingAndCorruptFilesAreToldOnce) {
    MpvRig rig;
    const auto corrupt = rig.bundle / "corrupt.mp4";
    {
        std::ofstream out(corrupt, std::ios::binary);
        // Bytes from 0 to 250 in a fixed pattern: the file exists and is the same on every run,
        // but holds no video.
        for (int i = 0; i < 4096; ++i) out.put(static_cast<char>((i * 7919) % 251));
    }
    // One angle is good and the other names a file that was never written, so the load still
    // completes and exactly one message is due.
    rig.games["missing"] = {videoRow("a", test::playbackClip("angle-a-20s.mp4", 20)),
                            videoRow("b", rig.bundle / "gone.mp4")};
    ASSERT_TRUE(rig.load("missing"));
    ASSERT_TRUE(waitUntil([&] { return !rig.toasts.empty(); }));
    // Leaves time for a second toast to appear, since the count below would otherwise be taken the
    // moment the first one came.
    settle(300);
    ASSERT_EQ(rig.toasts.size(), 1u);
    // The text keeps its %@ marker, and the file name travels separately in the arguments.
    EXPECT_EQ(rig.toasts[0].text, "Can't find the video “%@” in this analysis — it was moved or deleted.");
    EXPECT_EQ(rig.toasts[0].arguments, std::vector<ToastText::Argument>{std::string("gone.mp4")});

    // Emptied so that the count below covers the corrupt game alone.
    rig.toasts.clear();
    rig.games["corrupt"] = {videoRow("c", corrupt)};
    ASSERT_TRUE(rig.load("corrupt"));
    // Three reloads half a second apart, then the message.
    ASSERT_TRUE(waitUntil([&] { return !rig.toasts.empty(); }, 20'000));
    // Longer than the whole run of three half-second retries, so another round of them would have
    // time to tell the user again.
    settle(1'500);
    ASSERT_EQ(rig.toasts.size(), 1u);
    EXPECT_EQ(rig.toasts[0].text, "Video failed to load: %@");
    EXPECT_EQ(rig.toasts[0].arguments, std::vector<ToastText::Argument>{std::string("corrupt.mp4")});
}

// A screen left while its angles open lets go of their pictures: a silent angle then opens with
// nothing to show. That is no failed load: nothing is retried or told, and the next picture opens it.
TEST(SyncedVideoPlayerManagerWithMpv, AnglesWhosePictureWentWhileOpeningAreNoFailedLoad) {
    MpvRig rig;
    rig.output = MediaPlayer::VideoOutput::render;
    std::vector<DiagnosticEvent> reported;
    // The sink is shared by the whole program and the new one writes into a local list, so the
    // earlier sink is kept and put back at the end.
    const auto previousSink = CoreDiagnostics::sink;
    CoreDiagnostics::sink = [&](const DiagnosticEvent& event) { reported.push_back(event); };
    // Angle a's picture goes right after its file was asked for; angle b never had one.
    std::unique_ptr<SoftwareVideoRenderer> leaving;
    rig.manager.preparePlayer = [&](int index, AnglePlayer* player) {
        if (index != 0) return;
        leaving = std::make_unique<SoftwareVideoRenderer>(&static_cast<MpvAnglePlayer*>(player)->media());
        // A zero timer fires only when control is back in the event loop, so the picture is still
        // attached for the rest of the current call.
        QTimer::singleShot(0, [&] { leaving.reset(); });
    };
    rig.games["g"] = {videoRow("a", test::playbackClip("angle-a-5s-silent.mp4", 5, false)),
                      videoRow("b", test::playbackClip("angle-b-5s-silent.mp4", 5, false, "testsrc"))};
    bool done = false;
    rig.manager.ensureGameLoaded("g", [&](const std::string& id) { return rig.games[id]; }, rig.bundle.path(), 0,
                                 [&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }, 30'000));
    ASSERT_EQ(rig.manager.playerCount(), 2);
    // Unknown means still opening. Angle a may end as ready or failed, depending on how far it got
    // before its picture went, so both outcomes are accepted here.
    ASSERT_TRUE(waitUntil([&] {
        for (int i = 0; i < 2; ++i)
            if (rig.manager.player(i)->status() == AnglePlayer::Status::unknown) return false;
        return true;
    }));
    // Only angle b is sure to fail, as it had no picture at any time.
    EXPECT_EQ(rig.manager.player(1)->status(), AnglePlayer::Status::failed);
    // Other reports are allowed; only the one for a failed player item would mean that the manager
    // took this for a broken file.
    for (const auto& event : reported)
        EXPECT_EQ(event.message.find("Player item failed"), std::string::npos) << event.message;
    EXPECT_TRUE(rig.toasts.empty());
    // A picture attached later opens the angle again, as the screens do when it comes back.
    std::vector<std::unique_ptr<SoftwareVideoRenderer>> pictures;
    for (int i = 0; i < 2; ++i) {
        auto* angle = static_cast<MpvAnglePlayer*>(rig.manager.player(i));
        if (angle->status() != AnglePlayer::Status::failed) continue;
        // The picture has to be attached before the asset is set again, or the silent file would
        // once more open with nothing to show. An angle that is already ready is skipped.
        pictures.push_back(std::make_unique<SoftwareVideoRenderer>(&angle->media()));
        angle->setAsset(angle->asset(), 0);
    }
    ASSERT_TRUE(waitUntil([&] {
        return rig.manager.player(0)->status() == AnglePlayer::Status::ready &&
               rig.manager.player(1)->status() == AnglePlayer::Status::ready;
    }));
    EXPECT_TRUE(rig.toasts.empty());
    CoreDiagnostics::sink = previousSink;
}

TEST(SyncedVideoPlayerManagerWithMpv, LoadsRunOneAfterAnotherAndAGameWithoutVideosLeavesNoPlayers) {
    MpvRig rig;
    rig.games["g"] = {videoRow("a", test::playbackClip("part-5s.mp4", 5))};
    rig.games["h"] = {videoRow("a", test::playbackClip("part-10s.mp4", 10))};
    std::vector<std::string> finished;
    auto source = [&](const std::string& id) { return rig.games[id]; };
    // Records which game is loaded at the moment its completion runs. "g:g" therefore shows that g
    // was in place before h took over, although both loads were asked for back to back.
    rig.manager.ensureGameLoaded("g", source, rig.bundle.path(), 0, [&] {
        finished.push_back("g:" + rig.manager.loadedGameId().value_or(""));
    });
    rig.manager.ensureGameLoaded("h", source, rig.bundle.path(), 0, [&] {
        finished.push_back("h:" + rig.manager.loadedGameId().value_or(""));
    });
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 2; }, 30'000));
    EXPECT_EQ(finished, (std::vector<std::string>{"g:g", "h:h"}));
    EXPECT_EQ(rig.manager.playerCount(), 1);

    // This id has no entry in the map, so the manager receives an empty list.
    ASSERT_TRUE(rig.load("empty"));
    EXPECT_EQ(rig.manager.playerCount(), 0);
    // A game without videos still counts as loaded. There is no player behind index 0, yet the
    // active angle id keeps its default form, so callers must not take that id as proof of a
    // player.
    EXPECT_EQ(rig.manager.loadedGameId(), "empty");
    EXPECT_EQ(rig.manager.player(0), nullptr);
    EXPECT_EQ(rig.manager.activeAngleId(), "angle_0");
}

TEST(SyncedVideoPlayerManagerWithMpv, AShutDownDuringALoadPublishesNoPlayers) {
    MpvRig rig;
    rig.games["g"] = {videoRow("a", test::playbackClip("part-5s.mp4", 5))};
    bool done = false;
    rig.manager.ensureGameLoaded(
        "g", [&](const std::string& id) { return rig.games[id]; }, rig.bundle.path(), 0, [&] { done = true; });
    // Follows the load request at once, with no wait in between. The load's completion must still
    // run, since a caller may be waiting for it, but it must leave neither players nor a loaded
    // id.
    rig.manager.shutDown();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    settle(300);
    EXPECT_EQ(rig.manager.playerCount(), 0);
    EXPECT_FALSE(rig.manager.loadedGameId().has_value());
    EXPECT_TRUE(rig.load("g")); // ends at once, still without players
    EXPECT_EQ(rig.manager.playerCount(), 0);
}

TEST(SyncedVideoPlayerManagerWithMpv, AFailedAngleOpenedAgainIsNotReloadedByItsRetry) {
    // The angle's first opening fails and schedules a retry; before it is due the angle opens
    // again by other hands (a picture that attached late does so) and works, and a seek lands.
    int opens = 0; // outlives the rig, whose players tell their last status as they go
    MpvRig rig;
    const auto file = rig.bundle / "angle.mp4";
    {
        std::ofstream out(file, std::ios::binary);
        for (int i = 0; i < 4096; ++i) out.put(static_cast<char>((i * 7919) % 251));
    }
    rig.games["g"] = {videoRow("a", file)};
    ASSERT_TRUE(rig.load("g"));
    auto* angle = static_cast<MpvAnglePlayer*>(rig.manager.player(0));
    ASSERT_NE(angle, nullptr);
    // The failure has to be seen first: it is what schedules the retry this test is about.
    ASSERT_TRUE(waitUntil([&] { return angle->status() == AnglePlayer::Status::failed; }));
    // The good clip takes the corrupt file's place under the same path, so the same asset can now
    // open. Without the overwrite option the copy would fail, because the target exists.
    std::filesystem::copy_file(test::playbackClip("angle-a-20s.mp4", 20), file,
                               std::filesystem::copy_options::overwrite_existing);
    // Connected after the first failure, so the count starts with the opening below. That one
    // makes 1, and a reload by the retry would make 2.
    QObject::connect(&angle->media(), &MediaPlayer::statusChanged, [&](MediaPlayer::Status status) {
        if (status == MediaPlayer::Status::loading) ++opens;
    });
    angle->setAsset(angle->asset(), 0);
    ASSERT_TRUE(waitUntil([&] { return angle->status() == AnglePlayer::Status::ready; }));
    ASSERT_TRUE(rig.seek(5.0));
    // The delay is in seconds and the wait in milliseconds; the extra 500 gives a retry that did
    // go ahead time to show itself.
    settle(static_cast<int>(SyncedVideoPlayerManager::kRetryDelay * 1000) + 500);
    EXPECT_EQ(opens, 1) << "the retry reloaded a working player";
    EXPECT_EQ(angle->status(), AnglePlayer::Status::ready);
    EXPECT_NEAR(angle->currentTime(), 5.0, 0.001);
    EXPECT_TRUE(rig.toasts.empty());
}
