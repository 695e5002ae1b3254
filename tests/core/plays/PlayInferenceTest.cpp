/*
 * Checks how strokes drawn on a court become play actions, and how the resulting lines are
 * retyped, timed, erased, faded, carried to the next frame and dragged along with players. The
 * inference tests build a Court, hand a list of points to its infer helper and inspect the kind,
 * receiver and snapped path that come back. Tests that need existing lines fill the frame's
 * actions or freehand strokes first. Expected values follow from distances in feet between line
 * ends, players and the basket.
 */
#include <gtest/gtest.h>

#include "PlayBuilders.h"

#include "plays/PlayActionInference.h"
#include "plays/PlayFrameAdvance.h"

using namespace vantorel;
using test::action;
using test::token;

namespace {

// A holds the ball at the top; B is a teammate, D a defender.
struct Court {
    PlayDocument document;
    PlayFrame frame;

    // Only B's spot varies, because his distance from A at (0, 25) decides between a hand-off and
    // a pass. The default is about 15.8 ft away, well outside hand-off range.
    explicit Court(CourtPoint teammate = {15, 20}) {
        document.rules = CourtRules::nba;
        document.tokens = {token("A", PlaySide::offense, 1), token("B", PlaySide::offense, 2),
                           token("D", PlaySide::defense, 1)};
        frame = {"F", std::nullopt, {{"A", {0, 25}}, {"B", teammate}, {"D", {-10, 15}}}, "A", std::nullopt,
                 {}, {}, {}, {}};
    }

    std::optional<PlayActionInference::Inference> infer(std::vector<CourtPoint> stroke,
                                                        std::optional<PlayActionKind> kind = std::nullopt) const {
        return PlayActionInference::infer(stroke, frame, document, kind);
    }
};

} // namespace

TEST(PlayActionInference, TheBallHandlersLineBecomesShotHandoffPassOrDribble) {
    const Court court;
    // The stroke ends 3.9 ft from the NBA basket at (0, 5.25), close enough to count as a shot, so
    // its last point is moved onto the basket while its start stays at A.
    const auto shot = court.infer({{0, 25}, {0.5, 15}, {0, 9.15}});
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->kind, PlayActionKind::shot);
    EXPECT_EQ(shot->path.points.back(), (CourtPoint{0, 5.25}));
    EXPECT_EQ(shot->path.points.front(), (CourtPoint{0, 25}));
    EXPECT_FALSE(shot->targetId);

    // The two rows sit on either side of the hand-off limit: a teammate 8 ft from the ball handler
    // still takes a hand-off, one at 8.1 ft gets a pass.
    struct Case {
        double teammateX;
        PlayActionKind kind;
    } cases[] = {{8, PlayActionKind::handoff}, {8.1, PlayActionKind::pass}};
    for (const auto& c : cases) {
        const Court near({c.teammateX, 25});
        const auto inferred = near.infer({{0.5, 25}, {c.teammateX / 2, 25.3}, {c.teammateX - 1, 26}});
        ASSERT_TRUE(inferred) << c.teammateX;
        EXPECT_EQ(inferred->kind, c.kind) << c.teammateX;
        EXPECT_EQ(inferred->targetId, "B");
        EXPECT_EQ(inferred->path.points.back(), (CourtPoint{c.teammateX, 25}));
    }
    const auto dribble = court.infer({{0, 25}, {-15, 25}});
    ASSERT_TRUE(dribble);
    EXPECT_EQ(dribble->kind, PlayActionKind::dribble);
    EXPECT_EQ(dribble->path, PlayPath::straight({0, 25}, {-15, 25}));
    EXPECT_EQ(court.infer({{0, 25}, {-15, 25}}, PlayActionKind::screen)->kind, PlayActionKind::screen);
}

TEST(PlayActionInference, OffBallLinesAreScreensOrCuts) {
    const Court court;
    const auto screen = court.infer({{15, 20}, {7, 22}, {1, 24}});
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->actorId, "B");
    EXPECT_EQ(screen->kind, PlayActionKind::screen);
    EXPECT_EQ(screen->targetId, "A");
    const auto cut = court.infer({{15, 20}, {-9, 16}});
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->kind, PlayActionKind::cut); // ending on an opponent is no screen
    // A pass needs the ball, so the request is dropped for B and the line stays a cut.
    EXPECT_EQ(court.infer({{15, 20}, {-9, 16}}, PlayActionKind::pass)->kind, PlayActionKind::cut);

    EXPECT_FALSE(court.infer({{22, 20}, {22, 5}})); // 7 ft from B
    // A requested kind widens the reach for finding the actor: the start 7 ft from B, refused just
    // above, is now accepted.
    const auto found = court.infer({{22, 20}, {22, 5}}, PlayActionKind::cut);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->actorId, "B");
    EXPECT_FALSE(court.infer({{0, 25}, {0.5, 25.5}, {0.9, 25}})); // ends 1 ft apart at most
    const auto nearest = PlayActionInference::nearestToken({14, 20}, court.frame, court.document);
    ASSERT_TRUE(nearest);
    EXPECT_EQ(nearest->first.id, "B");
    EXPECT_EQ(nearest->second, 1);
}

TEST(PlayActionInference, RetypingKeepsOrDropsTheReceiver) {
    // B stands 10 ft from A, beyond the 8 ft at which a fresh stroke becomes a hand-off. Retyping
    // still keeps the receiver and path, so that limit does not bind a kind the caller names.
    const Court court({10, 25});
    const PlayAction pass = action("p", PlayActionKind::pass, "A", "B", {{0, 25}, {5, 26}, {10, 25}});
    const PlayAction handoff = PlayActionInference::retyped(pass, PlayActionKind::handoff,
                                                            PlayActionInference::StrokeEnd::line, court.frame, court.document);
    EXPECT_EQ(handoff.targetId, "B");
    EXPECT_EQ(handoff.path, pass.path);
    // A cut has no receiver, so the target is cleared and the bend at (5, 26) disappears, leaving
    // a straight line between the old ends.
    const PlayAction cut = PlayActionInference::retyped(pass, PlayActionKind::cut, PlayActionInference::StrokeEnd::line,
                                                        court.frame, court.document);
    EXPECT_FALSE(cut.targetId);
    EXPECT_EQ(cut.path, PlayPath::straight({0, 25}, {10, 25}));
    EXPECT_EQ(PlayActionInference::retyped(pass, PlayActionKind::pass, PlayActionInference::StrokeEnd::line, court.frame,
                                           court.document),
              pass);
    const PlayAction shot = PlayActionInference::retyped(cut, PlayActionKind::shot, PlayActionInference::StrokeEnd::marker,
                                                         court.frame, court.document);
    EXPECT_EQ(shot.path.points.back(), (CourtPoint{0, 5.25}));
}

TEST(PlayTiming, TimedInferenceWaitsForTheDrawerToFinish) {
    Court court;
    // B's 14 ft cut fills the first second. New lines for him are therefore drawn from (15, 34),
    // where the cut leaves him, and not from his spot at (15, 20).
    court.frame.actions.push_back(action("c", PlayActionKind::cut, "B", std::nullopt, {{15, 20}, {15, 34}}));
    EXPECT_FALSE(PlayTiming::timedInference({{15, 34}, {-5, 30}}, "B", court.frame, court.document, 0.5, 1));
    // From 2 to 2.1 s is 0.1 s of drawing, which is raised to the 0.4 s minimum duration.
    const auto timed = PlayTiming::timedInference({{15, 34}, {-5, 30}}, "B", court.frame, court.document, 2, 2.1);
    ASSERT_TRUE(timed);
    EXPECT_EQ(timed->inference.kind, PlayActionKind::cut);
    EXPECT_EQ(timed->startSeconds, 2);
    EXPECT_EQ(timed->durationSeconds, 0.4);
}

TEST(PlayErase, TheHiddenEndsOfALineAreNotHit) {
    PlayFrame f;
    f.actions = {action("a", PlayActionKind::cut, "A", std::nullopt, {{0, 0}, {10, 0}}),
                 action("s", PlayActionKind::shot, "A", std::nullopt, {{0, 20}, {0, 5.25}})};
    f.freehand = {{"k", {{0, 10}, {10, 10}}, std::nullopt, 0.4, false}};
    // A 10 ft cut is drawn from 1.4 to 8.6 ft, so a 0.2 ft eraser at 0.5 ft touches only the
    // hidden part and removes nothing.
    EXPECT_TRUE(PlayErase::erasure(f, {0.5, 0}, {0.5, 0}, 0.2).isEmpty());
    EXPECT_EQ(PlayErase::erasure(f, {5, 0.1}, {5, 0.1}, 0.2).actions, (std::set<std::string>{"a"}));
    // A shot's line stays visible up to the basket: 5.3 is 0.05 ft from its end, and would miss if
    // 1.4 ft were hidden there as on a cut.
    EXPECT_EQ(PlayErase::erasure(f, {0, 5.3}, {0, 5.3}, 0.2).actions, (std::set<std::string>{"s"}));
    // The sweep at x = 5 crosses the cut at y = 0 and the stroke at y = 10, though neither end of
    // the sweep is on them; the shot at x = 0 stays 5 ft away.
    const PlayErasure swept = PlayErase::erasure(f, {5, -3}, {5, 11}, 0.2);
    EXPECT_EQ(swept.actions, (std::set<std::string>{"a"}));
    EXPECT_EQ(swept.strokes, (std::set<std::string>{"k"}));
    EXPECT_EQ(PlayErase::samples({1, 1}, {1, 1}, 0.5), (std::vector<CourtPoint>{{1, 1}, {1, 1}}));
    const PlayFrame left = PlayErase::apply(swept, f);
    ASSERT_EQ(left.actions.size(), 1u);
    EXPECT_EQ(left.actions[0].id, "s");
    EXPECT_TRUE(left.freehand.empty());
}

TEST(PlayStroke, CleanedStrokesFallBackToTheDrawnLine) {
    const PlayDocument d;
    // The corner lies almost 2 ft off the straight line from first to last point, too far to be
    // cleaned, so the three drawn points are kept.
    const PlayStroke corner = PlayStroke::cleaned({{0, 0}, {2, 0}, {2, 10}}, "#FFFFFF", d);
    EXPECT_FALSE(corner.isCleanLine);
    EXPECT_EQ(corner.widthFeet, 0.35);
    EXPECT_EQ(corner.points.size(), 3u);
    const PlayStroke clean = PlayStroke::cleaned({{0, 0}, {5, 0.1}, {10, 0}}, std::nullopt, d);
    EXPECT_TRUE(clean.isCleanLine);
    EXPECT_EQ(clean.points.back(), (CourtPoint{10, 0}));
}

TEST(PlayRecentLines, FinishedLinesFadeOnceTheNthLaterLineStarts) {
    PlayFrame f;
    f.actions = {action("a", PlayActionKind::cut, "A", std::nullopt, {{0, 0}, {14, 0}}),
                 action("b", PlayActionKind::cut, "B", std::nullopt, {{0, 0}, {28, 0}}),
                 action("c", PlayActionKind::cut, "C", std::nullopt, {{0, 0}, {14, 0}})};
    const PlayStepTimeline t(f); // a [0, 1], b [1, 3], c [3, 4]
    EXPECT_EQ(PlayRecentLines::opacities(t, 2, 0.5, 0.35), (std::map<std::string, double>{{"a", 1}}));
    EXPECT_EQ(PlayRecentLines::opacities(t, 2, 2, 0.35).at("a"), 1);
    // c, the second line after a, starts at 3 and sets off the fade: 0.175 s of 0.35 s have
    // passed, which leaves half. By 3.35 the fade is over.
    EXPECT_NEAR(PlayRecentLines::opacities(t, 2, 3.175, 0.35).at("a"), 0.5, 1e-9);
    EXPECT_FALSE(PlayRecentLines::opacities(t, 2, 3.4, 0.35).contains("a"));
    EXPECT_EQ(PlayRecentLines::opacities(t, 0, 2, 0.35), (std::map<std::string, double>{{"b", 1}}));
    EXPECT_EQ(PlayRecentLines::recentActionIds(f, 2), (std::set<std::string>{"b", "c"}));
    EXPECT_TRUE(PlayRecentLines::recentActionIds(f, -1).empty());

    f.actions.push_back(f.actions[0]); // a repeated id neither crashes nor reads out of range
    EXPECT_EQ(PlayRecentLines::opacities(PlayStepTimeline(f), 2, 10, 0.35).at("a"), 1);
}

TEST(PlayFrameAdvance, TheNextFrameStartsWhereThisOneEnds) {
    Court court;
    const PlayFrame still = PlayFrameAdvance::nextFrame(court.frame, court.document);
    EXPECT_EQ(still.spots, court.frame.spots);
    EXPECT_EQ(still.ballCarrierId, "A");
    EXPECT_FALSE(still.ballSpot);
    EXPECT_NE(still.id, court.frame.id);

    court.frame.actions = {action("p", PlayActionKind::pass, "A", "B", {{0, 25}, {15, 20}})};
    EXPECT_EQ(PlayFrameAdvance::nextFrame(court.frame, court.document).ballCarrierId, "B");
    EXPECT_EQ(PlayFrameAdvance::endHolder(court.frame), "B");

    court.frame.actions = {action("s", PlayActionKind::shot, "A", std::nullopt, {{0, 25}, {0, 5.25}})};
    const PlayFrame afterShot = PlayFrameAdvance::nextFrame(court.frame, court.document);
    EXPECT_FALSE(afterShot.ballCarrierId);
    EXPECT_EQ(afterShot.ballSpot, (CourtPoint{0, 5.25}));
    // The shot's path still ends at 5.25, so 5.17 shows that the resting place comes from the
    // document's rules and not from the line.
    court.document.rules = CourtRules::fiba;
    EXPECT_EQ(PlayFrameAdvance::endBallPosition(court.frame, court.document), (CourtPoint{0, 5.17}));

    court.frame.ballCarrierId.reset();
    court.frame.actions.clear();
    court.frame.ballSpot = CourtPoint{3, 3};
    EXPECT_EQ(PlayFrameAdvance::nextBall(court.frame, court.document).second, (CourtPoint{3, 3}));
}

TEST(PlayTokenMove, LinesAnchoredAtTheOldSpotRideAlong) {
    Court court;
    court.frame.spots["A"] = {0, 0};
    // near ends 2 ft from A and far 2.6 ft, on either side of the distance within which a line end
    // follows a moved token.
    court.frame.actions = {action("near", PlayActionKind::pass, "B", "A", {{15, 20}, {0, 2}}),
                           action("far", PlayActionKind::pass, "B", "A", {{15, 20}, {0, 2.6}}),
                           action("own", PlayActionKind::cut, "A", std::nullopt, {{0, 0}, {1, 0}, {1, 8}})};
    court.frame.freehand = {{"k", {{0, 0}, {1, 0}, {2, 0}}, std::nullopt, 0.35, false}};
    const PlayFrame moved = PlayTokenMove::move("A", {4, 0}, court.frame, court.document);
    EXPECT_EQ(moved.spots.at("A"), (CourtPoint{4, 0}));
    EXPECT_EQ(moved.actions[0].path.points.back(), (CourtPoint{4, 2}));
    EXPECT_EQ(moved.actions[1].path, court.frame.actions[1].path);
    EXPECT_EQ(moved.actions[2].path, PlayPath::straight({4, 0}, {1, 8})); // both ends near: rides by its start
    // Each point shifts less the farther it is from the dragged start: by 4, 2 and 0 ft, so 0, 1,
    // 2 become 4, 3, 2.
    EXPECT_EQ(moved.freehand[0].points, (std::vector<CourtPoint>{{4, 0}, {3, 0}, {2, 0}}));
    EXPECT_EQ(PlayTokenMove::move("A", {0, 0}, court.frame, court.document), court.frame);
    EXPECT_EQ(PlayTokenMove::move("new", {1, 1}, court.frame, court.document).spots.at("new"), (CourtPoint{1, 1}));

    // Dragging by the end reverses the weights: shifts of 0, 2 and 4 ft give 0, 3, 6.
    EXPECT_EQ(PlayTokenMove::dragFreehand({{0, 0}, {1, 0}, {2, 0}}, PlayTokenMove::Anchor::end, {4, 0}),
              (std::vector<CourtPoint>{{0, 0}, {3, 0}, {6, 0}}));
}

TEST(PlayTokenMove, MovingAnEndBendsTheLastMoveAndItsRiders) {
    Court court;
    court.frame.actions = {action("c", PlayActionKind::cut, "B", std::nullopt, {{15, 20}, {15, 10}}),
                           action("p", PlayActionKind::pass, "A", "B", {{0, 25}, {14, 11}})};
    const auto riders = PlayTokenMove::riders("B", court.frame);
    EXPECT_EQ(riders.actions, (std::map<std::string, PlayTokenMove::Anchor>{{"c", PlayTokenMove::Anchor::end},
                                                                            {"p", PlayTokenMove::Anchor::end}}));
    // Moving the end from (15, 10) to (18, 8) is a shift of (3, -2), which takes the pass from
    // (14, 11) to (17, 9).
    const PlayFrame moved = PlayTokenMove::moveEnd("B", {18, 8}, court.frame, court.document);
    EXPECT_EQ(moved.actions[0].path.points.back(), (CourtPoint{18, 8}));
    EXPECT_EQ(moved.spots.at("B"), (CourtPoint{15, 20}));
    EXPECT_EQ(moved.actions[1].path.points.back(), (CourtPoint{17, 9}));

    // Without a moving action the spot itself moves.
    const PlayFrame placed = PlayTokenMove::moveEnd("A", {1, 24}, court.frame, court.document);
    EXPECT_EQ(placed.spots.at("A"), (CourtPoint{1, 24}));
    EXPECT_EQ(placed.actions[1].path.points.front(), (CourtPoint{1, 24}));

    // A screen dropped near a teammate snaps onto him.
    court.frame.actions = {action("s", PlayActionKind::screen, "B", "A", {{15, 20}, {0, 25}})};
    const PlayFrame snapped = PlayTokenMove::shiftEnd("B", {-1, 0}, std::nullopt, court.frame, court.document);
    EXPECT_EQ(snapped.actions[0].targetId, "A");
    EXPECT_EQ(snapped.actions[0].path.points.back(), (CourtPoint{0, 25}));
    const PlayFrame away = PlayTokenMove::shiftEnd("B", {0, -4}, std::nullopt, court.frame, court.document);
    EXPECT_FALSE(away.actions[0].targetId); // no teammate near the drop: the screen loses its man
}
