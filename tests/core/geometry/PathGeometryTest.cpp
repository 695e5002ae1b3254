/*
 * Checks the plane geometry used on paths of points: distances, length, bounding box, resampling,
 * simplification, position along a path and curve spans. Each function is called directly with
 * small inputs whose results can be worked out by hand. Empty paths, single points and zero-length
 * segments appear throughout, as these are the inputs where a division by a length would go wrong.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "geometry/PathGeometry.h"

using namespace vantorel;

namespace {

// For results that come from interpolation, where rounding may leave a tiny error; results that
// are exact in floating point are compared with EXPECT_EQ.
void expectNear(GeoPoint actual, GeoPoint expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

} // namespace

TEST(PathGeometry, SegmentDistanceClampsToTheEnds) {
    // The second and third points lie beyond an end of the segment: (-3, 4) is 5 from the start,
    // though only 4 from the endless line.
    struct Case { GeoPoint point, start, end; double expected; };
    const Case cases[] = {
        {{5, 5}, {0, 0}, {10, 0}, 5},
        {{15, 0}, {0, 0}, {10, 0}, 5},  // past the end: measured to the end, not the line
        {{-3, 4}, {0, 0}, {10, 0}, 5},
        {{3, 4}, {0, 0}, {0, 0}, 5},    // a zero-length segment is its start
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(PathGeometry::perpendicularDistance(c.point, c.start, c.end), c.expected);
}

TEST(PathGeometry, LengthBoxAndPolylineDistance) {
    EXPECT_EQ(PathGeometry::arcLength({{1, 1}}), 0);
    // The segments measure 5 and 6.
    EXPECT_DOUBLE_EQ(PathGeometry::arcLength({{0, 0}, {3, 4}, {3, 10}}), 11);

    EXPECT_EQ(PathGeometry::boundingBox({{2, 3}}), (GeoRect{2, 3, 0, 0}));
    EXPECT_EQ(PathGeometry::boundingBox({{2, 3}, {-1, 7}}), (GeoRect{-1, 3, 3, 4}));
    // No points give an inverted box, with its origin at plus infinity and a negative infinite
    // size, which no real point can produce.
    GeoRect empty = PathGeometry::boundingBox({});
    EXPECT_TRUE(std::isinf(empty.x) && empty.x > 0);
    EXPECT_TRUE(std::isinf(empty.width) && empty.width < 0);

    EXPECT_EQ(PathGeometry::distance(GeoPoint{1, 1}, std::vector<GeoPoint>{}),
              std::numeric_limits<double>::infinity());
    EXPECT_DOUBLE_EQ(PathGeometry::distance(GeoPoint{3, 4}, std::vector<GeoPoint>{{0, 0}}), 5);
    // The point is 2 from the first segment and 5 from the second; the nearest one counts.
    EXPECT_DOUBLE_EQ(PathGeometry::distance(GeoPoint{5, 2}, {{0, 0}, {10, 0}, {10, 10}}), 2);
}

TEST(PathGeometry, ResampleSpacesPointsEvenlyAndRefusesShortInput) {
    auto three = PathGeometry::resampleUniform({{0, 0}, {10, 0}}, 3);
    ASSERT_TRUE(three);
    ASSERT_EQ(three->size(), 3u);
    expectNear((*three)[1], {5, 0});
    expectNear((*three)[2], {10, 0});

    // Refused are a count of one, a path only half a unit long, and a single point.
    EXPECT_FALSE(PathGeometry::resampleUniform({{0, 0}, {10, 0}}, 1));
    EXPECT_FALSE(PathGeometry::resampleUniform({{0, 0}, {0.5, 0}}, 3));
    EXPECT_FALSE(PathGeometry::resampleUniform({{0, 0}}, 3));

    // A repeated point is a zero-length segment: no division by zero, ends kept.
    auto repeated = PathGeometry::resampleUniform({{0, 0}, {0, 0}, {4, 0}, {4, 4}}, 5);
    ASSERT_TRUE(repeated);
    for (const GeoPoint& p : *repeated) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    expectNear(repeated->front(), {0, 0});
    // The path is 8 long, so five points lie 2 apart and the third falls on the corner, 4 along.
    expectNear((*repeated)[2], {4, 0});
    expectNear(repeated->back(), {4, 4});
}

TEST(PathGeometry, SimplifyKeepsOnlyPointsBeyondTheTolerance) {
    EXPECT_EQ(PathGeometry::simplified({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 0.1),
              (std::vector<GeoPoint>{{0, 0}, {3, 0}}));
    EXPECT_EQ(PathGeometry::simplified({{0, 0}, {1, 1}}, 0.1), (std::vector<GeoPoint>{{0, 0}, {1, 1}}));
    // (5, 0.05) lies about 4.4 from the line between the ends and is kept. Measured against the
    // line from there to (5, 10), the other two points are at most 0.05 away and are dropped.
    EXPECT_EQ(PathGeometry::simplified({{0, 0}, {5, 0.05}, {5, 5}, {5.05, 7}, {5, 10}}, 0.5),
              (std::vector<GeoPoint>{{0, 0}, {5, 0.05}, {5, 10}}));

}

TEST(PathGeometry, CoarseDedupKeepsTheStrokeEnd) {
    // (1, 0) is closer than 2 to the kept start and goes, while (2.5, 0) stays. The last point is
    // only 0.5 further on, but is kept as the end.
    EXPECT_EQ(PathGeometry::coarseDedup({{0, 0}, {1, 0}, {2.5, 0}, {3, 0}}, 2),
              (std::vector<GeoPoint>{{0, 0}, {2.5, 0}, {3, 0}}));
    EXPECT_EQ(PathGeometry::coarseDedup({{4, 4}}, 2), (std::vector<GeoPoint>{{4, 4}}));
    EXPECT_TRUE(PathGeometry::coarseDedup({}, 2).empty());
}

TEST(PathGeometry, PointAlongClampsTheFraction) {
    // The path is 20 long, so 0.75 means 15 along, 5 into the second segment. Fractions outside 0
    // to 1 give the ends.
    const std::vector<GeoPoint> path{{0, 0}, {10, 0}, {10, 10}};
    struct Case { double t; GeoPoint point; GeoVector direction; };
    const Case cases[] = {
        {-1, {0, 0}, {1, 0}},
        {0.25, {5, 0}, {1, 0}},
        {0.5, {10, 0}, {1, 0}},   // the first segment reaching the target answers
        {0.75, {10, 5}, {0, 1}},
        {2, {10, 10}, {0, 1}},
    };
    for (const Case& c : cases) {
        auto along = PathGeometry::pointAlong(path, c.t);
        ASSERT_TRUE(along);
        expectNear(along->point, c.point);
        EXPECT_EQ(along->direction, c.direction) << c.t;
    }
    EXPECT_FALSE(PathGeometry::pointAlong({}, 0.5));
    auto single = PathGeometry::pointAlong({{3, 3}}, 0.5);
    ASSERT_TRUE(single);
    // One point has a position but no direction, hence the zero vector.
    EXPECT_EQ(single->direction, (GeoVector{0, 0}));
}

TEST(PathGeometry, UnitPerpendicularAndCatmullRomSpans) {
    EXPECT_EQ(PathGeometry::unit({1, 1}, {1, 1}), (GeoVector{0, 0}));
    EXPECT_EQ(PathGeometry::unit({0, 0}, {0, 5}), (GeoVector{0, 1}));
    // A quarter turn, (x, y) to (-y, x); two of them reverse the vector, as checked below.
    EXPECT_EQ(PathGeometry::perpendicular({2, 3}), (GeoVector{-3, 2}));
    EXPECT_EQ(PathGeometry::perpendicular({1, 0}), (GeoVector{0, 1}));
    EXPECT_EQ(PathGeometry::perpendicular(PathGeometry::perpendicular({2, 3})), (GeoVector{-2, -3}));
    EXPECT_EQ(PathGeometry::perpendicular({0, 0}), (GeoVector{0, 0}));

    EXPECT_TRUE(PathGeometry::catmullRomSpans({{1, 1}}).empty());
    auto one = PathGeometry::catmullRomSpans({{0, 0}, {6, 0}});
    ASSERT_EQ(one.size(), 1u);
    // Control points sit a sixth of the distance between the neighbours away. An end has no outer
    // neighbour and stands in for it, so here the offset is 6 / 6 = 1 on both sides.
    EXPECT_EQ(one[0], (BezierSpan{{0, 0}, {1, 0}, {5, 0}, {6, 0}}));

    auto spans = PathGeometry::catmullRomSpans({{0, 0}, {6, 0}, {6, 6}});
    ASSERT_EQ(spans.size(), 2u);
    expectNear(spans[0].control2, {5, -1});  // p1 - (p2 - p0)/6
    expectNear(spans[1].control1, {7, 1});   // p1 + (p2 - p0)/6
    expectNear(spans[1].control2, {6, 5});   // the missing neighbour is the last point
}
