/*
 * Drives real media players with their video output discarded, and checks where they land, how
 * they step, when they stop and what they report. Loads, seeks and playback finish some time after
 * the call, so the tests poll with waitUntil before they assert, and use settle where something
 * must not happen. The last two tests need no player: one queues threads on a ConcurrencyLane, the
 * other compares footage rows with the files in a folder.
 */
#include <cstdlib>
#include <array>
#include <atomic>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "engines/playback/ConcurrencyLane.h"
#include "engines/playback/ConfigurationFootage.h"
#include "engines/playback/PlaybackObservers.h"
#include "engines/playback/PlayerLanding.h"
#include "engines/playback/StretchPlayer.h"
#include "PlaybackFixtures.h"
#include "PlaybackTestSupport.h"
#include "testing/TempDir.h"

using namespace vantorel;
using test::settle;
using test::waitUntil;

namespace {

const MediaPlayer::Options kQuiet{MediaPlayer::VideoOutput::discard, "null"};

AngleAssetPtr fileAsset(const std::filesystem::path& file) {
    auto asset = std::make_shared<AngleAsset>();
    asset->parts.push_back({file});
    return asset;
}

// True means only that loading ended, which a load that failed does as well, so callers still have
// to look at problem().
bool loadStretch(StretchPlayer& stretch, AngleAssetPtr asset, std::optional<double> startAt, StretchPlayer::Range range,
                 bool placeholder = false) {
    stretch.load(std::move(asset), placeholder, startAt, range);
    return waitUntil([&] { return !stretch.isLoading(); });
}

// The test clips are counted at 25 frames a second. Rounding absorbs small errors in the reported
// time: 2.0399 s is 50.9975 frames and gives 51, where truncation would give 50.
int frameOf(double seconds) { return static_cast<int>(std::lround(seconds * 25)); }

} // namespace

TEST(StretchPlayer, LoadsEndInAProblemOrAClampedRange) {
    const auto clip = fileAsset(test::playbackClip("angle-a-20s.mp4", 20));
    struct Case {
        AngleAssetPtr asset;
        bool placeholder;
        StretchPlayer::Range range;
        std::optional<double> startAt;
        std::optional<StretchPlayer::Problem> problem;
        // Only the end of this range is compared, and only in the cases that load without a
        // problem.
        StretchPlayer::Range stored;
        double start;
    };
    // The clip lasts 20 s. A range of 5 to 40 is cut to 5 to 20, and the requested start is then
    // held inside it: 2.0 rises to 5 and 25.0 drops to 20. A range that begins at 30 has nothing
    // left to clamp and ends as pastTheEnd.
    const std::vector<Case> cases = {
        {nullptr, false, {0, 5}, {}, StretchPlayer::Problem::noVideo, {0, 5}, 0},
        {clip, true, {0, 5}, {}, StretchPlayer::Problem::unreadable, {0, 5}, 0},
        {clip, false, {30, 40}, {}, StretchPlayer::Problem::pastTheEnd, {0, 5}, 0},
        {clip, false, {5, 40}, 2.0, std::nullopt, {5, 20}, 5},
        {clip, false, {5, 40}, 25.0, std::nullopt, {5, 20}, 20},
        {clip, false, {5, 12}, 8.0, std::nullopt, {5, 12}, 8},
    };
    for (const Case& c : cases) {
        StretchPlayer stretch({0, 5}, kQuiet);
        ASSERT_TRUE(loadStretch(stretch, c.asset, c.startAt, c.range, c.placeholder));
        EXPECT_EQ(stretch.problem(), c.problem);
        if (c.problem) continue;
        EXPECT_NEAR(stretch.range().second, c.stored.second, 0.05);
        EXPECT_NEAR(stretch.time(), c.start, 0.02);
    }
}

TEST(StretchPlayer, ANewerLoadWins) {
    StretchPlayer stretch({0, 5}, kQuiet);
    // On its own this load would end in pastTheEnd, since 30 s lies beyond the 20 s clip. A result
    // of its that slipped through would therefore show up as a problem or a wrong time.
    stretch.load(fileAsset(test::playbackClip("angle-a-20s.mp4", 20)), false, {}, {30, 40});
    stretch.load(fileAsset(test::playbackClip("angle-a-20s.mp4", 20)), false, 3.0, {1, 10});
    ASSERT_TRUE(waitUntil([&] { return !stretch.isLoading(); }));
    // Leaves time for a late answer from the first load, which could otherwise arrive after the
    // checks.
    settle(200);
    EXPECT_FALSE(stretch.problem().has_value());
    EXPECT_NEAR(stretch.time(), 3.0, 0.02);
}

TEST(StretchPlayer, StepsByWholeFramesInsideTheRangeAndStopsAtItsEnd) {
    StretchPlayer stretch({0, 5}, kQuiet);
    ASSERT_TRUE(loadStretch(stretch, fileAsset(test::playbackClip("angle-a-20s.mp4", 20)), 2.0, {1, 3}));
    struct Step {
        double seconds;
        int frame;
        int tolerance; // the range's end may show as its last frame: mpv stops just before `end=`
    };
    // The steps add up, starting from 2.0 s, frame 50. A step of 0.01 s is a quarter of a frame
    // but still moves one, to 51; -0.1 s is 2.5 frames and moves three, to 48. The two long steps
    // stop at the range's edges, 3 s (frame 75) and 1 s (frame 25).
    for (const Step& s : std::vector<Step>{{0.01, 51, 0}, {-0.1, 48, 0}, {0.04, 49, 0}, {5.0, 75, 1}, {-9.0, 25, 0}}) {
        stretch.step(s.seconds);
        ASSERT_TRUE(waitUntil([&] { return std::abs(frameOf(stretch.player().readTimeNow()) - s.frame) <= s.tolerance; },
                              5'000))
            << s.seconds << " landed on frame " << frameOf(stretch.player().readTimeNow());
    }
    bool answered = false;
    // Starts close to the end so that only 0.1 s has to play. Waiting for the callback keeps
    // play() from running before the seek has landed.
    stretch.seekExactly(2.9, [&] { answered = true; });
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    stretch.play();
    ASSERT_TRUE(waitUntil([&] { return stretch.player().isAtEnd(); }));
    EXPECT_NEAR(stretch.player().readTimeNow(), 3.0, 0.05);
    stretch.play(); // at the end: from the start again
    ASSERT_TRUE(waitUntil([&] { return stretch.player().readTimeNow() < 2.0; }));
}

TEST(PlainPlayerLanding, OpensOnTheCutAndStopsAtItsEnd) {
    MediaPlayer player(kQuiet);
    std::optional<PlainPlayerLanding::Landed> landed;
    // The stored length of 15 s differs from the clip's 20 s, but a cut from 2 to 3 s fits inside
    // both, so the window stays as asked.
    PlainPlayerLanding::land(&player, test::playbackClip("angle-a-20s.mp4", 20),
                             {PlaybackCut::Trim{2'000, 3'000, 15.0}, {}}, std::nullopt,
                             [&](PlainPlayerLanding::Landed l) { landed = l; });
    ASSERT_TRUE(waitUntil([&] { return landed.has_value(); }));
    EXPECT_TRUE(landed->measured);
    EXPECT_DOUBLE_EQ(landed->window.start, 2.0);
    EXPECT_DOUBLE_EQ(landed->window.end, 3.0);
    EXPECT_EQ(landed->window.inMs, 2'000);
    // The landing leaves the player muted and at rest, so playback begins only with the explicit
    // play() below.
    EXPECT_TRUE(player.isMuted());
    EXPECT_TRUE(player.isPaused());
    EXPECT_NEAR(player.readTimeNow(), 2.0, 0.001);
    player.play();
    ASSERT_TRUE(waitUntil([&] { return player.isAtEnd(); }));
    EXPECT_NEAR(player.readTimeNow(), 3.0, 0.05);
}

// The stored length only guesses the file's: where the file's own length moves the window, the
// landing stands on the window the file has, and playback ends there.
TEST(PlainPlayerLanding, TakesTheWindowOfTheFilesOwnLengthOverTheStoredOne) {
    struct Case {
        PlaybackCut::Trim trim;
        double start, end;
    };
    const auto file = test::playbackClip("angle-a-20s.mp4", 20);
    // In the first case 25 s fits the stored 30 s but not the real 20 s, and the window becomes
    // the whole file. In the second the cut is kept, because 14 to 15 s exists in the file
    // although the stored length says 10.
    for (const Case& c : std::vector<Case>{
             {{25'000, std::nullopt, 30.0}, 0.0, 20.0},  // stored longer: the start lay past the real end
             {{14'000, 15'000, 10.0}, 14.0, 15.0},       // stored shorter: the cut lay past the stored end
         }) {
        MediaPlayer player(kQuiet);
        std::optional<PlainPlayerLanding::Landed> landed;
        PlainPlayerLanding::land(&player, file, {c.trim, {}}, std::nullopt,
                                 [&](PlainPlayerLanding::Landed l) { landed = l; });
        ASSERT_TRUE(waitUntil([&] { return landed.has_value(); })) << c.start;
        EXPECT_TRUE(landed->measured);
        EXPECT_DOUBLE_EQ(landed->window.start, c.start);
        EXPECT_DOUBLE_EQ(landed->window.end, c.end);
        EXPECT_NEAR(player.readTimeNow(), c.start, 0.001);
        // Without an end the window runs to 20 s, and reaching it would mean playing the whole
        // clip.
        if (!c.trim.endMs) continue;
        player.play();
        ASSERT_TRUE(waitUntil([&] { return player.isAtEnd(); })) << c.start;
        EXPECT_NEAR(player.readTimeNow(), c.end, 0.05);
    }
}

TEST(PlayerRate, ClampsAndSilencesAboveTwoAndAHalf) {
    MediaPlayer player(kQuiet);
    struct Case {
        double requested, rate;
        bool silenced;
    };
    // One player takes all the rates in turn, so the order matters: 2.5 after 10, and infinity
    // after 2.6, also show that the sound comes back. Infinity is not clamped to 8 but falls back
    // to 1.
    for (const Case& c : std::vector<Case>{{0.1, 0.25, false}, {10, 8, true}, {2.5, 2.5, false}, {2.6, 2.6, true},
                                           {std::numeric_limits<double>::infinity(), 1, false}}) {
        setPlayerRate(c.requested, player);
        EXPECT_DOUBLE_EQ(player.rate(), c.rate) << c.requested;
        EXPECT_EQ(player.isSoundSilenced(), c.silenced) << c.requested;
        EXPECT_TRUE(player.isPaused());
    }
}

TEST(PlayerItemEndObserver, HearsOnlyItsOwnPlayersEndAndNothingAfterCancel) {
    MediaPlayer mine(kQuiet);
    MediaPlayer theirs(kQuiet);
    int mineEnded = 0;
    PlayerItemEndObserver observer(&mine, [&] { ++mineEnded; });
    for (MediaPlayer* p : {&mine, &theirs}) {
        // Starting at 4.8 s of a 5 s clip leaves about 0.2 s to play before the end.
        p->load(QString::fromStdString(test::playbackClip("part-5s.mp4", 5).string()), {4.8, std::nullopt});
        ASSERT_TRUE(waitUntil([&] { return p->isLoaded(); }));
    }
    theirs.play();
    ASSERT_TRUE(waitUntil([&] { return theirs.isAtEnd(); }));
    settle(100);
    EXPECT_EQ(mineEnded, 0);
    mine.play();
    ASSERT_TRUE(waitUntil([&] { return mineEnded == 1; }));
    observer.cancel();
    // Goes back from the end so that the player can reach it a second time, now with the observer
    // cancelled.
    mine.seek(4.8);
    mine.play();
    ASSERT_TRUE(waitUntil([&] { return mine.isAtEnd(); }));
    settle(100);
    EXPECT_EQ(mineEnded, 1);
}

TEST(ConcurrencyLane, AdmitsAtMostItsWidthInArrivalOrder) {
    ConcurrencyLane lane(3);
    std::mutex lock;
    std::vector<int> admitted;
    std::array<std::atomic<bool>, 5> mayLeave{};
    std::vector<std::thread> jobs;
    const auto admittedCount = [&] {
        std::lock_guard guard(lock);
        return admitted.size();
    };
    // Sleeps at least 2 s in total before giving up, then counts once more, so an admission during
    // the last sleep still passes.
    const auto waitFor = [&](size_t count) {
        for (int spin = 0; spin < 20'000 && admittedCount() < count; ++spin)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        return admittedCount() == count;
    };
    for (int i = 0; i < 3; ++i) lane.enter(); // three earlier jobs hold the lane
    // The next thread starts only once the previous one is counted as waiting. That fixes the
    // arrival order as 0 to 4; threads started together could queue in any order.
    for (int i = 0; i < 5; ++i) {
        jobs.emplace_back([&, i] {
            LaneSeat seat(lane);
            {
                std::lock_guard guard(lock);
                admitted.push_back(i);
            }
            while (!mayLeave[static_cast<size_t>(i)]) std::this_thread::yield();
        });
        while (lane.waiting() < i + 1) std::this_thread::yield();
    }
    // Each place given up goes to the oldest waiter, one at a time.
    for (int i = 0; i < 3; ++i) {
        lane.leave();
        ASSERT_TRUE(waitFor(static_cast<size_t>(i) + 1));
    }
    EXPECT_EQ(lane.running(), 3);
    EXPECT_EQ(lane.waiting(), 2);
    // Jobs 0 and 1 hold places by now. Letting each one finish frees its seat for the next waiter,
    // so the admitted count goes to 4 and then 5.
    for (int i = 0; i < 2; ++i) {
        mayLeave[static_cast<size_t>(i)] = true;
        ASSERT_TRUE(waitFor(static_cast<size_t>(i) + 4));
    }
    // The remaining jobs spin until their flag is set, so join would block forever without this.
    for (auto& flag : mayLeave) flag = true;
    for (auto& job : jobs) job.join();
    EXPECT_EQ(admitted, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(lane.running(), 0);
}

TEST(ConfigurationFootage, WarningsEndWithTheMissingVideosNotice) {
    test::TempDir bundle;
    std::filesystem::create_directories(bundle / "videos");
    // Of the three rows below, only a.mp4 gets a file, which leaves b and c missing.
    std::ofstream(bundle / "videos" / "a.mp4") << "x";
    auto row = [](std::string id, std::string path) {
        FootageVideo v;
        v.videoId = id;
        v.filePath = path;
        v.durationMs = 600'000;
        return v;
    };
    const std::vector<FootageVideo> videos = {row("a", "videos/a.mp4"), row("b", "videos/b.mp4"), row("c", "videos/c.mp4")};
    // Without a folder there is nowhere to look for files, so no video is reported as missing.
    const ConfigurationFootage without(videos, {}, std::nullopt);
    EXPECT_TRUE(without.missingNames.empty());
    const ConfigurationFootage footage(videos, {{700'000, 700'000}}, bundle.path());
    EXPECT_EQ(footage.missingVideoIds, (std::set<std::string>{"b", "c"}));
    // Joins the untranslated text and its first argument with a slash. The 2 at the end of the
    // expected line is thus the number of missing videos, b and c.
    const auto lines = footage.warnings("en", [](const ToastText& t) { return t.text + "/" + std::get<std::string>(t.arguments.at(0)); });
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "Can't find %1$lld of this game's videos (“%2$@” and others) — they were moved or deleted./2");
}

