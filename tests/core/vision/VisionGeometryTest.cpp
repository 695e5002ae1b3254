/*
 * Checks the geometry that turns masks and body joints into outlines, chosen bodies and floor
 * points. Small masks drawn as text and bodies built from a few joints keep the expected values
 * simple enough to work out by hand. Masks are flat arrays read row by row, so their width and
 * height travel with them in the calls. Skeletons are made from normalised joints but measured in
 * pixels with y pointing down.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "vision/FloorSamples.h"
#include "vision/MaskOutline.h"
#include "vision/Skeleton.h"

namespace vantorel {
namespace {

// Each '#' becomes 1 and other characters 0, appended row after row. The rows must be equally
// long, or the index y * width + x would point at the wrong pixel.
ByteMask maskOf(const std::vector<std::string>& rows) {
    ByteMask m;
    for (const auto& r : rows)
        for (char c : r) m.push_back(c == '#');
    return m;
}

TEST(MaskOutline, TracesOnePixelARingAndTheLargestPiece) {
    EXPECT_EQ(MaskOutline::traceBoundary(maskOf({"...", ".#.", "..."}), 3, 3), (std::vector<GeoPoint>{{1, 1}}));
    const auto ring = maskOf({"#####", "#...#", "#...#", "#####"});
    const auto traced = MaskOutline::traceBoundary(ring, 5, 4);
    // A 5 by 4 ring has two rows of 5 and two sides of 2 more, hence 14.
    EXPECT_EQ(traced.size(), 14u); // every pixel of the ring once, then the trace stops
    EXPECT_EQ(traced.front(), (GeoPoint{0, 0}));
    // From the top-left pixel the trace goes right first, which is clockwise on screen.
    EXPECT_EQ(traced[1], (GeoPoint{1, 0}));
    EXPECT_TRUE(MaskOutline::traceBoundary(ByteMask(9, 0), 3, 3).empty());

    // Two pieces apart: only the larger survives; on a tie the first found.
    const auto two = MaskOutline::largestComponent(maskOf({"#..##", "...##", "#...."}), 5, 3);
    ASSERT_TRUE(two);
    EXPECT_EQ(*two, maskOf({"...##", "...##", "....."}));
    EXPECT_FALSE(MaskOutline::largestComponent(ByteMask(4, 0), 2, 2));
    // Dilation by a square of side 2r + 1, clipped to the mask.
    EXPECT_EQ(MaskOutline::dilate(maskOf({".....", "..#..", "....."}), 5, 3, 1), maskOf({".###.", ".###.", ".###."}));
}

TEST(MaskOutline, ResamplesLoopsBetween24And600Points) {
    // The first point is not repeated at the end, so the length of the loop has to include the
    // closing segment. For radius 100 that makes about 628.2 / 8 = 78.5, giving 79; left open, the
    // line would give 78.
    const auto circle = [](double radius, int n) {
        std::vector<GeoPoint> p;
        for (int i = 0; i < n; ++i) p.push_back({radius * std::cos(i * 2 * M_PI / n), radius * std::sin(i * 2 * M_PI / n)});
        return p;
    };
    EXPECT_EQ(MaskOutline::resample(circle(10, 50), 24, 600, 8).size(), 24u);     // 63 long: 8 points, raised to 24
    EXPECT_EQ(MaskOutline::resample(circle(2000, 400), 24, 600, 8).size(), 600u); // 12 566 long: lowered to 600
    EXPECT_EQ(MaskOutline::resample(circle(100, 100), 24, 600, 8).size(), 79u);   // 628 / 8
    // The loop is about 0.3 long, and here the minimum of 24 is not applied.
    EXPECT_EQ(MaskOutline::resample(circle(0.05, 10), 24, 600, 8).size(), 1u);    // shorter than a unit
    const std::vector<GeoPoint> two{{0, 0}, {5, 5}};
    // Two points make no loop and come back unchanged.
    EXPECT_EQ(MaskOutline::resample(two, 24, 600, 8), two);
    // A pixel counts here from 128 up, whereas traceBoundary also takes the 1s of maskOf as set.
    EXPECT_EQ(MaskOutline::countSetPixels({0, 127, 128, 255}), 2);
}

BodyJoints standing(double x, double top, double bottom) {
    // Normalised, origin bottom-left: a person from `top` to `bottom` (fractions from the top).
    const auto j = [](double px, double py) { return BodyJoint{px, 1 - py, 0.9}; };
    // Root and hips sit halfway down, at 0.5 for a body from 0.2 to 0.8.
    const double mid = (top + bottom) / 2;
    return {{"nose", j(x, top)}, {"neck", j(x, top + 0.1)}, {"root", j(x, mid)}, {"left_hip", j(x - 0.02, mid)},
            {"right_hip", j(x + 0.02, mid)}, {"left_ankle", j(x - 0.02, bottom)}, {"right_ankle", j(x + 0.02, bottom)}};
}

TEST(Skeleton, MeasuresFromHeadToFeetAndFallsBackToTheNeck) {
    const auto s = Skeleton::fromJoints(standing(0.5, 0.2, 0.8), 100, 100);
    ASSERT_TRUE(s);
    EXPECT_NEAR(s->height, 60, 1e-9);
    EXPECT_EQ(s->extremities.size(), 3u); // two feet and the head
    auto noHead = standing(0.5, 0.2, 0.8);
    noHead.erase("nose");
    const auto n = Skeleton::fromJoints(noHead, 100, 100);
    EXPECT_NEAR(n->height, 50, 1e-9);
    // Without a nose the head is placed a fifth of the height above the neck: 30 - 10 = 20, just
    // where the nose was.
    EXPECT_NEAR(n->extremities.back().second.y, 30 - 0.2 * 50, 1e-9);
    auto noFeet = standing(0.5, 0.2, 0.8);
    noFeet.erase("left_ankle"), noFeet.erase("right_ankle");
    // Without ankles there is still a skeleton, but its height of 0 marks it as unmeasured.
    EXPECT_EQ(Skeleton::fromJoints(noFeet, 100, 100)->height, 0);
    EXPECT_FALSE(Skeleton::fromJoints({{"nose", {0.5, 0.5, 0.05}}}, 100, 100));
}

TEST(Skeleton, PicksByClearOverlapAndByNearnessToTheSeed) {
    // Each bone is a single point in the top row, so on a full mask the overlap grows with the
    // number of bones.
    const auto skeletonWith = [](int joints) {
        Skeleton s;
        for (int i = 0; i < joints; ++i) s.bones.push_back({{double(i), 0}, {double(i), 0}});
        return s;
    };
    const ByteMask everywhere(10 * 10, 255);
    // Six against five is too close to call, while six against four below is a clear lead.
    EXPECT_FALSE(SkeletonRules::pickByOverlap({skeletonWith(6), skeletonWith(5)}, everywhere, 10, 10));
    EXPECT_EQ(SkeletonRules::pickByOverlap({skeletonWith(6), skeletonWith(4)}, everywhere, 10, 10), 0u);
    EXPECT_FALSE(SkeletonRules::pickByOverlap({}, everywhere, 10, 10));

    const auto s = *Skeleton::fromJoints(standing(0.5, 0.2, 0.8), 100, 100); // height 60: reach 18
    EXPECT_EQ(SkeletonRules::pickNearestToSeed({s}, {60, 50}), 0u);
    EXPECT_FALSE(SkeletonRules::pickNearestToSeed({s}, {75, 50}));
    Skeleton footless = s;
    footless.height = 0;
    // A height of 0 gives no reach to measure by, so even a distant seed is accepted.
    EXPECT_EQ(SkeletonRules::pickNearestToSeed({footless}, {99, 99}), 0u);

    // Pixels nearer the other body go; pixels beyond the body's reach go.
    const auto other = *Skeleton::fromJoints(standing(0.8, 0.2, 0.8), 100, 100);
    ByteMask mask(100 * 100, 255);
    SkeletonRules::removeOtherBodies(mask, 100, 100, {s, other}, 0);
    // Column 55 is 5 from the kept body's axis at 50 and 25 from the other's at 80; column 75 is
    // the reverse.
    EXPECT_TRUE(mask[50 * 100 + 55]);
    EXPECT_FALSE(mask[50 * 100 + 75]);
    SkeletonRules::keepToBody(mask, 100, 100, s);
    // This pixel is nearer to the kept body than to the other, so it is the limit on reach that
    // must clear it.
    EXPECT_FALSE(mask[50 * 100 + 30]);
}

TEST(FloorSamples, OneSampleAPlayer) {
    std::vector<FloorSamples::Sample> samples;
    FloorSamples::addPerson(samples, {100, 100, 40, 120});
    FloorSamples::addPerson(samples, {110, 110, 40, 120}); // the same player found twice
    FloorSamples::addPerson(samples, {500, 100, 5, 10});   // 10 px tall: noise
    EXPECT_EQ(samples.size(), 1u);
    // The sample is the middle of the box's bottom edge, x = 100 + 40 / 2 = 120 and y = 100 + 120
    // = 220. At a height of 540 both are doubled, and the pair puts y first: (440, 240). The
    // second box would have given (460, 260), so the first one found is kept.
    EXPECT_EQ(FloorSamples::inReferenceSpace(samples, 540), (std::vector<std::pair<double, double>>{{440, 240}}));
}

} // namespace
} // namespace vantorel
