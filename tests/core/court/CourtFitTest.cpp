// The homography, the measuring calibration's fit and check, and the heatmap court's files.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "court/CourtCalibration.h"
#include "court/HeatmapCourt.h"
#include "court/HeatmapMeta.h"
#include "court/Homography.h"
#include "court/PossessionCsv.h"
#include "court/TeamLabels.h"

namespace vantorel {
namespace {

// Rows follow one another, and the small values in the last row add perspective: at (500, 400) the
// divisor is 0.2 + 0.08 + 1 = 1.28. With zeros there, the tests would cover affine maps alone.
const Homography::Matrix kKnown = {1.2, 0.1, 30, -0.05, 0.9, 12, 0.0004, 0.0002, 1};

Homography::Points mapped(const Homography::Matrix& h, const Homography::Points& points) {
    Homography::Points out;
    // The result is dereferenced unchecked, so the points passed in must not lie on the
    // transform's horizon.
    for (const auto& p : points) out.push_back(*Homography::apply(h, p));
    return out;
}

TEST(HomographyFit, ReproducesAKnownTransformAndRefusesDegenerateSets) {
    const Homography::Points from = {{100, 80}, {1800, 120}, {1700, 1000}, {150, 950},
                                     {960, 540}, {400, 300}, {1300, 700}, {700, 900}};
    const auto h = Homography::estimate(from, mapped(kKnown, from));
    ASSERT_TRUE(h);
    // A homography is fixed only up to a scale factor, so comparing entries makes sense because
    // the estimate is scaled until its last entry is exactly 1.
    for (size_t i = 0; i < 9; ++i) EXPECT_NEAR((*h)[i], kKnown[i], 1e-6) << i;
    EXPECT_EQ((*h)[8], 1.0);

    // A homography has eight unknowns and a pair of points gives two equations, so three pairs are
    // too few. The cases after it have lists of unequal length, one point repeated five times, and
    // points that all lie on a line.
    EXPECT_FALSE(Homography::estimate({{0, 0}, {1, 0}, {0, 1}}, {{0, 0}, {1, 0}, {0, 1}}));
    EXPECT_FALSE(Homography::estimate(from, Homography::Points(from.begin(), from.begin() + 7)));
    EXPECT_FALSE(Homography::estimate(Homography::Points(5, {3, 3}), mapped(kKnown, Homography::Points(5, {3, 3}))));
    Homography::Points line, otherLine;
    for (int i = 0; i < 6; ++i) {
        line.push_back({100.0 * i, 50.0 * i});
        otherLine.push_back({10.0 * i, 3.0 + 2.0 * i});
    }
    EXPECT_FALSE(Homography::estimate(line, otherLine));

    // The divisor here is x itself, which is 0 at (0, 5), so the point has no image.
    EXPECT_FALSE(Homography::apply({1, 0, 0, 0, 1, 0, 1, 0, 0}, {0, 5}));
    // The second row is twice the first, which makes the determinant zero.
    EXPECT_FALSE(Homography::inverse({1, 2, 3, 2, 4, 6, 0, 0, 1}));
    const auto back = Homography::inverse(kKnown);
    ASSERT_TRUE(back);
    const auto there = *Homography::apply(kKnown, {500, 400});
    const auto again = *Homography::apply(*back, there);
    EXPECT_NEAR(again.x, 500, 1e-9);
    EXPECT_NEAR(again.y, 400, 1e-9);
}

TEST(HomographyFit, LeaveOneOutIsolatesTheMovedPair) {
    Homography::Points from = {{100, 80}, {1800, 120}, {1700, 1000}, {150, 950}, {960, 540}, {400, 700}};
    const Homography::Points to = mapped(kKnown, from);
    // The source point of pair 4 is moved and its target left alone. Its residual comes out as the
    // length of that move, hypot(40, 25) or about 47.17, so residuals are measured in source
    // coordinates.
    from[4].x += 40;
    from[4].y -= 25;
    const auto residuals = Homography::leaveOneOutResiduals(from, to);
    ASSERT_TRUE(residuals);
    ASSERT_EQ(residuals->size(), 6u);
    EXPECT_NEAR((*residuals)[4], std::hypot(40, 25), 0.01);
    // The other five must stay near zero, so the moved pair must not pull on the fits that judge
    // them.
    for (size_t i = 0; i < 6; ++i)
        if (i != 4) EXPECT_LT((*residuals)[i], 1e-6) << i;
    // Leaving one out of four pairs leaves three, too few to fit.
    EXPECT_FALSE(Homography::leaveOneOutResiduals(Homography::Points(from.begin(), from.begin() + 4),
                                                  Homography::Points(to.begin(), to.begin() + 4)));
}

// A side camera's view of a court: court feet → image, so that clicks lie where the marks show.
GeoPoint seen(CourtPoint court) {
    // For court point (10, 40) the rows give 860 and 610 with a divisor of 1.08, so it is seen at
    // about (796.3, 564.8). The divisor stays positive along the whole court, as y does not go
    // below 0.
    const Homography::Matrix camera = {0, 14, 300, -9, 0, 700, 0, 0.002, 1};
    return *Homography::apply(camera, {court.x, court.y});
}

std::map<std::string, GeoPoint> clicks(CourtRules rules, std::initializer_list<const char*> ids) {
    std::map<std::string, GeoPoint> out;
    for (const auto& landmark : FloorLandmark::all(CourtSpec(rules)))
        for (const char* id : ids)
            if (landmark.id == id) out[id] = seen(landmark.court);
    return out;
}

TEST(CourtCalibrationFit, CatalogueFitAndCheck) {
    const auto catalogue = FloorLandmark::all(CourtSpec(CourtRules::nba));
    ASSERT_EQ(catalogue.size(), 16u);
    EXPECT_EQ(catalogue[0].id, "left.corner.near");
    EXPECT_EQ(catalogue[4].id, "centre.sideline.near");
    EXPECT_EQ(catalogue[12].id, "left.lane.near");
    // Court points are in feet, with x measured from the middle of the width and y along the
    // length; 94 is the far end of an NBA court.
    EXPECT_EQ(catalogue[15].court, (CourtPoint{8, 94}));
    EXPECT_EQ(FloorLandmark::all(CourtSpec(CourtRules::fiba))[3].court.x, 8.04);

    EXPECT_FALSE(CourtCalibration::fit(CourtRules::nba, 0, 33, clicks(CourtRules::nba, {"left.corner.near", "left.corner.far", "left.freeThrow.far"})));
    // Four clicks are enough in number, but these marks share one baseline, and points on a line
    // cannot fix a homography.
    EXPECT_FALSE(CourtCalibration::fit(CourtRules::nba, 0, 33,
                                       clicks(CourtRules::nba, {"left.corner.near", "left.corner.far", "left.lane.near", "left.lane.far"})));
    auto four = clicks(CourtRules::nba, {"left.corner.near", "left.corner.far", "left.freeThrow.near", "left.freeThrow.far"});
    // A click on an unknown landmark is ignored: the fit succeeds and keeps four points.
    four["nowhere"] = {5, 5};
    const auto fitted = CourtCalibration::fit(CourtRules::nba, 1000, 33.4, four);
    ASSERT_TRUE(fitted);
    ASSERT_EQ(fitted->points.size(), 4u);
    // The points follow the map's order by id, not the order of clicking, so "far" comes before
    // "near".
    EXPECT_EQ(fitted->points[0].landmarkId, "left.corner.far");
    EXPECT_EQ(fitted->points[3].landmarkId, "left.freeThrow.near");
    EXPECT_EQ(fitted->rules, "nba");
    // (10, 40) was not among the clicks, so this checks the fit between the marks and not just at
    // them.
    const auto origin = fitted->courtPosition(seen({10, 40}).x, seen({10, 40}).y);
    EXPECT_NEAR(origin->first, 10, 1e-6);
    EXPECT_NEAR(origin->second, 40, 1e-6);

    // A ruler 30 ft long across the court's width.
    const std::vector<std::vector<GeoPoint>> ruler = {{seen({-15, 30}), seen({15, 30})}};
    const auto five = clicks(CourtRules::nba, {"left.corner.near", "left.corner.far", "left.freeThrow.near",
                                               "left.freeThrow.far", "centre.sideline.near"});
    // Five clicks give a calibration but not yet a verdict on it; the eight below do.
    EXPECT_EQ(CourtCalibration::fit(CourtRules::nba, 0, 33, five)->solve(ruler).kind, CalibrationCheck::Kind::notChecked);

    auto eight = clicks(CourtRules::nba, {"left.corner.near", "left.corner.far", "left.freeThrow.near", "left.freeThrow.far",
                                          "centre.sideline.near", "centre.sideline.far", "centre.circle.near", "centre.circle.far"});
    const auto good = CourtCalibration::fit(CourtRules::nba, 0, 33, eight);
    EXPECT_NEAR(*spanLength(ruler[0], good->matrix), 30, 1e-6);
    EXPECT_EQ(good->solve(ruler).kind, CalibrationCheck::Kind::excellent);
    // A ruler whose ends coincide has no length to compare, so the check gives no verdict even for
    // a good fit.
    EXPECT_EQ(good->solve({{ruler[0][0], ruler[0][0]}}).kind, CalibrationCheck::Kind::notChecked);

    // The click is moved by 150 pixels in the image, and the check must both notice the
    // disagreement and name this landmark as the suspect.
    eight["centre.circle.far"].x += 120;
    eight["centre.circle.far"].y -= 90;
    const auto off = CourtCalibration::fit(CourtRules::nba, 0, 33, eight)->solve(ruler);
    EXPECT_EQ(off.kind, CalibrationCheck::Kind::disagree);
    EXPECT_EQ(off.suspect, "centre.circle.far");

    using K = CalibrationCheck::Kind;
    // Both numbers of a pair count: 1.2 gets no grade beside 0.12 but is excellent beside 0.024.
    // Infinity and NaN must end without a grade as well.
    EXPECT_EQ(gradeOfChanges({{0.8, 0.08}}), K::good);
    EXPECT_EQ(gradeOfChanges({{1.2, 0.12}}), std::nullopt);
    EXPECT_EQ(gradeOfChanges({{1.2, 0.024}}), K::excellent);
    EXPECT_EQ(gradeOfChanges({{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}}),
              std::nullopt);
    // In the first set (0,0), (1,0), (0,1) and (1,1) form a square with no three on a line. In the
    // second, four of the five points share a line, so any choice of four includes three of them.
    EXPECT_TRUE(hasFourInGeneralPosition({{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}));
    EXPECT_FALSE(hasFourInGeneralPosition({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}}));
}

TEST(HeatmapCourtFiles, LandmarksLinesAndAnchors) {
    ASSERT_EQ(HeatmapLandmark::all().size(), 15u);
    // Unlike the calibration above, this court is in metres: 28 by 15, with its centre at (14,
    // 7.5).
    EXPECT_EQ(HeatmapLandmark::lookup("center")->court, (GeoPoint{14, 7.5}));
    EXPECT_FALSE(HeatmapLandmark::lookup("Center"));
    const auto lines = heatmapCourtLines();
    ASSERT_EQ(lines.size(), 135u);
    EXPECT_EQ(lines[10].from, (GeoPoint{22.2, 5.05}));
    // The centre circle starts at its rightmost point, 14 + 1.8. The last line ends where the
    // three-point arc of radius 6.75 around the basket at x 26.425 meets y 0.9: the offset is
    // sqrt(6.75² - 6.6²), about 1.4151, which gives 25.0099.
    EXPECT_NEAR(lines[11].from.x, 15.8, 1e-12);
    EXPECT_NEAR(lines.back().to.x, 25.009902830191507, 1e-9);
    EXPECT_NEAR(lines.back().to.y, 0.9, 1e-9);

    // Points with an unknown name or without exactly two numbers are dropped one by one, and a
    // frame left with none goes too. Frames 12 and 30 survive, sorted by time although 30 was
    // written first.
    const auto frames = HeatmapAnchors::read(R"([
        {"t": 30, "points": {"corner_LN": [1.5, 2], "Lkey_ft_N": [100, 200, 0], "basket": [1, 2]}},
        {"t": 12, "points": {"center": [10, 20]}},
        {"t": 40, "points": {"corner_LN": [1, 2, 3], "foo": [1, 2]}},
        {"t": "5", "points": {"center": [1, 2]}},
        {"t": 50, "points": {"center": "here"}}])");
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].time, 12);
    EXPECT_EQ(frames[1].picked.size(), 1u);
    EXPECT_EQ(frames[1].picked.at("corner_LN"), (GeoPoint{1.5, 2}));
    // A frame that is not an object is treated more strictly than a bad point: it empties the
    // whole result, although the first frame is fine.
    EXPECT_TRUE(HeatmapAnchors::read(R"([{"t": 1, "points": {"center": [1, 2]}}, "x"])").empty());
    EXPECT_EQ(HeatmapAnchors::read(HeatmapAnchors::write(frames)).size(), 2u);
    EXPECT_NE(HeatmapAnchors::write(frames).find("\"points\""), std::string::npos);
    EXPECT_EQ(HeatmapAnchors::count("[]"), 0);
    // count gives the number of array elements without looking at them, so plain numbers count
    // here although read would refuse them.
    EXPECT_EQ(HeatmapAnchors::count("[1, 2]"), 2);
    EXPECT_EQ(HeatmapAnchors::count("{}"), 0);

    const auto meta = HeatmapMeta::read(R"({"teams":[{"hex":"1e90ff","samples":4}],"coverage_pct":42,
        "anchor_frames":3,"generated_at":1700000000,"generation_seconds":null,"extra":1})");
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->teams[0].hex, "1e90ff");
    EXPECT_FALSE(meta->generationSeconds);
    // coverage_pct is missing, and unlike generation_seconds it may not be left out. One team that
    // is not an object also refuses the whole record.
    EXPECT_FALSE(HeatmapMeta::read(R"({"teams":[],"anchor_frames":3,"generated_at":1})"));
    EXPECT_FALSE(HeatmapMeta::read(R"({"teams":["red"],"coverage_pct":1,"anchor_frames":3,"generated_at":1})"));
    EXPECT_EQ(HeatmapMeta::imageName(0), "heatmap_team0.png");
}

TEST(TeamLabelColours, MatchWithinEightyAndKeepTheNearest) {
    EXPECT_EQ(TeamLabels::rgb("#1e90ff"), TeamLabels::rgb("1e90ff"));
    // Reading stops at the first character that is not a hex digit, so "12zzzz" becomes the number
    // 0x12, whose red and green are 0. At least one digit is needed, and exactly six characters
    // besides an optional #.
    EXPECT_EQ(TeamLabels::rgb("12zzzz"), (std::array<double, 3>{0, 0, 0x12}));
    EXPECT_FALSE(TeamLabels::rgb("12345"));
    EXPECT_FALSE(TeamLabels::rgb("1234567"));
    EXPECT_FALSE(TeamLabels::rgb("zzzzzz"));

    auto labels = TeamLabels::setting({}, "  Eagles\t", "1e90ff");
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].name, "Eagles");
    EXPECT_EQ(TeamLabels::name(labels, "2a9aff"), "Eagles");
    labels = TeamLabels::setting({}, "Dark", "000000");
    // Red 0x50 is 80 away from black and still matches; 0x51 is 81 away and does not.
    EXPECT_EQ(TeamLabels::name(labels, "500000"), "Dark");
    EXPECT_FALSE(TeamLabels::name(labels, "510000"));
    labels.push_back({"100000", "Nearer"});
    // Both labels are in reach of 200000, at distances 32 and 16, and the closer one wins whatever
    // the order in the list.
    EXPECT_EQ(TeamLabels::name(labels, "200000"), "Nearer");
    // 010000 is 1 away from "Dark" and 15 from "Nearer". Both are within 80, yet just the nearest
    // is removed.
    labels = TeamLabels::setting(labels, " ", "010000"); // a blank name removes the label it matches
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].name, "Nearer");

    EXPECT_EQ(TeamLabels::read(TeamLabels::write(labels)), labels);
    // One broken entry refuses the whole list, so the readable label "A" is not returned alone.
    EXPECT_FALSE(TeamLabels::read(R"([{"hex":"000000","name":"A"},{"hex":1}])"));
    EXPECT_FALSE(TeamLabels::read("not json"));
}

TEST(PossessionCsvReading, RowsBecomeSegmentsWithTheirLayers) {
    const auto segments = PossessionCsv::read(
        "start_s,end_s,side,end_type,points,orebounds,end_event_s,oreb_times\r\n"
        "0,45,L,score,3,,44,12.5;;30\n"
        "50,95.5,R,turnover,,x,,\n"
        "100,166,L,unknown,,1,,\u2028"
        "200,200,L,score,2,,,\n"
        "210,220,l,score,2,,,\n"
        "nan,230,L,score,2,,,\n"
        "240,inf,L,score,2,,,\n"
        "250,260,R,score,,,,12.5; 30\n");
    ASSERT_EQ(segments.size(), 4u);
    const auto& first = segments[0];
    EXPECT_EQ(first.startMs, 0);
    EXPECT_EQ(first.endMs, 45000);
    EXPECT_FALSE(first.note);
    // The empty piece in "12.5;;30" is skipped, so the result and two rebounds make three events.
    ASSERT_EQ(first.events.size(), 3u);
    // The result is placed at end_event_s, 44 s; where that column is empty, as in the next row,
    // it falls at the end of the possession.
    EXPECT_EQ(first.events[0], (PossessionSegment::Event{"Result (AI)", "Made Basket +3", 44000}));
    EXPECT_EQ(first.events[1], (PossessionSegment::Event{"Off. Rebound (AI)", std::nullopt, 12500}));
    EXPECT_EQ(first.events[2].atMs, 30000);
    EXPECT_EQ(segments[1].note, PossessionCsv::longPossessionNote); // 45.5 s
    EXPECT_EQ(segments[1].events[0].value, "No Score");
    EXPECT_EQ(segments[1].events[0].atMs, 95500);
    EXPECT_EQ(segments[2].note, PossessionCsv::longPossessionNote); // 66 s with one rebound
    EXPECT_TRUE(segments[2].events.empty());
    EXPECT_EQ(segments[3].events.size(), 2u); // "Made Basket" and only the first rebound time
    EXPECT_EQ(segments[3].events[0].value, "Made Basket");

    // Header names are not trimmed: " end_s" is not recognised, so no row can be read. Columns are
    // found by name, and their order is free.
    EXPECT_TRUE(PossessionCsv::read("start_s, end_s, side\n0,10,L\n").empty());
    EXPECT_TRUE(PossessionCsv::read("").empty());
    EXPECT_EQ(PossessionCsv::read("side,end_s,start_s\nR,10,0\n")[0].side, "R");
    EXPECT_FALSE(PossessionCsv::seconds("-1"));
    EXPECT_FALSE(PossessionCsv::seconds(" 1"));
    EXPECT_EQ(PossessionCsv::integer("-2"), -2);
    EXPECT_FALSE(PossessionCsv::integer("2.0"));
    // 1e300 does not fit into 64 bits, and converting it directly would be undefined behaviour, so
    // the result is held at 9 * 10^18.
    EXPECT_EQ(PossessionCsv::milliseconds(1e300), 9000000000000000000);
}

} // namespace
} // namespace vantorel
