// Court dimensions, markings, spots and zones, and the projection of a court into a view.
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "court/CourtLayout.h"
#include "court/CourtMap.h"
#include "court/CourtSpots.h"

namespace vantorel {
namespace {

void expectPoint(CourtPoint actual, CourtPoint expected, double tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

// The break is where the straight corner line meets the arc. For the NBA the line is at x 22, so y
// is 5.25 + sqrt(23.75² - 22²), about 14.198. Rule sets without a corner line break where the arc
// crosses the baseline: high school gives x = sqrt(19.75² - 5.25²), about 19.04, at y 0.
TEST(CourtSpecRules, ThreePointBreaksAndTests) {
    struct Break {
        CourtRules rules;
        CourtPoint at;
    } breaks[] = {{CourtRules::nba, {22, 14.19776508408664}},         {CourtRules::fiba, {21.655, 9.826551835854495}},
                  {CourtRules::wnba, {21.667, 9.831094519871861}},    {CourtRules::ncaa, {21.667, 9.831094519871861}},
                  {CourtRules::highSchool, {19.03943276465977, 0}}, {CourtRules::youth, {16.95582495781317, 0}}};
    for (const auto& b : breaks) expectPoint(CourtSpec(b.rules).threePointBreak(), b.at, 1e-9, toString(b.rules));

    struct Shot {
        CourtRules rules;
        CourtPoint at;
        bool three;
    } shots[] = {{CourtRules::nba, {22.5, 3}, true},        {CourtRules::nba, {21.9, 3}, false},
                 {CourtRules::nba, {0, 29}, true},          {CourtRules::nba, {0, 28.9}, false},
                 {CourtRules::highSchool, {19, 0.5}, false}, {CourtRules::highSchool, {19.5, 0.5}, true}};
    // A shot on the line counts as three: {0, 29} is exactly 23.75 from the rim. At {22.5, 3} the
    // distance is only about 22.6, so the corner line and not the arc has to decide.
    for (const auto& s : shots)
        EXPECT_EQ(CourtSpec(s.rules).isThree(s.at), s.three) << toString(s.rules) << " " << s.at.x << "," << s.at.y;

    // A corner line outside the arc leaves only points behind the baseline in the corner.
    CourtSpec wide(CourtRules::nba);
    // The corner line and the arc no longer meet, so the break falls back to y 0 instead of taking
    // the root of a negative number.
    wide.cornerThreeFromSideline = 1; // xc 24 > r 23.75
    EXPECT_EQ(wide.threePointBreak().y, 0);
    // Above the baseline the arc decides, and 23.5 from the rim is inside 23.75.
    EXPECT_FALSE(wide.isThree({23.5, 5.25}));
    EXPECT_FALSE(wide.isThree({23.9, -0.5})); // far from the rim, yet a corner point inside the line
    EXPECT_TRUE(wide.isThree({24, -0.5}));

    const CourtSpec nba(CourtRules::nba);
    // The edges of the paint belong to it: half the 16-foot lane is 8, and the free-throw line is
    // at y 19.
    EXPECT_TRUE(nba.isInPaint({8, 19}));
    EXPECT_FALSE(nba.isInPaint({8.01, 19}));
    // A 3-4-5 triangle, since y 9.25 is four feet above the rim.
    EXPECT_DOUBLE_EQ(nba.distanceFromRim({3, 9.25}), 5);
}

TEST(CourtSpecRules, StandardSpecsEncodeAndCompare) {
    const CourtSpec school(CourtRules::highSchool), ncaa(CourtRules::ncaa), fiba(CourtRules::fiba);
    EXPECT_FALSE(school.cornerThreeFromSideline || school.restrictedAreaRadius || school.sidelineMark);
    EXPECT_TRUE(ncaa.cornerThreeFromSideline && ncaa.restrictedAreaRadius);
    EXPECT_FALSE(ncaa.sidelineMark);
    EXPECT_EQ(fiba.backboardWidth, fiba.centreCircleRadius);
    EXPECT_EQ(CourtSpec::standard(CourtRules::nba), CourtSpec(CourtRules::nba));

    const nlohmann::json stored = school;
    // An absent optional leaves its key out of the JSON, and reading must turn the missing key
    // back into an absent value. A missing required key such as width throws instead.
    EXPECT_FALSE(stored.contains("sidelineMark"));
    EXPECT_EQ(courtSpecFromJson(stored), school);
    EXPECT_EQ(courtSpecFromJson(nlohmann::json(fiba)), fiba);
    nlohmann::json missing = stored;
    missing.erase("width");
    EXPECT_THROW(courtSpecFromJson(missing), nlohmann::json::exception);

    CourtSpec turned = fiba;
    // Equality has to look inside the optional mark, not just at whether one is present.
    turned.sidelineMark->onTheFloor = true;
    EXPECT_NE(turned, fiba);
    EXPECT_FALSE(courtRulesFromString("NBA"));
    // Stored values go through a more lenient reader than courtOrientationFromString:
    // "baselineLeft" and "baselineBottom" are mapped to orientations still in use, while the
    // strict parser rejects the former.
    EXPECT_EQ(courtOrientationFromStoredValue("baselineLeft"), CourtOrientation::baselineRight);
    EXPECT_EQ(courtOrientationFromStoredValue("baselineBottom"), CourtOrientation::baselineTop);
    EXPECT_FALSE(courtOrientationFromString("baselineLeft"));
}

// A full court has six shared segments plus two ends, a half court five plus one end. The NBA end
// has 15 segments, giving 36 and 20; high school has 8, giving 22 and 13. NCAA lacks the two
// sideline marks, so its half court has 18.
TEST(CourtMarkings, SegmentCountsArcsAndMarks) {
    struct Count {
        CourtRules rules;
        bool full;
        size_t segments;
    } counts[] = {{CourtRules::nba, false, 20},        {CourtRules::nba, true, 36}, {CourtRules::fiba, false, 20},
                  {CourtRules::ncaa, false, 18},       {CourtRules::highSchool, false, 13},
                  {CourtRules::highSchool, true, 22}};
    for (const auto& c : counts)
        EXPECT_EQ(CourtLayout::markings(CourtSpec(c.rules), c.full).size(), c.segments) << toString(c.rules) << c.full;

    const auto arcOf = [](CourtRules rules) {
        for (const auto& s : CourtLayout::endMarkings(CourtSpec(rules)))
            if (s.role == CourtLineRole::threePointArc) return s.shape.arc;
        return CourtArc{};
    };
    // The arc starts at the break as seen from the rim: atan2(8.948, 22) is about 0.386, and the
    // end is pi minus that. The high school arc runs down to the baseline, below the rim's height,
    // so its start is negative and its end passes pi.
    EXPECT_NEAR(arcOf(CourtRules::nba).startRadians, 0.3862831012958328, 1e-12);
    EXPECT_NEAR(arcOf(CourtRules::nba).endRadians, 2.7553095522939604, 1e-12);
    EXPECT_NEAR(arcOf(CourtRules::highSchool).startRadians, -0.26905731382811693, 1e-12);
    EXPECT_NEAR(arcOf(CourtRules::highSchool).endRadians, 3.41064996741791, 1e-12);

    const auto marks = [](CourtRules rules) {
        std::vector<CourtShape> out;
        for (const auto& s : CourtLayout::endMarkings(CourtSpec(rules)))
            if (s.role == CourtLineRole::sidelineMark) out.push_back(s.shape);
        return out;
    };
    // The left mark comes before the right one. NBA marks run three feet in from the sideline,
    // while the FIBA mark starts at x -24.605 and runs away from the floor.
    EXPECT_EQ(marks(CourtRules::nba)[0], CourtShape::line({-25, 28}, {-22, 28}));
    EXPECT_EQ(marks(CourtRules::nba)[1], CourtShape::line({25, 28}, {22, 28}));
    expectPoint(marks(CourtRules::fiba)[0].to, {-25.095, 27.149}, 1e-9, "fiba mark runs outward");

    const auto half = CourtLayout::markings(CourtSpec(CourtRules::nba), false);
    // Callers and tests that index the list depend on this order: the division line is third on a
    // half court but fifth on a full one, where more boundary lines come first.
    EXPECT_EQ(half[2].role, CourtLineRole::divisionLine);
    const auto full = CourtLayout::markings(CourtSpec(CourtRules::nba), true);
    EXPECT_EQ(full[2].role, CourtLineRole::boundary);
    EXPECT_EQ(full[4].role, CourtLineRole::divisionLine);
    // The far end's upper free-throw arc is again the half away from its own basket.
    const size_t nearEnd = CourtLayout::endMarkings(CourtSpec(CourtRules::nba)).size();
    // Skips the six shared segments and the whole near end, then takes the fourth segment of the
    // far end: 6 + 15 + 3 is index 24.
    const CourtSegment& farUpper = full[6 + nearEnd + 3];
    ASSERT_EQ(farUpper.role, CourtLineRole::freeThrowArcUpper);
    EXPECT_NEAR(farUpper.shape.arc.startRadians, -std::numbers::pi, 1e-12);
    EXPECT_NEAR(farUpper.shape.arc.endRadians, 0, 1e-12);
    // The far free-throw line is 19 feet from its own baseline, and 94 - 19 is 75.
    EXPECT_EQ(farUpper.shape.arc.centre, (CourtPoint{0, 75}));

    const CourtSpec nba(CourtRules::nba);
    EXPECT_EQ(CourtLayout::clamp(nba, {100, -100}, false), (CourtPoint{29, -4}));
    EXPECT_FALSE(CourtLayout::isOutOfBounds(nba, {0, 60}, false));
    EXPECT_FALSE(CourtLayout::isOutOfBounds(nba, {0, 60}, true));
    EXPECT_TRUE(CourtLayout::isOutOfBounds(nba, {0, 95}, true));
    // A point exactly on the sideline is in; a hundredth of a foot beyond it is out.
    EXPECT_FALSE(CourtLayout::isOutOfBounds(nba, {25, 10}, false));
    EXPECT_TRUE(CourtLayout::isOutOfBounds(nba, {25.01, 10}, false));
}

TEST(CourtZonesAndSpots, ZonesSectorsAndNearestSpots) {
    const CourtSpec nba(CourtRules::nba);
    using Z = ShotZone;
    struct Case {
        CourtPoint at;
        Z zone;
    } zones[] = {{{0, 5.25}, Z::rimArea},          {{2, 8}, Z::rimArea},           {{7, 15}, Z::paint},
                 {{0, 20}, Z::topMid},             {{15, 10}, Z::rightBaselineMid}, {{-15, 10}, Z::leftBaselineMid},
                 {{10, 20}, Z::rightWingMid},      {{-10, 20}, Z::leftWingMid},     {{22.5, 3}, Z::rightCornerThree},
                 {{0, 30}, Z::topThree},           {{0, 47}, Z::topThree},          {{0, 47.5}, Z::backcourt}};
    // The division line itself still counts as frontcourt, so y 47 is a top three and 47.5 is
    // backcourt. {2, 8} is about 3.4 feet from the rim and gets the rim area although it also lies
    // in the lane.
    for (const auto& c : zones) EXPECT_EQ(CourtZones::zone(c.at, nba), c.zone) << c.at.x << "," << c.at.y;
    // Builds a point ten feet from the rim at a given angle, with 0 degrees towards positive x, to
    // probe the sector limits.
    const auto at = [&](double degrees) {
        const double a = degrees * std::numbers::pi / 180;
        return CourtPoint{10 * std::cos(a), 5.25 + 10 * std::sin(a)};
    };
    EXPECT_EQ(CourtZones::sector(at(25.0000001), nba), 1);
    // A point at 155 degrees belongs to the sector before that limit.
    EXPECT_EQ(CourtZones::sector(at(155), nba), 3);
    // The rim centre has no direction, so it is assigned to the middle sector.
    EXPECT_EQ(CourtZones::sector({0, 5.25}, nba), 2);
    // This point is behind the rim on the left, where atan2 gives about -133 degrees. It must
    // still fall in the last sector, not among the small angles on the right.
    EXPECT_EQ(CourtZones::sector({-3, 2}, nba), 4);
    // A shot from the backcourt is worth three.
    EXPECT_EQ(CourtZones::points({0, 80}, nba), 3);

    expectPoint(CourtSpots::position(CourtSpot::leftSlot, nba), {-10.460, 27.681}, 5e-4, "slot");
    // The wing rule also holds for the shorter youth arc: one foot outside 17.75 gives sqrt(18.75²
    // - 13.75²), about 12.748.
    expectPoint(CourtSpots::position(CourtSpot::leftWing, CourtSpec(CourtRules::youth)), {-12.748, 19}, 5e-4, "youth wing");
    expectPoint(CourtSpots::position(CourtSpot::top, CourtSpec(CourtRules::fiba)), {0, 28.82}, 1e-9, "fiba top");
    // Outside the sideline only inbound spots count; inside never.
    const auto outside = CourtSpots::nearestSpot({26, 19}, nba, 10);
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->first, CourtSpot::rightSidelineInbound);
    // Negative zero equals zero, so the point is on the baseline and counts as inside. The
    // baseline inbound spot at {10, -3} is only about 3.2 feet away but must be passed over.
    const auto inside = CourtSpots::nearestSpot({9, -0.0}, nba, 100);
    ASSERT_TRUE(inside);
    EXPECT_FALSE(CourtSpots::isInbound(inside->first));
    // The distance limit is inclusive: exactly 2.5 feet matches, a ten-thousandth more does not.
    const auto exact = CourtSpots::nearestSpot({8, 9.5}, nba, 2.5);
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->first, CourtSpot::rightBlock);
    EXPECT_FALSE(CourtSpots::nearestSpot({8, 9.5001}, nba, 2.5));
    // A filter that rejects every spot leaves an infinite distance, so callers of nearest must
    // check it before using the spot.
    EXPECT_TRUE(std::isinf(CourtSpots::nearest({0, 0}, nba, [](CourtSpot) { return false; }).distance));
    EXPECT_EQ(courtSpotFromString("leftElbow"), CourtSpot::leftElbow);
    EXPECT_FALSE(shotZoneFromString("TopMid"));
}

TEST(CourtSpotKinds, PerimeterSpotsRunFromTheLeftCornerToTheTopAndTheNearestSpotHasItsTitle) {
    // The perimeter spots form one unbroken run in the enum. A spot inserted between leftCorner
    // and top must be a perimeter spot, or the range check fails here.
    for (const CourtSpot spot : CourtSpots::all()) {
        const auto index = static_cast<int>(spot);
        const bool perimeter = index >= static_cast<int>(CourtSpot::leftCorner) && index <= static_cast<int>(CourtSpot::top);
        EXPECT_EQ(CourtSpots::isPerimeter(spot), perimeter) << toString(spot);
        EXPECT_FALSE(CourtSpots::isPerimeter(spot) && CourtSpots::isInbound(spot)) << toString(spot);
    }
    // These named cases do not use enum positions, so they still pin the meaning if the order
    // changes.
    EXPECT_TRUE(CourtSpots::isPerimeter(CourtSpot::leftCorner));
    EXPECT_TRUE(CourtSpots::isPerimeter(CourtSpot::top));
    EXPECT_FALSE(CourtSpots::isPerimeter(CourtSpot::rightElbow));
    EXPECT_FALSE(CourtSpots::isPerimeter(CourtSpot::leftBaselineInbound));

    const CourtSpec nba(CourtRules::nba);
    const auto title = CourtSpots::nearestSpotTitle({8, 9.5}, nba, 2.5, "en");
    ASSERT_TRUE(title);
    EXPECT_EQ(*title, localizedTitle(CourtSpot::rightBlock, "en"));
    // The language only changes the title; the choice of spot and the distance limit are those of
    // nearestSpot.
    EXPECT_EQ(CourtSpots::nearestSpotTitle({8, 9.5}, nba, 2.5, "fr"), localizedTitle(CourtSpot::rightBlock, "fr"));
    EXPECT_FALSE(CourtSpots::nearestSpotTitle({8, 9.5001}, nba, 2.5, "en"));
}

TEST(CourtMapProjection, ResolvesFitsZoomsAndFrames) {
    const CourtSpec nba(CourtRules::nba);
    const CourtMap upright(nba, CourtMode::half, CourtOrientation::baselineTop, {600, 500});
    // The scale is the smaller of the two fits. With a four-foot margin all round, half a court
    // needs 58 by 55 feet: 600/58 is about 10.34 and 500/55 about 9.09, so the height decides. The
    // baseline then sits four scaled feet from the top, at 36.36.
    EXPECT_NEAR(upright.pointsPerFoot, 100.0 / 11, 1e-12);
    EXPECT_NEAR(upright.acrossCentre, 300, 1e-9);
    EXPECT_NEAR(upright.baselineEdge, 36.363636363636, 1e-9);
    const GeoPoint rim = upright.viewPoint(nba.rimCentre());
    EXPECT_NEAR(rim.x, 300, 1e-9);
    EXPECT_NEAR(rim.y, 84.0909090909, 1e-9);
    expectPoint(upright.courtPoint(rim), nba.rimCentre(), 1e-12, "round trip");

    const CourtMap turned(nba, CourtMode::half, CourtOrientation::baselineRight, {600, 500});
    EXPECT_NEAR(turned.pointsPerFoot, 500.0 / 58, 1e-12);
    EXPECT_NEAR(turned.acrossCentre, 250, 1e-9);
    // Sideways, the 58 feet across limit the scale to 8.62. The 55 feet along take 474.1 of the
    // 600 points, and the remainder is split evenly, which puts the baseline at 600 - 62.9 - 34.5.
    EXPECT_NEAR(turned.baselineEdge, 502.5862068965, 1e-9);
    EXPECT_NEAR(turned.viewPoint(nba.rimCentre()).x, 457.3275862068, 1e-9);
    expectPoint(turned.courtPoint(turned.viewPoint({3, 7})), {3, 7}, 1e-12, "sideways round trip");

    const CourtMap zoomed = upright.with(CourtViewport::zoomed(2, CourtPoint{0, 5.25}));
    EXPECT_NEAR(zoomed.pointsPerFoot, 200.0 / 11, 1e-12);
    ASSERT_TRUE(zoomed.viewport.centre);
    // At zoom 2 the view shows 27.5 feet along the court. Centring on y 5.25 would reach past the
    // margin at -4, so the centre moves to -4 + 13.75.
    expectPoint(*zoomed.viewport.centre, {0, 9.75}, 1e-9, "centre kept off the edge");
    EXPECT_NEAR(zoomed.visibleCourtRect().y, -4, 1e-9);

    const CourtMap framed = upright.with(CourtViewport::framing({-10, -2, 20, 20}));
    // At zoom 2.5 the view covers 22 feet along the court, so the 20-foot rectangle fits with a
    // foot to spare at each end. Centred on y 8 it starts at -3, inside the margin, and the centre
    // need not move.
    EXPECT_EQ(framed.viewport.zoom, 2.5);
    expectPoint(*framed.viewport.centre, {0, 8}, 1e-9, "framed centre");

    const CourtMap small = upright.with(CourtViewport::zoomed(0.5, std::nullopt));
    // A zoom below 1 resolves to the whole court, which leaves nothing to pan.
    EXPECT_EQ(small.viewport, CourtViewport::whole());
    // The whole court shows with nothing framed and no magnification.
    EXPECT_TRUE(CourtViewport::whole().showsWholeCourt());
    // A centre alone does not count as zoomed in; at zoom 1 the whole court still shows.
    EXPECT_TRUE(CourtViewport::zoomed(1, CourtPoint{0, 5.25}).showsWholeCourt());
    EXPECT_TRUE(CourtViewport::zoomed(0.5, std::nullopt).showsWholeCourt());
    EXPECT_FALSE(CourtViewport::zoomed(1.01, std::nullopt).showsWholeCourt());
    EXPECT_FALSE(CourtViewport::framing({-10, -2, 20, 20}).showsWholeCourt());
    EXPECT_FALSE(zoomed.viewport.showsWholeCourt());
    EXPECT_FALSE(small.panned({10, 10}));
    EXPECT_EQ(small.panning({10, 10}), CourtViewport::whole());
    // Zooming about a point keeps its court point under it.
    const GeoPoint anchor{350, 200};
    const CourtMap closer = upright.with(upright.zoomed(1.5, anchor));
    // The anchor holds because this view needs no edge correction: it lies 18 feet up the court,
    // and at zoom 1.5 the view runs from about 3.3 to 40 feet, within the -4 to 51 limits.
    expectPoint(closer.courtPoint(anchor), upright.courtPoint(anchor), 1e-9, "anchor stays");
    EXPECT_EQ(upright.zoomed(0.5, anchor), CourtViewport::whole());

    // The orientation giving the larger scale wins. In 400 by 800 it is 6.9 upright against 7.3
    // sideways; a full court in 600 by 500 gives 4.9 against 5.9.
    EXPECT_FALSE(CourtMap::prefersSideways(nba, false, {600, 500}));
    EXPECT_TRUE(CourtMap::prefersSideways(nba, false, {400, 800}));
    EXPECT_TRUE(CourtMap::prefersSideways(nba, true, {600, 500}));

    const CourtArc halfCircle{{0, 0}, 6, 0, std::numbers::pi};
    // A polyline has one point more than it has segments. The very fine step stops at 360
    // segments, and a sliver of an arc still gets two.
    EXPECT_EQ(upright.viewPolyline(halfCircle, 10).size(), 19u);
    EXPECT_EQ(upright.viewPolyline(halfCircle, 0.1).size(), 361u);
    EXPECT_EQ(upright.viewPolyline({{0, 0}, 6, 0, 0.001}, 10).size(), 3u);

    EXPECT_EQ(CourtFraming::rect(nba, false, {{0, 10}}, {{5, 20}}), (CourtRect{-26.4, -1.4, 52.8, 43.8}));
    const CourtRect reached = CourtFraming::rect(nba, false, {{0, 45}}, {});
    // The frame stops at the half-court limit of 51, four feet past the division line. With its
    // lower edge at -1.4, the height is 52.4.
    EXPECT_NEAR(reached.maxY(), 51, 1e-12);
    EXPECT_NEAR(reached.height, 52.4, 1e-12);
}

} // namespace
} // namespace vantorel
