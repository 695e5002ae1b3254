/*
 * Checks court dimensions, named spots, clamping and the JSON form of a point against fixed
 * figures in feet. A rule set becomes a CourtSpec, and that spec feeds the spot table and the
 * layout functions, so a changed dimension can also move the results of the later tests. The
 * origin is the middle of the near baseline, with x running to both sides and y up the court. The
 * tests share no state and can run in any order.
 */
#include <cmath>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "court/CourtLayout.h"
#include "court/CourtSpots.h"

using namespace vantorel;

namespace {

void expectNear(CourtPoint actual, CourtPoint expected, double tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

} // namespace

TEST(CourtSpec, EachRuleSetHasItsOwnDimensions) {
    struct Case {
        CourtRules rules;
        double length, width, hoop, lane;
        bool hasCornerThree;
    } cases[] = {
        {CourtRules::fiba, 91.86, 49.21, 5.17, 16.08, true}, {CourtRules::nba, 94, 50, 5.25, 16, true},
        {CourtRules::wnba, 94, 50, 5.25, 16, true},          {CourtRules::ncaa, 94, 50, 5.25, 12, true},
        {CourtRules::highSchool, 84, 50, 5.25, 12, false},   {CourtRules::youth, 74, 42, 5.25, 12, false},
    };
    for (const auto& c : cases) {
        const CourtSpec spec(c.rules);
        EXPECT_EQ(spec.length, c.length) << toString(c.rules);
        EXPECT_EQ(spec.width, c.width) << toString(c.rules);
        EXPECT_EQ(spec.hoopFromBaseline, c.hoop) << toString(c.rules);
        EXPECT_EQ(hoopFromBaseline(c.rules), c.hoop) << toString(c.rules);
        EXPECT_EQ(spec.laneWidth, c.lane) << toString(c.rules);
        EXPECT_EQ(spec.halfLaneWidth(), c.lane / 2) << toString(c.rules);
        EXPECT_EQ(spec.cornerThreeFromSideline.has_value(), c.hasCornerThree) << toString(c.rules);
        // The spelling toString gives must parse back to the same value. Parsing is
        // case-sensitive, so "NBA" below is refused.
        EXPECT_EQ(courtRulesFromString(toString(c.rules)), c.rules);
    }
    EXPECT_FALSE(courtRulesFromString("NBA"));
    EXPECT_EQ(courtModeFromString("full"), CourtMode::full);
    EXPECT_FALSE(courtOrientationFromString("baselineLeft"));
}

TEST(CourtSpots, NbaSpotsLieWhereTheCourtDrawsThem) {
    const auto spots = CourtSpots::positions(CourtSpec(CourtRules::nba));
    ASSERT_EQ(spots.size(), CourtSpots::count);
    expectNear(spots.at(CourtSpot::leftCorner), {-23, 5}, 1e-9, "left corner");
    expectNear(spots.at(CourtSpot::rightCorner), {23, 5}, 1e-9, "right corner");
    // The wing is fixed at y 19 and lies one foot outside the 23.75 arc: sqrt(24.75² - 13.75²) is
    // about 20.58, where 13.75 is 19 less the rim's 5.25.
    expectNear(spots.at(CourtSpot::leftWing), {-20.58, 19}, 0.005, "left wing");
    expectNear(spots.at(CourtSpot::rightSlot), {10.46, 27.68}, 0.005, "right slot");
    expectNear(spots.at(CourtSpot::top), {0, 30.5}, 1e-9, "top");
    expectNear(spots.at(CourtSpot::rim), {0, 5.25}, 1e-9, "rim");
    expectNear(spots.at(CourtSpot::rightBaselineInbound), {10, -3}, 1e-9, "baseline inbound");
    expectNear(spots.at(CourtSpot::leftSidelineInbound), {-28, 19}, 1e-9, "sideline inbound");
    // Without a corner-three distance the corner follows the arc: high school, r 19.75.
    const auto school = CourtSpots::positions(CourtSpec(CourtRules::highSchool));
    // The corner spot at y 5 is 0.25 short of the rim, which gives the small leg of the triangle.
    // x3 is about 19.75, so the spot lands near 20.75 and the 23.5 cap does not apply.
    const double x3 = std::sqrt(19.75 * 19.75 - 0.25 * 0.25);
    expectNear(school.at(CourtSpot::rightCorner), {std::min(23.5, x3 + 1), 5}, 1e-9, "school corner");
}

TEST(CourtLayout, ClampKeepsAFourFootMarginAndBoundsFollowTheMode) {
    const CourtSpec nba(CourtRules::nba);
    struct Case {
        CourtPoint point;
        bool full;
        CourtPoint clamped;
        bool out;
    } cases[] = {
        {{0, 10}, false, {0, 10}, false},     {{40, 10}, false, {29, 10}, true},
        {{-36, -9}, false, {-29, -4}, true},  {{0, 60}, false, {0, 51}, false},
        {{0, 96}, true, {0, 96}, true},       {{25, 0}, true, {25, 0}, false},
    };
    // Clamping and the bounds test are separate rules: {0, 96} on a full court is out, yet stays
    // put because the margin reaches 98. In half mode {0, 60} is pulled back to 51 but is not out,
    // as the division line is no boundary.
    for (const auto& c : cases) {
        EXPECT_EQ(CourtLayout::clamp(nba, c.point, c.full), c.clamped) << c.point.x << "," << c.point.y;
        EXPECT_EQ(CourtLayout::isOutOfBounds(nba, c.point, c.full), c.out) << c.point.x << "," << c.point.y;
    }
}

TEST(CourtPoint, JsonNeedsBothCoordinatesAsNumbers) {
    EXPECT_EQ(nlohmann::json(CourtPoint{1.5, -2}).dump(), R"({"x":1.5,"y":-2.0})");
    // Whole numbers are accepted and become doubles, while a numeric string is not converted and
    // throws.
    EXPECT_EQ(nlohmann::json::parse(R"({"x":3,"y":4})").get<CourtPoint>(), (CourtPoint{3, 4}));
    EXPECT_THROW(nlohmann::json::parse(R"({"x":3})").get<CourtPoint>(), nlohmann::json::exception);
    EXPECT_THROW(nlohmann::json::parse(R"({"x":"3","y":4})").get<CourtPoint>(), nlohmann::json::exception);
}
