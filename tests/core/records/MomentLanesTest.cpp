/*
 * Pins how overlapping moments are spread over lanes and how moments of one name are numbered.
 * Both calculations take a plain list and return results keyed by id, so input order matters only
 * where a test says so. The lane cases give start and end in milliseconds, with a missing end
 * meaning the moment is still running.
 */
#include "records/MomentLanes.h"

#include <gtest/gtest.h>

using namespace vantorel;
using Entry = MomentLanes::Entry;

TEST(MomentLanes, OverlappingMomentsTakeTheFirstFreeLane) {
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        std::unordered_map<std::string, int> lanes;
        int laneCount;
    } cases[] = {
        {"touching ends share a lane",
         {{"A", 0, 1000}, {"B", 500, 1500}, {"C", 1000, 2000}},
         {{"A", 0}, {"B", 1}, {"C", 0}},
         2},
        {"running moments occupy 1 ms", {{"A", 0, std::nullopt}, {"B", 1, std::nullopt}}, {{"A", 0}, {"B", 0}}, 1},
        {"running moments at one start stack", {{"A", 0, std::nullopt}, {"B", 0, std::nullopt}}, {{"A", 0}, {"B", 1}}, 2},
        {"an inverted moment occupies 1 ms", {{"A", 500, 400}, {"B", 501, 600}}, {{"A", 0}, {"B", 0}}, 1},
        {"input order is not time order",
         {{"late", 5000, 6000}, {"early", 0, 10000}, {"middle", 2000, 3000}},
         {{"early", 0}, {"middle", 1}, {"late", 1}},
         2},
        {"an earlier lane frees up again",
         {{"A", 0, 100}, {"B", 0, 1000}, {"C", 0, 50}, {"D", 60, 70}},
         {{"A", 0}, {"B", 1}, {"C", 2}, {"D", 2}},
         3},
        {"extreme times", {{"A", INT64_MAX, std::nullopt}, {"B", INT64_MIN, INT64_MAX}}, {{"B", 0}, {"A", 0}}, 1},
    };
    for (const auto& c : cases) {
        const auto assignment = MomentLanes::assign(c.entries);
        EXPECT_EQ(assignment.lanes, c.lanes) << c.name;
        EXPECT_EQ(assignment.laneCount, c.laneCount) << c.name;
    }
    EXPECT_EQ(MomentLanes::assign({}), MomentLanes::Assignment::empty());
}

TEST(MomentLanes, ARepeatedIdKeepsItsLaterPlacement) {
    // The two entries overlap, so they open lanes 0 and 1. The map holds one value per id and
    // keeps the second, yet the count still covers both lanes.
    const auto assignment = MomentLanes::assign({{"A", 0, 1000}, {"A", 500, 800}});
    EXPECT_EQ(assignment.lanes.at("A"), 1);
    EXPECT_EQ(assignment.laneCount, 2);
}

TEST(MomentLanes, HeavyOverlapOpensOneLanePerMoment) {
    std::vector<Entry> entries;
    for (int i = 0; i < 2000; ++i) entries.push_back({std::to_string(i), i, 1'000'000});
    const auto assignment = MomentLanes::assign(entries);
    EXPECT_EQ(assignment.laneCount, 2000);
    EXPECT_EQ(assignment.lanes.at("1999"), 1999);
}

TEST(MomentNumbering, NumbersRunPerGroupInTimeOrder) {
    // Groups compare names exactly, so "steal" starts its own count at 1. Within "Steal", b and d
    // tie at 100 and take 1 and 2 before a at 300.
    const auto numbers = MomentNumbering::numbers({{"a", "Steal", 300},
                                                   {"b", "Steal", 100},
                                                   {"c", "steal", 50},
                                                   {"d", "Steal", 100},
                                                   {"e", "Rebound", 0}});
    EXPECT_EQ(numbers, (std::unordered_map<std::string, int>{{"b", 1}, {"d", 2}, {"a", 3}, {"c", 1}, {"e", 1}}));
    EXPECT_TRUE(MomentNumbering::numbers({}).empty());
}

TEST(MomentNumbering, LabelIsNameSpaceNumber) {
    EXPECT_EQ(MomentNumbering::label("Made Basket", 12), "Made Basket 12");
    EXPECT_EQ(MomentNumbering::label("Made Basket", 0), "Made Basket 0");
    EXPECT_EQ(MomentNumbering::label("Rebound", -3), "Rebound -3");
}
