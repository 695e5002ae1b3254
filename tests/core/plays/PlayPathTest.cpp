/*
 * Checks the geometry of play paths: how much is hidden at each end, how a route is measured, cut
 * and rendered, and which shapes mark the lines. Routes are small right-angled or horizontal
 * examples, so that expected points can be worked out by hand. PlayPath values go through
 * clearance, trimming, mirroring and JSON, while the PlayPathMath functions work on bare point
 * lists and the RenderedRoute made from them.
 */
#include <cmath>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "plays/PlayPath.h"

using namespace vantorel;

TEST(PlayPath, ClearanceGrowsWithLengthUpToOnePointFourFeet) {
    // Clearance is 0.225 of the length, capped at 1.4 ft: 3 gives 0.675, and 10 would give 2.25
    // but is capped. At 6.22 the product is 1.3995, hence the loose tolerance.
    struct Case {
        double length, clearance;
    } cases[] = {{3, 0.675}, {10, 1.4}, {6.22, 1.4}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(PlayPath::straight({0, 0}, {c.length, 0}).clearance(), c.clearance, 1e-3) << c.length;
    EXPECT_EQ((PlayPath{{{1, 1}}, false}).clearance(), 0);
}

TEST(PlayPathMath, PointsAndSubroutesStayOnTheRoute) {
    const RenderedRoute route = PlayPathMath::route({{0, 0}, {3, 0}, {3, 4}});
    EXPECT_EQ(route.lengths, (std::vector<double>{0, 3, 7}));
    EXPECT_EQ(PlayPathMath::point(route, 99), (CourtPoint{3, 4}));
    EXPECT_EQ(PlayPathMath::point(route, -1), (CourtPoint{0, 0}));
    // The lengths are running totals, so 5 ft is 3 ft along the first leg plus 2 ft up the second.
    EXPECT_EQ(PlayPathMath::point(route, 5), (CourtPoint{3, 2}));
    // The corner at 3 ft must be kept, or the piece would cut across it.
    EXPECT_EQ(PlayPathMath::subroute(route, 1, 5), (std::vector<CourtPoint>{{1, 0}, {3, 0}, {3, 2}}));
    // A start past the end raises the end to it.
    EXPECT_EQ(PlayPathMath::subroute(route, 6, 2), (std::vector<CourtPoint>{{3, 3}, {3, 3}}));
}

TEST(PlayPathMath, RenderingFollowsTheCurveAtTheGivenSpacing) {
    const std::vector<CourtPoint> two = {{0, 0}, {2, 0}};
    EXPECT_EQ(PlayPathMath::render(two, false, 0.25), two);
    const auto curved = PlayPathMath::render(two, true, 0.25);
    ASSERT_EQ(curved.size(), 9u); // the first point and ⌈2 / 0.25⌉ more
    EXPECT_EQ(curved.back(), (CourtPoint{2, 0}));
    for (const auto& p : curved) EXPECT_NEAR(p.y, 0, 1e-12);
    // At the requested 0.01 there would be 201 points; the floor gives 2 / 0.05 = 40 steps and the
    // first point.
    EXPECT_EQ(PlayPathMath::render(two, true, 0.01).size(), 41u); // spacing floored at 0.05
    const PlayPath bent{{{0, 0}, {5, 5}, {10, 0}}, true};
    const auto drawn = bent.rendered(0.25);
    EXPECT_GT(drawn.size(), 20u);
    EXPECT_EQ(drawn.back(), (CourtPoint{10, 0}));
    EXPECT_NEAR(bent.endDirection().x, std::sqrt(0.5), 0.05);
    EXPECT_LT(bent.endDirection().y, 0);
}

TEST(PlayPath, VisiblePartsTrimsAndMirrors) {
    const PlayPath path = PlayPath::straight({0, 0}, {10, 0});
    const PlayPath visible = path.displayPath();
    EXPECT_NEAR(visible.points.front().x, 1.4, 1e-9);
    EXPECT_NEAR(visible.points.back().x, 8.6, 1e-9);
    // Trimming 4 ft off both ends would take 8 of 10 ft; the share of 0.5 limits the total to 5.
    const auto [a, b] = path.trimAmounts(4, 4, 0.5);
    EXPECT_NEAR(a + b, 5, 1e-9);
    EXPECT_EQ(path.trimmed(0, 0, 0.5), path);
    EXPECT_EQ(path.mirrored().mirrored(), path);
    EXPECT_EQ(path.mirrored().points.back(), (CourtPoint{-10, 0}));
    EXPECT_EQ(path.point(0.25).point, (CourtPoint{2.5, 0}));
    EXPECT_EQ(path.distance({5, 3}), 3);
}

TEST(PlayPathMath, NotationShapes) {
    EXPECT_EQ(PlayPathMath::arrowhead({0, 0}, {1, 0}, 2, 1), (std::vector<CourtPoint>{{0, 0}, {-2, 1}, {-2, -1}}));
    EXPECT_EQ(PlayPathMath::bar({1, 1}, {0, 1}, 2), (std::vector<CourtPoint>{{-1, 1}, {3, 1}}));
    EXPECT_EQ(PlayPathMath::handoffTicks({0, 0}, {1, 0}, 1, 2),
              (std::vector<CourtPoint>{{-1, 1}, {-1, -1}, {1, 1}, {1, -1}}));
    EXPECT_EQ(PlayPathMath::arrowheadLength(1), 0.9);
    EXPECT_EQ(PlayPathMath::arrowheadLength(10), 2.1);
    // One point has no direction, so (0, 1) is returned as a fallback.
    EXPECT_EQ(PlayPathMath::straightEndDirection({{1, 1}}), (CourtPoint{0, 1}));
    // A path under 1 foot is drawn without waves; a longer one swings off its line and back.
    const std::vector<CourtPoint> shortLine = {{0, 0}, {0.8, 0}};
    EXPECT_EQ(PlayPathMath::wavyLine(shortLine, false, std::nullopt, std::nullopt, 0.5, 1, 1), shortLine);
    const auto wave = PlayPathMath::wavyLine({{0, 0}, {10, 0}}, false, std::nullopt, std::nullopt, 0.5, 2, 1);
    double highest = 0;
    for (const auto& p : wave) highest = std::max(highest, std::abs(p.y));
    EXPECT_NEAR(highest, 0.5, 0.01);
    EXPECT_NEAR(wave.front().y, 0, 1e-12);
    const auto trimmedWave = PlayPathMath::wavyLine({{0, 0}, {10, 0}}, false, 2.0, 8.0, 0.5, 2, 1);
    EXPECT_LE(trimmedWave.front().x, 2.0);
    EXPECT_LE(trimmedWave.back().x, 8.0);
}

TEST(PlayPath, JsonNeedsPointsAndCurved) {
    const PlayPath path{{{1, 2}, {3, 4}}, true};
    EXPECT_EQ(nlohmann::json(path).get<PlayPath>(), path);
    EXPECT_THROW(nlohmann::json::parse(R"({"points":[]})").get<PlayPath>(), nlohmann::json::exception);
    // The number 1 is not taken for true: curved has to be a JSON boolean.
    EXPECT_THROW(nlohmann::json::parse(R"({"points":[],"curved":1})").get<PlayPath>(), nlohmann::json::exception);
}
