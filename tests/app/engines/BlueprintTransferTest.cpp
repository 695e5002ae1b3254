/*
 * Checks the conversion of a blueprint into a canvas and back. Blueprint positions are button
 * centres and canvas positions are top-left corners, so half the size is taken off one way and
 * added the other. `canvas` turns moments and then layers into buttons, finds a place for those
 * without one, and builds categories and links; `blueprint` rebuilds the moments from that result,
 * so several tests go both ways.
 */
#include <gmock/gmock.h>

#include "engines/blueprints/BlueprintTransfer.h"
#include "records/BlueprintGrid.h"

namespace vantorel {
namespace {

using ::testing::ElementsAre;

// Leaves position and size unset, so a test opts in to them. The id doubles as the name, which the
// category fallback further down relies on.
MomentButton transferMoment(std::string id, std::string category = "Offense") {
    MomentButton b;
    b.id = id;
    b.name = id;
    b.category = std::move(category);
    b.color = "2979ff";
    b.durationType = MomentDurationType::eventBased;
    return b;
}

TEST(BlueprintTransfer, UnplacedButtonsFillTheGridAroundPlacedOnes) {
    Blueprint bp;
    bp.name = "Canvas";
    auto placed = transferMoment("placed");
    placed.x = 100;
    placed.y = 100;
    bp.moments = {transferMoment("a"), transferMoment("b")};
    auto canvas = BlueprintTransfer::canvas(bp, "bp");
    // The first free place is 20, 20; the second button follows after a width of 100 and a gap of
    // 20, at x 140.
    EXPECT_EQ(canvas.buttons[0].frame(), (CanvasRect{20, 20, 100, 44}));
    EXPECT_EQ(canvas.buttons[1].frame(), (CanvasRect{140, 20, 100, 44}));

    bp.moments = {placed};
    canvas = BlueprintTransfer::canvas(bp, "bp");
    // Centre 100, 100 with the default size of 100 by 44 gives the corner 100 - 50 = 50 and 100 -
    // 22 = 78. A placed button is not moved onto the grid.
    EXPECT_EQ(canvas.buttons[0].x, 50);
    EXPECT_EQ(canvas.buttons[0].y, 78);
    EXPECT_EQ(canvas.name, "Canvas");
    EXPECT_EQ(canvas.buttons[0].blueprintId, "bp");
}

// Placed buttons of mixed sizes and far off, then more unplaced ones than the grid holds: every
// unplaced button lands where the grid's own first-free search, run in order, puts it.
TEST(BlueprintTransfer, UnplacedButtonsLandWhereTheGridsSearchPutsThem) {
    Blueprint bp;
    std::vector<CanvasRect> occupied;
    for (int i = 0; i < 300; ++i) {
        auto b = transferMoment("p" + std::to_string(i));
        b.width = i % 3 == 0 ? 230.0 : 100.0;
        b.height = i % 5 == 0 ? 120.0 : 44.0;
        // Every seventh button lies extremely far to the right; the others stand in rows of 40
        // with centres 37 apart, so their frames overlap.
        b.x = i % 7 == 0 ? 1e12 : 60.0 + 37.0 * (i % 40);
        b.y = 40.0 + 53.0 * (i / 40) + (i % 2 ? 5000 : 0);
        bp.moments.push_back(b);
        occupied.push_back(BlueprintGrid::gridFrame(CanvasRect{*b.x - *b.width / 2, *b.y - *b.height / 2, *b.width, *b.height}));
    }
    for (int i = 0; i < 200; ++i) {
        auto b = transferMoment("u" + std::to_string(i));
        // Mixed widths make the order count: a narrow button may fit a gap that a wide one before
        // it had to pass over.
        if (i % 4 == 1) b.width = 230.0;
        bp.moments.push_back(b);
    }
    const auto canvas = BlueprintTransfer::canvas(bp, "bp");
    ASSERT_EQ(canvas.buttons.size(), 500u);
    for (size_t i = 300; i < 500; ++i) {
        const CanvasSize size{canvas.buttons[i].width, canvas.buttons[i].height};
        // `occupied` starts with the 300 placed frames and grows by one expected frame a turn, so
        // a button is checked against those before it and not those after it.
        const auto expected = BlueprintGrid::firstFreeOrigin(BlueprintGrid::defaultColumns, occupied, size);
        EXPECT_EQ((CanvasPoint{canvas.buttons[i].x, canvas.buttons[i].y}), expected) << i;
        occupied.push_back(BlueprintGrid::gridFrame(CanvasRect{expected.x, expected.y, size.width, size.height}));
    }
}

TEST(BlueprintTransfer, CategoriesAreSharedByNameAndNumberedInOrder) {
    Blueprint bp;
    LayerButton l;
    l.id = "l";
    l.layerType = "Made";
    l.category = "Offense";
    l.color = "ffffff";
    bp.moments = {transferMoment("a"), transferMoment("b", "Defense")};
    bp.layers = {l};
    const auto canvas = BlueprintTransfer::canvas(bp, "bp");
    // The layer's Offense joins that of the first moment, so three buttons need two categories,
    // and Defense, met second, gets order 1.
    ASSERT_EQ(canvas.categories.size(), 2u);
    EXPECT_EQ(canvas.categories[1].displayOrder, 1);
    EXPECT_EQ(canvas.buttons[2].categoryId, canvas.categories[0].id);
    EXPECT_EQ(canvas.buttons[2].buttonType, CanvasButtonType::layer);
    EXPECT_EQ(canvas.buttons[2].zIndex, 3);
}

TEST(BlueprintTransfer, LinksKeepOnlyIdsOfThisBlueprintAndExclusionsOnce) {
    Blueprint bp;
    auto a = transferMoment("a");
    auto b = transferMoment("b");
    a.mutualExclusiveWith = std::vector<std::string>{"b"};
    b.mutualExclusiveWith = std::vector<std::string>{"a"};
    a.activationLinks = std::vector<std::string>{"a", "missing", "b"};
    bp.moments = {a, b};
    const auto canvas = BlueprintTransfer::canvas(bp, "bp");
    // Of a's three activation ids, its own and the unknown one are dropped. The exclusion, named
    // by both sides, becomes one link.
    ASSERT_EQ(canvas.links.size(), 2u);
    EXPECT_EQ(canvas.links[0].kind, CanvasLinkKind::activation);
    EXPECT_EQ(canvas.links[1].kind, CanvasLinkKind::mutualExclusive);

    const auto back = BlueprintTransfer::blueprint(canvas);
    EXPECT_THAT(*back.moments[0].activationLinks, ElementsAre("b"));
    // The one shared link still gives b its exclusion back, while a button that activates nothing
    // gets an absent list and not an empty one.
    EXPECT_THAT(*back.moments[1].mutualExclusiveWith, ElementsAre("a"));
    EXPECT_FALSE(back.moments[1].activationLinks);
}

TEST(BlueprintTransfer, DurationsAndLeadLagConvertBothWays) {
    Blueprint bp;
    auto a = transferMoment("a");
    a.durationType = MomentDurationType::autoDuration;
    a.leadTimeSeconds = 0;
    a.lagTimeSeconds = 45;
    auto b = transferMoment("b");
    b.durationType = MomentDurationType::autoDuration;
    b.autoDurationSeconds = 7;
    bp.moments = {a, b, transferMoment("c")};
    auto canvas = BlueprintTransfer::canvas(bp, "bp");
    EXPECT_EQ(canvas.buttons[0].behaviorType, ButtonBehaviorType::instant);
    // No duration was given, so 5 seconds stand in. A lead of 0 counts as no lead, and the lag of
    // 45 is cut to 30.
    EXPECT_EQ(canvas.buttons[0].instantDuration, 5);
    EXPECT_FALSE(canvas.buttons[0].leadSeconds);
    EXPECT_EQ(canvas.buttons[0].lagSeconds, 30);
    EXPECT_EQ(canvas.buttons[1].instantDuration, 7);
    EXPECT_EQ(canvas.buttons[2].behaviorType, ButtonBehaviorType::toggle);
    EXPECT_FALSE(canvas.buttons[2].instantDuration);

    canvas.buttons[0].instantDuration = 2.5;
    canvas.buttons[0].leadSeconds = 0;
    canvas.buttons[1].buttonType = CanvasButtonType::inactive;
    canvas.buttons[2].categoryId = "unknown";
    const auto back = BlueprintTransfer::blueprint(canvas);
    // The inactive button is left out, so three buttons give two moments and index 1 is now c, not
    // b.
    ASSERT_EQ(back.moments.size(), 2u);
    EXPECT_EQ(back.moments[0].autoDurationSeconds, 3);
    EXPECT_FALSE(back.moments[0].leadTimeSeconds);
    // The corner 20, 20 plus half of 100 by 44 is the centre 70, 42: the place found on the grid
    // comes back as a real position.
    EXPECT_EQ(back.moments[0].x, 70);
    EXPECT_EQ(back.moments[0].y, 42);
    EXPECT_EQ(back.moments[1].category, "c"); // no such category: its own name
    EXPECT_FALSE(back.isDefault);
    EXPECT_FALSE(back.modifiedAt);
}

} // namespace
} // namespace vantorel
