/*
 * Checks the manager's own decisions on fake angles whose readiness, position, seek landings and
 * end the test sets by hand, so timing cases need no video files. The rig builds the players
 * through the manager's factory and keeps plain pointers to them; a test changes a fake, calls the
 * manager and reads what the fake was told to do. Time for fast-forward comes from the rig's
 * clock, while watchdog checks are made by calling the tick directly. Starts and seeks finish
 * later than the call, so tests wait before they look, and settle briefly where something must not
 * happen.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engines/playback/SyncedVideoPlayerManager.h"
#include "FakeAnglePlayer.h"
#include "PlaybackTestSupport.h"

namespace {

// A voice note that records what the picture's owner asked of it.
struct FakeVoiceOver : vantorel::VoiceOver {
    int stops = 0;
    int syncs = 0;
    // Starts below any real volume, so a voice that was never given one differs from a voice set
    // to silence.
    double volume = -1;
    // The answer given to each sync: true asks the manager to keep the picture still.
    bool holds = false;
    void stop() override { ++stops; }
    bool syncToClipTime(double) override {
        ++syncs;
        return holds;
    }
    void setVolume(double v) override { volume = v; }
};

} // namespace

using namespace vantorel;
using test::FakeAnglePlayer;
using test::settle;
using test::waitUntil;

namespace {

// A manager over fake angles, with the toasts it showed and a clock the test moves.
struct FakeRig {
    // The manager owns the players; these pointers are good only while it keeps them. They stand
    // in the order of creation, so the index is the angle's index.
    std::vector<FakeAnglePlayer*> fakes;
    std::vector<ToastText> toasts;
    // In seconds, and still unless a test moves it. The starting value has no meaning; only
    // differences count.
    double clock = 1000;
    // The factory reads this as it makes each player, so it has to hold its value before the
    // players are set up. False leaves the angles loading until a test makes them ready.
    bool readyOnLoad = true;
    SyncedVideoPlayerManager manager{[this] {
        auto player = std::make_unique<FakeAnglePlayer>();
        player->readyOnLoad = readyOnLoad;
        fakes.push_back(player.get());
        return player;
    }};

    // Returns with the game already set up: the given number of angles, each one 60 s part.
    // Indices in the unplayable set must be below that number, since they are used to replace
    // entries of the asset list.
    explicit FakeRig(int angles = 2, bool ready = true, std::set<int> unplayable = {}) : readyOnLoad(ready) {
        manager.now = [this] { return clock; };
        // Hooked up before the setup below, because setting up an angle that could not be joined
        // already shows a toast.
        manager.toasts = [this](const ToastText& text, DiagnosticSeverity, const std::string&) { toasts.push_back(text); };
        std::vector<AngleAssetPtr> assets;
        for (int i = 0; i < angles; ++i) {
            auto asset = std::make_shared<AngleAsset>();
            asset->parts.push_back({"/footage/angle" + std::to_string(i) + ".mp4", 60});
            assets.push_back(asset);
        }
        bool done = false;
        for (int i : unplayable) {
            auto placeholder = std::make_shared<AngleAsset>();
            placeholder->joined = true;
            placeholder->isPlaceholder = true;
            assets[static_cast<size_t>(i)] = placeholder;
        }
        manager.setupPlayers(assets, unplayable, "game", 0, [&] { done = true; });
        waitUntil([&] { return done; });
    }
};

} // namespace

TEST(SyncedVideoPlayerManager, PlayStartsEveryAngleTogetherFromTheActiveTime) {
    FakeRig rig(3);
    // Only the active angle is moved, so a follower can learn of 7 s only from the manager's seek.
    rig.fakes[0]->time = 7.0;
    rig.manager.play();
    EXPECT_TRUE(rig.manager.isPlaying());
    ASSERT_TRUE(waitUntil([&] { return rig.fakes[2]->playing; }));
    for (auto* fake : rig.fakes) {
        EXPECT_TRUE(fake->playing);
        EXPECT_EQ(fake->seekTargets.back(), 7.0);
    }
    EXPECT_FALSE(rig.fakes[0]->muted);
    EXPECT_TRUE(rig.fakes[1]->muted);
}

// The start has to wait for its seeks, and a pause in between must cancel it: the landings that
// arrive afterwards may not set anything playing.
TEST(SyncedVideoPlayerManager, PauseBeforeTheStartLandsKeepsEveryAngleStill) {
    FakeRig rig(2);
    for (auto* fake : rig.fakes) fake->holdSeeks = true;
    rig.manager.play();
    rig.manager.pause();
    for (auto* fake : rig.fakes)
        for (auto& seek : fake->heldSeeks) seek(true);
    settle(50);
    for (auto* fake : rig.fakes) EXPECT_FALSE(fake->playing);
}

TEST(SyncedVideoPlayerManager, PlayWhileLoadingStartsOnceWhenTheItemIsReady) {
    FakeRig rig(1, false);
    // Repeated requests while the item loads must fold into one start; the manager does not report
    // itself as playing until the item is ready.
    for (int i = 0; i < 5; ++i) rig.manager.play();
    EXPECT_FALSE(rig.manager.isPlaying());
    rig.fakes[0]->becomeReady();
    ASSERT_TRUE(waitUntil([&] { return rig.fakes[0]->playing; }));
    settle(50);
    EXPECT_EQ(rig.fakes[0]->playCalls, 1);
}

TEST(SyncedVideoPlayerManager, WatchdogRestartsOnceThenGivesUpAndTellsTheUserOnce) {
    FakeRig rig(1);
    rig.manager.play();
    ASSERT_TRUE(waitUntil([&] { return rig.fakes[0]->playing; }));
    rig.fakes[0]->stuck = true;
    // The ordinary start has already been counted, so restarts are measured against this number.
    const int playsBefore = rig.fakes[0]->playCalls;
    // The first three checks on a stuck angle lead to one restart, with the manager still playing.
    // Three more without progress make it stop and show its single message.
    for (int i = 0; i < 3; ++i) rig.manager.rateWatchdogTick();
    EXPECT_EQ(rig.fakes[0]->playCalls, playsBefore + 1); // one restart
    EXPECT_TRUE(rig.manager.isPlaying());
    for (int i = 0; i < 3; ++i) rig.manager.rateWatchdogTick();
    EXPECT_FALSE(rig.manager.isPlaying());
    EXPECT_EQ(rig.toasts.size(), 1u);
}

TEST(SyncedVideoPlayerManager, WatchdogLeavesAnAngleThatReachedItsEndAlone) {
    FakeRig rig(1);
    rig.manager.play();
    ASSERT_TRUE(waitUntil([&] { return rig.fakes[0]->playing; }));
    // Not playing while the manager plays looks like a stall, but the position equals the 60 s
    // length. The watchdog must tell the two apart by the position.
    rig.fakes[0]->playing = false;
    rig.fakes[0]->time = 60;
    const int playsBefore = rig.fakes[0]->playCalls;
    for (int i = 0; i < 6; ++i) rig.manager.rateWatchdogTick();
    EXPECT_EQ(rig.fakes[0]->playCalls, playsBefore);
    EXPECT_TRUE(rig.toasts.empty());
}

TEST(SyncedVideoPlayerManager, RatesAreClampedAndAnglesNeverRunAboveDouble) {
    FakeRig rig(2);
    struct Case {
        double requested, stored;
    };
    // Stored rates stay between 0.25 and 8, so 16 becomes 8 and both 0 and -1 become 0.25. The
    // rate of 4 is stored as asked although no angle may run above 2.
    for (const Case& c : std::vector<Case>{{16, 8}, {0, 0.25}, {-1, 0.25}, {0.1, 0.25}, {1.5, 1.5}, {4, 4}}) {
        rig.manager.setPlaybackRate(c.requested);
        EXPECT_EQ(rig.manager.playbackRate(), c.stored) << c.requested;
        for (auto* fake : rig.fakes) EXPECT_LE(fake->speed, 2.0);
    }
}

TEST(SyncedVideoPlayerManager, FastForwardToTheEndStopsThereAndTheNextPlayGoesOnFromThere) {
    FakeRig rig(2);
    // 4 is above the angles' top speed of 2, so the manager keeps them still and works out the
    // time from the clock.
    rig.manager.setPlaybackRate(4);
    rig.manager.play();
    EXPECT_TRUE(rig.manager.isFastForwarding());
    for (auto* fake : rig.fakes) EXPECT_FALSE(fake->playing);
    rig.clock += 5; // 20 s of footage at 4x
    ASSERT_TRUE(waitUntil([&] { return rig.manager.currentTime() >= 19.9; }));
    EXPECT_NEAR(rig.manager.currentTime(), 20.0, 0.01);
    // Another 20 s at 4x is 80 s of footage, so 20 + 80 = 100 lies well past the end.
    rig.clock += 20; // past the 60 s end
    ASSERT_TRUE(waitUntil([&] { return !rig.manager.isPlaying(); }));
    // Stopping a fast-forward at the end does not set the end state. That matters for the next
    // play, which goes on from the stopping place instead of from the start.
    EXPECT_FALSE(rig.manager.isAtEnd());
    EXPECT_FALSE(rig.manager.isFastForwarding());
    const double stoppedAt = rig.manager.currentTime();
    EXPECT_GT(stoppedAt, 19.9);
    rig.manager.togglePlayPause();
    ASSERT_TRUE(waitUntil([&] { return rig.manager.isPlaying(); }));
    EXPECT_GE(rig.manager.currentTime(), stoppedAt) << "not back to the start";
}

TEST(SyncedVideoPlayerManager, SeekCompletionRunsExactlyOnceWhateverHappens) {
    FakeRig rig(2);
    int calls = 0;
    // Starts as true, so the false checked below must have come from the answer.
    bool landed = true;
    // Late: the time-out answers first, the late landing is not a second answer.
    for (auto* fake : rig.fakes) fake->holdSeeks = true;
    rig.manager.seek(10, true, [&](bool ok) {
        ++calls;
        landed = ok;
    });
    // No angle lands while the seeks are held, so the only thing that can answer is the manager's
    // own time-out.
    ASSERT_TRUE(waitUntil([&] { return calls > 0; }, 5'000));
    // Now the landings come after all. They must not run the completion again, so the count stays
    // at 1.
    for (auto* fake : rig.fakes)
        for (auto& seek : fake->heldSeeks) seek(true);
    settle(50);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(landed);
    EXPECT_FALSE(rig.manager.pendingSeek());

    // Replaced while held back by the drag interval: it hears so, once.
    for (auto* fake : rig.fakes) fake->holdSeeks = false;
    int first = 0, second = 0;
    // The first two seeks share a counter, so 2 means that both were answered although the third
    // came right after them. The last one decides the final position.
    rig.manager.seek(1, false, [&](bool) { ++first; });
    rig.manager.seek(2, false, [&](bool) { ++first; });
    rig.manager.seek(3, false, [&](bool) { ++second; });
    ASSERT_TRUE(waitUntil([&] { return second > 0; }));
    settle(50);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(rig.fakes[0]->time, 3.0);
}

TEST(SyncedVideoPlayerManager, StepMovesEveryAngleByWholeFrames) {
    FakeRig rig(2);
    // Only the active angle is moved, and the steps count from it: one frame is 0.04 s, so 12 +
    // 0.04 = 12.04, and two frames back from there gives 11.96 for both angles.
    rig.fakes[0]->time = 12.0;
    rig.manager.step(1);
    // The second step must start from the landed 12.04, so it waits for the first.
    ASSERT_TRUE(waitUntil([&] { return !rig.manager.pendingSeek(); }));
    for (auto* fake : rig.fakes) EXPECT_NEAR(fake->time, 12.04, 1e-9);
    rig.manager.step(-2);
    ASSERT_TRUE(waitUntil([&] { return !rig.manager.pendingSeek(); }));
    for (auto* fake : rig.fakes) EXPECT_NEAR(fake->time, 11.96, 1e-9);
}

TEST(SyncedVideoPlayerManager, OnlyTheActiveAngleIsEverHeard) {
    FakeRig rig(3);
    // Volume is capped at 1. Muting twice ends where it began, so the later check of the muted
    // flags depends on the active angle alone.
    rig.manager.setVolume(1.7);
    EXPECT_EQ(rig.manager.volume(), 1.0);
    rig.manager.toggleMute();
    rig.manager.toggleMute();
    EXPECT_TRUE(rig.manager.switchToAngle(2));
    EXPECT_FALSE(rig.fakes[2]->muted);
    EXPECT_TRUE(rig.fakes[0]->muted);
    EXPECT_TRUE(rig.fakes[1]->muted);
    // With three angles the valid indices are 0 to 2. A refused index leaves angle 2 active.
    EXPECT_FALSE(rig.manager.switchToAngle(3));
    EXPECT_FALSE(rig.manager.switchToAngle(-1));
    EXPECT_EQ(rig.manager.activeAngleId(), "angle_2");
}

TEST(SyncedVideoPlayerManager, ReleasingAFrozenPictureStartsTheAnglesTogether) {
    FakeRig rig(2);
    rig.manager.play();
    ASSERT_TRUE(waitUntil([&] { return rig.fakes[1]->playing; }));
    rig.manager.freezePicture();
    for (auto* fake : rig.fakes) EXPECT_FALSE(fake->playing);
    // The angles are set half a second apart while frozen, so releasing them must first bring the
    // follower to the active angle's 9 s.
    rig.fakes[0]->time = 9.0;
    rig.fakes[1]->time = 8.5;
    // The first start has already sought this angle, so the count shows that the release made a
    // new seek.
    const size_t seeksBefore = rig.fakes[1]->seekTargets.size();
    rig.manager.releasePicture();
    ASSERT_TRUE(waitUntil([&] { return rig.fakes[1]->playing && rig.fakes[0]->playing; }));
    ASSERT_GT(rig.fakes[1]->seekTargets.size(), seeksBefore);
    EXPECT_EQ(rig.fakes[1]->seekTargets.back(), 9.0);
}

TEST(SyncedVideoPlayerManager, AnotherManagersEndDoesNotChangeThisOne) {
    FakeRig mine(1);
    FakeRig theirs(1);
    mine.manager.play();
    ASSERT_TRUE(waitUntil([&] { return mine.fakes[0]->playing; }));
    // The state is set before the signal, so that a handler which asks the player whether it is at
    // its end gets the matching answer.
    theirs.fakes[0]->atEnd = true;
    emit theirs.fakes[0]->ended();
    EXPECT_TRUE(mine.manager.isPlaying());
    EXPECT_FALSE(mine.manager.isAtEnd());
    mine.fakes[0]->atEnd = true;
    emit mine.fakes[0]->ended();
    EXPECT_FALSE(mine.manager.isPlaying());
    EXPECT_TRUE(mine.manager.isAtEnd());
}

TEST(SyncedVideoPlayerManager, PlayableAngleAndSameFootageRules) {
    // Index 5 does not exist among 3 angles and 0 is unplayable, which leaves 1. A valid, playable
    // wish is kept, and with no playable angle there is no index at all.
    EXPECT_EQ(SyncedVideoPlayerManager::playableAngleIndex(5, 3, {0}), 1);
    EXPECT_EQ(SyncedVideoPlayerManager::playableAngleIndex(1, 3, {}), 1);
    EXPECT_EQ(SyncedVideoPlayerManager::playableAngleIndex(0, 2, {0, 1}), std::nullopt);
    // Makes a new object on each call, so two assets can match only by what they contain, not by
    // being the same pointer.
    auto file = [](std::string p) {
        auto a = std::make_shared<AngleAsset>();
        a->parts.push_back({p, 1});
        return AngleAssetPtr(a);
    };
    auto joined = std::make_shared<AngleAsset>(*file("x"));
    joined->joined = true;
    EXPECT_TRUE(SyncedVideoPlayerManager::sameFootage({file("a"), file("b")}, {file("a"), file("b")}));
    // Order counts: the same files under swapped angles are different footage.
    EXPECT_FALSE(SyncedVideoPlayerManager::sameFootage({file("a"), file("b")}, {file("b"), file("a")}));
    EXPECT_FALSE(SyncedVideoPlayerManager::sameFootage({}, {file("a")}));
    // A joined asset does not count as the same footage even when compared with itself.
    EXPECT_FALSE(SyncedVideoPlayerManager::sameFootage({joined}, {joined}));
}

TEST(SyncedVideoPlayerManager, AnUnjoinableAngleIsSkippedAndRefusedWithANotice) {
    // Angle 0 would be the opening angle, but it is unplayable, so the manager opens on angle 1
    // and tells the user once.
    FakeRig rig(3, true, {0});
    EXPECT_EQ(rig.manager.activePlayerIndex(), 1);
    EXPECT_EQ(rig.manager.unplayableAngles(), std::set<int>{0});
    ASSERT_EQ(rig.toasts.size(), 1u);
    EXPECT_EQ(rig.toasts[0].text, "This game's parts couldn't be joined, so its joined-up video is unavailable.");
    // Asking for the unplayable angle by hand shows a different message, and the active angle
    // stays as it was.
    EXPECT_FALSE(rig.manager.switchToAngle(0));
    ASSERT_EQ(rig.toasts.size(), 2u);
    EXPECT_EQ(rig.toasts[1].text, "That angle is unavailable — this game's parts couldn't be joined.");
    EXPECT_EQ(rig.manager.activePlayerIndex(), 1);
}

TEST(SyncedVideoPlayerManager, SingleAngleModeKeepsOnlyTheActiveAngleLoaded) {
    FakeRig rig(3);
    // The other angles give up their items at once, without waiting for a switch.
    rig.manager.setSingleAngleMode(true);
    EXPECT_TRUE(rig.fakes[0]->hasItem());
    EXPECT_FALSE(rig.fakes[1]->hasItem());
    EXPECT_FALSE(rig.fakes[2]->hasItem());

    // A seek in flight holds the switch back, and the switch still answers yes.
    rig.fakes[0]->holdSeeks = true;
    rig.manager.seek(4, true);
    ASSERT_TRUE(rig.manager.pendingSeek());
    // True here means accepted, not done: the active index stays 0 while the seek is still out.
    EXPECT_TRUE(rig.manager.switchToAngle(2));
    EXPECT_EQ(rig.manager.activePlayerIndex(), 0);
    for (auto& seek : rig.fakes[0]->heldSeeks) seek(true);
    rig.fakes[0]->holdSeeks = false;
    ASSERT_TRUE(waitUntil([&] { return !rig.manager.pendingSeek(); }));

    rig.manager.play();
    ASSERT_TRUE(waitUntil([&] { return rig.fakes[0]->playing; }));
    EXPECT_TRUE(rig.manager.switchToAngle(2));
    EXPECT_FALSE(rig.fakes[0]->hasItem());
    ASSERT_TRUE(waitUntil([&] { return rig.fakes[2]->playing; }));
    // Angle 2 had no item until now, so it has to be sought to the 4 s where angle 0 stood, or it
    // would start from its own position.
    EXPECT_EQ(rig.fakes[2]->seekTargets.back(), 4.0);
    EXPECT_FALSE(rig.fakes[1]->playing);

    // Leaving the mode loads the other angles again, and since the game is playing they have to
    // join in without a new call to play.
    rig.manager.setSingleAngleMode(false);
    for (auto* fake : rig.fakes) EXPECT_TRUE(fake->hasItem());
    ASSERT_TRUE(waitUntil([&] { return rig.fakes[0]->playing && rig.fakes[1]->playing; }));
}

TEST(SyncedVideoPlayerManager, AVoiceOverLowersTheClipSoundAndHoldsThePicture) {
    FakeRig rig(2);
    auto voice = std::make_shared<FakeVoiceOver>();
    rig.manager.setVolume(0.8);
    rig.manager.setVoiceOver(voice);
    rig.manager.setVoiceDuck(true);
    rig.manager.applyClipSound(ClipSoundUnderVoice::quiet);
    // Quiet leaves a tenth of the clip's volume, 0.8 x 0.1 = 0.08, while the voice keeps the full
    // 0.8.
    for (auto* fake : rig.fakes) EXPECT_NEAR(fake->vol, 0.08, 1e-9);
    EXPECT_NEAR(voice->volume, 0.8, 1e-9);
    rig.manager.setVoiceOver(voice); // the same voice: nothing happens
    EXPECT_EQ(voice->stops, 0);
    // Clearing the voice also lifts the lowering, though the duck was not switched off by a call
    // of its own.
    rig.manager.setVoiceOver(nullptr); // cleared: stopped, clip sound back
    EXPECT_EQ(voice->stops, 1);
    for (auto* fake : rig.fakes) EXPECT_NEAR(fake->vol, 0.8, 1e-9);

    auto holding = std::make_shared<FakeVoiceOver>();
    holding->holds = true;
    rig.manager.setVoiceOver(holding);
    rig.manager.play();
    // The voice must have been asked at least once; otherwise the check for still angles could
    // pass merely because the start had not got that far.
    ASSERT_TRUE(waitUntil([&] { return holding->syncs > 0; }));
    settle(50);
    for (auto* fake : rig.fakes) EXPECT_FALSE(fake->playing); // the voice holds the picture
    // A held picture is not a pause: the manager goes on as playing while its angles stand still.
    EXPECT_TRUE(rig.manager.isPlaying());
}

TEST(SyncedVideoPlayerManager, ALoweredClipFollowsANewChoiceOfItsSoundAtOnce) {
    // The settings below refer to this variable and the callback by reference. Both are declared
    // before the manager and so outlive it.
    ClipSoundUnderVoice choice = ClipSoundUnderVoice::quiet;
    std::function<void()> chosen;
    PlaybackSettings settings;
    settings.audioVolume = 0.5;
    settings.clipSoundUnderVoice = [&choice] { return choice; };
    // Keeps the manager's callback, so the test can announce a change of the setting at a moment
    // it picks.
    settings.followClipSoundUnderVoice = [&chosen](QObject*, std::function<void()> changed) { chosen = std::move(changed); };
    std::vector<FakeAnglePlayer*> fakes;
    SyncedVideoPlayerManager manager(
        [&fakes] {
            auto player = std::make_unique<FakeAnglePlayer>();
            fakes.push_back(player.get());
            return player;
        },
        settings);
    // The manager has to subscribe while it is constructed, before any angle exists.
    ASSERT_TRUE(chosen);
    std::vector<AngleAssetPtr> assets;
    for (const char* file : {"/footage/a.mp4", "/footage/b.mp4"}) {
        auto asset = std::make_shared<AngleAsset>();
        asset->parts.push_back({file, 60});
        assets.push_back(asset);
    }
    bool built = false;
    manager.setupPlayers(assets, {}, "game", 0, [&] { built = true; });
    ASSERT_TRUE(waitUntil([&] { return built; }));
    manager.setVoiceDuck(true);
    // Shares of the 0.5 volume: quiet is a tenth, 0.05, lower is three tenths, 0.15, and silent is
    // 0.
    const std::vector<std::pair<ClipSoundUnderVoice, double>> steps = {
        {ClipSoundUnderVoice::quiet, 0.05}, {ClipSoundUnderVoice::lower, 0.15}, {ClipSoundUnderVoice::silent, 0.0}};
    for (const auto& [next, expected] : steps) {
        // The callback carries no value, so the new choice must be in place before it runs; the
        // manager reads it through the getter.
        choice = next;
        chosen();
        for (auto* fake : fakes) EXPECT_NEAR(fake->vol, expected, 1e-9);
    }
    manager.setVoiceDuck(false);
    for (auto* fake : fakes) EXPECT_NEAR(fake->vol, 0.5, 1e-9);
}

TEST(SyncedVideoPlayerManager, PlayDuringAGameSwitchIsOnlyRemembered) {
    FakeRig rig(1);
    rig.manager.play();
    ASSERT_TRUE(waitUntil([&] { return rig.fakes[0]->playing; }));
    // A switch stops the playing but keeps a note that it was the switch that did so. A pause
    // afterwards clears the note, so a user's stop is not taken for the switch's.
    rig.manager.stopForGameSwitch();
    EXPECT_FALSE(rig.manager.isPlaying());
    EXPECT_TRUE(rig.manager.stoppedBySwitch());
    rig.manager.pause();
    EXPECT_FALSE(rig.manager.stoppedBySwitch());
}

TEST(SyncedVideoPlayerManager, AStartWaitingForItsAnglesToLandIsNotAStall) {
    FakeRig rig(2);
    rig.fakes[1]->holdSeeks = true; // one angle is slow to land
    rig.manager.play();
    // As many checks as make the manager give up on a stuck angle. Here they must count for
    // nothing, because the start is still waiting for angle 1 to land.
    for (int i = 0; i < 6; ++i) rig.manager.rateWatchdogTick();
    EXPECT_TRUE(rig.manager.isPlaying());
    EXPECT_TRUE(rig.toasts.empty());
    for (auto& seek : rig.fakes[1]->heldSeeks) seek(true);
    ASSERT_TRUE(waitUntil([&] { return rig.fakes[0]->playing && rig.fakes[1]->playing; }));
}

TEST(SyncedVideoPlayerManager, FollowersAreNudgedOrSeekedOntoTheActiveAngleWhichIsNeverTouched) {
    // 25 fps: a frame is 40 ms. Drift is the follower's time less the active angle's.
    struct Case {
        double drift;
        int speedChange; // the follower's speed: -1 slower, 0 the rate, +1 faster
        bool seeks;
    };
    // 0.015 s is under half a frame and is left alone, which also takes the old nudge back to
    // normal speed. 0.060 s is one and a half frames: a follower behind speeds up, one ahead slows
    // down. 0.300 s is seven and a half frames, too far for a nudge, so the angle is sought at
    // normal speed.
    for (const Case c : std::vector<Case>{{0.0, 0, false},
                                          {0.015, 0, false},
                                          {-0.060, +1, false},
                                          {0.060, -1, false},
                                          {-0.300, 0, true},
                                          {0.300, 0, true}}) {
        FakeRig rig(3);
        rig.fakes[0]->time = 10.0;
        rig.manager.play();
        ASSERT_TRUE(waitUntil([&] { return rig.fakes[2]->playing; }));
        // Held only after the start has landed, so that a correcting seek stays open across both
        // checks below.
        for (auto* fake : rig.fakes) fake->holdSeeks = true;
        rig.fakes[1]->time = 10.0 + c.drift;
        rig.fakes[1]->speed = 1.05; // a nudge of an earlier check
        rig.manager.rateWatchdogTick();
        rig.manager.rateWatchdogTick(); // a second check before a seek lands seeks no more
        EXPECT_EQ(rig.fakes[0]->speed, 1.0) << c.drift;
        EXPECT_EQ(rig.fakes[0]->seekTargets.size(), 1u) << c.drift; // only the start's landing
        EXPECT_EQ(rig.fakes[2]->speed, 1.0) << c.drift;
        const double speed = rig.fakes[1]->speed;
        // Reduces the speed to its direction, as the exact size of a nudge is not fixed here; the
        // next check only limits it to a tenth.
        EXPECT_EQ(speed > 1.0 ? 1 : speed < 1.0 ? -1 : 0, c.speedChange) << c.drift;
        EXPECT_LE(std::abs(speed - 1.0), 0.1 + 1e-9) << c.drift;
        // One target comes from the start, and a second only where the drift calls for a seek. Two
        // checks adding two seeks would give 3.
        ASSERT_EQ(rig.fakes[1]->seekTargets.size(), c.seeks ? 2u : 1u) << c.drift;
        if (c.seeks) {
            // Aimed ahead of the active angle by the time a seek takes while it plays on.
            EXPECT_NEAR(rig.fakes[1]->seekTargets.back(), 10.0 + SyncedVideoPlayerManager::kInitialFollowerSeekLead, 0.01);
            // Counts the landings still open: the second check saw the first seek under way and
            // sent no other.
            EXPECT_EQ(rig.fakes[1]->heldSeeks.size(), 1u);
        }
    }
}
