/*
 * Pins down the arithmetic that turns moments into timeline rows and rows into pixels. Moments are
 * built into tracks, overlapping bars are spread over lanes, and the geometry functions map
 * seconds to x positions and pointer positions back to times, moments or drop slots. Expected
 * values are mostly worked out by hand, while lane assignment and the overlay index are also
 * compared with plain scans over seeded random bars. The tests share only the two small builders,
 * so they can run in any order.
 */
#include <gtest/gtest.h>

#include <random>

#include "screens/timeline/TimelineGeometry.h"
#include "screens/timeline/TimelineOverlayIndex.h"
#include "screens/timeline/TimelineRows.h"

using namespace vantorel;
namespace G = TimelineGeometry;

namespace {

// Without an id the segment belongs to no moment; the hit and overlay tests pass one because they
// compare moment ids.
TimelineSegment bar(double start, double end, std::string id = {}) {
    TimelineSegment s;
    s.id = TimelineSegment::nextId();
    s.startTime = start;
    s.endTime = end;
    if (!id.empty()) s.momentId = std::move(id);
    return s;
}

// Times are whole milliseconds here but seconds in segments, and an empty end means the moment is
// still running.
Moment moment(std::string id, std::string category, int64_t start, std::optional<int64_t> end,
              std::optional<std::string> color = {}) {
    Moment m;
    m.id = std::move(id);
    m.momentCategory = std::move(category);
    m.startTimestampMs = start;
    m.endTimestampMs = end;
    m.color = std::move(color);
    return m;
}

} // namespace

// A bar takes the lowest lane whose last bar has ended by its start. In the first case 15 falls
// before 20, so the second bar opens lane 1; by 21 lane 0 is free again and the third bar returns
// to it.
TEST(TimelineLanes, OverlappingMomentsStackAndFallBackToTheLowestFreeLane) {
    struct Case {
        std::vector<std::pair<double, double>> spans;
        std::vector<int> lanes;
    };
    const std::vector<Case> cases = {
        {{{10, 20}, {15, 30}, {21, 22}}, {0, 1, 0}},
        {{{10, 20}, {20, 25}}, {0, 0}},           // touching ends share a lane
        {{{5, 5}, {5, 9}}, {0, 0}},               // a zero-length first bar frees its lane at once
        {{{5, 8}, {5, 9}}, {0, 1}},               // equal starts keep input order
        {{{0, 100}, {1, 2}, {3, 4}, {2, 5}}, {0, 1, 1, 2}},
    };
    for (const auto& c : cases) {
        std::vector<TimelineSegment> segments;
        for (const auto& [s, e] : c.spans) segments.push_back(bar(s, e));
        const auto laid = TimelineRows::assignLanes(segments);
        std::vector<int> lanes;
        for (const auto& s : laid) lanes.push_back(s.lane);
        EXPECT_EQ(lanes, c.lanes);
    }
    // One lane takes 30 points and each further lane adds 21. Three single-lane rows come to 3 *
    // 30 plus two gaps of 8, which is 106.
    EXPECT_EQ(G::rowHeight(0), 30);
    EXPECT_EQ(G::rowHeight(1), 51);
    EXPECT_EQ(G::rowHeight(2), 72);
    EXPECT_EQ(G::rowsHeight({{"a", {}, 0}, {"b", {}, 0}, {"c", {}, 0}}), 106);
}

TEST(TimelineLanes, FirstFitMatchesAPlainScanOnRandomBars) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> start(0, 1000), length(0, 80);
    std::vector<TimelineSegment> segments;
    for (int i = 0; i < 3000; ++i) {
        // Rounding to whole seconds makes touching ends, equal starts and zero-length bars
        // frequent, and those are where > and >= would give different lanes. The fixed seed makes
        // a failure repeatable.
        const double s = std::round(start(random));
        segments.push_back(bar(s, s + std::round(length(random))));
    }
    const auto laid = TimelineRows::assignLanes(segments);
    // Holds the end of the latest bar in each lane. The scan follows the order of the returned
    // segments, so that order must be one in which first fit yields these very lanes.
    std::vector<double> lastEnd;
    for (const auto& s : laid) {
        size_t lane = 0;
        while (lane < lastEnd.size() && lastEnd[lane] > s.startTime) ++lane;
        if (lane == lastEnd.size()) lastEnd.push_back(s.endTime);
        else lastEnd[lane] = s.endTime;
        ASSERT_EQ(s.lane, static_cast<int>(lane));
    }
}

// Every notch of Ctrl and the wheel changes the visible span by the same ratio, from the whole
// game to the closest zoom, and as many notches back return where they started.
TEST(TimelineAxis, EveryWheelNotchZoomsByTheSameRatio) {
    // The visible part of the game: 1 at zoom 0 and 0.02, a fiftieth, at zoom 1. The zoom level
    // itself does not move in equal steps; this share is what shrinks by a constant ratio.
    const auto share = [](double zoom) { return 1 - 0.98 * zoom; };
    double zoom = 0;
    int notches = 0;
    // Shrinking to a fiftieth by 1.25 a notch takes 18 notches, as 1.25^17 is about 44 and 1.25^18
    // about 56. The last one is cut short at 1, hence the ratio check only below 1. The limit of
    // 100 ends the loop if the level stops rising.
    while (zoom < 1 && notches < 100) {
        const double next = G::zoomLevelAfterWheel(zoom, 1);
        if (next < 1) EXPECT_NEAR(share(zoom) / share(next), 1.25, 1e-9) << "notch " << notches;
        zoom = next;
        ++notches;
    }
    EXPECT_EQ(zoom, 1);
    EXPECT_GE(notches, 12) << "the closest zoom is not one leap away";
    EXPECT_LE(notches, 24) << "nor a long way off";
    EXPECT_EQ(G::zoomLevelAfterWheel(1, 3), 1);
    EXPECT_EQ(G::zoomLevelAfterWheel(0, -1), 0);
    // Four notches from 0.3 stay clear of the upper limit, so nothing is clamped and the way back
    // is exact; a clamped notch could not be undone this way.
    EXPECT_NEAR(G::zoomLevelAfterWheel(G::zoomLevelAfterWheel(0.3, 4), -4), 0.3, 1e-9);
    // The first notch from the whole game is felt: a fifth less, not the twentieth a level step gave.
    EXPECT_NEAR(share(G::zoomLevelAfterWheel(0, 1)), 0.8, 1e-9);
}

TEST(TimelineAxis, ZoomTicksAndPlayheadFollowTheTrackWidth) {
    EXPECT_FALSE(G::axisLayout(1000, 2700, 0).zoomed);
    EXPECT_DOUBLE_EQ(G::axisLayout(1000, 2700, 0).contentWidth, 868);
    EXPECT_FALSE(G::axisLayout(1000, 2700, 0.01).zoomed);
    EXPECT_TRUE(G::axisLayout(1000, 2700, 0.011).zoomed);
    EXPECT_FALSE(G::axisLayout(1000, 0, 0.5).zoomed); // no duration: never zoomed
    // The unzoomed 868 points are divided by the visible share: 868 / (1 - 0.49) = 1701.96. Half
    // the duration then falls on the middle of that width, 850.98.
    const auto half = G::axisLayout(1000, 2700, 0.5);
    EXPECT_TRUE(half.zoomed);
    EXPECT_NEAR(half.contentWidth, 1701.96, 0.01);
    EXPECT_NEAR(G::playheadX(1350, half.contentWidth, 2700), 850.98, 0.01);

    // Ticks stand at a fixed step that gets finer with zoom, and the end of the game closes the
    // list even when it is off the step: 2700 follows 2400 here, and 100 follows 90 below.
    EXPECT_EQ(G::axisTicks(2700, 0), (std::vector<double>{0, 600, 1200, 1800, 2400, 2700}));
    const auto mid = G::axisTicks(2700, 0.5);
    EXPECT_EQ(mid.front(), 0);
    EXPECT_EQ(mid[1], 300);
    EXPECT_EQ(mid.back(), 2700);
    EXPECT_EQ(mid.size(), 10u);
    // At the closest zoom the step is 5 seconds: 2700 / 5 = 540 intervals, so 541 ticks.
    EXPECT_EQ(G::axisTicks(2700, 1).size(), 541u);
    EXPECT_EQ(G::axisTicks(100, 0), (std::vector<double>{0, 30, 60, 90, 100}));
    EXPECT_EQ(G::tickLabel(125), "2:05");
    // Minutes run on past 59 in tick labels, unlike the header text, which splits off hours.
    EXPECT_EQ(G::tickLabel(3600), "60:00");
    EXPECT_EQ(G::tickLabel(0), "0:00");

    // Clicks beyond either end of the axis land on its ends.
    EXPECT_EQ(G::timeAtX(10, 868, 2700), 0);
    // The axis keeps 30 points free at each end, so x 860 lies past its last point at 838, just as
    // 10 lies before its first at 30.
    EXPECT_EQ(G::timeAtX(860, 868, 2700), 2700);
}

TEST(TimelineAxis, HeaderTimeRangeEnd) {
    EXPECT_EQ(G::totalDurationText(2700), "00:45:00");
    // Fractions of a second are dropped, not rounded: 3725.9 is 1 h, 2 min and 5 s.
    EXPECT_EQ(G::totalDurationText(3725.9), "01:02:05");
    EXPECT_EQ(G::totalDurationText(360000), "100:00:00");
}

TEST(TimelineBars, PlacementMinimumWidthAndNumbers) {
    TimelineSegment wide = bar(100, 150);
    wide.lane = 1;
    // The 30-point margins leave 1000 of the 1060 points for 1000 seconds, so one second is one
    // point and the bar starts at 30 + 100. Lane 1 puts its top at 6 + 21 = 27.
    const auto a = G::barGeometry(wide, 1060, 1000);
    EXPECT_DOUBLE_EQ(a.x, 130);
    EXPECT_DOUBLE_EQ(a.width, 50);
    EXPECT_DOUBLE_EQ(a.top, 27);
    EXPECT_TRUE(a.showsNumber);
    // A tenth of a second would be a tenth of a point wide, so the bar is widened to the minimum
    // of 8, too narrow for its number.
    const auto b = G::barGeometry(bar(100.0, 100.1), 1060, 1000);
    EXPECT_DOUBLE_EQ(b.width, 8);
    EXPECT_DOUBLE_EQ(b.hitPadding, 5);
    EXPECT_FALSE(b.showsNumber);
    EXPECT_FALSE(G::barGeometry(bar(0, 15), 1060, 1000).showsNumber); // 15 pt
    EXPECT_TRUE(G::barGeometry(bar(0, 16), 1060, 1000).showsNumber);  // 16 pt
}

TEST(TimelineSelectionGeometry, RectanglesAndRangesFollowTheDrawnRows) {
    // Two rows of height 30 at y 0 and 38; axis 1060 wide over 1000 s (1 pt per second).
    std::vector<TimelineTrack> rows = {{"A", {bar(100, 150, "a1"), bar(300, 320, "a2")}, 0},
                                       {"B", {bar(140, 200, "b1")}, 0}};
    // With the 30-point margin, x 150 to 400 covers 120 to 370 seconds, which meets both bars of
    // row A; the y range stays inside that row.
    EXPECT_EQ(G::rectangleHits(rows, {150, 5}, {400, 10}, 1060, 0, 1000), (std::set<std::string>{"a1", "a2"}));
    // Touching the next row's top only does not cross it; a bar ending at the span start is not hit.
    EXPECT_EQ(G::rectangleHits(rows, {180, 5}, {400, 38}, 1060, 0, 1000), (std::set<std::string>{"a2"}));
    EXPECT_EQ(G::rectangleHits(rows, {0, 0}, {2000, 100}, 1060, 0, 1000).size(), 3u);
    EXPECT_TRUE(G::rectangleHits(rows, {500, 0}, {600, 100}, 1060, 0, 1000).empty());

    // The range runs from the given time to the selected moment and takes bars by their start:
    // 100, 140 and 300 all lie between 100 and 300. When the selected id is not in the rows, only
    // the bar starting at the given time is left; a1 spans 140 too but starts earlier.
    EXPECT_EQ(G::rangeSelection(rows, {"a2"}, 100), (std::set<std::string>{"a1", "b1", "a2"}));
    EXPECT_EQ(G::rangeSelection(rows, {"gone"}, 140), (std::set<std::string>{"b1"}));
}

// The dragged row is left out of the count, so the index is its place among the others. With B
// dragged to 50, A's midpoint 15 is above and C's 91 is not, which gives 1. The line is drawn at
// the top of the row that will follow, or at the bottom of the last one, 76 + 30 = 106.
TEST(TimelineRowDrop, SlotsCountTheMidpointsAboveThePointer) {
    const std::vector<std::string> rows = {"A", "B", "C"};
    const std::map<std::string, QRectF> frames = {
        {"A", QRectF(0, 0, 100, 30)}, {"B", QRectF(0, 38, 100, 30)}, {"C", QRectF(0, 76, 100, 30)}};
    EXPECT_EQ(G::rowDropSlot("B", rows, frames, 50)->index, 1); // between A and C: where it was
    EXPECT_EQ(G::rowDropSlot("B", rows, frames, 0)->index, 0);
    EXPECT_EQ(G::rowDropSlot("B", rows, frames, 0)->lineY, 0);
    EXPECT_EQ(G::rowDropSlot("A", rows, frames, 200)->index, 2);
    EXPECT_EQ(G::rowDropSlot("A", rows, frames, 200)->lineY, 106);
    EXPECT_EQ(G::rowDropSlot("A", rows, frames, 53)->lineY, 38); // on B's midpoint: B counts below
    EXPECT_FALSE(G::rowDropSlot("A", {"A"}, frames, 10));

    const std::string id = "0F8FAD5B-D9CB-469F-A165-70867728950E";
    // The name may itself contain a line break, so decoding must split at the first one only. An
    // empty name or a first part that is not shaped like an id gives no result.
    EXPECT_EQ(G::decodeRowDragPayload(G::rowDragPayload(id, "Offense\nLine")),
              (std::pair<std::string, std::string>{id, "Offense\nLine"}));
    EXPECT_FALSE(G::decodeRowDragPayload(G::rowDragPayload(id, "")));
    EXPECT_FALSE(G::decodeRowDragPayload("not-an-id\nOffense"));
}

TEST(TimelineRowsBuild, ColoursOrderAndDuration) {
    const std::vector<Moment> moments = {moment("1", "defense", 1000, 2000), moment("2", "Offense", 3000, 4000),
                                         moment("3", "Offense", 5000, 6000, "00ff00"),
                                         moment("4", "Running", 7000, std::nullopt)};
    MomentButton red;
    red.name = "defense";
    red.category = "defense";
    red.color = "ff0000";
    const auto built = TimelineRows::build(moments, {red}, 0);
    ASSERT_EQ(built.tracks.size(), 2u); // the running moment makes no row
    EXPECT_EQ(built.tracks[0].name, "Offense");
    EXPECT_EQ(built.tracks[1].name, "defense");
    EXPECT_EQ(built.tracks[0].segments[0].color, QColor("#00ff00")); // a moment's colour beats the blueprint
    EXPECT_EQ(built.tracks[1].segments[0].color, QColor("#ff0000"));
    // The last finished moment ends at 6 seconds and gets 5 percent of room after it. The running
    // one starts at 7 seconds but does not count.
    EXPECT_DOUBLE_EQ(*built.duration, 6 * 1.05);
    EXPECT_EQ(TimelineRows::build({moment("5", "X", 0, 1000)}, {}, 0).tracks[0].segments[0].color, QColor("#666666"));

    using V = DatabaseManager::VideoInfo;
    V a, b;
    a.durationMs = 600'000;
    b.durationMs = 900'000;
    const auto latest = std::vector<Moment>{moment("6", "X", 0, 1'000'000)};
    // Videos without a sequence order run side by side, so the longest counts: 900 seconds, less
    // than 1000 * 1.05 = 1050. Once ordered they follow one another, and 600 + 900 = 1500 wins,
    // with no margin added to footage.
    EXPECT_DOUBLE_EQ(*TimelineRows::build(latest, {}, TimelineRows::videoLengthSeconds({a, b})).duration, 1050);
    a.sequenceOrder = 0;
    b.sequenceOrder = 1;
    EXPECT_DOUBLE_EQ(*TimelineRows::build(latest, {}, TimelineRows::videoLengthSeconds({a, b})).duration, 1500);
    // The footage a move must stay inside counts only the parts that have a length.
    V unknown;
    unknown.durationMs = -1;
    unknown.sequenceOrder = 2;
    EXPECT_EQ(TimelineRows::footageLengthMs({a, b, unknown}), 1'500'000);
    a.sequenceOrder.reset();
    b.sequenceOrder.reset();
    EXPECT_EQ(TimelineRows::footageLengthMs({a, b}), 900'000);
    EXPECT_EQ(TimelineRows::footageLengthMs({}), 0);
    a.sequenceOrder = 0;
    b.sequenceOrder = 1;
    EXPECT_FALSE(TimelineRows::build({}, {}, 0).duration);

    // A stored order overrides the default one; a stored name that matches no row is ignored and
    // the default order stands.
    const auto stored = TimelineRows::visibleTracks(built.tracks, moments, {}, {"defense"});
    EXPECT_EQ(stored[0].name, "defense");
    EXPECT_EQ(stored[1].name, "Offense");
    EXPECT_EQ(TimelineRows::visibleTracks(built.tracks, moments, {}, {"absent"})[0].name, "Offense");
}

TEST(TimelineRowsBuild, LayerFilterKeepsLanesAndShrinksTheStack) {
    std::vector<Moment> moments = {moment("1", "A", 0, 10'000), moment("2", "A", 5'000, 8'000),
                                   moment("3", "B", 0, 1'000)};
    moments[1].layers.push_back(Layer{"l", "2", "Result", std::nullopt, "Made", {}});
    const auto built = TimelineRows::build(moments, {}, 0);
    TimelineRows::Filters filters;
    filters.activeLayers = {"Result"};
    // Only moment 2 carries the layer, so row B disappears. The remaining bar keeps lane 1
    // although lane 0 is now empty, so filtering does not make it jump.
    const auto shown = TimelineRows::visibleTracks(built.tracks, moments, filters, {});
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].segments.size(), 1u);
    EXPECT_EQ(shown[0].segments[0].lane, 1);
    EXPECT_EQ(shown[0].maxLane, 1);
    EXPECT_EQ(TimelineRows::newRowName({"New Row", "New Row 2"}), "New Row 3");
    EXPECT_EQ(TimelineRows::newRowName({"Offense"}), "New Row");
}

TEST(TimelineOverlay, TheIndexAnswersAsAScanOfTheDrawnRows) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> start(0, 600), length(0, 30);
    std::vector<TimelineTrack> rows;
    int next = 0;
    for (int r = 0; r < 5; ++r) {
        std::vector<TimelineSegment> segments;
        for (int i = 0; i < 300; ++i) {
            const double s = std::round(start(random));
            // Ids are unique across the rows, so returning the wrong one of several overlapping
            // bars shows up in the comparison.
            segments.push_back(bar(s, s + std::round(length(random)), std::to_string(next++)));
        }
        rows.push_back({"row" + std::to_string(r), TimelineRows::assignLanes(segments), 0});
    }
    const TimelineOverlayIndex index(rows);
    // The reference answer: the named row is searched before the others, then rows and bars in
    // their stored order, and both ends of a bar count as inside. The first match wins, so the
    // index has to keep the same precedence.
    auto scan = [&](double t, const std::optional<std::string>& first) -> std::optional<std::string> {
        std::vector<const TimelineTrack*> order;
        for (const auto& row : rows)
            if (first && row.name == *first) order.insert(order.begin(), &row);
            else order.push_back(&row);
        for (const auto* row : order)
            for (const auto& s : row->segments)
                if (s.momentId && s.startTime <= t && t <= s.endTime) return s.momentId;
        return std::nullopt;
    };
    // Half-second steps land on the whole-second edges and between them. Bars end by 630 at the
    // latest, so the range also probes before the first bar and after the last.
    for (double t = -1; t < 640; t += 0.5)
        for (const auto& first : {std::optional<std::string>(), std::optional<std::string>("row3")})
            ASSERT_EQ(index.momentAt(t, first), scan(t, first)) << t;
    EXPECT_FALSE(index.momentAt(std::nan(""), std::nullopt));
}
