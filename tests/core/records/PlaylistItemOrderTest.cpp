/*
 * Checks the pure functions that order a playlist mixing clips and custom items, and those that
 * work out where dragged rows land. Merging turns stored orders into one list of tagged
 * references, and the positions function goes the other way, giving list indices back per kind.
 * The reorder functions work on plain id lists and return their input order when a move makes no
 * sense. Tables carry a description that is printed on failure.
 */
#include <gtest/gtest.h>

#include "records/PlaylistItemOrder.h"

using namespace vantorel;

namespace {

using Ref = PlaylistItemRef;
using Ids = std::vector<std::string>;

} // namespace

TEST(PlaylistItemOrder, MergesByOrderThenKindThenPosition) {
    // A clip without a stored order takes its index in the clip list, and a custom item brings its
    // own. In the first row A gets 0, B gets 1 and X has 1, so B and X tie and the clip goes
    // first. With a repeated id, both A entries take 0, the first index, and so come before B at
    // 1.
    struct Case {
        const char* description;
        Ids clipIds;
        std::unordered_map<std::string, int64_t> orders;
        std::vector<std::pair<std::string, int64_t>> custom;
        std::vector<Ref> expected;
    } cases[] = {
        {"clip before custom on a tie", {"A", "B"}, {}, {{"X", 1}}, {Ref::clip("A"), Ref::clip("B"), Ref::custom("X")}},
        {"stored orders", {"A", "B"}, {{"A", 5}, {"B", 0}}, {{"X", 3}}, {Ref::clip("B"), Ref::custom("X"), Ref::clip("A")}},
        {"custom ties keep input order", {}, {}, {{"Y", 2}, {"X", 2}}, {Ref::custom("Y"), Ref::custom("X")}},
        {"repeated clip id takes its first position", {"A", "B", "A"}, {}, {{"X", 1}},
         {Ref::clip("A"), Ref::clip("A"), Ref::clip("B"), Ref::custom("X")}},
        {"negative orders", {"A"}, {{"A", -3}}, {{"X", -5}}, {Ref::custom("X"), Ref::clip("A")}},
        {"same id of both kinds", {"A"}, {}, {{"A", 0}}, {Ref::clip("A"), Ref::custom("A")}},
    };
    for (const auto& c : cases) EXPECT_EQ(PlaylistItemOrder::merged(c.clipIds, c.orders, c.custom), c.expected) << c.description;
}

TEST(PlaylistItemOrder, PositionsSplitByKindWithWholeListIndices) {
    // Indices count across the whole list, not within a kind: X sits at 0, so the clips start at
    // 1. Saving them per kind this way lets a later merge rebuild the same order.
    const auto positions = PlaylistItemOrder::positions({Ref::custom("X"), Ref::clip("A"), Ref::clip("B")});
    EXPECT_EQ(positions.clips, (std::vector<std::pair<std::string, int64_t>>{{"A", 1}, {"B", 2}}));
    EXPECT_EQ(positions.custom, (std::vector<std::pair<std::string, int64_t>>{{"X", 0}}));
    // A clip and a custom item may share an id, so the kind has to take part in the hash as well.
    EXPECT_NE(PlaylistItemRefHash{}(Ref::clip("A")), PlaylistItemRefHash{}(Ref::custom("A")));
}

TEST(PlaylistReorderMath, ClipOrderAndStepBack) {
    // The fallbacks run in order: a stored order wins, then the first index of the id in the list,
    // then the list size, which puts an unknown clip after the last one.
    EXPECT_EQ(PlaylistReorderMath::clipOrder(std::nullopt, "Z", {"A", "B"}), 2);
    EXPECT_EQ(PlaylistReorderMath::clipOrder(std::nullopt, "B", {"A", "B", "B"}), 1);
    EXPECT_EQ(PlaylistReorderMath::clipOrder(7, "A", {"A"}), 7);
    EXPECT_EQ(PlaylistReorderMath::stepBack(0, 0), 0);
    EXPECT_EQ(PlaylistReorderMath::stepBack(5, 0), 4);
    // A position already at the second argument stays put. At INT64_MIN that also avoids a
    // subtraction that would overflow.
    EXPECT_EQ(PlaylistReorderMath::stepBack(INT64_MIN, INT64_MIN), INT64_MIN);
}

TEST(PlaylistReorderMath, MoveSelectionAsOneBlock) {
    const Ids list = {"a", "b", "c", "d", "e"};
    // The selection is taken out first and put back beside the target as one block. Moving b and c
    // from 1 to 3 leaves a, d, e, and since 1 is below 3 the block goes after d. When the
    // destination index is not greater than the origin it goes before the target. An empty or
    // unknown selection, an unknown target, or a target that is itself being moved leaves the list
    // unchanged.
    struct Case {
        const char* description;
        std::unordered_set<std::string> selected;
        int64_t from;
        const char* target;
        int64_t to;
        Ids expected;
    } cases[] = {
        {"down lands after the target", {"b", "c"}, 1, "d", 3, {"a", "d", "b", "c", "e"}},
        {"up lands before the target", {"d"}, 3, "b", 1, {"a", "d", "b", "c", "e"}},
        {"same index lands before", {"e"}, 2, "c", 2, {"a", "b", "e", "c", "d"}},
        {"target is moving", {"b", "c"}, 1, "c", 3, list},
        {"empty selection", {}, 1, "d", 3, list},
        {"selection outside the list", {"z"}, 1, "d", 3, list},
        {"unknown target", {"a"}, 0, "z", 3, list},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlaylistReorderMath::moveSelection(list, c.selected, c.from, c.target, c.to), c.expected)
            << c.description;
}

TEST(PlaylistReorderMath, DropTargetAndRangeSelection) {
    EXPECT_EQ(PlaylistReorderMath::dropTargetAtEnd({"a", "b", "c"}, {}), "c");
    // When the last row is itself selected there is no target, rather than a fallback to the row
    // before it.
    EXPECT_EQ(PlaylistReorderMath::dropTargetAtEnd({"a", "b", "c"}, {"c"}), std::nullopt);
    EXPECT_EQ(PlaylistReorderMath::dropTargetAtEnd({}, {}), std::nullopt);

    const Ids list = {"a", "b", "c", "d", "e"};
    using Set = std::unordered_set<std::string>;
    // The ends may come in either order and both are included, so 3 and 1 select indices 1 to 3.
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(PlaylistReorderMath::rangeSelection(list, 3, 1), (Set{"b", "c", "d"}));
    EXPECT_EQ(PlaylistReorderMath::rangeSelection(list, -2, 9), (Set(list.begin(), list.end())));
    EXPECT_TRUE(PlaylistReorderMath::rangeSelection(Ids{}, 0, 3).empty());
    // A range that partly overlaps the list is cut to it, as with -2 to 9 above, but one lying
    // wholly outside selects nothing instead of snapping to the last row.
    EXPECT_TRUE(PlaylistReorderMath::rangeSelection(list, 7, 9).empty());
}
