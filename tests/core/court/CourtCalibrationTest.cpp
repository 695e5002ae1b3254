// The stored form of a court calibration.
#include "court/CourtCalibration.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantorel {
namespace {

TEST(CourtCalibration, RoundTripsThroughItsStoredKeys) {
    const CourtCalibration calibration{"nba", 5000, 33.4, {{"baseline.left", 100, 900, 0, 0}},
                                       {0.1, 0, -2, 0, 0.1, 0, 0, 0.0001, 1}};
    const nlohmann::json j = calibration;
    for (const char* key : {"rules", "frameStartMs", "frameMs", "points", "matrix"}) EXPECT_TRUE(j.contains(key)) << key;
    // A point is stored as an object with five keys: the landmark's id and two pairs of
    // coordinates.
    EXPECT_EQ(j["points"][0].size(), 5u);
    EXPECT_EQ(j.get<CourtCalibration>(), calibration);
    // 7.0 is whole and passes as an integer; the 1.5 in the next test is refused.
    EXPECT_EQ(nlohmann::json::parse(R"({"rules":"","frameStartMs":7.0,"frameMs":1,"points":[],"matrix":[1,0,0,0,1,0,0,0,1]})")
                  .get<CourtCalibration>()
                  .frameStartMs,
              7);
}

TEST(CourtCalibration, RefusesMissingKeysAndWrongTypes) {
    // Parsing belongs inside the checked expression because 1e999 is too large for a double and
    // makes the parser itself throw. The other texts parse and fail in the conversion. Both kinds
    // of error derive from nlohmann::json::exception.
    for (const char* stored : {R"({"rules":"nba","frameMs":33.4,"points":[],"matrix":[]})",
                               R"({"rules":"nba","frameStartMs":1.5,"frameMs":33.4,"points":[],"matrix":[]})",
                               R"({"rules":1,"frameStartMs":1,"frameMs":33.4,"points":[],"matrix":[]})",
                               R"({"rules":"nba","frameStartMs":1,"frameMs":33.4,"points":[{"x":1}],"matrix":[]})",
                               R"({"rules":"nba","frameStartMs":1,"frameMs":33.4,"points":[],"matrix":["a"]})",
                               // Every projection reads nine numbers.
                               R"({"rules":"nba","frameStartMs":1,"frameMs":33.4,"points":[],"matrix":[]})",
                               R"({"rules":"nba","frameStartMs":1,"frameMs":33.4,"points":[],"matrix":[1,0,0,0,1,0,0,0,1,0]})",
                               R"({"rules":"nba","frameStartMs":1,"frameMs":1e999,"points":[],"matrix":[1,0,0,0,1,0,0,0,1]})",
                               "[]"})
        EXPECT_THROW(nlohmann::json::parse(stored).get<CourtCalibration>(), nlohmann::json::exception) << stored;
}

TEST(CourtCalibration, CarriesDrawingPointsToCourtFeet) {
    // The nine numbers are a 3x3 matrix, row by row. This one scales by 0.1, so (100, 50) lands on
    // (10, 5).
    CourtCalibration calibration{"nba", 0, 33.4, {}, {0.1, 0, 0, 0, 0.1, 0, 0, 0, 1}};
    EXPECT_EQ(calibration.courtPosition(100, 50), (std::pair<double, double>{10, 5}));
    // With a bottom row of zeros the divisor is 0 for each point, so there is no position to
    // return.
    calibration.matrix = {1, 0, 0, 0, 1, 0, 0, 0, 0};
    EXPECT_FALSE(calibration.courtPosition(1, 1)); // on the horizon
    // Eight numbers must give no position either, instead of a read past the end.
    calibration.matrix.pop_back();
    EXPECT_FALSE(calibration.courtPosition(1, 1));
}

} // namespace
} // namespace vantorel
