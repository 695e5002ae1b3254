/*
 * Checks reordering of lists by id and a bounded undo history. A stored order may be older than
 * the items it applies to, so the ordering functions have to cope with ids that are new, unknown
 * or repeated. The timeline variant also works with hidden rows, which hold their places while
 * visible ones move around them. The undo stack keeps past values, a current value and redo
 * values, and joins consecutive changes under one key into a single step.
 */
#include "records/ListReorder.h"
#include "records/TimelineRowOrder.h"
#include "records/UndoStack.h"

#include <gtest/gtest.h>

using namespace vantorel;
using Ids = std::vector<std::string>;

TEST(ListReorder, MoveDropsTheDraggedIdOnTheTargetsPlace) {
    struct Case {
        const char* dragged;
        const char* target;
        Ids order, all, expected;
    } cases[] = {
        {"A", "C", {"A", "B", "C", "D"}, {"A", "B", "C", "D"}, {"B", "C", "A", "D"}},
        {"D", "B", {"A", "B", "C", "D"}, {"A", "B", "C", "D"}, {"A", "D", "B", "C"}},
        {"Z", "X", {}, {"X", "Y", "Z"}, {"Z", "X", "Y"}},
        {"N", "A", {"A", "B"}, {"A", "B", "N"}, {"N", "A", "B"}}, // a row added since is found
        {"Q", "A", {"A", "B"}, {"A", "B"}, {"A", "B"}},           // unknown ids leave the order
        {"Q", "A", {}, {"A"}, {}},
        {"A", "A", {"B", "A"}, {"A", "B"}, {"B", "A"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ListReorder::move(std::string(c.dragged), std::string(c.target), c.order, c.all), c.expected)
            << c.dragged << " onto " << c.target;
}

TEST(ListReorder, ApplyLaysItemsOutInTheStoredOrderThenTheRest) {
    const auto self = [](const std::string& s) { return s; };
    EXPECT_EQ(ListReorder::apply(Ids{"B", "X", "A", "Y"}, Ids{"A", "B"}, self), (Ids{"A", "B", "X", "Y"}));
    EXPECT_EQ(ListReorder::apply(Ids{"Y", "X"}, Ids{"Q"}, self), (Ids{"Y", "X"}));
    // Items missing from the stored order normally keep their input order. A comparator sorts just
    // those.
    EXPECT_EQ(ListReorder::apply(Ids{"Y", "X"}, Ids{"Q"}, self, std::function<bool(const std::string&, const std::string&)>(std::less<>())),
              (Ids{"X", "Y"}));
    // The repeated A in the stored order does not produce the item twice; its first position
    // counts.
    EXPECT_EQ(ListReorder::apply(Ids{"B", "A"}, Ids{"A", "B", "A"}, self), (Ids{"A", "B"}));
    EXPECT_EQ(ListReorder::apply(Ids{"B", "A"}, Ids{}, self), (Ids{"B", "A"}));

    struct Row {
        std::string id;
        int n;
    };
    const auto rows = ListReorder::apply(std::vector<Row>{{"b", 1}, {"a", 2}, {"b", 3}}, Ids{"b", "a"},
                                         [](const Row& r) { return r.id; });
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].n, 1); // same id: input order kept
    EXPECT_EQ(rows[1].n, 3);
    EXPECT_EQ(rows[2].n, 2);
}

TEST(TimelineRowOrder, HiddenRowsKeepTheirSlots) {
    // Only missing ids are appended, each once. Repeats already in the first list are left alone.
    EXPECT_EQ(TimelineRowOrder::extend({"A", "A", "B"}, {"C", "B", "C"}), (Ids{"A", "A", "B", "C"}));
    // The visible ids C and A are dealt out, in that order, to the slots A and C had in the full
    // order. B and D do not move.
    EXPECT_EQ(TimelineRowOrder::merge({"C", "A"}, {"A", "B", "C", "D"}), (Ids{"C", "B", "A", "D"}));
    // The visible rows become C, A, B and fill slots 0, 2 and 3, so H stays in slot 1.
    EXPECT_EQ(TimelineRowOrder::move("C", 0, {"A", "B", "C"}, {"A", "H", "B", "C"}), (Ids{"C", "H", "A", "B"}));
    // An index past the end means the last place, and the negative one below means the first.
    EXPECT_EQ(TimelineRowOrder::move("A", 99, {"A", "B", "C"}, {"A", "H", "B", "C"}), (Ids{"B", "H", "C", "A"}));
    EXPECT_EQ(TimelineRowOrder::move("C", -5, {"A", "B", "C"}, {}), (Ids{"C", "A", "B"}));
    // A row that is not visible cannot be moved, so the stored order is returned rather than one
    // merged with the visible rows.
    EXPECT_EQ(TimelineRowOrder::move("Z", 0, {"A", "B"}, {"B", "A"}), (Ids{"B", "A"}));
}

TEST(TimelineRowOrder, InsertPlacesANewRowBeforeItsGroup) {
    EXPECT_EQ(TimelineRowOrder::insert("N", {"B", "C"}, {"A", "B", "C"}, {"A", "B", "C"}), (Ids{"A", "N", "B", "C"}));
    EXPECT_EQ(TimelineRowOrder::insert("N", {"B", "C"}, {"A", "N", "B", "C"}, {"A", "N", "B", "C"}),
              (Ids{"A", "N", "B", "C"}));
    // No row of the group is present, so the new row goes to the end.
    EXPECT_EQ(TimelineRowOrder::insert("N", {"Q"}, {"A"}, {"A", "N"}), (Ids{"A", "N"}));
    EXPECT_EQ(TimelineRowOrder::insert("N", {"C"}, {"A", "C"}, {"N", "A", "C", "N"}), (Ids{"A", "N", "C"}));
}

TEST(UndoStack, KeepsAtMostTheLimitOfSteps) {
    UndoStack<int> stack(0, 2);
    for (const int v : {1, 2, 3}) stack.record(v);
    // With a limit of 2 the initial 0 is the oldest past value, and it is dropped when 3 is
    // recorded. Undo therefore stops at 1.
    EXPECT_EQ(stack.past, (std::vector<int>{1, 2}));
    EXPECT_EQ(stack.current, 3);
    EXPECT_EQ(stack.undo(), 2);
    EXPECT_EQ(stack.undo(), 1);
    EXPECT_EQ(stack.undo(), std::nullopt);
    EXPECT_EQ(stack.redo(), 2);
    EXPECT_EQ(stack.redo(), 3);
    EXPECT_EQ(stack.redo(), std::nullopt);
    // The limit is raised to at least 1, so one step can be undone.
    EXPECT_EQ(UndoStack<int>(0, -4).limit, 1);
}

TEST(UndoStack, ARunOfChangesIsOneStep) {
    UndoStack<int> stack(0, 10);
    stack.record(1);
    stack.record(5, "drag");
    stack.record(6, "drag");
    stack.record(7, "drag");
    // Only the first drag change pushed a value, the 1 before it. The later ones replaced the
    // current value, so one undo skips 6 and 5.
    EXPECT_EQ(stack.undo(), 1);
    EXPECT_EQ(stack.undo(), 0);

    UndoStack<int> back(4, 10);
    back.record(5, "drag");
    // Back at 4 the step would undo to the same value, so it is removed and the run is closed.
    back.record(4, "drag"); // the run came back where it began
    EXPECT_FALSE(back.canUndo());
    EXPECT_EQ(back.run, std::nullopt);

    UndoStack<int> other(0, 10);
    other.record(1, "drag");
    other.record(2, "resize");
    // A different key ends the run, so the 1 left by the drag becomes a step of its own.
    EXPECT_EQ(other.past, (std::vector<int>{0, 1}));
}

TEST(UndoStack, ReplacingTheCurrentValueKeepsPastButDropsRedoAndTheRun) {
    UndoStack<int> undone(0, 10);
    undone.record(1);
    undone.record(2);
    undone.undo(); // past 0, current 1, future 2
    undone.replaceCurrent(20);
    EXPECT_EQ(undone.current, 20);
    EXPECT_EQ(undone.past, (std::vector<int>{0}));
    EXPECT_FALSE(undone.canRedo());
    EXPECT_EQ(undone.undo(), 0);

    UndoStack<int> dragging(0, 10);
    dragging.record(1);
    dragging.record(5, "drag");
    dragging.replaceCurrent(20);
    EXPECT_EQ(dragging.run, std::nullopt);
    // With the run closed the next change of the same key is a step of its own.
    dragging.record(21, "drag");
    EXPECT_EQ(dragging.past, (std::vector<int>{0, 1, 20}));

    UndoStack<int> fresh(7, 10);
    fresh.replaceCurrent(8);
    EXPECT_FALSE(fresh.canUndo());
    EXPECT_EQ(fresh.current, 8);
}

TEST(UndoStack, RecordingTheCurrentValueKeepsRedo) {
    UndoStack<int> stack(0, 10);
    stack.record(1);
    stack.undo();
    // Recording the value that is already current is no change and must not cost the user the redo
    // steps. The 9 below is a real change and clears them.
    stack.record(0);
    EXPECT_TRUE(stack.canRedo());
    stack.record(9);
    EXPECT_FALSE(stack.canRedo());

    stack.reset(3);
    EXPECT_FALSE(stack.canUndo());
    EXPECT_FALSE(stack.canRedo());
}
