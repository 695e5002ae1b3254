// Dragging rows: where they land, how the others part, and what the delegates write.
#include <gmock/gmock.h>

#include <QSignalSpy>

#include "PlaybookWindowFixture.h"
#include "screens/playbook/PlaybookDropHole.h"
#include "screens/playbook/PlaybookReorderDelegates.h"

using namespace vantorel;
using namespace vantorel::test;
using ReorderKind = PlaybookItemID::Kind;

namespace {

// Checks the arithmetic of a row drag on plain integers first, then through the drop delegates
// against the fixture's manager. A pointer's y becomes an index among the rows that stay put, that
// index becomes a hole plus an offset for each staying row, and a drop turns it into a new order.
// The delegate tests share one drag state through bindings, so a drag has to be started before the
// delegate accepts anything. The sample rows are 40 high and 44 apart, which leaves the spacing of
// 4 that is passed along with them.
std::map<int, QRectF> threeRows() { return {{1, {0, 0, 300, 40}}, {2, {0, 44, 300, 40}}, {3, {0, 88, 300, 40}}}; }

// With row 1 lifted, the middles of rows 2 and 3 lie at 64 and 108. A pointer at 70 falls between
// them and gives index 1: row 2 slides up by 44 into the freed place and the hole opens at 44,
// right below it. At 500 both rows slide up and the hole stands at 88; at -10 nothing moves, as
// the row would land where it came from.
TEST(PlaybookDropInsertion, TheFirstRowDraggedOpensItsHoleWhereItWillLand) {
    const std::vector<int> rows{1, 2, 3};
    struct Case {
        double pointerY;
        size_t index;
        double offsetOf2, offsetOf3, holeY;
    };
    for (const Case& c : {Case{70, 1, -44, 0, 44}, Case{500, 2, -44, -44, 88}, Case{-10, 0, 0, 0, 0}}) {
        SCOPED_TRACE(c.pointerY);
        const auto at = PlaybookDropInsertion::insertion(rows, {1}, threeRows(), c.pointerY);
        ASSERT_TRUE(at);
        EXPECT_EQ(at->index, c.index);
        const auto parted = PlaybookDropInsertion::parted(rows, {1}, threeRows(), at->index, 4);
        ASSERT_TRUE(parted);
        EXPECT_EQ(parted->holeHeight, 40);
        EXPECT_EQ(parted->offsets.at(2), c.offsetOf2);
        EXPECT_EQ(parted->offsets.at(3), c.offsetOf3);
        EXPECT_EQ(parted->holeY, c.holeY);
    }
    // The line is given in the unparted layout, where 88 is the top of row 3. The hole for the
    // same pointer stands at 44, because row 2 has moved up by then.
    EXPECT_EQ(PlaybookDropInsertion::insertion(rows, {1}, threeRows(), 70)->lineY, 88);
    // With every row moving, none stays behind to land beside, so there is no index. Row 9 has no
    // frame, so there is no height for its hole.
    EXPECT_FALSE(PlaybookDropInsertion::insertion(rows, {1, 2, 3}, threeRows(), 70));
    EXPECT_FALSE(PlaybookDropInsertion::parted(rows, {9}, threeRows(), 0, 4));
}

// The index counts only the rows that stay. Lifting 2 and 4 leaves 1, 3, 5, and index 0 puts the
// block before 1; an index past the end, such as 99, means the end. The block keeps list order
// whatever order the moving rows are named in.
TEST(PlaybookDropInsertion, MovingRowsTravelAsOneBlockInTheirOrder) {
    const std::vector<int> rows{1, 2, 3, 4, 5};
    EXPECT_EQ(PlaybookDropInsertion::reordered(rows, {4, 2}, 0), (std::vector<int>{2, 4, 1, 3, 5}));
    EXPECT_EQ(PlaybookDropInsertion::reordered(rows, {1, 5}, 99), (std::vector<int>{2, 3, 4, 1, 5}));
    const auto parted = PlaybookDropInsertion::parted(rows, {2, 4}, {{1, {0, 0, 1, 40}}, {2, {0, 44, 1, 40}},
                                                                     {3, {0, 88, 1, 40}}, {4, {0, 132, 1, 40}},
                                                                     {5, {0, 176, 1, 40}}}, 1, 4);
    // Two rows of 40 with their spacing of 4 need 84. The hole follows row 1 at 44, so row 3 must
    // start at 44 + 84 + 4 = 132, which is 44 below its own 88.
    EXPECT_EQ(parted->holeHeight, 84);
    EXPECT_EQ(parted->holeY, 44);
    EXPECT_EQ(parted->offsets.at(3), 44);
}

// A drag's partition answers every pointer move as the free functions do, wherever the hole
// travels and back: rows of uneven heights, one without a frame, blocks of moving rows.
TEST(PlaybookDropInsertion, ADragsPartitionAnswersAsTheFreeFunctionsWhereverTheHoleTravels) {
    const std::vector<int> rows{1, 2, 3, 4, 5, 6, 7};
    const std::map<int, QRectF> frames{{1, {0, 0, 1, 40}},   {2, {0, 44, 1, 60}},  {3, {0, 108, 1, 40}},
                                       {4, {0, 152, 1, 20}}, {6, {0, 176, 1, 40}}, {7, {0, 220, 1, 40}}};
    for (const std::set<int>& moving : {std::set<int>{1}, std::set<int>{7}, std::set<int>{2, 6}, std::set<int>{5}}) {
        // One partition serves the whole series of pointer positions, so whatever it keeps between
        // calls must not colour the next answer. The positions go down, jump back up and repeat
        // 165 to exercise that, and moving row 5 alone covers a dragged row that has no frame.
        PlaybookDropInsertion::Partition<int> partition(rows, moving, frames, 4);
        for (const double y : {-5.0, 30.0, 90.0, 300.0, 130.0, 10.0, 165.0, 165.0, 240.0, 0.0}) {
            SCOPED_TRACE(testing::Message() << "moving " << *moving.begin() << " at " << y);
            const auto expected = PlaybookDropInsertion::insertion(rows, moving, frames, y);
            const auto at = partition.insertion(y);
            ASSERT_EQ(at, expected);
            EXPECT_EQ(partition.parted(at->index), PlaybookDropInsertion::parted(rows, moving, frames, at->index, 4));
        }
    }
}

// Holds the drag state that the delegates reach through bindings and a pointer, so a test can look
// at it after each call, along with each order that was committed.
struct PlaybookReorderTest : PlaybookWindowFixture {
    std::optional<PlaybookItemID> dragging;
    std::optional<PlaybookManager::ItemArrangement> before;
    PlaybookDropIndicator indicator;
    std::vector<std::vector<PlaybookItemID>> committed;

    PlaybookItemListDropDelegate delegate() {
        PlaybookItemListDropDelegate list;
        list.draggingID = Binding<std::optional<PlaybookItemID>>::of(dragging);
        list.arrangementBeforeDrag = Binding<std::optional<PlaybookManager::ItemArrangement>>::of(before);
        list.indicator = &indicator;
        list.manager = manager.get();
        // Frames exist for clip rows 0 to 2 only; any other row counts as gone from the list.
        for (int i = 0; i < 3; ++i) list.rowFrames[{ReorderKind::clip, i}] = QRectF(0, 44.0 * i, 300, 40);
        list.onCommitted = [this](const auto& order, const auto&) { committed.push_back(order); };
        return list;
    }
    // Needs an open playlist, because it records the arrangement from before the drag beside the
    // dragged row.
    void startDrag(PlaybookItemID row) {
        dragging = row;
        before = manager->items().currentItemArrangement();
    }
};

TEST_F(PlaybookReorderTest, ADropAppliesTheOrderOnceAndHandsItToTheWindow) {
    open(addPlaylist("Drills", 3));
    auto list = delegate();
    startDrag({ReorderKind::clip, 0});
    ASSERT_TRUE(list.validateDrop());
    QSignalSpy moves(&indicator, &PlaybookDropIndicator::changed);
    list.dropUpdated(70);
    list.dropUpdated(71); // the same parting: no new motion
    EXPECT_EQ(moves.count(), 1);
    EXPECT_EQ(indicator.offset({ReorderKind::clip, 1}), -44);
    EXPECT_EQ(manager->currentClips->front().id, "c0"); // nothing moves before the drop

    // At 70 clip 0 lands between clips 1 and 2. The drop must also clear the parting, the dragged
    // row and the recorded arrangement, or the next drag would start from stale state.
    EXPECT_TRUE(list.performDrop(70));
    const std::vector<PlaybookItemID> expected{{ReorderKind::clip, 1}, {ReorderKind::clip, 0}, {ReorderKind::clip, 2}};
    ASSERT_EQ(committed.size(), 1u);
    EXPECT_EQ(committed[0], expected);
    EXPECT_FALSE(indicator.parted());
    EXPECT_FALSE(dragging);
    EXPECT_FALSE(before);
    const auto arrangement = manager->items().currentItemArrangement();
    // The order read back from the manager names rows by the same indexes as the committed one, so
    // the two can be compared directly.
    EXPECT_EQ(PlaybookItems::itemOrderRows(arrangement.clipOrders, arrangement.customOrders), expected);
}

TEST_F(PlaybookReorderTest, ADragThatLeavesTheListEndsThere) {
    open(addPlaylist("Drills", 3));
    auto list = delegate();
    startDrag({ReorderKind::clip, 2});
    list.dropUpdated(10);
    // Leaving ends the drag instead of suspending it: the drop at the same position is refused
    // afterwards, until a new drag starts.
    list.dropExited();
    EXPECT_FALSE(indicator.parted());
    EXPECT_FALSE(list.validateDrop());
    EXPECT_FALSE(list.performDrop(10));
    EXPECT_TRUE(committed.empty());

    startDrag({ReorderKind::clip, 7}); // its row went away meanwhile
    EXPECT_FALSE(list.performDrop(10));
    EXPECT_FALSE(dragging);
    EXPECT_TRUE(committed.empty());
}

TEST_F(PlaybookReorderTest, ASelectedRowCarriesTheWholeSelection) {
    open(addPlaylist("Drills", 3));
    auto list = delegate();
    list.selection = {{ReorderKind::clip, 0}, {ReorderKind::clip, 1}};
    startDrag({ReorderKind::clip, 1});
    // No pointer update comes first, so the drop works out its landing from its own position. 500
    // lies below clip 2, and clips 0 and 1 follow it as a block in list order although clip 1 was
    // the one grabbed.
    EXPECT_TRUE(list.performDrop(500));
    EXPECT_EQ(committed.at(0), (std::vector<PlaybookItemID>{{ReorderKind::clip, 2}, {ReorderKind::clip, 0}, {ReorderKind::clip, 1}}));
}

TEST_F(PlaybookReorderTest, SidebarRowsMoveADraggedPlaylistLiveAndPassForeignText) {
    addPlaylist("A", 1);
    addPlaylist("B", 1);
    addPlaylist("C", 1);
    std::vector<PlaybookPlaylistEntry> rows = manager->playlists.get();
    std::optional<std::string> dragged = rows[0].id;
    bool targeted = false;
    QStringList foreign;
    PlaylistRowDropDelegate row;
    row.playlists = Binding<std::vector<PlaybookPlaylistEntry>>::of(rows);
    row.draggingId = Binding<std::optional<std::string>>::of(dragged);
    row.isTargeted = Binding<bool>::of(targeted);
    row.manager = manager.get();
    // Receives the texts of a drop while no playlist is being dragged; its result says whether
    // they were taken.
    row.onForeignDrop = [&](const QStringList& texts) {
        foreign = texts;
        return true;
    };
    row.targetIndex = 0;
    EXPECT_FALSE(row.moveDraggedEntry()); // over its own row
    row.targetIndex = 2;
    // Entering a row already moves the playlist, in the bound rows and in the manager alike, so
    // the drop that follows has only the drag left to end.
    row.dropEntered();
    EXPECT_EQ(rows[2].name, "A");
    EXPECT_EQ(manager->playlists->back().name, "A");
    EXPECT_EQ(row.dropUpdated(), PlaylistRowDropDelegate::Operation::move);
    EXPECT_TRUE(row.performDrop({}));
    EXPECT_FALSE(dragged);

    // With no dragged playlist left, the same calls treat the drag as foreign: the row is only
    // marked as a target, and the mark must go on leaving as well as on dropping.
    row.dropEntered();
    EXPECT_TRUE(targeted);
    row.dropExited();
    EXPECT_FALSE(targeted);
    row.dropEntered();
    EXPECT_TRUE(row.performDrop({"payload"}));
    EXPECT_FALSE(targeted);
    EXPECT_EQ(foreign, QStringList{"payload"});
}

TEST_F(PlaybookReorderTest, TheHoleStandsWhereTheIndicatorSays) {
    QWidget list;
    list.resize(320, 200);
    PlaybookDropHole hole(indicator, Qt::blue, &list);
    list.show();
    // Showing a parent also shows its children unless they were hidden explicitly, so the hole has
    // to have hidden itself.
    EXPECT_TRUE(hole.isHidden());
    indicator.set(PlaybookDropIndicator::Parted{{}, 44, 40}, PlaybookDropMotion::none);
    // The hole takes y and height from the parting and keeps 10 free on either side: 320 - 2 * 10
    // = 300. With no motion asked for, the geometry is final at once.
    EXPECT_EQ(hole.geometry(), QRect(10, 44, 300, 40));
    // Mouse events must pass through to what lies beneath, or the hole would get in the way of the
    // list.
    EXPECT_TRUE(hole.testAttribute(Qt::WA_TransparentForMouseEvents));
    indicator.set(std::nullopt, PlaybookDropMotion::easeInOut);
    EXPECT_TRUE(hole.isHidden());
}

} // namespace
