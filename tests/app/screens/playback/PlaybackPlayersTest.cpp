/*
 * Plays one frame-stamped file as two angles through real players and checks the pictures, times,
 * rates and volumes they end up with. Selecting a moment makes the controller build a player per
 * chosen angle through `makePlayer` and emit `clipLoaded`; after that the fixture's helpers look
 * at the players themselves and not just at the session. Moments and players count time from the
 * start of the footage, the session's `currentTime` from the start of the clip. Tests wait for a
 * condition where something should happen and let a fixed time pass where nothing should.
 */
#include <cmath>

#include <gmock/gmock.h>
#include <mpv/client.h>

#include "platform/media/SoftwareVideoRenderer.h"
#include "PlaybackTestSupport.h"
#include "testing/RenderedFrame.h"

namespace vantorel {
namespace {

using test::settleFor;
using test::waitFor;

// A game filmed from two angles (the same frame-stamped 5 s, 30 fps file), played for real.
struct TwoAngleGame : test::PlaybackGame {
    // The renderer belongs to its player and dies with it. The QPointer then turns null, which
    // shownFrame reads as no picture.
    std::map<std::string, QPointer<SoftwareVideoRenderer>> pictures;

    void SetUp() override {
        PlaybackGame::SetUp();
        const std::string file = test::TestMedia::standardClip().string();
        for (const char* angle : {"A", "B"})
            ASSERT_TRUE(database->saveVideo(gameId, file, angle, 5000, 30, 640, 360, "h264", std::nullopt, std::nullopt));
        // Runs for each player the controller builds, so an angle that is opened again replaces
        // its entry with the new renderer.
        controller->makePlayer = [this](const std::string& angle, QObject* owner) {
            auto* player = new MediaPlayer({MediaPlayer::VideoOutput::render, QStringLiteral("null")}, owner);
            pictures[angle] = new SoftwareVideoRenderer(player, player);
            return player;
        };
        session.selectedAngles = std::set<std::string>{"A", "B"};
    }

    // Gives null when the angle has no player, which is how the tests see that an angle was taken
    // out.
    MediaPlayer* angle(const std::string& name) {
        const auto it = session.anglePlayers.find(name);
        return it == session.anglePlayers.end() ? nullptr : it->second.data();
    }
    // Waits up to 5 s for the expected frame and then returns the one really shown, so a failed
    // check prints the actual number. -1 means there is no picture. The reference into the map
    // follows a renderer that is replaced during the wait.
    int shownFrame(const std::string& name, int expected) {
        auto& picture = pictures[name];
        waitFor([&] { return picture && test::frameIndexOf(picture->image()) == expected; }, 5000);
        return picture ? test::frameIndexOf(picture->image()) : -1;
    }
    // Asks mpv itself, so it shows what is heard and not what the session believes. The angle must
    // have a player. -1 stays if the property cannot be read.
    double volume(const std::string& name) {
        double value = -1;
        mpv_get_property(angle(name)->handle(), "volume", MPV_FORMAT_DOUBLE, &value);
        return value;
    }
    // Connects before selecting, so that the signal cannot be missed, and disconnects before
    // returning because the slot refers to a local. Gives false if the load does not finish in
    // time.
    bool loadAndWait(const Moment& moment, bool autoPlay) {
        int loads = 0;
        auto connection = QObject::connect(controller.get(), &PlaybackController::clipLoaded, [&] { ++loads; });
        controller->selectMoment(moment, autoPlay);
        const bool done = waitFor([&] { return loads > 0; });
        QObject::disconnect(connection);
        return done;
    }
    // An angle whose player is gone does not count against it, and with no players the answer is
    // true.
    bool allPaused() {
        for (auto& [name, player] : session.anglePlayers)
            if (player && !player->isPaused()) return false;
        return true;
    }
};

TEST_F(TwoAngleGame, BothAnglesOpenOnTheClipStartOnlyTheMainIsHeardAndStepsStayInTheClip) {
    const Moment moment = addMoment("Drive", 2000, 4000);
    session.volume = 0.8f;
    ASSERT_TRUE(loadAndWait(moment, false));
    ASSERT_TRUE(angle("A") && angle("B"));
    EXPECT_EQ(session.player.data(), angle("A"));
    // The clip starts at 2000 ms, and 2 s at 30 frames per second is frame 60.
    EXPECT_EQ(shownFrame("A", 60), 60);
    EXPECT_EQ(shownFrame("B", 60), 60);
    EXPECT_FALSE(session.isPlaying);
    EXPECT_TRUE(allPaused());
    // The session's 0.8 is 80 on mpv's scale. B is held at 0, so the two copies of the sound do
    // not play over each other.
    EXPECT_NEAR(volume("A"), 80, 0.01);
    EXPECT_NEAR(volume("B"), 0, 0.01);

    controller->stepFrame(1);
    EXPECT_EQ(shownFrame("A", 61), 61);
    EXPECT_EQ(shownFrame("B", 61), 61);
    controller->stepFrame(-1);
    controller->stepFrame(-1); // below the clip start: back to it
    EXPECT_EQ(shownFrame("A", 60), 60);
    EXPECT_EQ(shownFrame("B", 60), 60);
    EXPECT_DOUBLE_EQ(session.timeState.currentTime, 0);

    session.playbackSpeed = 2.0;
    controller->togglePlayback();
    ASSERT_TRUE(waitFor([&] { return session.isPlaying.get(); }));
    // A chosen speed of 2.0 reaches both players as a rate of 1.583, and it has to be the same on
    // both or the angles would drift apart.
    EXPECT_NEAR(angle("A")->rate(), 1.583, 1e-9);
    EXPECT_NEAR(angle("B")->rate(), 1.583, 1e-9);
    EXPECT_TRUE(waitFor([&] { return !angle("A")->isPaused() && !angle("B")->isPaused(); }));
}

// The last chosen angle stays and says so; an angle chosen while playing joins at the main
// player's time and plays with it; a toggle while a clip still loads replaces that load.
TEST_F(TwoAngleGame, TogglingAnglesKeepsOneAndResumesTheOthersAtTheMainPlayersTime) {
    const Moment moment = addMoment("Drive", 2000, 4000);
    const Moment other = addMoment("Post", 1000, 1800);
    std::vector<ToastText> toasts;
    QObject::connect(&session, &PlaybackSession::toastRequested,
                     [&](const ToastText& text, const QString&, const QString&) { toasts.push_back(text); });
    ASSERT_TRUE(loadAndWait(moment, false));
    controller->toggleAngle("B");
    ASSERT_TRUE(waitFor([&] { return angle("B") == nullptr; })) << "the angle taken out loses its player";
    EXPECT_EQ(session.selectedAngles.get(), std::set<std::string>{"A"});
    controller->toggleAngle("A");
    EXPECT_EQ(session.selectedAngles.get(), std::set<std::string>{"A"});
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts.front().logText(), "At least one angle must be selected");
    ASSERT_NE(angle("A"), nullptr) << "the refused toggle leaves the player";

    controller->togglePlayback();
    // Waits until A is more than 0.3 s into the clip. Had B opened at the clip start, 2.0, it
    // would miss the 0.2 tolerance below.
    ASSERT_TRUE(waitFor([&] { return session.isPlaying.get() && angle("A")->currentTime() > 2.3; }));
    controller->toggleAngle("B");
    ASSERT_TRUE(waitFor([&] { return angle("B") && !angle("B")->isPaused(); }));
    EXPECT_NEAR(angle("B")->currentTime(), angle("A")->currentTime(), 0.2) << "B joins where A is";
    EXPECT_FALSE(angle("A")->isPaused());
    controller->togglePlayback();

    // A toggle while the clip's load is under way: the toggle's load is the one that finishes.
    int loads = 0;
    QObject::connect(controller.get(), &PlaybackController::clipLoaded, [&] { ++loads; });
    controller->selectMoment(other, false);
    // Takes B out while the clip's load is still running. The load that replaces it does not emit
    // `clipLoaded`, hence the count of 0 below.
    controller->toggleAngle("B");
    ASSERT_TRUE(waitFor([&] { return !controller->isLoading(); }));
    settleFor(300);
    EXPECT_EQ(loads, 0) << "the clip's own load was replaced";
    EXPECT_EQ(angle("B"), nullptr);
    EXPECT_NE(session.clipObservation, nullptr) << "the clip's end is watched again";
}

TEST_F(TwoAngleGame, ASupersededOrAbandonedLoadStartsNothing) {
    const Moment first = addMoment("Drive", 1000, 2000);
    const Moment second = addMoment("Post", 3000, 4000);
    reload();
    int loads = 0;
    QObject::connect(controller.get(), &PlaybackController::clipLoaded, [&] { ++loads; });
    // Asks to play, so if this load were to survive the second selection, the checks for a paused
    // player would show it.
    controller->selectMoment(first, true);
    ASSERT_TRUE(loadAndWait(second, false)); // selected before the first load finished
    settleFor(300);
    EXPECT_EQ(loads, 1) << "the first click's videos, read after the second click, load nothing";
    // 3000 ms at 30 frames per second is frame 90, the start of the second moment; the first would
    // show 30.
    EXPECT_EQ(shownFrame("A", 90), 90);
    EXPECT_FALSE(session.isPlaying);
    EXPECT_TRUE(allPaused());

    // Cleared before its videos were read: the read lands on nothing.
    controller->selectMoment(first, true);
    controller->clearSelectionAndPlayers();
    settleFor(300);
    EXPECT_TRUE(session.anglePlayers.empty());
    EXPECT_EQ(loads, 1);

    controller->selectMoment(first, true);
    session.pauseEverything(); // the user left the screen
    // Long enough for the load to finish and for playback to begin, had the pause not cancelled
    // the request to play.
    settleFor(1500);
    EXPECT_FALSE(session.isPlaying);
    EXPECT_TRUE(allPaused());
}

TEST_F(TwoAngleGame, AtTheClipEndEveryAngleLoopsOrStopsOrTheNextRowPlays) {
    const Moment first = addMoment("Drive", 1000, 1600);
    const Moment second = addMoment("Post", 3000, 3600);
    reload();

    session.clipPlaybackMode = ClipPlaybackMode::loop;
    ASSERT_TRUE(loadAndWait(first, true));
    bool wentOn = false;
    ASSERT_TRUE(waitFor([&] {
        // Remembers that the clip got past 0.4 s. A time below 0.2 then means it went back to the
        // start, and not that it had just begun.
        wentOn = wentOn || session.timeState.currentTime > 0.4;
        return wentOn && session.timeState.currentTime < 0.2;
    }));
    EXPECT_TRUE(session.isPlaying);
    EXPECT_FALSE(angle("B")->isPaused());
    EXPECT_LT(angle("B")->currentTime(), 1.7);

    // Changed while the loop is still running, and it takes effect the next time the end is
    // reached.
    session.clipPlaybackMode = ClipPlaybackMode::stopAtEnd;
    ASSERT_TRUE(waitFor([&] { return !session.isPlaying.get(); }));
    EXPECT_TRUE(waitFor([&] { return allPaused(); }));
    EXPECT_NEAR(angle("A")->currentTime(), 1.6, 0.15);

    session.clipPlaybackMode = ClipPlaybackMode::autoPlayNext;
    // Playback has stopped, so the clip is started again to reach its end once more and move on to
    // the second row.
    controller->replayClipFromStart();
    ASSERT_TRUE(waitFor([&] { return selection.selectedMoment.get() && selection.selectedMoment.get()->id == second.id; }));
    EXPECT_TRUE(waitFor([&] { return session.isPlaying.get() && !angle("A")->isPaused(); }));
}

TEST_F(TwoAngleGame, AClipEndingJustBeforeTheFootageEndsWithItAndLoopsAtTheChosenRate) {
    // Ends 30 ms before the 5000 ms file does, less than one frame at 30 per second, so the player
    // runs into the end of the file.
    const Moment last = addMoment("Drive", 4000, 4970);
    reload();
    session.clipPlaybackMode = ClipPlaybackMode::loop;
    session.playbackSpeed = 2.0;
    ASSERT_TRUE(loadAndWait(last, true));
    bool ended = false;
    QObject::connect(angle("A"), &MediaPlayer::endReached, [&] { ended = true; });
    ASSERT_TRUE(waitFor([&] { return ended; }));
    // After the end of the file the clip must be running again from near its start at 4.0, and
    // still at the rate chosen before.
    ASSERT_TRUE(waitFor([&] { return session.timeState.currentTime > 0.05 && angle("A")->currentTime() < 4.6; }));
    EXPECT_FALSE(angle("A")->isPaused());
    EXPECT_NEAR(angle("A")->rate(), 1.583, 1e-9);
}

TEST_F(TwoAngleGame, TheArrowsStepAFrameWhilePausedAndSkipASecondWhilePlaying) {
    const Moment moment = addMoment("Post", 1000, 4000);
    reload();
    ASSERT_TRUE(loadAndWait(moment, false));
    ASSERT_FALSE(session.isPlaying);
    const double start = angle("A")->currentTime();
    controller->skipOrStep(1, 0.025); // the right arrow, paused
    // One frame, 1/30 s, and not the 0.025 passed in.
    EXPECT_TRUE(waitFor([&] { return std::fabs(angle("A")->currentTime() - (start + 1.0 / 30)) < 0.01; }))
        << angle("A")->currentTime();
    EXPECT_NEAR(angle("B")->currentTime(), angle("A")->currentTime(), 0.01);
    EXPECT_FALSE(session.isPlaying);

    // Sets the flag without starting the players, so the skip is the only thing that moves the
    // time.
    session.isPlaying = true; // playing: a whole second
    const double before = angle("A")->currentTime();
    controller->skipOrStep(1, 0.025);
    EXPECT_NEAR(angle("A")->currentTime(), before + 1, 0.05);
}

TEST_F(TwoAngleGame, SkipsAreThrottledAndShiftTabRestartsOrGoesBack) {
    const Moment first = addMoment("Drive", 500, 1500);
    const Moment second = addMoment("Post", 2000, 4000);
    reload();
    ASSERT_TRUE(loadAndWait(second, false));
    controller->skip(1);
    controller->skip(1); // 20 ms later at most: dropped
    // From 2.0 one skip leads to 3.0. Had the second one counted, the players would stand at 4.0.
    EXPECT_NEAR(angle("A")->currentTime(), 3.0, 1e-6);
    EXPECT_NEAR(angle("B")->currentTime(), 3.0, 1e-6);

    // The argument is a share of the clip, which is 2 s long: 1.0 is its end, and 0.15 further
    // down is 0.3 s.
    controller->seekInClip(1.0); // 2 s into the clip, paused: restart
    controller->previousMomentOrRestart();
    EXPECT_EQ(selection.selectedMoment.get()->id, second.id);
    EXPECT_DOUBLE_EQ(session.timeState.currentTime, 0);
    EXPECT_NEAR(angle("A")->currentTime(), 2.0, 1e-6);

    controller->seekInClip(0.15); // 0.3 s in: the previous moment
    // So close to the start, the same call goes to the row before instead of restarting the clip.
    controller->previousMomentOrRestart();
    EXPECT_EQ(selection.selectedMoment.get()->id, first.id);
}

} // namespace
} // namespace vantorel
