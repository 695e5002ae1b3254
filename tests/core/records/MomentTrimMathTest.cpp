/*
 * Checks the arithmetic for moving the edges of a moment and for finding the moment that belongs
 * to a clip. Times are in milliseconds. A trim puts an edge at the playhead, while an extension
 * shifts it by an amount, and both try to keep 100 ms between start and end. Matching goes by rank
 * first and only then by how closely the ranges fit.
 */
#include "records/MomentTrimMath.h"

#include <gtest/gtest.h>

using namespace vantorel;
using Range = std::pair<int64_t, int64_t>;

TEST(MomentTrimMath, NearestEdgeFavoursTheStartOnATie) {
    struct Case {
        int64_t playhead;
        MomentTimeEdge edge;
    } cases[] = {{2000, MomentTimeEdge::start}, {2001, MomentTimeEdge::end}, {5000, MomentTimeEdge::end},
                 {0, MomentTimeEdge::start}, {INT64_MIN, MomentTimeEdge::start}, {INT64_MAX, MomentTimeEdge::end}};
    for (const auto& c : cases) EXPECT_EQ(MomentTrimMath::nearestEdge(1000, 3000, c.playhead), c.edge) << c.playhead;
}

TEST(MomentTrimMath, TrimKeepsTheMinimumLength) {
    struct Case {
        MomentTimeEdge edge;
        int64_t start, end, playhead;
        std::optional<Range> result;
    } cases[] = {
        {MomentTimeEdge::end, 1000, 3000, 1050, Range{1000, 1100}},
        {MomentTimeEdge::end, 1000, 3000, 500, Range{1000, 1100}},
        {MomentTimeEdge::end, 1000, 3000, 4000, Range{1000, 4000}},
        {MomentTimeEdge::start, 1000, 3000, 2950, Range{2900, 3000}},
        {MomentTimeEdge::start, 1000, 3000, -200, Range{0, 3000}},
        {MomentTimeEdge::start, 0, 0, 500, std::nullopt},
        {MomentTimeEdge::start, 0, INT64_MIN, 0, std::nullopt},
        {MomentTimeEdge::end, INT64_MAX, INT64_MAX, 0, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(MomentTrimMath::trim(c.edge, c.start, c.end, c.playhead), c.result) << c.playhead;
}

TEST(MomentTrimMath, ExtendMovesAnEdgeOutwardOrInward) {
    EXPECT_EQ(MomentTrimMath::extend(MomentTimeEdge::start, 1000, 3000, 500), (Range{500, 3000}));
    // A positive amount moves an edge outward and a negative one inward. Here the start would land
    // on 3000 and is held at 2900.
    EXPECT_EQ(MomentTrimMath::extend(MomentTimeEdge::start, 1000, 3000, -2000), (Range{2900, 3000}));
    EXPECT_EQ(MomentTrimMath::extend(MomentTimeEdge::start, 1000, 3000, 5000), (Range{0, 3000}));
    EXPECT_EQ(MomentTrimMath::extend(MomentTimeEdge::end, 1000, 3000, -5000), (Range{1000, 1100}));
    EXPECT_EQ(MomentTrimMath::extend(MomentTimeEdge::end, 1000, 3000, 250), (Range{1000, 3250}));
    // The range is only 40 ms long, so the latest allowed start would be -50. The zero limit wins
    // and the result stays shorter than the minimum.
    EXPECT_EQ(MomentTrimMath::extend(MomentTimeEdge::start, 10, 50, 0), (Range{0, 50}));
    EXPECT_EQ(MomentTrimMath::extend(MomentTimeEdge::end, 0, INT64_MAX, INT64_MAX), (Range{0, INT64_MAX}));
}

TEST(MomentTrimMath, ClampedEndFlagsAnEndBeforeTheStart) {
    EXPECT_EQ(MomentTrimMath::clampedEnd(1000, 3000), (std::pair<int64_t, bool>{3000, false}));
    EXPECT_EQ(MomentTrimMath::clampedEnd(1000, 1000), (std::pair<int64_t, bool>{1000, false}));
    // The flag is set only when the end was really moved; an end equal to the start passes
    // unflagged.
    EXPECT_EQ(MomentTrimMath::clampedEnd(1000, 400), (std::pair<int64_t, bool>{1000, true}));
}

TEST(MomentForClip, PrefersExactThenRunningThenNearestContainingOrContained) {
    using C = MomentForClip::Candidate;
    const C exact{"exact", 10000, 20000}, running{"running", 10000, std::nullopt},
        containing{"containing", 9000, 21000}, inside{"inside", 10500, 19000}, partial{"partial", 12000, 80000},
        outside{"outside", 40000, 50000};
    struct Case {
        std::vector<C> candidates;
        std::optional<std::string> id;
    } cases[] = {
        {{outside, containing, running, exact}, "exact"},
        {{containing, inside, running}, "running"},
        {{containing, inside, partial, outside}, "inside"},
        {{partial, outside}, std::nullopt},
        {{C{"first", 9000, 21000}, C{"second", 8000, 22000}, C{"tie", 9500, 21500}}, "first"},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(MomentForClip::bestMatch(10000, 20000, c.candidates), c.id);
    EXPECT_EQ(MomentForClip::bestMatch(0, 100000, {C{"far inside", 30000, 40000}}), std::nullopt);
    EXPECT_EQ(MomentForClip::bestMatch(0, 100000, {C{"slack", 30000, 70000}}), "slack"); // exactly 60000 slack
    // The 60000 limit holds only for candidates inside the clip. One that contains the clip
    // matches at any distance tried here.
    EXPECT_EQ(MomentForClip::bestMatch(0, 10000, {C{"huge", -100000000, 900000000}}), "huge");
}
