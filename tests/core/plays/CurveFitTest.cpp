/*
 * Checks how CurveFit turns drawn strokes into paths, cubic pieces and cleaned point lists. Most
 * strokes are synthetic sine arcs with a known bow in feet, so a result can be compared with that
 * bow or with PlayPath::straight. Court bounds are optional: std::nullopt leaves the bow
 * unlimited, while a rectangle can flatten it. The tests share no state, just the small helpers at
 * the top.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "plays/CurveFit.h"

using namespace vantorel;

namespace {

// An arc from (0, 0) to (length, 0) bulging by `bow` feet to the left (positive y).
std::vector<CourtPoint> arc(double length, double bow, int count = 40) {
    std::vector<CourtPoint> points;
    for (int i = 0; i < count; ++i) {
        // Dividing by count - 1 puts the last point at exactly t = 1, so count must be at least 2;
        // a single point would compute 0/0. With 40 points none lands on t = 0.5, so the highest
        // sample lies slightly below bow.
        const double t = static_cast<double>(i) / (count - 1);
        points.push_back({t * length, bow * std::sin(std::numbers::pi * t)});
    }
    return points;
}

// Measures height from the x axis, not from the chord, so it equals the bow only when both ends
// lie at y = 0.
double highest(const std::vector<CourtPoint>& points) {
    double best = 0;
    for (const auto& p : points) best = std::max(best, std::abs(p.y));
    return best;
}

// The 1e-6 slack absorbs rounding at the edges. An empty list counts as inside.
bool within(const GeoRect& r, const std::vector<CourtPoint>& points) {
    for (const auto& p : points)
        if (p.x < r.x - 1e-6 || p.x >= r.x + r.width + 1e-6 || p.y < r.y - 1e-6 || p.y >= r.y + r.height + 1e-6)
            return false;
    return true;
}

} // namespace

TEST(CurveFit, BowedPathsKeepTheStrokesBowOnlyWhenItIsClear) {
    // A bow of 1.2 feet on a 20-foot chord (6 percent) must give exactly the straight path; 4 feet
    // (20 percent) stays curved.
    const PlayPath flat = CurveFit::bowedPath(arc(20, 1.2), std::nullopt, {0, 0}, {20, 0});
    EXPECT_EQ(flat, PlayPath::straight({0, 0}, {20, 0}));

    const PlayPath bowed = CurveFit::bowedPath(arc(20, 4), std::nullopt, {0, 0}, {20, 0});
    EXPECT_TRUE(bowed.curved);
    EXPECT_EQ(bowed.points.front(), (CourtPoint{0, 0}));
    EXPECT_EQ(bowed.points.back(), (CourtPoint{20, 0}));
    EXPECT_NEAR(highest(bowed.points), 4, 0.2);

    // Transplanted onto a new chord the bow keeps its size in feet.
    const PlayPath moved = CurveFit::bowedPath(arc(20, 4), std::nullopt, {0, 10}, {0, 30});
    // The new chord runs toward positive y, so its left side is negative x and the middle point
    // lands near x = -4.
    EXPECT_NEAR(moved.points[moved.points.size() / 2].x, -4, 0.3);
}

TEST(CurveFit, ABowLeavingTheCourtIsFlattenedJustEnough) {
    const GeoRect bounds{-10, -10, 40, 13}; // top edge at y 3: a 4-foot bow does not fit
    const PlayPath kept = CurveFit::bowedPath(arc(20, 4), bounds, {0, 0}, {20, 0});
    EXPECT_TRUE(kept.curved);
    EXPECT_TRUE(within(bounds, kept.rendered(0.5)));
    // The lower limit catches a fit that drops far more of the bow than the 3 feet of room
    // require.
    EXPECT_GT(highest(kept.points), 2.5);

    const GeoRect tight{-10, -10, 40, 10.0000001}; // the ends sit on the edge: no bow fits
    EXPECT_EQ(CurveFit::bowedPath(arc(20, 4), tight, {0, 0}, {20, 0}), PlayPath::straight({0, 0}, {20, 0}));

    const PlayPath outside = CurveFit::bowedPath(arc(20, 4), bounds, {0, 5}, {20, 0});
    EXPECT_TRUE(outside.curved);
    // The start alone already measures 5, so this passes only if the bow rises above it.
    EXPECT_GT(highest(outside.points), 5); // an end off the court keeps the whole bow
}

TEST(CurveFit, ACornerCountsOnlyAwayFromTheEnds) {
    struct Case {
        double arm;
        bool corner;
    } cases[] = {{2, true}, {5, true}, {1, false}};
    for (const auto& c : cases) {
        // An L with a first arm of c.arm feet and a second arm of 10. The tested limit lies
        // between 1 and 2 feet.
        const std::vector<CourtPoint> l = {{0, 0}, {c.arm, 0}, {c.arm, 10}};
        EXPECT_EQ(CurveFit::hasCorner(l), c.corner) << c.arm;
    }
    EXPECT_FALSE(CurveFit::hasCorner({{0, 0}, {0.7, 0}, {0.7, 0.7}}));
    EXPECT_FALSE(CurveFit::hasCorner(arc(20, 4)));
    // A bend far from both ends counts when both arms are straight.
    EXPECT_TRUE(CurveFit::hasCorner({{0, 0}, {10, 0}, {10, 10}}));
}

TEST(CurveFit, RefitScalesTheBowWithTheChord) {
    const auto bent = arc(10, 2);
    const PlayPath twice = CurveFit::refit(bent, true, std::nullopt, {0, 0}, {20, 0});
    EXPECT_TRUE(twice.curved);
    // The chord doubles from 10 to 20 feet, so the bow of about 2 feet becomes about 4. The tight
    // tolerance leaves no room for smoothing.
    EXPECT_NEAR(highest(twice.points), 2 * highest(bent), 1e-9);
    EXPECT_EQ(CurveFit::refit(bent, false, std::nullopt, {0, 0}, {5, 5}), PlayPath::straight({0, 0}, {5, 5}));
    // Asking for a curve does not create one: a stroke without bow still gives the straight path.
    EXPECT_EQ(CurveFit::refit(arc(10, 0), true, std::nullopt, {0, 0}, {5, 0}), PlayPath::straight({0, 0}, {5, 0}));
}

TEST(CurveFit, LoopsSplitAndShortInputsDoNot) {
    std::vector<CourtPoint> loop;
    for (int i = 0; i <= 40; ++i) {
        const double a = 1.5 * std::numbers::pi * i / 40; // 270 degrees
        loop.push_back({10 * std::cos(a), 10 * std::sin(a)});
    }
    // Turning is in radians, hence the conversion of 200 degrees.
    EXPECT_GT(CurveFit::turning(CurveFit::fitCubic(loop).cubic).first, 200 * std::numbers::pi / 180);
    EXPECT_GE(CurveFit::fit(loop, 4).size(), 2u);
    EXPECT_EQ(CurveFit::fit(loop, 1).size(), 1u);
    // Five points of the loop stay one cubic although four are allowed.
    EXPECT_EQ(CurveFit::fit({loop.begin(), loop.begin() + 5}, 4).size(), 1u);
    // A straight run needs one cubic, whose control points lie on the line.
    const auto line = CurveFit::fitCubic({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    EXPECT_NEAR(line.worstError, 0, 1e-9);
    EXPECT_NEAR(line.cubic.p1.y, 0, 1e-9);
}

TEST(CurveFit, SamplingEndsExactlyOnTheLastCubic) {
    const CurveFit::Cubic c{{0, 0}, {1, 2}, {3, 2}, {4, 0}};
    const auto points = CurveFit::sample({c}, 10);
    ASSERT_EQ(points.size(), 10u);
    EXPECT_EQ(points.front(), c.p0);
    EXPECT_EQ(points.back(), c.p3);
    // The count is the total over the whole chain, not per cubic.
    EXPECT_EQ(CurveFit::sample({c, c}, 10).size(), 10u);
    // The joint tangent uses these exact weights.
    EXPECT_EQ(c.at(0.9).x, 0.0009999999999999994 * 0 + 0.026999999999999986 * 1 + 0.24299999999999997 * 3 +
                               0.7290000000000001 * 4);
    // Eleven points have indices 0 to 10. Fractions near either end are held to 2 and 8, which
    // leaves at least three points on each side.
    EXPECT_EQ(CurveFit::splitIndex(std::vector<CourtPoint>(11), 0.05), 2);
    EXPECT_EQ(CurveFit::splitIndex(std::vector<CourtPoint>(11), 0.95), 8);
}

TEST(CurveFit, CleanLinesNeedALongStraightishStroke) {
    EXPECT_FALSE(CurveFit::cleanLine({{0, 0}, {2, 0}, {2.9, 0}}, std::nullopt));
    EXPECT_FALSE(CurveFit::cleanLine({{0, 0}, {2, 0}, {2, 10}}, std::nullopt)); // a corner
    const auto clean = CurveFit::cleanLine(arc(20, 4), std::nullopt);
    ASSERT_TRUE(clean);
    EXPECT_EQ(clean->front(), (CourtPoint{0, 0}));
    EXPECT_NEAR(clean->back().x, 20, 1e-9);
    EXPECT_GT(clean->size(), 20u);
}
