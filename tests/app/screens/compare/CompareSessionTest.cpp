/*
 * Drives CompareSession without any view: two clips are opened side by side, put on one shared
 * timeline, played, swapped, switched to another angle and torn down. Players load and seek
 * asynchronously, so a test opens the session, waits for each seek to land and only then links,
 * because linking takes the current positions as the common zero. From there shared time plus a
 * side's anchor gives that side's clip time, held inside the clip's own range. The last test adds
 * CompareHost, which holds one session at a time.
 */
#include <gtest/gtest.h>

#include "CompareTestSupport.h"
#include "state/ScreenCompanions.h"

namespace vantorel {
namespace {

using test::waitFor;
using Problem = StretchPlayer::Problem;

struct CompareSessionTest : test::CompareGame {};

TEST_F(CompareSessionTest, SidesLoadTheirGameAngleOrEndWithAProblem) {
    // A game with no saved video, so a source pointing at it has nothing to load.
    const auto empty = database->createGame(projectId, "No video", 0, Date::now(), GameVideoMode::angles).value();
    struct Case {
        CompareSource source;
        std::optional<Problem> problem;
        int angle;
        double upper;
    };
    // The footage is 20 s long with angles 0 and 1. Angle 7 falls back to 0, and an end at 26 s is
    // cut to 20. A clip that starts at 21 s has nothing to show, so it reports a problem and keeps
    // its requested end of 26.
    const std::vector<Case> cases = {
        {source("far", 2'000, 6'000, 1), std::nullopt, 1, 6},
        {source("short-list", 2'000, 6'000, 7), std::nullopt, 0, 6},
        {source("beyond", 18'000, 26'000), std::nullopt, 0, 20},
        {source("past", 21'000, 26'000), Problem::pastTheEnd, 0, 26},
        {source("none", 1'000, 3'000, 0, empty), Problem::noVideo, 0, 3},
    };
    for (const Case& c : cases) {
        // The first side is a plain clip that loads, so whatever differs between cases comes from
        // the second side.
        auto compare = session({source("a", 0, 4'000), c.source});
        ASSERT_TRUE(open(*compare)) << c.source.id;
        const auto& side = compare->sides()[1];
        EXPECT_EQ(side.player->problem(), c.problem) << c.source.id;
        EXPECT_EQ(side.angle, c.angle) << c.source.id;
        EXPECT_NEAR(side.player->range().second, c.upper, 0.05) << c.source.id;
        if (!c.problem) {
            EXPECT_EQ(side.angleNames, (std::vector<std::string>{"Baseline", "Sideline"}));
            EXPECT_NEAR(compare->clock().ranges[1].upperBound, c.upper, 0.05) << "the clock follows the loaded range";
        }
        if (c.problem) {
            compare->toggleLink();
            EXPECT_FALSE(compare->isLinked()) << "a side without video cannot be linked";
        }
    }
}

TEST_F(CompareSessionTest, LinkedSeeksAndNudgesMoveBothSidesOnTheSharedClock) {
    auto compare = session({source("a", 0, 4'000), source("b", 0, 10'000)});
    ASSERT_TRUE(open(*compare));
    compare->sides()[0].player->seek(2.0);
    compare->sides()[1].player->seek(2.0);
    ASSERT_TRUE(landsAt(*compare, 0, 2.0) && landsAt(*compare, 1, 2.0));
    compare->toggleLink();
    ASSERT_TRUE(compare->isLinked());
    // Both sides are linked at 2 s, so the 4 s clip spans -2 to 2 and the 10 s clip -2 to 8. The
    // shared range is the union of the two, not the overlap.
    EXPECT_EQ(compare->clock().sharedRange(), (ClosedRange{-2, 8}));

    // Shared 5 means 7 s on both sides. The first clip ends at 4 and stays there, while the shared
    // time still reads 5.
    compare->seekLinked(5);
    EXPECT_TRUE(waitFor([&] { return compare->currentTime(0) == 4.0; })) << "the short side holds its last frame";
    EXPECT_TRUE(landsAt(*compare, 1, 7.0));
    EXPECT_NEAR(*compare->sharedTime(), 5, 0.02);

    struct Nudge {
        double seconds;
        double shared;
    };
    compare->seekLinked(0);
    ASSERT_TRUE(landsAt(*compare, 1, 2.0));
    // Steps add up, and the expected values are whole frames of 0.04 s. A step of 0.01 still moves
    // one frame, 0.25 moves six (0.04 to 0.28), and -0.025 goes one frame back to 0.24.
    for (const Nudge& n : std::vector<Nudge>{{0.01, 0.04}, {0.25, 0.28}, {-0.025, 0.24}}) {
        compare->nudge(n.seconds);
        EXPECT_TRUE(landsAt(*compare, 1, 2.0 + n.shared)) << n.seconds;
    }
    // 7.9 + 1.0 would pass the shared end of 8, where the second side stands at 10 s.
    compare->seekLinked(7.9);
    compare->nudge(1.0);
    EXPECT_TRUE(waitFor([&] { return compare->sides()[1].player->time() > 9.9; }))
        << "a nudge stops at the end of the shared timeline";
}

TEST_F(CompareSessionTest, LinkedPlayStartsTheLaterClipAfterItsDelayAndPausesInStep) {
    auto compare = session({source("a", 0, 10'000), source("b", 0, 10'000)});
    ASSERT_TRUE(open(*compare));
    compare->sides()[0].player->seek(5.0);
    compare->sides()[1].player->seek(2.0);
    ASSERT_TRUE(landsAt(*compare, 0, 5.0) && landsAt(*compare, 1, 2.0));
    compare->toggleLink();
    compare->setSpeed(2);
    // Anchors 5 and 2 make -5 the start of the first clip. The second would be at -3 s, so it
    // waits on its first frame at 0.
    compare->seekLinked(-5);
    ASSERT_TRUE(landsAt(*compare, 0, 0.0) && landsAt(*compare, 1, 0.0));

    compare->playLinked();
    EXPECT_TRUE(compare->isPlaying()) << "playing from the moment the start is asked for";
    auto* a = compare->sides()[0].player;
    auto* b = compare->sides()[1].player;
    ASSERT_TRUE(waitFor([&] { return a->isPlaying(); }));
    EXPECT_FALSE(b->isPlaying()) << "side B waits 3 s of clip time";
    ASSERT_TRUE(waitFor([&] { return b->isPlaying(); }));
    // At the real start of B, A should be near 3 s. The bound of 1 s is loose because both are
    // polled while playing.
    EXPECT_GT(a->time(), 1.0) << "B starts only once A has played on";

    compare->togglePlayPause();
    ASSERT_TRUE(waitFor([&] { return !a->isPlaying() && !b->isPlaying(); }));
    const auto shared = compare->sharedTime();
    ASSERT_TRUE(shared);
    // Converts the shared instant back to one clip time per side, so a side that stopped a little
    // early or late would miss its value.
    const auto times = compare->clock().mediaTimes(*shared);
    EXPECT_TRUE(landsAt(*compare, 0, (*times)[0]));
    EXPECT_TRUE(landsAt(*compare, 1, (*times)[1])) << "both sides stop on one shared instant";
    EXPECT_FALSE(compare->isPlaying());
}

TEST_F(CompareSessionTest, SwapAndAngleSwitchKeepTheLinkAndWhoIsHeard) {
    auto compare = session({source("a", 1'000, 9'000), source("b", 3'000, 12'000)});
    ASSERT_TRUE(open(*compare));
    compare->sides()[0].player->seek(4.0);
    ASSERT_TRUE(landsAt(*compare, 0, 4.0));
    // The first side was moved to 4 s and the second still stands at its clip start of 3 s, which
    // makes the anchors 4 and 3 before the swap.
    compare->toggleLink();
    compare->hear(1);
    compare->setActiveSide(1);
    auto* heard = compare->sides()[1].player;
    // The player moves with its side, so the heard and active indexes and the anchors must change
    // places too, or sound and link would stick to the wrong clip.
    compare->swapSides();
    EXPECT_EQ(compare->sides()[0].player, heard);
    EXPECT_EQ(compare->heardSide(), 0);
    EXPECT_EQ(compare->activeSide(), 0);
    ASSERT_TRUE(compare->clock().anchors);
    EXPECT_EQ(*compare->clock().anchors, (std::vector<double>{3.0, 4.0}));
    EXPECT_FALSE(heard->player().isMuted());
    EXPECT_TRUE(compare->sides()[1].player->player().isMuted());

    // With an anchor of 3 the side now in front goes to 3 + 2 = 5 s.
    compare->seekLinked(2.0);
    ASSERT_TRUE(landsAt(*compare, 0, 5.0));
    bool switched = false;
    // The angle comes first and the side second. The callback runs once the new angle is in place,
    // and position and link are checked only after that.
    compare->selectAngle(1, 0, [&] { switched = true; });
    ASSERT_TRUE(waitFor([&] { return switched; }));
    EXPECT_EQ(compare->sides()[0].angle, 1);
    EXPECT_TRUE(compare->isLinked());
    EXPECT_NEAR(compare->sides()[0].player->time(), 5.0, 0.02) << "the new angle continues at the same time";
}

TEST_F(CompareSessionTest, UnlinkedTransportDrivesTheActiveSideAndTearDownEmptiesBoth) {
    auto compare = session({source("a", 1'000, 9'000), source("b", 3'000, 12'000)});
    ASSERT_TRUE(open(*compare));
    compare->setActiveSide(1);
    compare->skip(2.0);
    EXPECT_TRUE(landsAt(*compare, 1, 5.0));
    EXPECT_TRUE(landsAt(*compare, 0, 1.0)) << "the other side stays";
    compare->nudge(-0.025);
    EXPECT_TRUE(landsAt(*compare, 1, 4.96));
    compare->togglePlayPause();
    ASSERT_TRUE(waitFor([&] { return compare->sides()[1].player->isPlaying(); }));
    EXPECT_FALSE(compare->sides()[0].player->isPlaying());

    auto loading = session({source("a", 0, 4'000), source("b", 0, 4'000)});
    // Tears down while both loads are still under way, then waits long enough for them to finish.
    loading->loadSides({});
    loading->tearDown();
    test::settleFor(500);
    for (const auto& side : loading->sides())
        EXPECT_FALSE(side.player->player().isLoaded()) << "a load finishing after the tear-down leaves the player empty";

    CompareHost host;
    int changes = 0;
    QObject::connect(&host, &CompareHost::sessionChanged, [&] { ++changes; });
    host.open(session({source("a", 0, 4'000), source("b", 0, 4'000)}));
    // A QPointer turns null when its object is deleted. The first session is still readable right
    // after being replaced and is gone once the event loop has run.
    QPointer<CompareHostSession> first(host.session());
    host.open(session({source("c", 0, 4'000), source("d", 0, 4'000)}));
    EXPECT_TRUE(static_cast<CompareSession*>(first.data())->isTornDown()) << "a new compare closes the old one";
    host.close();
    EXPECT_FALSE(host.hasSession());
    // Four signals for two opens and one close: replacing an open session counts as a close and an
    // open.
    EXPECT_EQ(changes, 4);
    test::settleFor(50);
    EXPECT_TRUE(first.isNull());
}

} // namespace
} // namespace vantorel
