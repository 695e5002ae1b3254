/*
 * Checks drawings that are built from several clicks before they exist: links, routes with a
 * player cut out of a frame, and the calibration of a ruler. The manager holds the clicks so far
 * together with the place they were made in, and finishing either commits them as one drawing or
 * drops them. Finds and recuts answer later, so each answer has to match the request still
 * waiting. Undo works on pending clicks before it reaches the history.
 */
#include "AnnotationManagerFixture.h"

#include "engines/annotation/kinds/PlayerLinkAnnotation.h"
#include "engines/annotation/kinds/PlayerMoveAnnotation.h"
#include "engines/annotation/kinds/RulerAnnotation.h"
#include "ui/GlobalToast.h"

using namespace vantorel;
using namespace vantorel::testing;

namespace {

// A place is a host together with the angle it shows. The three differ from the first in one part
// each, so a test can tell which part a rule depends on.
const DrawingPlace tab{DrawingHost::annotationTab, {"angle_0", std::nullopt}};
const DrawingPlace otherAngle{DrawingHost::annotationTab, {"angle_1", std::nullopt}};
const DrawingPlace floating{DrawingHost::floatingWindow, {"angle_0", std::nullopt}};

PlayerCutoutSource cut(double feetX, double feetY, int64_t frameMs = 4000) {
    PlayerCutoutSource source;
    source.frameMs = frameMs;
    source.seedX = feetX;
    // The seed lies 100 above the feet, so a test notices if a route starts at the seed and not at
    // the feet.
    source.seedY = feetY - 100;
    source.feetX = feetX;
    source.feetY = feetY;
    return source;
}

// A fit that records each click as the next numbered landmark and accepts any three points.
class ThreePointFit : public CourtCalibrationFit {
public:
    std::optional<std::string> nextLandmark(const CourtCalibrationSession& s) const override {
        // Numbered by the points placed so far: p0, p1, p2. It never runs out, so the fit itself
        // sets no upper limit on the clicks.
        return "p" + std::to_string(s.placed.size());
    }
    std::optional<CourtCalibration> build(const CourtCalibrationSession& s) const override {
        if (s.placed.size() < 3) return std::nullopt;
        // The matrix is fixed and ignores where the clicks lie. The rules and the frame come from
        // the session, so a test can find them again in the stored calibration.
        return CourtCalibration{toString(s.rules), s.frame.startMs, s.frame.durationMs, {}, {1, 0, 0, 0, 1, 0, 0, 0, 1}};
    }
    bool agrees(const CourtCalibration&, const CourtCalibrationSession&) const override { return agreement; }
    // False by default, so a plain finish is refused and only a forced one saves.
    bool agreement = false;
};

} // namespace

TEST_F(AnnotationManagerTest, ClickingTheFirstOfThreeLinkNodesClosesTheLinkWithAFlourish) {
    m().setCurrentTool(AnnotationToolType::playerLink);
    m().addLinkNode({100, 500}, tab);
    m().addLinkNode({400, 500}, tab);
    // It lies 5 from the first node, near enough to mean closing, but a link needs three nodes for
    // that. It is not taken as a new node either.
    m().addLinkNode({100, 505}, tab); // on the first node with only two: ignored
    EXPECT_EQ(m().pendingNodes().size(), 2u);
    m().addLinkNode({250, 800}, tab);
    EXPECT_TRUE(m().hasPendingClicks(DrawingHost::annotationTab));
    EXPECT_FALSE(m().hasPendingClicks(DrawingHost::floatingWindow));
    // About 2.8 from the first node and now with three nodes placed, so it closes the link. The
    // click itself adds no node, hence three and not four below.
    m().addLinkNode({102, 502}, tab);

    ASSERT_EQ(m().annotations().size(), 1u);
    const auto& link = static_cast<const PlayerLinkAnnotation&>(*m().annotations()[0]);
    EXPECT_TRUE(link.isClosed);
    EXPECT_EQ(link.nodes.size(), 3u);
    EXPECT_EQ(link.name, "Player Link 1");
    EXPECT_EQ(link.holdMs, 2000);
    EXPECT_EQ(m().selectedAnnotationId(), link.id());
    EXPECT_TRUE(m().pendingNodes().empty());
    EXPECT_EQ(m().currentTool(), AnnotationToolType::select);
    ASSERT_TRUE(m().closingLink());
    EXPECT_EQ(m().closingLink()->linkId, link.id());
    // The closing state exists only for the flourish and goes away by itself once the event loop
    // has run for a while.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m().closingLink(); }, 2000));
}

TEST_F(AnnotationManagerTest, PendingLinkClicksAreUndoneReturnedEscapedAndMoved) {
    m().setCurrentTool(AnnotationToolType::playerLink);
    for (QPointF p : {QPointF(0, 0), QPointF(300, 0), QPointF(600, 0)}) m().addLinkNode(p, tab);
    const auto steps = m().undoStack().size();
    m().undo(DrawingHost::annotationTab);
    EXPECT_EQ(m().pendingNodes().size(), 2u);
    // Undo took back the last click only. Pending clicks are not part of the history, so the stack
    // keeps its size and redo has nothing to bring back.
    EXPECT_EQ(m().undoStack().size(), steps);
    m().redo(DrawingHost::annotationTab);
    EXPECT_EQ(m().pendingNodes().size(), 2u);

    // The clicks belong to the tab, so a finish from the other window is refused until they are
    // moved there.
    EXPECT_FALSE(m().finishPendingClicks(true, DrawingHost::floatingWindow));
    m().movePendingClicks(DrawingHost::annotationTab, DrawingHost::floatingWindow);
    EXPECT_TRUE(m().finishPendingClicks(true, DrawingHost::floatingWindow));
    ASSERT_EQ(m().annotations().size(), 1u);
    // Finishing with true commits the nodes as they are, which gives an open link. Only a click on
    // the first node closes one.
    EXPECT_FALSE(static_cast<const PlayerLinkAnnotation&>(*m().annotations()[0]).isClosed);

    m().setCurrentTool(AnnotationToolType::playerLink);
    m().addLinkNode({0, 0}, tab);
    m().addLinkNode({300, 0}, tab);
    m().addLinkNode({300, 0}, otherAngle); // another place: the clicks restart there
    EXPECT_EQ(m().pendingNodes().size(), 1u);
    // Finishing with false drops the clicks. It still returns true, as there was something to end,
    // but the number of drawings stays at 1.
    EXPECT_TRUE(m().finishPendingClicks(false, DrawingHost::annotationTab));
    EXPECT_FALSE(m().pendingPlace());
    EXPECT_EQ(m().annotations().size(), 1u);
}

TEST_F(AnnotationManagerTest, RoutePointsDropNearClicksAndADraggedRouteCommitsAtOnce) {
    m().setCurrentTool(AnnotationToolType::playerMove);
    m().addRoutePoint({0, 0}, tab);
    // Exactly 5 from the point before (3, 4, 5), which is too near and dropped. The next click is
    // 30 away and counts, so two points remain.
    m().addRoutePoint({3, 4}, tab);
    m().addRoutePoint({30, 0}, tab);
    EXPECT_EQ(m().pendingNodes().size(), 2u);
    m().finishPendingClicks(false, DrawingHost::annotationTab);

    m().setCurrentTool(AnnotationToolType::playerMove);
    std::vector<QPointF> drag;
    for (int x = 0; x <= 100; x += 2) drag.push_back({double(x), 0});
    // The 51 points from 0 to 100 become a drawing in this call, with no finish needed. No player
    // was found for it, so it has no cutout.
    m().addRouteStroke(drag, 1, tab);
    ASSERT_EQ(m().annotations().size(), 1u);
    EXPECT_EQ(m().annotations()[0]->kind(), AnnotationKind::playerMove);
    EXPECT_FALSE(static_cast<const PlayerMoveAnnotation&>(*m().annotations()[0]).cutout);
}

TEST_F(AnnotationManagerTest, LateFindsAreDroppedAndAReturnDuringARecutCommitsOnItsResult) {
    Posts toasts(kGlobalToastNotification);
    m().setCurrentTool(AnnotationToolType::playerMove);
    m().startFind(tab, {100, 100});
    // A second find replaces the first. Answers are matched by the clicked point, so the one for
    // (100, 100) below changes nothing and the state stays at finding.
    m().startFind(tab, {500, 500});
    m().playerPicked(cut(100, 200), tab, {100, 100}); // the first click's find: replaced
    EXPECT_EQ(m().movePick(tab)->kind, PlayerMovePick::Case::finding);
    m().playerPicked(std::nullopt, tab, {500, 500});
    EXPECT_EQ(m().movePick(tab), PlayerMovePick::nobody({500, 500}));
    // After a miss, a click about 14 away is taken for the same spot and not searched again. One
    // 100 away is worth a new find.
    EXPECT_FALSE(m().shouldFindPlayer(tab, {510, 510}));
    EXPECT_TRUE(m().shouldFindPlayer(tab, {600, 500}));

    m().startFind(tab, {300, 300});
    m().finishPendingClicks(false, DrawingHost::annotationTab); // Escape
    m().setCurrentTool(AnnotationToolType::playerMove);
    // The answer has the right point, but Escape ended the request, so it must not bring the pick
    // back.
    m().playerPicked(cut(300, 400), tab, {300, 300});
    EXPECT_FALSE(m().movePick(tab));

    m().startFind(tab, {300, 300});
    m().playerPicked(cut(300, 400), tab, {300, 300});
    // The route starts at the player's feet from the cut, not at the clicked point.
    EXPECT_EQ(m().pendingNodes(), std::vector<QPointF>{QPointF(300, 400)});
    m().addRoutePoint({600, 400}, tab);
    const auto pull = m().beginRecut({{250, 250}, {350, 250}, {350, 450}}, tab);
    ASSERT_TRUE(pull);
    // Return is accepted but the commit waits for the recut, since the cutout, its frame and the
    // first route point may all still change.
    EXPECT_TRUE(m().finishPendingClicks(true, DrawingHost::annotationTab)); // Return while it runs
    EXPECT_TRUE(m().annotations().empty());
    // A result is taken only with the token that beginRecut handed out, so an answer to some other
    // pull cannot trigger the waiting commit.
    m().playerRecut(cut(310, 410, 5000), "another pull", tab);
    EXPECT_TRUE(m().annotations().empty());
    m().playerRecut(cut(310, 410, 5000), *pull, tab);
    ASSERT_EQ(m().annotations().size(), 1u);
    const auto& move = static_cast<const PlayerMoveAnnotation&>(*m().annotations()[0]);
    // The recut replaced the first route point with the new feet, and the drawing's time follows
    // the new frame at 5000.
    EXPECT_EQ(move.pathPoints.front(), QPointF(310, 410));
    EXPECT_EQ(move.cutout->frameMs, 5000);
    EXPECT_EQ(move.startTimeMs, 5000);
    EXPECT_EQ(move.endTimeMs, *move.cutoutFrameEndMs());
    EXPECT_TRUE(toasts.seen.empty());
}

TEST_F(AnnotationManagerTest, AFailedRecutKeepsTheCutAndUndoTakesBackASuccessfulOne) {
    Posts toasts(kGlobalToastNotification);
    m().setCurrentTool(AnnotationToolType::playerMove);
    m().startFind(tab, {300, 300});
    m().playerPicked(cut(300, 400), tab, {300, 300});
    auto pull = m().beginRecut({}, tab);
    m().playerRecut(std::nullopt, *pull, tab);
    // A failed recut ends with the earlier cut in place, and the user is told by a toast.
    EXPECT_EQ(m().movePick(tab), PlayerMovePick::picked(cut(300, 400)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts.seen.empty(); }, 1000));

    pull = m().beginRecut({}, tab);
    m().playerRecut(cut(320, 420), *pull, tab);
    EXPECT_EQ(m().pendingNodes().front(), QPointF(320, 420));
    // One undo takes back the recut whole: the cutout and the first route point return together,
    // so the route never starts away from its player.
    m().undo(DrawingHost::annotationTab);
    EXPECT_EQ(m().movePick(tab), PlayerMovePick::picked(cut(300, 400)));
    EXPECT_EQ(m().pendingNodes().front(), QPointF(300, 400));
}

TEST_F(AnnotationManagerTest, CalibrationClicksCountOnlyOnTheMeasuredFrameOfTheirPlace) {
    auto fit = std::make_shared<ThreePointFit>();
    m().setCalibrationFit(fit);
    auto ruler = draw(AnnotationToolType::ruler, {0, 0}, {300, 0});
    m().setSelectedAnnotationId(ruler->id());
    m().beginCalibration({1000, 33.3}, CourtRules::nba, DrawingHost::annotationTab);
    ASSERT_TRUE(m().calibrating());
    EXPECT_FALSE(m().calibrationSession(floating));
    EXPECT_FALSE(m().calibrationSession(otherAngle));
    EXPECT_FALSE(m().placeCalibrationPoint(floating, 1, 1));

    // The frame starts at 1000 and lasts 33.3 ms, and the clock may lie 1 ms before the start.
    // That gives 999 up to 999 + 33.3 = 1032.3, so 999 and 1032 count while 998 and 1033 do not.
    for (auto [t, recorded] : std::vector<std::pair<int64_t, bool>>{{998, false}, {999, true}, {1032, true}, {1033, false}}) {
        m().setCurrentTimeMs(t);
        const auto placed = m().calibrating()->placed.size();
        // A click off the frame is still consumed, so it does not fall through to another tool. It
        // only sets the off-frame flag and records no point.
        EXPECT_TRUE(m().placeCalibrationPoint(tab, 10, 10));
        EXPECT_EQ(m().calibrating()->placed.size(), placed + (recorded ? 1 : 0)) << t;
        EXPECT_EQ(m().calibrating()->isOffFrame, !recorded) << t;
    }
    m().finishCalibration(false); // two points: nothing built, the session stays
    ASSERT_TRUE(m().calibrating());
    m().setCurrentTimeMs(1000);
    m().placeCalibrationPoint(tab, 20, 20);
    // The third point lets the fit build a calibration, but its check says no, so the session
    // stays open and nothing is stored.
    m().finishCalibration(false); // the check refuses
    EXPECT_TRUE(m().calibrating());
    const auto steps = m().undoStack().size();
    m().finishCalibration(true); // save anyway
    EXPECT_FALSE(m().calibrating());
    ASSERT_TRUE(ruler->measurable()->calibration());
    EXPECT_EQ(ruler->measurable()->calibration()->frameStartMs, 1000);
    // Saving a calibration is a single step in the history, so one undo removes it from the ruler.
    EXPECT_EQ(m().undoStack().size(), steps + 1);
    m().undo(DrawingHost::annotationTab);
    EXPECT_FALSE(m().annotations()[0]->measurable()->calibration());

    // Later sessions take the rules of the first stored calibration; deleting the drawing ends one.
    m().redo(DrawingHost::annotationTab);
    auto second = draw(AnnotationToolType::ruler, {0, 100}, {300, 100});
    m().setSelectedAnnotationId(second->id());
    m().beginCalibration({1000, 33.3}, CourtRules::fiba, DrawingHost::annotationTab);
    // FIBA was asked for, but the first ruler's calibration, back after the redo, was made with
    // NBA rules, and those win.
    EXPECT_EQ(m().calibrating()->rules, CourtRules::nba);
    m().deleteAnnotation(*second);
    EXPECT_FALSE(m().calibrating());
}
