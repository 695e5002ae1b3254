// Hand-drawn strokes and what they are taken for.
#include "geometry/ShapeRecognizer.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace vantorel {
namespace {

using Kind = RecognizedShape::Kind;
constexpr double kPi = std::numbers::pi;

// The corners joined by straight pieces with a point every `step` units, as a pointer leaves them.
std::vector<GeoPoint> traced(const std::vector<GeoPoint>& corners, double step = 3) {
    // Needs at least one corner. Each later corner is appended as the end of its own piece, so a
    // corner shared by two pieces appears once.
    std::vector<GeoPoint> points{corners.front()};
    for (size_t i = 1; i < corners.size(); ++i) {
        const GeoPoint a = corners[i - 1], b = corners[i];
        // The division is cut to a whole number, so points lie at least `step` apart on longer
        // pieces: 100 units at step 3 give 33 pieces of about 3.03. A piece shorter than `step`
        // still counts as one, or its corner would be lost.
        const int pieces = std::max(1, static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) / step));
        for (int k = 1; k <= pieces; ++k)
            points.push_back({a.x + (b.x - a.x) * k / pieces, a.y + (b.y - a.y) * k / pieces});
    }
    return points;
}

// Gives count + 1 points, both ends included. Angles are in radians, and a sweep above 2π runs
// over the same circle again.
std::vector<GeoPoint> arc(GeoPoint centre, double radius, double from, double sweep, int count) {
    std::vector<GeoPoint> points;
    for (int i = 0; i <= count; ++i) {
        const double a = from + sweep * i / count;
        points.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    return points;
}

// Runs from x = 100 to x = 400 around y = 300. A positive `halfWaves` takes the place of
// `periods`, which is then ignored.
std::vector<GeoPoint> wave(double amplitude, double periods, double halfWaves = 0) {
    std::vector<GeoPoint> points;
    for (int i = 0; i <= 100; ++i) {
        const double t = i / 100.0;
        const double bend = halfWaves > 0 ? std::sin(kPi * halfWaves * t) : std::sin(2 * kPi * periods * t);
        points.push_back({100 + 300 * t, 300 + amplitude * bend});
    }
    return points;
}

// Four sides of 150 with the given angle at p. Both r and s add the same slanted side to q and p,
// and p is repeated at the end to close the stroke.
std::vector<GeoPoint> rhombus(double degrees) {
    const double a = degrees * kPi / 180;
    const GeoPoint p{100, 100}, q{250, 100}, r{250 + 150 * std::cos(a), 100 + 150 * std::sin(a)},
        s{100 + 150 * std::cos(a), 100 + 150 * std::sin(a)};
    return traced({p, q, r, s, p});
}

TEST(ShapeRecognizer, TooFewPointsOrTooSmallStaysFreehand) {
    // Long enough at 150 units, but made of four points.
    EXPECT_EQ(ShapeRecognizer::recognize({{0, 0}, {50, 0}, {100, 0}, {150, 0}}).kind, Kind::none);
    // Six points, yet bunched in two places: four within 1.5 units of the start and two near x =
    // 100.
    EXPECT_EQ(ShapeRecognizer::recognize({{0, 0}, {0.5, 0}, {1, 0}, {1.5, 0}, {100, 0}, {100.5, 0}}).kind, Kind::none);
    // Many points this time, but the whole stroke fits in a box of 25 by 25.
    EXPECT_EQ(ShapeRecognizer::recognize(traced({{0, 0}, {20, 5}, {5, 20}, {25, 25}, {0, 12}})).kind, Kind::none);
}

TEST(ShapeRecognizer, StraightStrokesAreLinesAndOneBowIsACurve) {
    // Three whole periods bring the last point back to y = 300, and a swing of 10 over a width of
    // 300 still passes for straight. The line must take the stroke's own ends, unsmoothed.
    const auto wobbly = wave(10, 3);
    const auto line = ShapeRecognizer::recognize(wobbly);
    ASSERT_EQ(line.kind, Kind::line);
    EXPECT_EQ(line.start, wobbly.front());
    EXPECT_EQ(line.end, wobbly.back());

    const auto bow = wave(-60, 0, 1);
    const auto curve = ShapeRecognizer::recognize(bow);
    ASSERT_EQ(curve.kind, Kind::curve);
    // The bow peaks halfway at 300 - 60 = 240, so the control point is expected on the stroke's
    // peak, not at the 180 a quadratic Bézier through that peak would need.
    EXPECT_NEAR(curve.controlPoint1.y, 240, 1);
    EXPECT_FALSE(curve.controlPoint2);

    EXPECT_EQ(ShapeRecognizer::recognize(wave(40, 1)).kind, Kind::none); // an S: two opposite bows
}

TEST(ShapeRecognizer, CirclesAndArcs) {
    const auto twice = arc({300, 300}, 100, 0, 3 * kPi, 270);
    const auto circle = ShapeRecognizer::recognize(twice);
    ASSERT_EQ(circle.kind, Kind::circle);
    // The mean of one and a half turns lies towards the doubled half.
    EXPECT_NEAR(circle.radius, 100, 10);
    // The half drawn twice is the one from 0 to π, so a plain mean moves by about 100 · 2 / 3π =
    // 21 along y, while x averages out near 300.
    EXPECT_NEAR(circle.center.x, 300, 25);

    // Stops 0.2 radians short of a full turn, which leaves a gap of about 20 units between the
    // ends.
    const auto once = ShapeRecognizer::recognize(arc({300, 300}, 100, 0.3, 2 * kPi - 0.2, 200));
    EXPECT_EQ(once.kind, Kind::circle);
    // The limit lies between these two: 240 degrees with ends 173 apart is refused, 288 degrees
    // with ends about 118 apart is a circle.
    EXPECT_EQ(ShapeRecognizer::recognize(arc({300, 300}, 100, 0, 4 * kPi / 3, 160)).kind, Kind::none);
    EXPECT_EQ(ShapeRecognizer::recognize(arc({300, 300}, 100, 0, 1.6 * kPi, 180)).kind, Kind::circle);
}

TEST(ShapeRecognizer, ClosedStrokesBecomeRectanglesOrPolygons) {
    // A square begun in the middle of its top side: the start is no corner.
    const auto square = ShapeRecognizer::recognize(traced({{150, 100}, {200, 100}, {200, 200}, {100, 200}, {100, 100}, {150, 100}}));
    ASSERT_EQ(square.kind, Kind::rectangle);
    ASSERT_EQ(square.points.size(), 4u);
    // The corners are expected from (100, 100) on, although the stroke reaches that corner last.
    const std::vector<GeoPoint> corners{{100, 100}, {200, 100}, {200, 200}, {100, 200}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(square.points[i].x, corners[i].x, 4) << i;
        EXPECT_NEAR(square.points[i].y, corners[i].y, 4) << i;
    }

    // A corner of 70 degrees is still squared up to a rectangle; at 50 degrees the four corners
    // are kept as a polygon.
    EXPECT_EQ(ShapeRecognizer::recognize(rhombus(70)).kind, Kind::rectangle);
    const auto slanted = ShapeRecognizer::recognize(rhombus(50));
    EXPECT_EQ(slanted.kind, Kind::polygon);
    EXPECT_EQ(slanted.points.size(), 4u);
    // Closed and right-angled, but 300 by 20 is too thin to be taken for a shape.
    EXPECT_EQ(ShapeRecognizer::recognize(traced({{100, 100}, {400, 100}, {400, 120}, {100, 120}, {100, 100}})).kind, Kind::none);

    const auto triangle = ShapeRecognizer::recognize(traced({{100, 100}, {300, 100}, {200, 273}, {100, 100}}));
    EXPECT_EQ(triangle.kind, Kind::polygon);
    // The closing point repeats the first corner and must not be counted as a fourth.
    EXPECT_EQ(triangle.points.size(), 3u);

    std::vector<GeoPoint> star;
    for (int i = 0; i <= 14; ++i) {
        // Radii alternate between 150 and 60, which makes 14 corners; i = 14 is even and a full
        // turn on, so it lands on the first point and closes the stroke.
        const double a = 2 * kPi * i / 14, r = i % 2 == 0 ? 150 : 60;
        star.push_back({300 + r * std::cos(a), 300 + r * std::sin(a)});
    }
    EXPECT_EQ(ShapeRecognizer::recognize(traced(star)).kind, Kind::none);
}

TEST(ShapeRecognizer, EndsWithinReachCountAsClosed) {
    // The ends are 59 apart against a size of 200, a ratio of 0.295, which still counts as closed.
    const std::vector<GeoPoint> hook{{0, 0}, {200, 0}, {200, 200}, {0, 200}, {0, 59}};
    EXPECT_TRUE(ShapeRecognizer::isClosedStroke(hook, 200 * 1.0));
    EXPECT_FALSE(ShapeRecognizer::isClosedStroke({{0, 0}, {200, 0}, {400, 0}, {600, 0}, {800, 0}}, 800));
    // A stroke this short comes back whole, with nothing trimmed.
    const auto [kept, trim] = ShapeRecognizer::trimEnds({{0, 0}, {1, 0}, {2, 0}});
    EXPECT_EQ(kept.size(), 3u);
    EXPECT_EQ(trim, 0);
}

} // namespace
} // namespace vantorel
