// The rules of the drawing family that are not pixels: timing, geometry, tools, undo.
#include "base/AnnotationTestSupport.h"

#include "engines/annotation/AnnotationToolType.h"
#include "engines/annotation/AnnotationUndoPublisher.h"
#include "engines/annotation/DrawingFrame.h"
#include "engines/annotation/DrawingPlace.h"
#include "engines/annotation/MeasurementLabels.h"
#include "engines/annotation/StyleEditCoalescer.h"
#include "engines/annotation/VideoFrameTiming.h"
#include "engines/annotation/cutout/FloorDepth.h"
#include "engines/annotation/cutout/PlayerCutoutSource.h"
#include "engines/annotation/kinds/ArrowAnnotation.h"
#include "engines/annotation/kinds/CurveAnnotation.h"
#include "engines/annotation/kinds/DrawingGeometry.h"
#include "engines/annotation/kinds/FloorMarker.h"
#include "engines/annotation/kinds/GridAnnotation.h"
#include "engines/annotation/kinds/PlayerIconAnnotation.h"
#include "engines/annotation/kinds/PlayerLinkAnnotation.h"
#include "engines/annotation/kinds/PlayerMoveAnnotation.h"
#include "engines/annotation/kinds/RulerAnnotation.h"
#include "support/Uuid.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantorel {
namespace {

using testing::common;

// Both ends of the span count as shown: 1000 and 2000 are in, 999 and 2001 are out.
TEST(AnnotationRules, ShownFromStartThroughEndInclusiveAndForeverWithoutEnd) {
    ArrowAnnotation arrow(common(), {0, 0}, {10, 10}, EndCapStyle::rounded);
    arrow.startTimeMs = 1000;
    arrow.endTimeMs = 2000;
    struct Case {
        int64_t at;
        bool shown;
    };
    for (const Case c : {Case{999, false}, Case{1000, true}, Case{2000, true}, Case{2001, false}})
        EXPECT_EQ(arrow.isShown(c.at), c.shown) << c.at;
    // An end time of 0 means there is no end, not an end before the start.
    arrow.endTimeMs = 0;
    EXPECT_TRUE(arrow.isShown(1'000'000'000));
    // Hiding wins over timing, as 1500 lies inside the span.
    arrow.isVisible = false;
    EXPECT_FALSE(arrow.isShown(1500));
}

// Three sources of frame timing are tried in turn. In joined video, frames are counted from the
// start of the piece: 1.1 s is 90 ms into the piece at 1010, which is two whole 40 ms frames, so
// the frame starts at 1090. Counting from 0 would give 1080. The rate of 30 passed in is not used,
// because the joined video has its own of 25.
TEST(AnnotationRules, FrameTimingFollowsTheJoinedPieceTheRateOrTheShownFrame) {
    VideoTrackTiming joined;
    joined.nominalFrameRate = 25;
    joined.joined = true;
    joined.segments = {{0, 0}, {1010, 5000}};
    EXPECT_EQ(videoFrameTiming(1.1, joined, 30), (MeasuredFrame{1090, 40}));

    VideoTrackTiming plain;
    // The rate of 0.5 is raised to 1, so frames last 1000 ms and 2500 falls back to the one
    // starting at 2000.
    EXPECT_EQ(videoFrameTiming(2.5, plain, 0.5), (MeasuredFrame{2000, 1000})); // at least 1 frame a second
    // Once the shown frame is known and holds the time asked for, it is used in place of the rate:
    // the duration stays 33.4 instead of 33.3. Its start of 1033.4 is rounded up to 1034, a whole
    // millisecond that lies inside the frame; 1033 would belong to the frame before.
    plain.shownFramePtsMs = 1033.4;
    plain.shownFrameDurationMs = 33.4;
    EXPECT_EQ(videoFrameTiming(1.04, plain, 30), (MeasuredFrame{1034, 33.4}));
    plain.hasVideo = false;
    EXPECT_FALSE(videoFrameTiming(1, plain, 30));
}

// The three sightings lie exactly on height = 0.2 × y, so the fit must return that slope and an
// intercept of 0. They spread over 500, well above the 216 needed at a height of 1080.
TEST(AnnotationRules, FloorDepthFitsOnlyASpreadRisingLine) {
    const auto fit = FloorDepth::fit({{500, 100}, {800, 160}, {1000, 200}}, 1080);
    EXPECT_NEAR(fit.slope, 0.2, 1e-12);
    EXPECT_NEAR(fit.intercept, 0, 1e-9);
    // Each set breaks one condition for a fitted line and must give the same result as the
    // proportional estimate. The second spreads over 600, so only its count is at fault; the third
    // falls from 300 to 100 as y grows.
    const std::vector<std::vector<PlayerSighting>> fallbacks = {
        {{500, 100}, {510, 102}, {520, 104}},    // spread 20 < 216
        {{300, 100}, {900, 300}},                // two sightings
        {{300, 300}, {600, 200}, {900, 100}}};   // taller higher up
    for (const auto& sightings : fallbacks) EXPECT_EQ(FloorDepth::fit(sightings, 1080), FloorDepth::proportional(sightings));
    // With no sightings there is nothing to average, and a fixed slope of 1 is returned.
    EXPECT_EQ(FloorDepth::proportional({}), (FloorDepth{1, 0}));
}

// Whether the game matters depends on the angle id. For the playlist item, giving only one drawing
// a game changes nothing; for "angle_0", games "g" and "h" are two surfaces, and having no game on
// either side makes one again.
TEST(AnnotationRules, SurfacesIgnoreTheGameOfItemsAndPlacesTellHostsApart) {
    ArrowAnnotation a(common(), {0, 0}, {1, 1}, EndCapStyle::rounded), b(common(), {0, 0}, {1, 1}, EndCapStyle::rounded);
    a.angleId = b.angleId = "item_playlist_7";
    a.gameId = "g";
    EXPECT_TRUE(sameSurface(a, b));
    a.angleId = b.angleId = "angle_0";
    b.gameId = "h";
    EXPECT_FALSE(sameSurface(a, b));
    a.gameId.reset();
    b.gameId.reset();
    EXPECT_TRUE(sameSurface(a, b));
    // The inner place is the same on both sides, so only the host can make them differ.
    EXPECT_NE((DrawingPlace{DrawingHost::playlist, {"x", {}}}), (DrawingPlace{DrawingHost::playbook, {"x", {}}}));
}

// A move's span is its start plus its run, 5000 + 1200, while the curve's is its start to its end.
// A curve whose end equals its start has no span, which also avoids dividing by a length of zero.
TEST(AnnotationRules, AnimationSpansOfMovesCurvesAndStillDrawings) {
    PlayerMoveAnnotation move(common(), {{0, 0}, {100, 0}}, 1200, std::nullopt);
    move.startTimeMs = 5000;
    EXPECT_EQ(animationSpan(move), (std::pair<int64_t, int64_t>{5000, 6200}));
    CurveAnnotation curve(common(), {0, 0}, {100, 0}, {50, 50}, std::nullopt, false, true);
    curve.startTimeMs = curve.endTimeMs = 1000;
    EXPECT_FALSE(animationSpan(curve));
    curve.endTimeMs = 3000;
    EXPECT_EQ(animationSpan(curve), (std::pair<int64_t, int64_t>{1000, 3000}));
    EXPECT_FALSE(animationSpan(ArrowAnnotation(common(), {0, 0}, {1, 1}, EndCapStyle::rounded)));
}

// Progress is the share of the span gone by: 1000 of 2000 ms gives 0.5. It is held at 0 before the
// start and at 1 after the end.
TEST(AnnotationRules, CurveDrawsOnOverItsSpan) {
    CurveAnnotation curve(common(), {0, 0}, {100, 0}, {50, 50}, std::nullopt, false, true);
    curve.startTimeMs = 1000;
    curve.endTimeMs = 3000;
    EXPECT_DOUBLE_EQ(curve.drawOnProgress(2000), 0.5);
    EXPECT_DOUBLE_EQ(curve.drawOnProgress(500), 0);
    EXPECT_DOUBLE_EQ(curve.drawOnProgress(4000), 1);
    // Half the progress must draw half the length. Cutting at half the curve's parameter would
    // miss that on a curve that is not symmetrical; the tolerance allows for measuring the length
    // in steps.
    EXPECT_NEAR(curve.path(0.5).length(), curve.path(1).length() / 2, 0.5);
    // Without an end there is no span to draw over, so the curve is complete at once, even at time
    // 0, before its start.
    curve.endTimeMs = 0;
    EXPECT_DOUBLE_EQ(curve.drawOnProgress(0), 1);
    // With the end on the control point, the last stretch has no direction, and the angle must be
    // a plain 0.
    curve.endPoint = curve.controlPoint1;
    EXPECT_DOUBLE_EQ(curve.endTangentAngle(), 0);
}

// Corners run from top left clockwise, and point() takes shares across and down. The middle of the
// left side lies halfway between (0, 0) and (-50, 100), at (-25, 50), and the right side gives
// (125, 50) likewise.
TEST(AnnotationRules, GridLinesFollowAnyQuadrilateral) {
    GridAnnotation grid(common(), {{0, 0}, {100, 0}, {150, 100}, {-50, 100}}, GridAnnotation::GridType::grid2x2);
    EXPECT_EQ(grid.point(0.5, 0), QPointF(50, 0));
    EXPECT_EQ(grid.point(0.5, 1), QPointF(50, 100));
    EXPECT_EQ(grid.point(0, 0.5), QPointF(-25, 50));
    EXPECT_EQ(grid.point(1, 0.5), QPointF(125, 50));
    EXPECT_EQ(GridAnnotation::gridTypeFromStored("grid2x3"), GridAnnotation::GridType::grid3x3);
    EXPECT_EQ(DrawingGeometry::bounds(grid), QRectF(-50, 0, 200, 100)); // the selection outline's box
    // A grid without corners must still answer with an empty box at the origin and not read a
    // first corner that is not there.
    grid.corners.clear();
    EXPECT_EQ(grid.boundsOrigin(), QPointF(0, 0));
    EXPECT_EQ(grid.boundsSize(), QSizeF(0, 0));
}

TEST(AnnotationRules, FloorMarkerLayoutPhasesAndRedraw) {
    const auto layout = floorMarkerLayout(FloorMarkerShape::ring, QRectF(10, 20, 150, 60), 4);
    EXPECT_DOUBLE_EQ(layout.bandWidth, 7.8);
    EXPECT_NEAR(layout.ringRect.x(), 13.9, 1e-9);
    EXPECT_NEAR(layout.ringRect.width(), 142.2, 1e-9);
    EXPECT_NEAR(layout.ringRect.height(), 49.08, 1e-9);
    EXPECT_NEAR(layout.baseRect.y() - layout.ringRect.y(), 3.12, 1e-9);
    // The box is too low for the insets, and the height stops at 0 instead of going negative.
    const auto tiny = floorMarkerLayout(FloorMarkerShape::ring, QRectF(0, 0, 10, 2), 1);
    EXPECT_EQ(tiny.ringRect.height(), 0);
    EXPECT_EQ(tiny.whiteBand, 0);

    // Turns are given as fractions of a circle. Unturned, the first vertex is the rightmost point;
    // a quarter turn brings it to the bottom, since y grows downwards, and it keeps to the
    // ellipse, moving 20 down from the centre and not 50.
    const QPainterPath hexagon = floorMarkerPath(FloorMarkerShape::hexagon, QRectF(0, 0, 100, 40), 0);
    EXPECT_EQ(QPointF(hexagon.elementAt(0)), QPointF(100, 20));
    const QPainterPath turned = floorMarkerPath(FloorMarkerShape::hexagon, QRectF(0, 0, 100, 40), 0.25);
    EXPECT_NEAR(turned.elementAt(0).x, 50, 1e-9);
    EXPECT_NEAR(turned.elementAt(0).y, 40, 1e-9);

    // The date is passed in, so the phases are exact and need no real clock. With the spin off the
    // turn stays 0 while the pulse still runs, and with no closing flourish the closing phase
    // counts as done, at 1.
    PlayerIconAnnotation icon(common(), QPointF(0, 0), 80, "7", FloorMarkerShape::ring, FloorMarkerSpin::off);
    const Date at = Date::fromReferenceSeconds(1001);
    EXPECT_EQ(floorMarkerPhases(icon, at, std::nullopt), (FloorMarkerPhases{0, 0.25, 1}));
    icon.setSpin(FloorMarkerSpin::fast);
    const auto fast = floorMarkerPhases(icon, Date::fromReferenceSeconds(1000.5), std::nullopt);
    EXPECT_DOUBLE_EQ(fast.spin, 0.25);
    EXPECT_DOUBLE_EQ(fast.pulse, 0.25);
    EXPECT_EQ(floorMarkerPhases(ArrowAnnotation(common(), {0, 0}, {1, 1}, EndCapStyle::rounded), at, std::nullopt),
              (FloorMarkerPhases{0, 0, 1}));

    PlayerLinkAnnotation link(common(), {{{0, 0}, ""}, {{300, 0}, ""}}, 150, true, 0, FloorMarkerShape::ring, FloorMarkerSpin::off);
    struct Flourish {
        std::string linkId;
        double after;
        double progress;
    };
    // The flourish takes 0.6 s, so 0.3 s is halfway. A time before its start gives 0, and a
    // flourish that belongs to another link leaves this one fully closed.
    for (const Flourish f : {Flourish{link.id(), 0.3, 0.5}, Flourish{link.id(), 0.6, 1}, Flourish{link.id(), -1, 0},
                             Flourish{"other", 0.3, 1}}) {
        const ClosingLinkFlourish closing{f.linkId, at};
        EXPECT_NEAR(floorMarkerPhases(link, at.addingSeconds(f.after), closing).closing, f.progress, 1e-9) << f.after;
    }

    const std::vector<const Annotation*> shown{&icon, &link};
    // The icon was left spinning fast above and has to be stopped, or it would be animating too.
    icon.setSpin(FloorMarkerSpin::off);
    EXPECT_EQ(animatingDrawingIds(shown, std::nullopt, true, {}), std::set<std::string>{link.id()});
    EXPECT_TRUE(animatingDrawingIds(shown, std::nullopt, false, {"x"}).empty());
}

// A measurement belongs to the frame it was calibrated on, so a ruler without a calibration has no
// label.
TEST(AnnotationRules, MeasurementLabelsShowOnlyOnTheCalibratedFrame) {
    RulerAnnotation ruler(common(), {0, 0}, {100, 0});
    EXPECT_TRUE(measurementLabels(ruler, true, {}, 5000).empty()); // no calibration
    // One drawing unit is a tenth of a foot.
    ruler.setCalibration(CourtCalibration{"nba", 5000, 33.4, {}, {0.1, 0, 0, 0, 0.1, 0, 0, 0, 1}});
    struct Case {
        double at;
        bool shown;
    };
    // The frame starts at 5000 and lasts 33.4. A time of 1 before the start is still accepted,
    // while 5033 is already out, although the frame runs to 5033.4.
    for (const Case c : {Case{4999, true}, Case{4998, false}, Case{5032, true}, Case{5033, false}})
        EXPECT_EQ(measurementLabels(ruler, true, {}, c.at).size(), c.shown ? 1u : 0u) << c.at;
    // The transform moves the label and not the measurement: 100 units at a tenth of a foot are 10
    // feet, and the middle at (50, 0) is shown at (60, 0).
    const auto label = measurementLabels(ruler, true, QTransform::fromTranslate(10, 0), 5000).front();
    EXPECT_NEAR(label.feet, 10, 1e-9);
    EXPECT_EQ(label.at, QPointF(60, 0));

    // The link is closed, so three nodes make three spans and the one from last to first is
    // labelled as well.
    PlayerLinkAnnotation link(common(), {{{0, 0}, ""}, {{100, 0}, ""}, {{100, 100}, ""}}, 150, true, 0,
                              FloorMarkerShape::ring, FloorMarkerSpin::off);
    link.setCalibration(ruler.calibration());
    EXPECT_EQ(measurementLabels(link, true, {}, 5000).size(), 3u);
    // A node on the homography's horizon leaves its two spans unlabelled, not the others.
    auto horizon = *ruler.calibration();
    // For the third node w is 0.01 × 100 - 1 = 0, which cannot be divided by. The other two have w
    // = -1 and still map, so the span between them keeps its label.
    horizon.matrix = {1, 0, 0, 0, 1, 0, 0, 0.01, -1}; // w = 0 where y = 100
    link.setCalibration(horizon);
    EXPECT_EQ(measurementLabels(link, true, {}, 5000).size(), 1u);
}

// The handles sit on the box around the markers, not on the nodes. A marker of 150 reaches 75 to
// the right of its node and 30 below it, so a corner dragged to (275, 230) puts the last node at
// (200, 200) and doubles both axes about the first.
TEST(AnnotationRules, PlayerLinkGeometry) {
    const std::vector<QPointF> points{{0, 0}, {100, 0}, {100, 100}};
    EXPECT_EQ(PlayerLinkAnnotation::resizedNodes(points, ResizeHandle::Kind::bottomRight, {275, 230}, 150),
              (std::vector<QPointF>{{0, 0}, {200, 0}, {200, 200}}));
    // A node handle carries the position where the drag began, and the movement is added to that:
    // 5 + 10 on each axis, not the node's present (100, 0).
    EXPECT_EQ(PlayerLinkAnnotation::movedNodes(points, ResizeHandle::node(1, {5, 5}), {10, 10}, 150)[1], QPointF(15, 15));
    // An index beyond the nodes changes nothing.
    EXPECT_EQ(PlayerLinkAnnotation::movedNodes(points, ResizeHandle::node(7, {}), {10, 10}, 150), points);
    EXPECT_EQ(PlayerLinkAnnotation::nodeIndex({0, -100}, points, 150), 0); // in the strip above the marker
    EXPECT_EQ(PlayerLinkAnnotation::nodeIndex({50, 0}, {{0, 0}, {100, 0}}, 150), 0); // a tie goes to the lower index
    EXPECT_FALSE(PlayerLinkAnnotation::nodeIndex({500, 500}, points, 150));
    // At 100 apart, markers 150 wide leave no gap to draw a line in; at 200 they do.
    EXPECT_FALSE(PlayerLinkAnnotation::linkSegment({0, 0}, {100, 0}, 150)); // markers overlap
    EXPECT_TRUE(PlayerLinkAnnotation::linkSegment({0, 0}, {200, 0}, 150));
    EXPECT_EQ(PlayerLinkAnnotation::linkSegments({{0, 0}, {300, 0}, {300, 300}}, true, 150).size(), 3u);

    // This form holds the position as an array of two numbers, unlike the x and y members in a
    // row's data. It is also stricter: a node without a label throws here, while row reading
    // accepts one.
    nlohmann::json node = PlayerLinkAnnotation::LinkNode{{1, 2}, "A"};
    EXPECT_EQ(node.dump(), R"({"label":"A","position":[1.0,2.0]})");
    EXPECT_THROW(nlohmann::json::parse(R"({"position":[1,2]})").get<PlayerLinkAnnotation::LinkNode>(), nlohmann::json::exception);
}

// A move counts as starting on its cut-out's frame from 1 ms before the frame's time. The source
// stores no duration and its frame ends at 1034, so 1032 is the last start accepted.
TEST(AnnotationRules, PlayerMoveFrameRouteAndHoldText) {
    PlayerCutoutSource source{1000, 0, 0, 0, 0, std::nullopt, std::nullopt, std::nullopt};
    PlayerMoveAnnotation move(common(), {{0, 0}, {100, 0}}, 1500, source);
    struct Case {
        int64_t start;
        bool onFrame;
    };
    for (const Case c : {Case{999, true}, Case{1000, true}, Case{1032, true}, Case{1033, false}, Case{998, false}}) {
        move.startTimeMs = c.start;
        EXPECT_EQ(move.startsOnCutoutFrame(), c.onFrame) << c.start;
    }
    EXPECT_EQ(move.cutoutFrameEndMs(), 1034);
    move.setCutout(std::nullopt);
    // The run is cut to the time available, 2800 - 2000 = 800. With no end there is no limit, and
    // the full 1500 applies.
    move.startTimeMs = 2000;
    move.endTimeMs = 2800;
    EXPECT_EQ(move.effectiveRunMs(), 800);
    move.endTimeMs = 0;
    EXPECT_EQ(move.effectiveRunMs(), 1500);

    // Each stretch between points is divided into 16, so three points give 2 × 16 + 1 = 33. Two
    // points have no bend to smooth and stay as they are.
    EXPECT_EQ(PlayerMoveAnnotation::smoothedRoute({{0, 0}, {50, 50}, {100, 0}}).size(), 33u);
    EXPECT_EQ(PlayerMoveAnnotation::smoothedRoute({{0, 0}, {50, 50}}).size(), 2u);
    const auto half = PlayerMoveAnnotation::routeProgress({{0, 0}, {100, 0}}, 0.5);
    ASSERT_TRUE(half);
    EXPECT_EQ(half->current, QPointF(50, 0));
    // At progress 0 the travelled part still has two points, both at the start, so it can be drawn
    // as a line. The heading comes from the leg ahead, straight down the screen, since the
    // travelled part has no direction yet.
    const auto start = PlayerMoveAnnotation::routeProgress({{0, 0}, {0, 100}}, 0);
    EXPECT_EQ(start->travelled, (std::vector<QPointF>{{0, 0}, {0, 0}}));
    EXPECT_DOUBLE_EQ(start->heading, std::numbers::pi / 2);
    // Points closer than 24 to the last one kept are dropped, here (10, 0). The final point gets
    // more leeway: 10 from its neighbour it is kept, and only at 3 is it left out.
    EXPECT_EQ(PlayerMoveAnnotation::thinnedRoute({{0, 0}, {10, 0}, {30, 0}, {33, 0}}, 24), (std::vector<QPointF>{{0, 0}, {30, 0}}));
    EXPECT_EQ(PlayerMoveAnnotation::thinnedRoute({{0, 0}, {30, 0}, {40, 0}}, 24), (std::vector<QPointF>{{0, 0}, {30, 0}, {40, 0}}));
    EXPECT_TRUE(PlayerMoveAnnotation::routeHit({{500, 500}, {900, 500}}, {440, 480}, 2)); // inside the start box
    // This point is 20 off the line with a tolerance of 5, and too far from the start for its box
    // to help.
    EXPECT_FALSE(PlayerMoveAnnotation::routeHit({{500, 500}, {900, 500}}, {700, 520}, 5));

    // The hold is given in seconds and the run in milliseconds. Without a run the video does not
    // stop, and the text says so.
    EXPECT_EQ(PlayerMoveAnnotation::holdExplanation(0, 1500), "The video stops while the player runs (1.5s), then carries on.");
    EXPECT_EQ(PlayerMoveAnnotation::holdExplanation(2, 1500),
              "The video stops on the player for 2.0s, then they run (1.5s) and it carries on.");
    EXPECT_EQ(PlayerMoveAnnotation::holdExplanation(0, std::nullopt), "The video plays straight past it.");
}

TEST(AnnotationRules, CutoutSourceCodingAndLoops) {
    PlayerCutoutSource source{3000, 1, 2, 3, 4, std::nullopt, std::nullopt, std::nullopt};
    // The five numbers are written and the three unset options are left out, not stored as null.
    EXPECT_EQ(nlohmann::json::parse(cutoutJSONText(source)).size(), 5u);
    EXPECT_EQ(cutoutJSONText(std::nullopt), "null");
    // 3000 - 5000 would be negative, so the frame time stops at 0.
    EXPECT_EQ(source.shifted(-5000).frameMs, 0);
    // A stored null, a value that is not an object, and an object without feetY all read as no
    // cut-out; a missing coordinate is not taken as 0.
    for (const char* stored : {"null", R"("text")", R"({"frameMs":1,"seedX":1,"seedY":1,"feetX":1})"}) {
        const auto value = nlohmann::json::parse(stored);
        EXPECT_FALSE(cutoutSource(&value)) << stored;
    }
    // The entry with a single coordinate is skipped and its neighbours stay. Shifting by 0 shows
    // that the cleaned list, not the stored one, is carried on.
    const auto odd = nlohmann::json::parse(R"({"frameMs":1,"seedX":1,"seedY":1,"feetX":1,"feetY":1,"outlinePoints":[[1,2],[3],[4,5]]})");
    const auto read = cutoutSource(&odd);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->outline(), (std::vector<QPointF>{{1, 2}, {4, 5}}));
    EXPECT_EQ(read->shifted(0).outlinePoints, (std::vector<std::vector<double>>{{1, 2}, {4, 5}}));
    EXPECT_FALSE(read->cutKeepsToBody()); // no body flag with an outline

    auto kept = source;
    // A flag set to false is not the same as a flag never set, so equality and hash must both tell
    // them apart.
    kept.keptToBody = false;
    EXPECT_NE(kept, source);
    EXPECT_NE(kept.hash(), source.hash());

    // The sixteen points stop one step short of the full sweep. A whole turn leaves a gap of about
    // 16 between last and first at radius 40 and counts as a loop; a half turn leaves about 80 and
    // does not.
    const auto ring = [](double sweep) {
        std::vector<QPointF> points;
        for (int i = 0; i < 16; ++i) {
            const double a = sweep * i / 16;
            points.emplace_back(40 * std::cos(a), 40 * std::sin(a));
        }
        return points;
    };
    EXPECT_TRUE(isLoopAroundPlayer(ring(2 * std::numbers::pi)));
    EXPECT_FALSE(isLoopAroundPlayer(ring(std::numbers::pi)));
    EXPECT_EQ(movePrompt(2, true), "Click the next point · Return or double-click to finish · Esc to cancel");
}

TEST(AnnotationRules, StyleEditsCoalesceWithinOneAndAHalfSeconds) {
    StyleEditCoalescer coalescer;
    const std::string a = newUuidString(), b = newUuidString();
    const auto at = [](double s) { return Date::fromReferenceSeconds(1000 + s); };
    using P = StyleEditCoalescer::Property;
    struct Case {
        std::string id;
        P property;
        double at;
        bool continues;
    };
    const std::vector<Case> run = {{a, P::strokeWidth, 0, false},   {a, P::strokeWidth, 1.0, true}, {a, P::strokeWidth, 2.2, true},
                                   {a, P::strokeWidth, 3.5, true},  {a, P::strokeWidth, 5.1, false}, {a, P::strokeWidth, 6.6, true},
                                   {a, P::opacity, 6.7, false},     {b, P::opacity, 6.9, false},     {b, P::opacity, 6.0, true},
                                   {b, P::opacity, 7.501, false}};
    for (const auto& c : run) EXPECT_EQ(coalescer.shouldCoalesce(c.id, c.property, at(c.at)), c.continues) << c.at;
}

TEST(AnnotationRules, ToolChoiceAndItsLock) {
    using T = AnnotationToolType;
    struct Case {
        T chosen, current;
        bool lock;
        ToolChoice result;
    };
    // Choosing the current tool again drops back to select, unless the lock is asked for, which
    // keeps it. Select itself is not locked even when asked.
    for (const Case c : {Case{T::arrow, T::arrow, false, {T::select, false}}, Case{T::arrow, T::arrow, true, {T::arrow, true}},
                         Case{T::arrow, T::circle, false, {T::arrow, false}}, Case{T::select, T::arrow, true, {T::select, false}}})
        EXPECT_EQ(toolChoice(c.chosen, c.current, c.lock), c.result);
}

// A history whose state the test sets by hand. It announces nothing, so the publisher learns of a
// change only through refresh(). undo() just counts and leaves the state alone, which the test
// uses to see that equal values are not announced again.
class History final : public AnnotationUndoHistory {
public:
    std::optional<DrawingHost> pendingOn;
    int undoSteps = 0, redoSteps = 0, undos = 0;
    bool hasPendingClicks(DrawingHost host) const override { return pendingOn == host; }
    bool hasUndoSteps() const override { return undoSteps > 0; }
    bool hasRedoSteps() const override { return redoSteps > 0; }
    void undo(DrawingHost) override { ++undos; }
    void redo(DrawingHost) override {}
};

// The publisher is active from the start, so it offers actions even when both are unavailable.
// That differs from an inactive one, which offers none.
TEST(AnnotationRules, UndoPublisherOffersPendingClicksAndStacksOfItsHostOnly) {
    History history;
    AnnotationUndoPublisher publisher(history, DrawingHost::playlist);
    ASSERT_TRUE(publisher.actions());
    EXPECT_FALSE(publisher.actions()->canUndo);
    EXPECT_FALSE(publisher.actions()->canRedo);

    history.redoSteps = 1;
    history.pendingOn = DrawingHost::playbook; // another host's placement does not count
    publisher.refresh();
    EXPECT_TRUE(publisher.actions()->canRedo);
    EXPECT_FALSE(publisher.actions()->canUndo);

    int changes = 0;
    // Connected after the first refresh, so only the changes from here on are counted.
    QObject::connect(&publisher, &AnnotationUndoPublisher::actionsChanged, [&] { ++changes; });
    // A pending click on its own host can be undone although there are no undo steps. It also
    // blocks redo, even with a redo step still waiting.
    history.pendingOn = DrawingHost::playlist;
    publisher.refresh();
    EXPECT_TRUE(publisher.actions()->canUndo);
    EXPECT_FALSE(publisher.actions()->canRedo);
    publisher.actions()->undo();
    EXPECT_EQ(history.undos, 1);
    publisher.refresh();
    EXPECT_EQ(changes, 1); // equal values announce nothing

    publisher.setActive(false);
    EXPECT_FALSE(publisher.actions());
}

// Values between two keyframes are mixed in proportion to time: at 500 of 1000, x is 150 and the
// opacity halfway from 1 to 0.5. Before the first keyframe its values hold.
TEST(AnnotationRules, KeyframeStatesAndAnchors) {
    const std::vector<Keyframe> two = {Keyframe{newUuidString(), 0, {{100, 0}, 1, 0, 1, std::nullopt}},
                                       Keyframe{newUuidString(), 1000, {{200, 0}, 1, 0, 0.5, std::nullopt}}};
    const auto mid = DrawingGeometry::interpolatedProperties(two, {0, 0}, 500);
    EXPECT_EQ(mid->position, QPointF(150, 0));
    EXPECT_DOUBLE_EQ(mid->opacity, 0.75);
    EXPECT_EQ(DrawingGeometry::interpolatedProperties(two, {0, 0}, -10)->position, QPointF(100, 0));
    auto three = two;
    three.push_back(Keyframe{newUuidString(), 2000, {{300, 0}, 1, 0, 1, std::nullopt}});
    EXPECT_NEAR(DrawingGeometry::interpolatedProperties(three, {0, 0}, 1500)->position.x(), 250, 1e-9);
    EXPECT_EQ(DrawingGeometry::interpolatedProperties(three, {0, 0}, 1000)->position, QPointF(200, 0));
    // Keyframes stored out of time order play in time order.
    const std::vector<Keyframe> shuffled = {three[2], three[0], three[1]};
    // The times cover before the first keyframe, inside each gap, exactly on one, and after the
    // last.
    for (const double t : {-10.0, 500.0, 1000.0, 1500.0, 2500.0})
        EXPECT_EQ(DrawingGeometry::interpolatedProperties(shuffled, {0, 0}, t)->position,
                  DrawingGeometry::interpolatedProperties(three, {0, 0}, t)->position);

    ArrowAnnotation arrow(common(), {10, 50}, {0, 0}, EndCapStyle::rounded);
    EXPECT_EQ(DrawingGeometry::anchorPoint(arrow), QPointF(5, 25));
    // The size is estimated from the text and not from font metrics: three characters in the
    // longest line at 6 each, and two lines at 14 each, for font size 10.
    EXPECT_EQ(DrawingGeometry::textBlockSize("ab\ncde", 10), QSizeF(18, 28));
    EXPECT_TRUE(DrawingGeometry::polygonContains({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {5, 5}));
    // Two points enclose nothing, so even a point on the line between them is outside.
    EXPECT_FALSE(DrawingGeometry::polygonContains({{0, 0}, {10, 0}}, {5, 0}));

    // Node positions are used only when their number matches the nodes. Two positions for three
    // nodes give no result, and the caller gets nothing half moved.
    const std::vector<Keyframe> wrongCount = {Keyframe{newUuidString(), 0, {{0, 0}, 1, 0, 1, std::vector<QPointF>{{1, 1}, {2, 2}}}}};
    EXPECT_FALSE(DrawingGeometry::applyKeyframes(wrongCount, {{0, 0}, {1, 0}, {2, 0}}, 0));
    const std::vector<Keyframe> nodes = {Keyframe{newUuidString(), 0, {{0, 0}, 1, 0, 1, std::vector<QPointF>{{0, 0}, {10, 0}}}},
                                         Keyframe{newUuidString(), 100, {{0, 0}, 1, 0, 1, std::vector<QPointF>{{0, 100}, {10, 100}}}}};
    // The keyframes' positions replace the nodes' own and are not added to them: halfway between 0
    // and 100 is 50, and the 5 and 6 leave no trace.
    EXPECT_EQ(DrawingGeometry::applyKeyframes(nodes, {{5, 5}, {6, 6}}, 50), (std::vector<QPointF>{{0, 50}, {10, 50}}));
}

} // namespace
} // namespace vantorel
