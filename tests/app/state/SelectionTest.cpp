/*
 * Checks how clicks and filters turn into selections: row labels on the timeline, the moments a
 * command applies to, the filter sets of TimelineStateManager, and rows of the playback table. The
 * click tests are sequences in which each click starts from the rows and anchor the previous one
 * left, so their steps cannot be reordered or removed singly. Sets of ids stand for what is
 * selected, while vectors give the order on screen from which ranges are taken.
 */
#include <gmock/gmock.h>

#include "state/PlaybackSelection.h"
#include "state/TimelineStateManager.h"
#include "StateTestSupport.h"

namespace vantorel {
namespace {

using ::testing::ElementsAre;
using Rows = std::set<std::string>;

// Builds a finished moment lasting 4000 ms. Its category matters later, because it becomes the
// title of the clip made from it.
Moment closed(std::string id, int64_t start = 0) {
    Moment m;
    m.id = std::move(id);
    m.momentCategory = "Drive";
    m.startTimestampMs = start;
    m.endTimestampMs = start + 4000;
    return m;
}

TEST(TimelineRowSelection, PlainCtrlAndShiftClicksOnRowLabels) {
    using Mode = TimelineRowSelection::Mode;
    const std::vector<std::string> shown = {"a", "b", "c", "d"};
    TimelineRowSelection selection;

    selection.choose("c", Mode::extend, shown, {"m1"}); // no anchor yet
    EXPECT_EQ(selection.rows, Rows{"c"});
    EXPECT_EQ(selection.anchor, "c");
    EXPECT_EQ(selection.momentsWhenChosen, Rows{"m1"});
    // The range runs from the anchor c back to a, in the order shown. The anchor stays at c, so a
    // further extending click would measure from the same row.
    selection.choose("a", Mode::extend, shown, {});
    EXPECT_EQ(selection.rows, (Rows{"a", "b", "c"}));
    EXPECT_EQ(selection.anchor, "c");

    // Toggling takes b out of the selection but still moves the anchor there, so the anchor need
    // not be a selected row.
    selection.choose("b", Mode::toggle, shown, {});
    EXPECT_EQ(selection.rows, (Rows{"a", "c"}));
    EXPECT_EQ(selection.anchor, "b");
    selection.choose("a", Mode::plain, shown, {});
    EXPECT_EQ(selection.rows, Rows{"a"});
    // A plain click on the only selected row clears the selection.
    selection.choose("a", Mode::plain, shown, {});
    EXPECT_TRUE(selection.rows.empty());

    // No range can be drawn to a row that is not shown, so it is selected alone and becomes the
    // anchor.
    selection.choose("hidden", Mode::extend, shown, {}); // not among the shown rows
    EXPECT_EQ(selection.rows, Rows{"hidden"});
    EXPECT_EQ(selection.anchor, "hidden");
}

TEST(TimelineRowSelection, AMomentCommandAppliesToTheMultiSelectionOnlyWhenItHoldsTheClickedMoment) {
    const std::vector<Moment> shown = {closed("a"), closed("b"), closed("c")};
    const auto chosen = [&](const Moment& clicked, const Rows& selection) {
        std::vector<std::string> out;
        for (const auto& m : chosenMoments(clicked, selection, shown)) out.push_back(m.id);
        return out;
    };
    // The clicked moment is in the selection, so the selected moments that are shown come back in
    // their shown order; the id without a moment drops out.
    EXPECT_THAT(chosen(shown[0], {"c", "a", "gone"}), ElementsAre("a", "c"));
    // The clicked moment is outside the selection, so the command applies to it alone, however
    // many others are selected.
    EXPECT_THAT(chosen(shown[0], {"b"}), ElementsAre("a"));
    EXPECT_THAT(chosen(shown[0], {"b", "c"}), ElementsAre("a"));
    // The clicked moment is returned even when it is not among those shown.
    EXPECT_THAT(chosen(closed("elsewhere"), {}), ElementsAre("elsewhere"));
}

TEST(TimelineStateManager, ClearingFiltersAnnouncesEachSetEvenWhenEmpty) {
    TimelineStateManager timeline;
    timeline.selectedMomentIds = Rows{"m"};
    timeline.selectedClipId = std::string("clip");
    timeline.zoomLevel = 3;
    EXPECT_FALSE(timeline.hasReferenceFilters());
    timeline.activeMomentFilters = Rows{"Drive"};
    EXPECT_FALSE(timeline.hasReferenceFilters()); // an active filter is no reference
    timeline.referenceLayerFilters = Rows{"Made"};
    EXPECT_TRUE(timeline.hasReferenceFilters());
    // Emptied again so that the moment filter set next is the only thing that can make the answer
    // true.
    timeline.referenceLayerFilters = Rows{};
    timeline.referenceMomentFilters = Rows{"Shot"};
    EXPECT_TRUE(timeline.hasReferenceFilters());
    // Counting starts after the setup, so only the signals sent by clearing are counted.
    test::SignalCount changes(&timeline, &SessionObject::changed);
    timeline.clearFilters();
    // One signal for each of the four filter sets, although just two held something: the active
    // and the reference moment filters.
    EXPECT_EQ(changes.count, 4);
    EXPECT_FALSE(timeline.hasReferenceFilters());
    // Another analysis makes the selected ids meaningless, so they go. The zoom level does not
    // depend on them and stays at 3.
    timeline.clearForAnalysisChange();
    EXPECT_TRUE(timeline.selectedMomentIds->empty());
    EXPECT_EQ(timeline.selectedClipId.get(), std::nullopt);
    EXPECT_EQ(timeline.zoomLevel, 3);
}

TEST(TimelineStateManager, ActiveAndReferenceFiltersAreTwoQuestions) {
    // Each case fills at most one of the four sets and states the expected answer to both
    // questions.
    struct Case {
        const char* filled;
        bool active, reference;
    } cases[] = {{"none", false, false},
                 {"moment", true, false},
                 {"layer", true, false},
                 {"referenceMoment", false, true},
                 {"referenceLayer", false, true}};
    for (const auto& c : cases) {
        TimelineStateManager timeline;
        // Copied into a string so that the comparisons below look at the text and not at pointers.
        const std::string filled = c.filled;
        if (filled == "moment") timeline.activeMomentFilters = Rows{"Offense"};
        if (filled == "layer") timeline.activeLayerFilters = Rows{"Made"};
        if (filled == "referenceMoment") timeline.referenceMomentFilters = Rows{"Offense"};
        if (filled == "referenceLayer") timeline.referenceLayerFilters = Rows{"Made"};
        EXPECT_EQ(timeline.hasActiveFilters(), c.active) << c.filled;
        EXPECT_EQ(timeline.hasReferenceFilters(), c.reference) << c.filled;
        timeline.clearFilters();
        EXPECT_FALSE(timeline.hasActiveFilters() || timeline.hasReferenceFilters()) << c.filled;
    }
}

TEST(PlaybackSelection, PlainShiftAndCtrlClicksOnTableRows) {
    using Click = PlaybackSelection::Click;
    const std::vector<Moment> rows = {closed("a", 0), closed("b", 1000), closed("c", 2000), closed("d", 3000)};
    PlaybackSelection selection;

    // Shift with no anchor selects only the clicked row and anchors there.
    selection.select(rows[2], Click::extend, NavigationDirection::none, rows, "G");
    EXPECT_EQ(selection.selectedMomentIds.get(), Rows{"c"});
    EXPECT_EQ(selection.selectionAnchorId.get(), "c");
    // The range reaches from the anchor c to the clicked a. The clicked row becomes the current
    // moment while the anchor stays.
    selection.select(rows[0], Click::extend, NavigationDirection::none, rows, "G");
    EXPECT_EQ(selection.selectedMomentIds.get(), (Rows{"a", "b", "c"}));
    EXPECT_EQ(selection.selectionAnchorId.get(), "c");
    EXPECT_EQ(selection.selectedMoment.get()->id, "a");
    EXPECT_EQ(selection.selectedClip.get(), std::nullopt); // range clicks load nothing

    // A plain click hands back the clip to load: its id is the moment's, the game id is the one
    // passed in, and the title is the category.
    const auto clip = selection.select(rows[3], Click::plain, NavigationDirection::down, rows, "G");
    ASSERT_TRUE(clip.has_value());
    EXPECT_EQ(clip->id, "d");
    EXPECT_EQ(clip->gameId, "G");
    EXPECT_EQ(clip->title, "Drive");
    EXPECT_EQ(selection.selectedMomentIds.get(), Rows{"d"});
    EXPECT_EQ(selection.lastNavigationDirection, NavigationDirection::down);

    // Ctrl on the only selected row empties the set but keeps the current moment.
    selection.select(rows[3], Click::toggle, NavigationDirection::none, rows, "G");
    EXPECT_TRUE(selection.selectedMomentIds->empty());
    EXPECT_EQ(selection.selectedMoment.get()->id, "d");
    EXPECT_EQ(selection.selectionAnchorId.get(), "d");

    // The anchor filtered out of the table: Shift acts as if there were none.
    selection.select(rows[1], Click::extend, NavigationDirection::none, {rows[0], rows[1]}, "G");
    EXPECT_EQ(selection.selectedMomentIds.get(), Rows{"b"});

    // A running moment is selected without changing the clip.
    Moment running = closed("r");
    // Without an end the moment counts as running, so there is no finished stretch to make a clip
    // from and the loaded one stays.
    running.endTimestampMs.reset();
    EXPECT_EQ(selection.select(running, Click::plain, NavigationDirection::none, rows, "G"), std::nullopt);
    EXPECT_EQ(selection.selectedClip.get()->id, "d");
    // The fallback is a separate selection, untouched by the clicks above.
    EXPECT_TRUE(PlaybackSelection::fallback().selectedMomentIds->empty());
}

} // namespace
} // namespace vantorel
