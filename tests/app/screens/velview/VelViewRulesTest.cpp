/*
 * Checks the VelView rules that work on plain values: how chip clicks change a filter mode, how
 * moments are counted, labelled and matched to a playback time, how quick clips are paged and
 * selected, and how panel sizes and frames are computed. Inputs are built by hand and results
 * compared exactly, with no window or database opened. The paging and selection tests drive a
 * single list step by step, so each expectation depends on the calls before it.
 */
#include <chrono>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "screens/velview/NavigatorRules.h"
#include "screens/velview/QuickClipList.h"
#include "screens/velview/VelViewLayout.h"
#include "state/MomentFilterModel.h"

namespace vantorel {
namespace {

// Without an end the moment is open. The stored duration keeps its default, so length texts come
// from the timestamps until a test sets one.
Moment velMoment(std::string id, std::string category, int64_t start, std::optional<int64_t> end,
                 std::optional<std::string> color = std::nullopt) {
    Moment m;
    m.id = std::move(id);
    m.momentCategory = std::move(category);
    m.startTimestampMs = start;
    m.endTimestampMs = end;
    m.color = std::move(color);
    return m;
}

TEST(NavigatorChips, ClicksPerModeWithShiftNeverCompletingADoubleClick) {
    using Mode = FilterChipMode;
    using Clock = FilterClickWindow::Clock;
    struct Case {
        const char* what;
        Mode before;
        std::vector<Qt::KeyboardModifiers> clicks; // 100 ms apart
        Mode after;
    };
    // The first click acts at once as a single click, and a second plain one then sets reference.
    // Double on union therefore goes union, inactive, reference. With Shift the second click is
    // just another single one: inactive, union, inactive. A third quick click acts as a single
    // click on reference and gives union.
    const std::vector<Case> cases = {
        {"single on inactive", Mode::inactive, {Qt::NoModifier}, Mode::union_},
        {"single on union", Mode::union_, {Qt::NoModifier}, Mode::inactive},
        {"single on reference", Mode::reference, {Qt::NoModifier}, Mode::union_},
        {"double on inactive", Mode::inactive, {Qt::NoModifier, Qt::NoModifier}, Mode::reference},
        {"double on union", Mode::union_, {Qt::NoModifier, Qt::NoModifier}, Mode::reference},
        {"double on reference ends where it began", Mode::reference, {Qt::NoModifier, Qt::NoModifier}, Mode::reference},
        {"shift never completes", Mode::inactive, {Qt::NoModifier, Qt::ShiftModifier}, Mode::inactive},
        {"ctrl never completes", Mode::inactive, {Qt::NoModifier, Qt::ControlModifier}, Mode::inactive},
        {"third quick click starts anew", Mode::inactive, {Qt::NoModifier, Qt::NoModifier, Qt::NoModifier}, Mode::union_},
    };
    const FilterKey key = FilterKey::category("Drive");
    for (const Case& c : cases) {
        MomentFilterModel model;
        // A new model has the key inactive, so one toggle is enough to reach either other mode.
        if (c.before == Mode::union_) model.toggleUnion(key);
        if (c.before == Mode::reference) model.toggleReference(key);
        // The clicks are 100 ms apart, well inside the 500 ms window, so only their number and
        // modifiers decide the result.
        FilterClickWindow clicks(std::chrono::milliseconds(500));
        auto at = Clock::now();
        for (auto modifiers : c.clicks) {
            // The click time is passed in, so the test needs no real waiting.
            clickChip(model, clicks, key, at, modifiers);
            at += std::chrono::milliseconds(100);
        }
        EXPECT_EQ(model.mode(key), c.after) << c.what;
    }
}

TEST(NavigatorChips, CountsSortedLargestFirstWithTheFirstMomentsColour) {
    const std::vector<Moment> moments = {
        velMoment("1", "Drive", 0, 10), velMoment("2", "Shot", 5, 10, "ff0000"), velMoment("3", "Drive", 6, 10, "00ff00"),
        velMoment("4", "Shot", 7, 10, "0000ff"), velMoment("5", "Shot", 8, 10)};
    const auto counts = NavigatorRules::tagCounts(moments);
    ASSERT_EQ(counts.size(), 2u);
    // Shot leads with three moments against two, although Drive comes first in the input. Its
    // colour is that of moment 2, not the later 0000ff of moment 4.
    EXPECT_EQ(counts[0], (NavigatorTagCount{"Shot", "ff0000", 3}));
    EXPECT_EQ(counts[1], (NavigatorTagCount{"Drive", "666666", 2})); // its first moment has no colour
}

TEST(NavigatorChips, LayerLabelsAreValuesElseTypesOnceEachInByteOrder) {
    Moment a = velMoment("1", "Drive", 0, 10), b = velMoment("2", "Drive", 0, 10);
    a.layers = {Layer{"l1", "1", "Result", {}, "made", {}}, Layer{"l2", "1", "Player", {}, "", {}}};
    b.layers = {Layer{"l3", "2", "Result", {}, "Made", {}}, Layer{"l4", "2", "Result", {}, "made", {}}};
    // The empty value of l2 falls back to its type, Player. The two layers reading made give one
    // label, while Made stays separate because case counts. Upper case sorts before lower case in
    // byte order, hence Made, Player, made.
    EXPECT_EQ(NavigatorRules::layerValues({a, b}), (std::vector<std::string>{"Made", "Player", "made"}));
}

TEST(NavigatorNowPlaying, BoundsInclusiveOpenMomentsNeverListed) {
    const std::vector<Moment> moments = {velMoment("a", "Drive", 1000, 2000), velMoment("b", "Shot", 2000, 2000),
                                         velMoment("c", "Open", 0, std::nullopt), velMoment("z", "Zero", 0, 0)};
    const auto ids = [&](double seconds) {
        std::vector<std::string> out;
        for (const Moment& m : NavigatorRules::nowPlaying(moments, seconds)) out.push_back(m.id);
        return out;
    };
    // At 1000 ms moment a has just started, and at 2000 ms it still counts on its last
    // millisecond, together with b, which starts and ends there.
    EXPECT_EQ(ids(1.0), (std::vector<std::string>{"a"}));
    EXPECT_EQ(ids(2.0), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(ids(2.0009), (std::vector<std::string>{"a", "b"})); // truncated to 2000 ms
    EXPECT_EQ(ids(2.001), (std::vector<std::string>{}));
    // NaN is treated as 0 ms, which only the zero-length z covers; c also starts at 0 but has no
    // end.
    EXPECT_EQ(ids(std::numeric_limits<double>::quiet_NaN()), (std::vector<std::string>{"z"}));
    // Order, category and times differ here, so only the set of ids is compared.
    EXPECT_TRUE(NavigatorRules::sameIds(NavigatorRules::nowPlaying(moments, 2.0),
                                        {velMoment("b", "", 0, 1), velMoment("a", "", 0, 1)}));
}

TEST(NavigatorRows, LengthTextAndInsets) {
    Moment m = velMoment("a", "Drive", 61000, 126500);
    // 126500 - 61000 = 65500 ms, and the half second is dropped: 65 s reads 1:05.
    EXPECT_EQ(NavigatorRules::lengthText(m), "1:05");
    // A stored duration wins over the timestamps.
    m.durationMs = 3000;
    EXPECT_EQ(NavigatorRules::lengthText(m), "0:03");
    EXPECT_EQ(NavigatorRules::lengthText(velMoment("o", "Open", 75000, std::nullopt)), "1:15"); // falls back to the start
    EXPECT_EQ(NavigatorRules::widthFactor(150), 0);
    EXPECT_EQ(NavigatorRules::widthFactor(230), 0.5);
    EXPECT_EQ(NavigatorRules::widthFactor(400), 1);
}

// Makes n clips tagged "I/O Clip", one second apart, plus a last one without that tag, so the list
// receives n + 1 clips and has to drop one.
std::vector<Clip> quickClips(int n) {
    std::vector<Clip> clips;
    for (int i = 0; i < n; ++i) {
        Clip c;
        c.id = "c" + std::to_string(i);
        c.startTimeMs = i * 1000;
        c.tags = {"I/O Clip"};
        clips.push_back(c);
    }
    Clip other;
    other.id = "not-quick";
    other.tags = {"Drive"};
    clips.push_back(other);
    return clips;
}

TEST(QuickClips, PagesGrowByFiveAndShrinkOnReload) {
    QuickClipList list;
    list.setClips(quickClips(12));
    EXPECT_EQ(list.clips().size(), 12u); // the clip without "I/O Clip" never shows
    EXPECT_EQ(list.visibleCount(), 5);
    EXPECT_EQ(list.remaining(), 7);
    list.showMore();
    EXPECT_EQ(list.remaining(), 2);
    list.showMore();
    // The count grows by whole pages, 5, 10, 15, and may pass the 12 clips there are; the
    // remainder stops at zero.
    EXPECT_EQ(list.visibleCount(), 15);
    EXPECT_EQ(list.remaining(), 0);
    list.setClips(quickClips(12));
    // A reload cuts the count from 15 to the 12 clips present, but it never falls below one page,
    // so three clips still leave it at 5.
    EXPECT_EQ(list.visibleCount(), 12);
    list.setClips(quickClips(3));
    EXPECT_EQ(list.visibleCount(), 5);
    list.setClips(quickClips(12));
    // c8 is the ninth clip, so the count grows from 5 to exactly 9 and not to the next full page.
    list.reveal("c8");
    EXPECT_EQ(list.visibleCount(), 9);
}

TEST(QuickClips, ShiftSelectsRangesCtrlToggles) {
    QuickClipList list;
    list.setClips(quickClips(6));
    EXPECT_TRUE(list.click("c2", true, false)); // Shift without an anchor is a plain click
    EXPECT_EQ(list.selectedIds(), (std::set<std::string>{"c2"}));
    // The range runs from the anchor c2 to c4 and leaves the anchor in place. The return value is
    // false for range and toggle clicks and true for the plain click above.
    EXPECT_FALSE(list.click("c4", true, false));
    EXPECT_EQ(list.selectedIds(), (std::set<std::string>{"c2", "c3", "c4"}));
    EXPECT_EQ(list.anchorId(), "c2");
    EXPECT_FALSE(list.click("c0", true, true)); // Shift with Ctrl: still a range
    // The new range from c2 back to c0 replaces the old one, so c3 and c4 drop out.
    EXPECT_EQ(list.selectedIds(), (std::set<std::string>{"c0", "c1", "c2"}));
    EXPECT_FALSE(list.click("c1", false, true));
    EXPECT_EQ(list.selectedIds(), (std::set<std::string>{"c0", "c2"}));
    // The toggled row becomes the anchor even though the click deselected it.
    EXPECT_EQ(list.anchorId(), "c1");
    EXPECT_EQ(list.deletionIds("c5"), (std::vector<std::string>{"c5"})); // an unselected row alone
    EXPECT_EQ(list.deletionIds("c2"), (std::vector<std::string>{"c0", "c2"}));
    // Forgetting c1 clears the anchor as well, since c1 held it.
    list.forget({"c0", "c1"});
    EXPECT_EQ(list.selectedIds(), (std::set<std::string>{"c2"}));
    EXPECT_FALSE(list.anchorId());
}

TEST(QuickClips, DurationAndStartTexts) {
    EXPECT_EQ(QuickClipList::durationText(59.9), "59s");
    EXPECT_EQ(QuickClipList::durationText(60), "1m 0s");
    // Minutes are the largest unit: 3725 = 62 * 60 + 5.
    EXPECT_EQ(QuickClipList::durationText(3725), "62m 5s");
    // The 5900 ms part is cut to 5 s, not rounded to 6.
    EXPECT_EQ(QuickClipList::startText(3600000 + 2 * 60000 + 5900), "01:02:05");
    EXPECT_EQ(QuickClipList::startText(100LL * 3600000), "100:00:00");
}

TEST(VelViewLayoutSizes, TimelineHeightAndHandleLimit) {
    // The timeline gets at most 40% of the height: 500 allows 200, less than the wanted 300, while
    // 1000 would allow 400 and so shows the full 300. The view inside is 44 shorter, 156 and 256.
    // The handle stops at 45%, 225 and 450, and never beyond 500, which 2000 would exceed with
    // 900.
    EXPECT_EQ(VelViewLayout::shownTimelineHeight(500, 300), 200);
    EXPECT_EQ(VelViewLayout::timelineViewHeight(500, 300), 156);
    EXPECT_EQ(VelViewLayout::timelineHandleMax(500), 225);
    EXPECT_EQ(VelViewLayout::shownTimelineHeight(1000, 300), 300);
    EXPECT_EQ(VelViewLayout::timelineViewHeight(1000, 300), 256);
    EXPECT_EQ(VelViewLayout::timelineHandleMax(1000), 450);
    EXPECT_EQ(VelViewLayout::timelineHandleMax(2000), 500);
}

TEST(VelViewLayoutSizes, PopOutFramesOnTheAvailableArea) {
    using P = VelViewLayout::Panel;
    const QRect screen(0, 0, 1440, 875);
    // Side panels keep 50 from their edge, are at most 700 high and take at most 80% of the
    // height, centred: (875 - 700) / 2 = 87.5 becomes 88. The details panel starts at 1440 - 50 -
    // 340 = 1050.
    EXPECT_EQ(VelViewLayout::popOutFrame(P::navigator, screen), QRect(50, 88, 320, 700));
    EXPECT_EQ(VelViewLayout::popOutFrame(P::details, screen), QRect(1050, 88, 340, 700));
    // y downwards: the timeline's top is 50 + 350 above the bottom.
    EXPECT_EQ(VelViewLayout::popOutFrame(P::timeline, screen), QRect(144, 875 - 50 - 350, 1152, 350));
    // 80% of 600 is 480, which leaves 60 above and below.
    EXPECT_EQ(VelViewLayout::popOutFrame(P::navigator, QRect(0, 0, 1440, 600)), QRect(50, 60, 320, 480));
    // 80% of 1600 would be 1280, so the 1200 limit applies and leaves 200 on each side.
    EXPECT_EQ(VelViewLayout::popOutFrame(P::timeline, QRect(0, 0, 1600, 900)).width(), 1200);
    EXPECT_EQ(VelViewLayout::popOutFrame(P::timeline, QRect(0, 0, 1600, 900)).x(), 200);
    // The area's own origin is added: 100 + 1050 and 30 + 87.5, rounded to 118.
    EXPECT_EQ(VelViewLayout::popOutFrame(P::details, QRect(100, 30, 1440, 875)).topLeft(), QPoint(1150, 118));
}

} // namespace
} // namespace vantorel
