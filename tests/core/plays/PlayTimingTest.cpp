/*
 * Checks how the actions of a frame are placed in time and what the court looks like at a given
 * second. A frame goes into a PlayStepTimeline, which gives action ids their intervals; positions,
 * ball and progress are then read from it, while PlayFrameAdvance answers where players end and
 * who starts with the ball. The expected times rest on fixed speeds, in ft/s: 14 for cuts, 11 for
 * dribbles, 8 for screens, 35 for passes and 25 for shots. PlayTimeline finally joins the frames
 * of a document end to end.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "PlayBuilders.h"

#include "plays/PlayFrameAdvance.h"
#include "plays/PlayTiming.h"

using namespace vantorel;
using test::action;
using test::token;

namespace {

// The arguments land in PlayFrame by position; the id is the same F for every frame built here, so
// tests must not tell frames apart by it.
PlayFrame frame(std::map<std::string, CourtPoint> spots, std::optional<std::string> carrier,
                std::vector<PlayAction> actions) {
    return {"F", std::nullopt, std::move(spots), std::move(carrier), std::nullopt, std::move(actions), {}, {}, {}};
}

void expectInterval(const PlayStepTimeline& t, const std::string& id, double start, double end) {
    // ASSERT leaves only this helper when the id is missing, which keeps the at calls below from
    // throwing; the calling test goes on.
    ASSERT_TRUE(t.intervals.contains(id)) << id;
    EXPECT_NEAR(t.intervals.at(id).start, start, 1e-9) << id;
    EXPECT_NEAR(t.intervals.at(id).end, end, 1e-9) << id;
}

} // namespace

TEST(PlayFrameAdvance, EndSpotsFollowTheLastMove) {
    // c1 is timed at 4 s and c2 at 0 s, yet B ends where c2 does: the last move in the list wins,
    // not the latest in time. D has no spot but gains one from his cut.
    const PlayFrame f = frame({{"A", {0, 0}}, {"B", {10, 0}}, {"C", {0, 20}}}, "A",
                              {action("s", PlayActionKind::screen, "A", "B", {{0, 0}, {10, 0}}),
                               action("p", PlayActionKind::pass, "C", "A", {{0, 20}, {0, 0}}),
                               action("c1", PlayActionKind::cut, "B", std::nullopt, {{10, 0}, {10, 5}}, PlayActionTiming{4, 1}),
                               action("c2", PlayActionKind::cut, "B", std::nullopt, {{10, 5}, {12, 8}}, PlayActionTiming{0, 1}),
                               action("x", PlayActionKind::cut, "D", std::nullopt, {{3, 3}, {4, 4}}),
                               action("h", PlayActionKind::shot, "C", std::nullopt, {{0, 20}, {0, 5}})});
    const auto ends = PlayFrameAdvance::spotsAfter(f);
    EXPECT_NEAR(ends.at("A").x, 7, 1e-9); // a screen stops 3 ft short of its man
    EXPECT_EQ(ends.at("B"), (CourtPoint{12, 8}));
    EXPECT_EQ(ends.at("C"), (CourtPoint{0, 20})); // passes and shots leave their actor standing
    EXPECT_EQ(ends.at("D"), (CourtPoint{4, 4}));
    // On a 4 ft line the screen stops 1.8 ft short instead of 3, so a short screen still moves its
    // setter.
    EXPECT_NEAR(PlayFrameAdvance::standOffEnd({{0, 0}, {4, 0}}, false).x, 2.2, 1e-9);
    EXPECT_FALSE(PlayFrameAdvance::endSpot("ghost", f));
    EXPECT_EQ(PlayFrameAdvance::spotsAfter(frame({{"A", {1, 1}}}, "A", {})), (std::map<std::string, CourtPoint>{{"A", {1, 1}}}));
}

TEST(PlayFrameAdvance, StartCarrier) {
    const auto pass = [](const char* a, const char* b) { return action(a + std::string(b), PlayActionKind::pass, a, b, {{0, 0}, {1, 1}}); };
    // The starter is the passer who has not received the ball: A in the chain. In a circle
    // everybody receives, so the first passer B is taken, and an explicit carrier overrides the
    // actions.
    struct Case {
        const char* name;
        PlayFrame frame;
        std::optional<std::string> carrier;
    } cases[] = {
        {"chain", frame({}, std::nullopt, {pass("A", "B"), pass("B", "C")}), "A"},
        {"circle", frame({}, std::nullopt, {pass("B", "A"), pass("A", "B")}), "B"},
        {"shot only", frame({}, std::nullopt, {action("s", PlayActionKind::shot, "C", std::nullopt, {{0, 0}, {0, 5}})}), "C"},
        {"explicit", frame({}, "Z", {pass("A", "B")}), "Z"},
        {"nothing", frame({}, std::nullopt, {}), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(PlayFrameAdvance::startCarrier(c.frame), c.carrier) << c.name;
}

TEST(PlayStepTimeline, UntimedActionsPlayInOrderAndTheBallWaitsForTheCatch) {
    const PlayStepTimeline cuts(frame({{"A", {0, 0}}, {"B", {0, 10}}}, std::nullopt,
                                      {action("a", PlayActionKind::cut, "A", std::nullopt, {{0, 0}, {14, 0}}),
                                       action("b", PlayActionKind::cut, "B", std::nullopt, {{0, 10}, {28, 10}})}));
    expectInterval(cuts, "a", 0, 1);
    expectInterval(cuts, "b", 1, 3);
    EXPECT_EQ(cuts.duration, 3);

    // The ball handler pauses 0.3 s before acting. The 35 ft pass thus runs from 0.3 to 1.3, B
    // waits until 1.6, dribbles 11 ft in 1 s, and shoots 25 ft in another.
    const PlayStepTimeline ball(frame({{"A", {0, 0}}, {"B", {35, 0}}}, "A",
                                      {action("p", PlayActionKind::pass, "A", "B", {{0, 0}, {35, 0}}),
                                       action("d", PlayActionKind::dribble, "B", std::nullopt, {{35, 0}, {35, 11}}),
                                       action("s", PlayActionKind::shot, "B", std::nullopt, {{35, 11}, {35, 36}})}));
    expectInterval(ball, "p", 0.3, 1.3);
    expectInterval(ball, "d", 1.6, 2.6);
    expectInterval(ball, "s", 2.6, 3.6); // the same possession: no second pause
    EXPECT_EQ(ball.walk.flights.size(), 2u);
    EXPECT_TRUE(ball.walk.shot);
    EXPECT_FALSE(ball.walk.holder);
    // The earliest start is the catch itself at 1.3, without the 0.3 s pause.
    EXPECT_EQ(ball.earliest.at("d"), 1.3);
}

TEST(PlayStepTimeline, TravelDurationsAndExplicitTiming) {
    const PlayStepTimeline screen(frame({{"A", {0, 0}}, {"B", {10, 0}}}, std::nullopt,
                                        {action("s", PlayActionKind::screen, "A", "B", {{0, 0}, {10, 0}}),
                                         action("t", PlayActionKind::screen, "B", "A", {{10, 0}, {10, 4}}),
                                         action("z", PlayActionKind::cut, "C", std::nullopt, {{1, 1}})}));
    EXPECT_NEAR(PlayTiming::travel(screen.frame.actions[0], &screen.routes.at("s")), 7, 1e-9);
    expectInterval(screen, "s", 0, 0.875);
    expectInterval(screen, "t", 0.875, 1.275); // 2.2 ft at 8 ft/s is below the minimum
    expectInterval(screen, "z", 1.275, 1.675); // an empty route lasts the minimum

    const PlayStepTimeline overlap(frame({}, std::nullopt,
                                         {action("a", PlayActionKind::cut, "A", std::nullopt, {{0, 0}, {14, 0}}),
                                          action("b", PlayActionKind::cut, "B", std::nullopt, {{0, 0}, {14, 0}}, PlayActionTiming{0, 1}),
                                          action("c", PlayActionKind::cut, "A", std::nullopt, {{14, 0}, {28, 0}}, PlayActionTiming{0.5, 2})}));
    expectInterval(overlap, "b", 0, 1);
    expectInterval(overlap, "c", 1, 3); // not before A's previous cut ends
    EXPECT_EQ(overlap.earliest.at("c"), 1);
}

TEST(PlayStepTimeline, ACycleIsStillScheduledAndDuplicateIdsDoNotBreakIt) {
    // Each receives the other's hand-off before his own: mutual prerequisites.
    const PlayStepTimeline cycle(frame({{"A", {0, 0}}, {"B", {5, 0}}}, std::nullopt,
                                       {action("x", PlayActionKind::handoff, "A", "B", {{0, 0}, {5, 0}}),
                                        action("y", PlayActionKind::handoff, "B", "A", {{5, 0}, {0, 0}}),
                                        action("x", PlayActionKind::cut, "A", std::nullopt, {{0, 0}, {0, 9}})}));
    // The two x actions share one map entry, so three actions give two intervals.
    EXPECT_EQ(cycle.intervals.size(), 2u);
    EXPECT_GT(cycle.duration, 0);
    EXPECT_TRUE(cycle.position("A", 100));
    EXPECT_TRUE(cycle.progress("x", 100));
}

TEST(PlayStepTimeline, PositionsBallAndProgressAtATime) {
    const PlayStepTimeline t(frame({{"A", {0, 0}}, {"B", {35, 0}}, {"C", {0, 10}}}, "A",
                                   {action("p", PlayActionKind::pass, "A", "B", {{0, 0}, {35, 0}}),
                                    action("c", PlayActionKind::cut, "C", std::nullopt, {{0, 10}, {14, 10}})}));
    const CourtPoint rim{0, 5.25};
    const auto midFlight = t.ball(0.8, rim);
    EXPECT_FALSE(midFlight.first);
    ASSERT_TRUE(midFlight.second);
    // At 0.8 s half of the flight from 0.3 to 1.3 is over: 17.5 of 35 ft, and no one holds the
    // ball.
    EXPECT_NEAR(midFlight.second->x, 17.5, 1e-9);
    EXPECT_EQ(t.ball(0.1, rim), (std::pair<std::optional<std::string>, std::optional<CourtPoint>>{"A", CourtPoint{0, 0}}));
    EXPECT_EQ(t.ball(2, rim).first, "B");

    EXPECT_EQ(t.position("A", 1), (CourtPoint{0, 0})); // a passer stays
    EXPECT_EQ(t.position("C", 0.5), (CourtPoint{0, 10}));
    EXPECT_NEAR(t.position("C", 1.8)->x, 7, 1e-9); // halfway through [1.3, 2.3]
    EXPECT_EQ(t.position("C", 9), (CourtPoint{14, 10}));
    EXPECT_EQ(t.positions(9).at("C"), (CourtPoint{14, 10}));
    EXPECT_FALSE(t.progress("c", 1));
    EXPECT_EQ(t.progress("c", 3), (std::pair<double, bool>{14, true}));
    // C's cut ends at 2.3, and the time returned is 0.05 s earlier. A player without actions gets
    // 0 less the same 0.05, and asking at exactly that time already counts as finished.
    EXPECT_EQ(t.finishTime("C", 3), (std::pair<double, bool>{2.25, true}));
    EXPECT_EQ(t.finishTime("nobody", -0.05), (std::pair<double, bool>{-0.05, true}));

    const PlayStepTimeline shot(frame({{"A", {0, 20}}}, "A",
                                      {action("s", PlayActionKind::shot, "A", std::nullopt, {{0, 20}, {0, 5.25}})}));
    EXPECT_EQ(shot.ball(5, rim), (std::pair<std::optional<std::string>, std::optional<CourtPoint>>{std::nullopt, rim}));

    const PlayStepTimeline empty(frame({}, "A", {}));
    EXPECT_EQ(empty.duration, 0);
    EXPECT_EQ(empty.walk.holder, "A");
    EXPECT_FALSE(empty.walk.shot);
}

TEST(PlayStepTimeline, ClampedTimingRespectsTheSamePlayersNextTimedAction) {
    const PlayFrame f = frame({}, std::nullopt,
                              {action("a", PlayActionKind::cut, "A", std::nullopt, {{0, 0}, {14, 0}}),
                               action("b", PlayActionKind::cut, "A", std::nullopt, {{14, 0}, {28, 0}}, PlayActionTiming{4, 1})});
    // b starts at 4, and 4 less the minimum 0.4 leaves 3.6 as the latest start for a.
    EXPECT_EQ(PlayTiming::clampedTiming("a", 5, 2, f), (std::pair<double, double>{3.6, 0.4}));
    EXPECT_EQ(PlayTiming::clampedTiming("a", 1, 2, f), (std::pair<double, double>{1, 2}));
    // 9 s would run into b, so the duration is cut to 4 - 1 = 3.
    EXPECT_EQ(PlayTiming::clampedTiming("a", 1, 9, f), (std::pair<double, double>{1, 3}));
    // a ends at 1, so b cannot start earlier; 0.1 s is raised to the minimum.
    EXPECT_EQ(PlayTiming::clampedTiming("b", -1, 0.1, f), (std::pair<double, double>{1, 0.4}));
    EXPECT_EQ(PlayTiming::clampedTiming("b", 2, std::nan(""), f).second, 0.4);
}

TEST(PlayTimeline, JoinsTheFramesAndLocatesATime) {
    PlayDocument d;
    d.frames = {frame({}, std::nullopt, {action("a", PlayActionKind::cut, "A", std::nullopt, {{0, 0}, {14, 0}})}),
                frame({}, std::nullopt, {action("b", PlayActionKind::cut, "A", std::nullopt, {{0, 0}, {28, 0}})})};
    const PlayTimeline t(d);
    EXPECT_EQ(t.starts, (std::vector<double>{0, 1}));
    EXPECT_EQ(t.duration, 3);
    // Times outside the play are not clamped: before the start the first frame gets a negative
    // local time, and 10 becomes 9 in the second frame, which lasts only 2 s.
    EXPECT_EQ(t.locate(-0.5), (std::pair<size_t, double>{0, -0.5}));
    EXPECT_EQ(t.locate(1.5), (std::pair<size_t, double>{1, 0.5}));
    EXPECT_EQ(t.locate(10), (std::pair<size_t, double>{1, 9}));
    // An empty document also yields index 0, so a caller has to check that a frame exists before
    // using it.
    EXPECT_EQ(PlayTimeline(PlayDocument()).locate(3), (std::pair<size_t, double>{0, 0}));
}
