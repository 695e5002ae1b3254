/*
 * Checks the arithmetic behind video playback with plain numbers: fitting a picture into a view,
 * turning seconds into milliseconds, frames and clock text, keeping positions inside a clip,
 * laying out angles, wording overlay lines and zooming. The tests share no state, only two small
 * helpers. Several tables feed in NaN, infinity, zero or huge values, because these functions must
 * answer with a defined value instead of failing. Call order matters in the zoom test, where each
 * gesture starts from the scale and pan that the last one left.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "records/OverlayLines.h"
#include "records/PictureZoom.h"
#include "records/PlayerTimes.h"
#include "records/TimeMath.h"
#include "records/VideoGeometry.h"
#include "records/VideoGridLayout.h"

using namespace vantorel;

namespace {

// The tolerance is needed because an expected width such as 711.111111111111 is itself a rounded
// decimal.
void expectRect(const VideoRect& r, double x, double y, double w, double h) {
    EXPECT_NEAR(r.x, x, 1e-9);
    EXPECT_NEAR(r.y, y, 1e-9);
    EXPECT_NEAR(r.width, w, 1e-9);
    EXPECT_NEAR(r.height, h, 1e-9);
}

// Without a second argument the layer has no value at all, which is not the same input as an empty
// string; the overlay tests use both.
Layer mathLayer(const std::string& type, std::optional<std::string> value = std::nullopt) {
    Layer l;
    l.layerType = type;
    l.value = std::move(value);
    return l;
}

} // namespace

TEST(VideoGeometry, FitRectLetterboxesPillarboxesAndKeepsTheContainerForEmptySizes) {
    // The tighter side sets the scale: 400 / 1920 turns 1080 into 225, and the 175 left over is
    // split into bars of 87.5.
    expectRect(videoFitRect({1920, 1080}, {0, 0, 400, 400}), 0, 87.5, 400, 225);
    expectRect(videoFitRect({1920, 1080}, {0, 0, 1000, 400}), 1000 / 2.0 - 711.111111111111 / 2, 0, 711.111111111111, 400);
    expectRect(videoFitRect({1600, 900}, {10, 20, 160, 90}), 10, 20, 160, 90); // equal ratios: no bars
    const VideoRect container{5, 6, 300, 200};
    // A zero or NaN picture size has no ratio to keep, so the container comes back unchanged.
    EXPECT_EQ(videoFitRect({0, 0}, container), container);
    EXPECT_EQ(videoFitRect({std::nan(""), 1080}, container), container);
    EXPECT_EQ(videoFitRect({1920, 1080}, {0, 0, 0, 200}), (VideoRect{0, 0, 0, 200}));
}

TEST(VideoGeometry, NormalizedPointsGrowUpwardsFromThePictureAndLeaveTheBarsUnclamped) {
    const VideoRect view{0, 0, 400, 400}; // picture at y 87.5 … 312.5
    // View coordinates grow downwards but the result grows upwards, so y is measured from the
    // picture's lower edge: (312.5 - 87.5) / 225 is 1 at the top.
    const auto bottomLeft = normalizedVideoPoint({0, 312.5}, {1920, 1080}, view);
    const auto topRight = normalizedVideoPoint({400, 87.5}, {1920, 1080}, view);
    ASSERT_TRUE(bottomLeft && topRight);
    EXPECT_NEAR(bottomLeft->x, 0, 1e-12);
    EXPECT_NEAR(bottomLeft->y, 0, 1e-12);
    EXPECT_NEAR(topRight->x, 1, 1e-12);
    EXPECT_NEAR(topRight->y, 1, 1e-12);
    // A point in the upper bar gives (312.5 - 10) / 225, about 1.34, so a caller can tell that it
    // lies off the picture.
    EXPECT_GT(normalizedVideoPoint({200, 10}, {1920, 1080}, view)->y, 1);
    EXPECT_FALSE(normalizedVideoPoint({1, 1}, {1920, 1080}, {0, 0, 400, 0}));
}

TEST(PlayerTimes, MillisecondsTruncateTowardZeroAndNeverTrap) {
    // -0.0015 s is -1.5 ms and becomes -1, where flooring would give -2. Finite values too large
    // for int64_t stop at 9e18 in either direction.
    const struct {
        double seconds;
        int64_t ms;
    } cases[] = {{1.9999, 1999},
                 {-0.0015, -1},
                 {std::nan(""), 0},
                 {std::numeric_limits<double>::infinity(), 0},
                 {1e300, 9'000'000'000'000'000'000},
                 {-1e300, -9'000'000'000'000'000'000}};
    for (const auto& c : cases) EXPECT_EQ(millisecondsFromSeconds(c.seconds), c.ms) << c.seconds;
}

// Rounded, halves go away from zero; what is not finite, even once in milliseconds, reads 0.
TEST(PlayerTimes, RoundedMillisecondsGoHalvesAwayAndNeverTrap) {
    // 1e306 s is finite but overflows a double once multiplied by 1000, so it reads 0; 1e300 s
    // becomes a finite 1e303 ms and is held at 9e18 instead.
    const struct {
        double seconds;
        int64_t ms;
    } cases[] = {{0.0025, 3},
                 {-0.0025, -3},
                 {1.9999, 2000},
                 {65.5, 65'500},
                 {std::nan(""), 0},
                 {std::numeric_limits<double>::infinity(), 0},
                 {-std::numeric_limits<double>::infinity(), 0},
                 {1e306, 0},
                 {1e300, 9'000'000'000'000'000'000},
                 {-1e300, -9'000'000'000'000'000'000}};
    for (const auto& c : cases) EXPECT_EQ(roundedMilliseconds(c.seconds), c.ms) << c.seconds;
}

TEST(PlayerTimes, FrameCountsRoundHalvesAwayAndStepAtLeastOneFrame) {
    // -0.25 s at 30 is -7.5 frames and rounds to -8. A count that would round to 0 becomes 1, so a
    // step still moves, and NaN gives 1 too. A rate of 0 acts like 30, hence 3 frames for 0.1 s.
    const struct {
        double seconds, rate;
        int64_t frames;
    } cases[] = {{0, 30, 1}, {0.001, 30, 1}, {-0.25, 30, -8}, {1, 29.97, 30}, {0.1, 0, 3},
                 {0.01, 30, 1}, {-1, 30, -30}, {0.025, 30, 1}, {std::nan(""), 30, 1}};
    for (const auto& c : cases) EXPECT_EQ(VideoTransportKeys::frameCount(c.seconds, c.rate), c.frames) << c.seconds << " @ " << c.rate;
}

TEST(PlayerTimes, TimeTextsSwitchToHoursAndNeverFail) {
    EXPECT_EQ(playerTimeText(std::nullopt), "00:00");
    EXPECT_EQ(playerTimeText(std::nan("")), "00:00");
    EXPECT_EQ(playerTimeText(-3), "00:00");
    EXPECT_EQ(playerTimeText(59.9), "00:59");
    EXPECT_EQ(playerTimeText(3599), "59:59");
    EXPECT_EQ(playerTimeText(3600), "1:00:00");
    EXPECT_EQ(playerTimeText(3725), "1:02:05");
    EXPECT_EQ(playerTimeText(1e300), playerTimeText(9e18)); // held within 64 bits
    // Mark clocks show a two-digit hour even below one hour, unlike the player text, while spans
    // have no hour part and let the minutes run on to 75.
    EXPECT_EQ(markClockText(65.9), "00:01:05");
    EXPECT_EQ(markClockText(3725.9), "01:02:05");
    EXPECT_EQ(markClockText(360000), "100:00:00");
    EXPECT_EQ(spanText(75 * 60 + 3.9), "75:03");
}

TEST(PlayerTimes, SpeedsMapAboveOneAndGoSilentAboveTwoAndAHalf) {
    EXPECT_DOUBLE_EQ(mappedPlayerRate(0.5), 0.5);
    // Both expected values lie on 1 + 0.583 * (speed - 1).
    EXPECT_NEAR(mappedPlayerRate(2), 1.583, 1e-12);
    EXPECT_NEAR(mappedPlayerRate(4), 2.749, 1e-12);
    EXPECT_TRUE(speedKeepsSound(3));
    EXPECT_FALSE(speedKeepsSound(4));
    EXPECT_DOUBLE_EQ(clampedChosenSpeed(20), 8);
    EXPECT_DOUBLE_EQ(clampedChosenSpeed(0), 0.25);
}

TEST(PlayerTimes, ClipBoundsProgressAndAdjustment) {
    // An end before the start discards both bounds instead of swapping them.
    EXPECT_FALSE(clipBoundsFrom(10'000, 5'000).start);
    EXPECT_FALSE(clipBoundsFrom(10'000, 5'000).end);
    EXPECT_DOUBLE_EQ(*clipBoundsFrom(0, 5'000).end, 5);
    const ClipBounds clip{10, 20};
    EXPECT_DOUBLE_EQ(clipProgress(5, 60, clip), 0);
    EXPECT_DOUBLE_EQ(clipProgress(15, 60, clip), 0.5);
    EXPECT_DOUBLE_EQ(clipProgress(25, 60, clip), 1);
    // A negative start yields 0, but a clip without an end is measured against the whole video: 15
    // / 60 is 0.25.
    EXPECT_DOUBLE_EQ(clipProgress(15, 60, {-1.0, 20.0}), 0);
    EXPECT_DOUBLE_EQ(clipProgress(15, 60, {10.0, std::nullopt}), 0.25);
    EXPECT_DOUBLE_EQ(playedProgress(3, 0), 0);
    EXPECT_FALSE(clipLength({20.0, 10.0}));

    const ClipBounds short3s{10, 13};
    // The flag picks the edge to move, and at least 1000 ms must remain. The start would go to
    // 15000 but stops at 12000; in the next case the end would fall to 8000 but stops at 11000.
    EXPECT_EQ(adjustedClip(short3s, 60, true, 5000), (ClipMs{12000, 13000}));
    EXPECT_EQ(adjustedClip(short3s, 60, false, -5000), (ClipMs{10000, 11000}));
    // With no bounds the clip is the whole video, so its end cannot move past 60500.
    EXPECT_EQ(adjustedClip({}, 60.5, false, 5000), (ClipMs{0, 60500}));
    EXPECT_EQ(skipTarget(3, -5, 60, {}, false), 0);
    // 12 - 5 is 7, which lies before the clip, so the skip stops at the clip's start.
    EXPECT_EQ(skipTarget(12, -5, 60, {10.0, 30.0}, true), 10);
    EXPECT_DOUBLE_EQ(timeForProgress(0.5, 60, {10.0, 30.0}, true), 20);
}

TEST(VideoGridLayout, LoadsChooseTheLayoutByAngleCountAndCellsFollowIt) {
    EXPECT_EQ(layoutForAngles(0), GridLayout::quad);
    EXPECT_EQ(layoutForAngles(1), GridLayout::single);
    EXPECT_EQ(layoutForAngles(2), GridLayout::dual);
    EXPECT_EQ(layoutForAngles(3), GridLayout::quad);
    EXPECT_EQ(layoutForAngles(5), GridLayout::quad);
    EXPECT_FALSE(gridLayoutFromCount(3));
    // Three angles load as quad above, yet quad does not count as enabled for them, so the two
    // rules must stay separate.
    EXPECT_FALSE(isEnabled(GridLayout::quad, 3));

    EXPECT_TRUE(gridCells(GridLayout::quad, 0, 0, 1002, 602).empty());
    const auto single = gridCells(GridLayout::single, 3, 5, 800, 600);
    ASSERT_EQ(single.size(), 1u);
    // The requested index 5 is past the three angles and is held at the last one.
    EXPECT_EQ(single[0].angle, 2);
    // Cells are 2 apart: (1002 - 2) / 2 is 500 and (602 - 2) / 2 is 300, so the right column
    // starts at 502.
    const auto quad = gridCells(GridLayout::quad, 6, 0, 1002, 602);
    ASSERT_EQ(quad.size(), 4u);
    for (const auto& cell : quad) {
        EXPECT_DOUBLE_EQ(cell.frame.width, 500);
        EXPECT_DOUBLE_EQ(cell.frame.height, 300);
    }
    EXPECT_DOUBLE_EQ(quad[3].frame.x, 502);
    const auto three = gridCells(GridLayout::quad, 3, 0, 1002, 602);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_DOUBLE_EQ(three[2].frame.x, 251); // centred under the first two
    EXPECT_EQ(gridCells(GridLayout::dual, 1, 0, 400, 300).size(), 1u);
    EXPECT_EQ(gridCells(GridLayout::dual, 4, 0, 400, 300).back().angle, 1);

    // With an odd count the lower row takes the extra angle, the reverse of the three-cell grid
    // above.
    EXPECT_EQ(angleGridRows(3), (std::vector<std::vector<int>>{{0}, {1, 2}}));
    EXPECT_EQ(angleGridRows(5), (std::vector<std::vector<int>>{{0, 1}, {2, 3, 4}}));
}

TEST(VideoGridLayout, MarksAreOrderedAndEqualMarksRefused) {
    // The last member tells whether the marks came in reverse and were swapped.
    EXPECT_EQ(markedSpan(65.9, 70.2), (MarkedSpan{65900, 70200, false}));
    EXPECT_EQ(markedSpan(70.2, 65.9), (MarkedSpan{65900, 70200, true}));
    EXPECT_FALSE(markedSpan(12.0001, 12.0004)); // the same millisecond
}

TEST(OverlayLines, LinesFollowKeyOrderAndLabels) {
    const auto entries = OverlayLines::layerEntries({mathLayer("Player", "23"), mathLayer("Player", "11"), mathLayer("Result", "Made")});
    OverlayConfig config;
    // Result is configured before Player, yet Player is printed first: this list selects the lines
    // but does not set their order.
    config.fields = {"moment", "layer:Result", "layer:Player"};
    config.showCategories = true;
    EXPECT_EQ(OverlayLines::lines("Drive", entries, config),
              (std::vector<std::string>{"MOMENT: Drive", "PLAYER: 23, 11", "RESULT: Made"}));
    config.showCategories = false;
    EXPECT_EQ(OverlayLines::lines("Drive", entries, config), (std::vector<std::string>{"Drive", "23, 11", "Made"}));
    EXPECT_TRUE(OverlayLines::lines(std::nullopt, {}, config).empty());
    config.fields = {"layer:Ungrouped"};
    config.showCategories = true;
    // An empty value leaves nothing to print, so the layer counts as Ungrouped and its type
    // becomes the text.
    EXPECT_EQ(OverlayLines::lines("x", OverlayLines::layerEntries({mathLayer("Transition", "")}), config),
              (std::vector<std::string>{"UNGROUPED: Transition"}));
}

TEST(OverlayLines, SingleLineOrdersGroupsWithUngroupedLastAndDropsRepeats) {
    const std::vector<Layer> layers = {mathLayer("Offense", "Fast break"), mathLayer("Offense", "Fast break"),
                                       mathLayer("Defense", "Zone"), mathLayer("Turnover")};
    EXPECT_EQ(OverlayLines::singleLine(layers), "DEFENSE: Zone  \u00B7  OFFENSE: Fast break  \u00B7  Turnover");
    EXPECT_EQ(OverlayLines::singleLine(std::vector<Layer>{mathLayer("Turnover")}), "Turnover");
    EXPECT_EQ(OverlayLines::singleLine(std::vector<Layer>{}), "");
    std::vector<std::string> names = {"Result", "Ungrouped", "Player", "apple"};
    std::ranges::sort(names, OverlayLines::groupPrecedes);
    // The comparison is case-sensitive, so the lower-case name follows Result, and Ungrouped still
    // comes after it.
    EXPECT_EQ(names, (std::vector<std::string>{"Player", "Result", "apple", "Ungrouped"}));
}

TEST(OverlayLines, NotesPreferTheOverrideThenMomentNotesAndSeparatePlayerNotes) {
    Note plain;
    plain.content = "Good spacing";
    Note aboutPlayer;
    aboutPlayer.content = "Late closeout";
    aboutPlayer.playerId = "P1";
    aboutPlayer.attachedTo = {{NoteAttachmentType::moment, "m"}};
    OverlayConfig config;
    config.fields = {"notes", "playerNotes"};
    OverlayLines::NotesSource source{{plain, aboutPlayer}, "fallback", std::nullopt, "own", false};
    EXPECT_EQ(OverlayLines::notesText(source, config), "Good spacing");
    EXPECT_EQ(OverlayLines::playerNotesText(source, config), "Late closeout");
    // An empty override still counts as set and blanks the notes; it takes reset() to bring the
    // moment's notes back.
    source.notesOverride = "";
    EXPECT_EQ(OverlayLines::notesText(source, config), "");
    source.notesOverride.reset();
    // In player scope both kinds are joined in one text, so the separate player text must be empty
    // or the note would appear twice.
    source.playerScoped = true;
    EXPECT_EQ(OverlayLines::notesText(source, config), "Good spacing - Late closeout");
    EXPECT_EQ(OverlayLines::playerNotesText(source, config), "");
    source = {{aboutPlayer}, "", std::nullopt, "own", false};
    EXPECT_EQ(OverlayLines::notesText(source, config), "own");
}

TEST(PictureZoom, PinchClampsKeepsThePointAndDragsOnlyWhenMagnified) {
    PictureZoom zoom;
    // A gesture that changes nothing returns false: scale 1 is the minimum and leaves no room to
    // pan.
    EXPECT_FALSE(zoom.pinch(-0.5, 200, 150, 400, 300)); // already at 1
    EXPECT_FALSE(zoom.drag(10, 10, 400, 300));
    EXPECT_TRUE(zoom.pinch(1.0, 200, 150, 400, 300)); // at the centre: no pan
    EXPECT_DOUBLE_EQ(zoom.scale, 2);
    EXPECT_DOUBLE_EQ(zoom.panX, 0);
    // The pan stops where the picture's edge meets the view's: (2 - 1) * 400 / 2 is 200 across and
    // (2 - 1) * 300 / 2 is 150 down.
    EXPECT_TRUE(zoom.drag(1000, -1000, 400, 300));
    EXPECT_DOUBLE_EQ(zoom.panX, 200);
    EXPECT_DOUBLE_EQ(zoom.panY, -150);
    // Pinch amounts are relative, so this asks for 2 * (1 + 10) = 22 and is held at 6.
    zoom.pinch(10, 0, 0, 400, 300);
    EXPECT_DOUBLE_EQ(zoom.scale, 6);
    PictureZoom corner;
    corner.pinch(0.5, 0, 0, 400, 300); // the top-left corner stays under the pointer
    // A point is shown at (p - centre) * scale + centre + pan. At scale 1.5 the corner would land
    // at -100, so panX has to be 100.
    EXPECT_DOUBLE_EQ((0 - 200) * corner.scale + 200 + corner.panX, 0);
    EXPECT_DOUBLE_EQ((0 - 150) * corner.scale + 150 + corner.panY, 0);
    // Back at scale 1 the pan limit is 0, so the offset must vanish too, although this pinch is at
    // another point.
    corner.pinch(1.0 / 1.5 - 1, 10, 10, 400, 300);
    EXPECT_TRUE(corner.isIdentity());
}
