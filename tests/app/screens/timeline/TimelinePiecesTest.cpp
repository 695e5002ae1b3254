/*
 * Checks the timeline's building blocks, first as plain functions and then as live widgets. The
 * event cursor, the layer draft and the transport arithmetic are called with literal values and
 * need no window. The viewer tests fill a rig's database, build a viewer on the rig's window, show
 * it and wait until its rows have loaded, because positions read earlier would belong to an empty
 * layout. They then work out points from the timeline's geometry, send mouse and wheel events
 * there, and compare scroll values, selections and posted messages. Movements that ease or glide
 * are waited for by running the event loop.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "TimelineTestSupport.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "screens/timeline/CustomVideoTimeBar.h"
#include "screens/timeline/LayerDraft.h"
#include "screens/timeline/PlaybackControls.h"
#include "screens/timeline/PlaybackTimelineBar.h"
#include "screens/timeline/SpeedPickerPopover.h"
#include "screens/timeline/TimelineClipBar.h"
#include "screens/timeline/TimelineEventCursor.h"
#include "screens/timeline/TimelineHeader.h"
#include "screens/timeline/TimelineTrackArea.h"
#include "screens/timeline/TimelineViewer.h"
#include "screens/timeline/TransportMath.h"
#include "screens/timeline/TransportSpeedControls.h"
#include "ui/TooltipPresenter.h"

using namespace vantorel;
namespace Cursor = TimelineEventCursor;

namespace {

// Passing no end gives a moment that is still running, a case the cursor treats differently from a
// finished one.
Moment pieceMoment(std::string id, std::string category, int64_t start, std::optional<int64_t> end) {
    Moment m;
    m.id = std::move(id);
    m.momentCategory = std::move(category);
    m.startTimestampMs = start;
    m.endTimestampMs = end;
    return m;
}

Clip clip(std::string id, int64_t start, int64_t end) {
    Clip c;
    c.id = std::move(id);
    c.startTimeMs = start;
    c.endTimeMs = end;
    return c;
}

} // namespace

TEST(TimelineEventCursor, MomentsClaimTheirClipsAndSteppingWraps) {
    // The times are chosen to collide: A shares 1000–3000 with two clips, and the running R starts
    // at 2000 together with clip D.
    const std::vector<Moment> moments = {pieceMoment("A", "X", 1000, 3000), pieceMoment("B", "Y", 5000, 6000),
                                         pieceMoment("R", "X", 2000, std::nullopt)};
    const std::vector<Clip> clips = {clip("C", 1000, 3000), clip("D", 2000, 2500), clip("E", 1000, 3000)};
    const auto events = Cursor::events(moments, clips, std::nullopt);
    std::vector<std::string> ids;
    for (const auto& e : events) ids.push_back(e.id());
    // A takes C, the first clip with its exact range, so C has no entry of its own. E has the same
    // range but finds A already served and stays as a clip-only event. At an equal start the
    // moment comes before the clip, hence A before E and R before D.
    EXPECT_EQ(ids, (std::vector<std::string>{"A", "E", "R", "D", "B"}));
    EXPECT_EQ(events[0].clipId, "C");
    EXPECT_FALSE(events[2].clipId); // a running pieceMoment never carries a clip

    // Asking for one row drops the clip-only events as well as the other row's moments, so D and E
    // are gone along with A and R.
    const auto row = Cursor::events(moments, clips, std::string("Y"));
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0].id(), "B");

    // With A and B both selected the answer is A, the earlier one in event order, whichever is
    // named first.
    EXPECT_EQ(Cursor::current(events, {"B", "A"}, std::nullopt)->id(), "A");
    // Without a selected moment the current clip decides, and with neither there is no current
    // event, which callers must be ready for.
    EXPECT_EQ(Cursor::current(events, {}, std::string("D"))->id(), "D");
    EXPECT_FALSE(Cursor::current(events, {}, std::nullopt));
    // The flag means backwards. Forward from the last event, B, wraps to A, and backwards from the
    // first, A, wraps to B.
    EXPECT_EQ(Cursor::step(events, events.back(), false)->id(), "A");
    EXPECT_EQ(Cursor::step(events, events.front(), true)->id(), "B");
    // With no current event, a backward step enters the list at its end. An empty list gives no
    // event instead of wrapping.
    EXPECT_EQ(Cursor::step(events, std::nullopt, true)->id(), "B");
    EXPECT_FALSE(Cursor::step({}, std::nullopt, false));
    // An event with its optional values empty still gets a usable id: the number 7, a hyphen, then
    // -1 in place of the missing value.
    EXPECT_EQ((Cursor::Event{7, std::nullopt, std::nullopt, std::nullopt}).id(), "7--1");
}

TEST(LayerDraft, TokensCommitsAndChanges) {
    // Tokens are trimmed and blanks between commas are dropped, but a repeat is kept, so removing
    // duplicates is left to the functions that combine tokens.
    EXPECT_EQ(splitLayerTokens(std::string(" A ,b,,  ,A")), (std::vector<std::string>{"A", "b", "A"}));
    EXPECT_TRUE(splitLayerTokens(std::string(", ,")).empty());
    // Commas separate tokens and spaces do not, so a value of several words stays whole.
    EXPECT_EQ(splitLayerTokens(std::string("two words, three")), (std::vector<std::string>{"two words", "three"}));
    // The draft holds the block x and the typed text "x, y, x". Committing skips the x that is
    // already a block, adds y, skips the last x, and empties the typed text.
    LayerDraft draft{"", {"x"}, "x, y, x"};
    EXPECT_TRUE(draft.commitPending());
    EXPECT_EQ(draft.blocks, (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(draft.pending.empty());
    // Text made of nothing but separators adds no block, so the commit reports false, yet the text
    // is still cleared.
    draft.pending = " , ";
    EXPECT_FALSE(draft.commitPending());
    EXPECT_TRUE(draft.pending.empty());
    EXPECT_EQ(draft.blocks, (std::vector<std::string>{"x", "y"}));
    // Existing blocks come first in their own order and lose their repeats. The typed b and a add
    // nothing, so the typed order has no influence.
    EXPECT_EQ(layerTokens("b, a", {"a", "b", "a"}), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(layerTokens("A", {"a"}), (std::vector<std::string>{"a", "A"})); // case counts
    // The pair holds what was removed and then what was added: going from A, B to B, C removes A
    // and adds C, while B appears in neither set.
    EXPECT_EQ(layerTokenChanges(std::string("A, B"), std::string("B, C")), (std::pair<std::set<std::string>, std::set<std::string>>{{"A"}, {"C"}}));
    // Order, spacing and repeats do not count as a change, so retyping the same values in another
    // way yields two empty sets.
    EXPECT_EQ(layerTokenChanges(std::string("a, b"), std::string(" b,a, a")), (std::pair<std::set<std::string>, std::set<std::string>>{}));
    EXPECT_EQ(layerTokens("", {"e\u0301"}), layerTokens("\u00e9", {"e\u0301"})); // one value in either form
}

TEST(TransportMath, IconsPercentagesProgressAndTimes) {
    // The steps between icons are already reached at these values: 0.33 shows two waves and 0.66
    // shows three.
    EXPECT_STREQ(TransportMath::volumeIconName(false, 0.33), "speaker.wave.2.fill");
    EXPECT_STREQ(TransportMath::volumeIconName(false, 0.66), "speaker.wave.3.fill");
    // Less than one percent shows the speaker without waves, although the volume is not quite
    // zero.
    EXPECT_STREQ(TransportMath::volumeIconName(false, 0.0099), "speaker.fill");
    // Muting outranks the level, so even full volume shows the crossed-out speaker.
    EXPECT_STREQ(TransportMath::volumeIconName(true, 1), "speaker.slash.fill");
    // The percentage is cut, not rounded: 0.999 gives 99, where rounding would already claim 100.
    EXPECT_EQ(TransportMath::volumePercent(0.999), 99);
    EXPECT_EQ(TransportMath::volumePercent(0.55), 55);
    // The last argument is the position of a drag in progress. Without one the result is time over
    // duration, held to at most 1 (90 of 60 gives 1), and a zero duration gives 0 instead of a
    // division by zero.
    EXPECT_DOUBLE_EQ(TransportMath::scrubProgress(30, 60, std::nullopt), 0.5);
    EXPECT_DOUBLE_EQ(TransportMath::scrubProgress(90, 60, std::nullopt), 1);
    EXPECT_DOUBLE_EQ(TransportMath::scrubProgress(30, 0, std::nullopt), 0);
    // A drag position wins over the computed one and is used even while the duration is still
    // zero.
    EXPECT_DOUBLE_EQ(TransportMath::scrubProgress(30, 0, 0.7), 0.7);
    EXPECT_DOUBLE_EQ(TransportMath::displayedCurrentTime(70, 60), 60);
    EXPECT_DOUBLE_EQ(TransportMath::fraction(-5, 100), 0);
    EXPECT_DOUBLE_EQ(TransportMath::fraction(150, 100), 1);
    EXPECT_DOUBLE_EQ(TransportMath::fraction(50, 0), 0);
    // A duration below one second is raised to one, so the marker lands at 5 / 1 × 200 = 1000.
    // Dividing by 0.5 would give 2000. The result is not held to the width of 200.
    EXPECT_DOUBLE_EQ(TransportMath::markerX(5, 200, 0.5), 1000); // placed against one second

    // The range runs from 10 to 70, so at 40 the elapsed time is 30 of a span of 60, and the
    // progress is one half.
    const auto middle = TransportMath::rangeProgress(40, 10, 70);
    EXPECT_DOUBLE_EQ(middle.progress, 0.5);
    EXPECT_EQ(TransportMath::minutesSeconds(middle.elapsed), "0:30");
    EXPECT_EQ(TransportMath::minutesSeconds(middle.span), "1:00");
    // Just before the end, 59.95 of 60 seconds is about 0.999, which is snapped to 1 so the bar
    // looks full. The elapsed text keeps the real value and cuts it to 0:59.
    const auto nearEnd = TransportMath::rangeProgress(69.95, 10, 70);
    EXPECT_DOUBLE_EQ(nearEnd.progress, 1);
    EXPECT_EQ(TransportMath::minutesSeconds(nearEnd.elapsed), "0:59");
    // A range whose end lies before its start counts as having no length, not -60 seconds, and
    // seeking to any fraction of it stays at the start, 70 here.
    const auto backwards = TransportMath::rangeProgress(40, 70, 10);
    EXPECT_DOUBLE_EQ(backwards.span, 0);
    EXPECT_DOUBLE_EQ(TransportMath::rangeSeekTarget(0.5, 70, 10), 70);
    // Minutes are not carried into hours: 3725 seconds are 62 minutes and 5 seconds.
    EXPECT_EQ(TransportMath::minutesSeconds(3725), "62:05");
}

TEST(TransportWidgets, SpeedControlsTimeBarAndScrubBar) {
    std::vector<float> chosen;
    std::vector<int> steps;
    // The controls get their buttons from the factory passed in last, so the test can supply plain
    // push buttons and click them. The two callbacks record what the controls report.
    TransportSpeedControls controls(
        0.25f, [&](float r) { chosen.push_back(r); }, [&](int s) { steps.push_back(s); },
        [](const QString&, std::function<void()> action) -> QAbstractButton* {
            auto* b = new QPushButton;
            QObject::connect(b, &QPushButton::clicked, std::move(action));
            return b;
        });
    EXPECT_EQ(controls.rateText(), QStringLiteral("0.25×"));
    // The frame buttons report a direction, -1 or 1, and leave the speed callback alone.
    controls.previousFrameButton()->click();
    controls.nextFrameButton()->click();
    EXPECT_EQ(steps, (std::vector<int>{-1, 1}));
    EXPECT_TRUE(chosen.empty());
    controls.toggleSpeedPicker();
    ASSERT_TRUE(controls.isPickerOpen());
    // The chosen speed is reported before choose() returns, whereas the popover may need some
    // turns of the event loop to close, hence the wait after the check.
    controls.picker()->choose(1.5f);
    EXPECT_EQ(chosen, (std::vector<float>{1.5f}));
    test::spinUntil([&] { return !controls.isPickerOpen(); });
    EXPECT_FALSE(controls.isPickerOpen());

    double seekedTo = -1;
    double time = 40;
    int token = 0;
    // The bar covers the part from 10 to 70 seconds and reaches the player through two callbacks,
    // one that reads the time and one that seeks.
    CustomVideoTimeBar bar({&token, [&] { return time; }, [&](double s) { seekedTo = s; }}, 10, 70);
    // The width of 200 pixels spans 60 seconds, so a pixel is worth 0.3 seconds and x maps to 10 +
    // x × 0.3.
    bar.resize(200, 28);
    // The bar is not on screen yet, so the test asks for a reading itself: (40 - 10) / 60 is one
    // half.
    bar.observe();
    EXPECT_DOUBLE_EQ(bar.progress(), 0.5);
    EXPECT_EQ(bar.elapsedText(), QStringLiteral("0:30"));
    // A fraction above 1 is cut to 1 and seeks to the end of the range, not beyond it.
    bar.seekToFraction(2);
    EXPECT_DOUBLE_EQ(seekedTo, 70);
    bar.show();
    EXPECT_TRUE(bar.isObserving());
    // A press on the track seeks and drags; one on the times below does neither.
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(50, 5));
    // At x = 50 the target is 10 + 50 × 0.3 = 25 seconds.
    EXPECT_DOUBLE_EQ(seekedTo, 25);
    // The pointer has slid down to the height of the times, but the drag began on the track and
    // goes on: x = 150 gives 55 seconds.
    QMouseEvent drag(QEvent::MouseMove, QPointF(150, 20), bar.mapToGlobal(QPointF(150, 20)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&bar, &drag);
    EXPECT_DOUBLE_EQ(seekedTo, 55);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(150, 20));
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(100, 20));
    // Had this press started a drag, x = 180 would seek to 64 seconds. The target stays at 55.
    QMouseEvent fromTimes(QEvent::MouseMove, QPointF(180, 20), bar.mapToGlobal(QPointF(180, 20)), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&bar, &fromTimes);
    EXPECT_DOUBLE_EQ(seekedTo, 55);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(180, 20));
    // Watching the player follows visibility, so a hidden bar stops reading it.
    bar.hide();
    EXPECT_FALSE(bar.isObserving());

    SyncedVideoPlayerManager player;
    PlaybackControls transport(player, nullptr);
    EXPECT_EQ(transport.speedText(), QStringLiteral("1×"));
    EXPECT_EQ(transport.percentText(), QStringLiteral("100%"));
    // Choosing a speed must reach the player as well as the label, or the two would disagree.
    transport.selectSpeed(2.0f);
    EXPECT_DOUBLE_EQ(player.playbackRate(), 2.0);
    EXPECT_EQ(transport.speedText(), QStringLiteral("2×"));
    PlaybackTimelineBar* scrub = transport.timelineBar();
    ASSERT_NE(scrub, nullptr);
    EXPECT_EQ(scrub->currentTimeText(), QStringLiteral("00:00:00:00"));
    EXPECT_EQ(scrub->sizeHint().height(), 20);
    // One mark is enough to make the bar taller, from 20 to 44, so a layout around it has to
    // follow the size hint.
    scrub->setMarks(5.0, std::nullopt);
    EXPECT_EQ(scrub->sizeHint().height(), 44);
}

TEST(TimelineViewerWidget, HeaderClipBarAndPaintingOffscreen) {
    test::TimelineRig rig;
    // Even numbers go to Defence and odd ones to Offense. Within a row the starts are 40 seconds
    // apart and the bars 30 seconds long, so they do not overlap.
    for (int i = 0; i < 40; ++i) rig.add(i % 2 ? "Offense" : "Defence", i * 20'000, i * 20'000 + 30'000, "2979ff");
    (void)rig.database->createClip(rig.gameId, 0, 30'000, "C1", "", {});
    (void)rig.database->createClip(rig.gameId, 40'000, 70'000, "C2", "", {});
    TimelineWindow window = rig.session->window();
    TimelineViewer viewer(window, AppScreen::tagging);
    viewer.resize(1200, 400);
    viewer.show();
    // Rows arrive through a reload that may still be running after show(), so both conditions are
    // needed before anything is read.
    ASSERT_TRUE(test::spinUntil([&] { return !viewer.session().filteredTracks().empty() && !viewer.session().isReloading(); }));
    test::spinFor(20);
    EXPECT_EQ(viewer.clipBar().statusText(), QStringLiteral("Clip 1 of 2 · Timeline is non-destructive"));
    EXPECT_FALSE(viewer.clipBar().canGoBack());
    EXPECT_TRUE(viewer.clipBar().canGoForward());
    // The last moment ends at 39 × 20 + 30 = 810 seconds. The timeline adds five percent, which
    // makes 850.5 seconds, shown as 14 minutes 10.
    EXPECT_EQ(viewer.header().timeRangeText(), QStringLiteral("00:00:00:00 – 00:14:10"));
    EXPECT_FALSE(viewer.header().showsGamePicker());
    EXPECT_EQ(viewer.header().candidate(), 1);
    // The header picks the arrangement that fits its width: the first at 1200 pixels, a later one
    // at 420.
    viewer.resize(420, 400);
    test::spinFor(10);
    EXPECT_GT(viewer.header().candidate(), 1);
    viewer.resize(1200, 400);

    QImage image(viewer.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is filled first. Otherwise leftover memory could
    // pass for the bar colour searched for below.
    image.fill(Qt::black);
    viewer.render(&image);
    // Some bar colour reached the picture.
    bool found = false;
    for (int y = 0; y < image.height() && !found; ++y)
        for (int x = 0; x < image.width() && !found; ++x) found = image.pixelColor(x, y) == QColor("#2979ff");
    EXPECT_TRUE(found);

    // A click on a bar selects it through the track area's own hit test.
    TimelineTrackArea& area = viewer.trackArea();
    const auto& track = viewer.session().filteredTracks()[0];
    const auto bar = TimelineGeometry::barGeometry(track.segments[0], area.layout().contentWidth, viewer.session().totalDuration());
    // The x is the middle of the bar, turned from content into viewport coordinates. The y assumes
    // an unscrolled first row directly below the ruler and goes 9 pixels into the bar.
    const QPointF point(area.viewportX(bar.x + bar.width / 2), TimelineGeometry::kRulerHeight + bar.top + 9);
    const auto hit = area.barAt(point);
    ASSERT_TRUE(hit.has_value());
    // The hit is a pair: the row's index and the segment's index within that row.
    EXPECT_EQ(hit->first, 0u);
    EXPECT_EQ(hit->second, 0u);
}

namespace {

// One wheel notch over `widget`'s viewport at `at`, towards the screen (positive) or the user.
void wheelAt(QWidget* viewport, QPointF at, int notches, Qt::KeyboardModifiers modifiers) {
    // Qt counts one wheel notch as 120 units of angle, so three notches are sent as 360.
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
}

} // namespace

// Ctrl and the wheel zoom the time axis about the pointer, as the zoom slider would; the wheel
// alone still scrolls the rows.
TEST(TimelineViewerWidget, CtrlAndTheWheelZoomAboutThePointerAndTheWheelAloneScrolls) {
    test::TimelineRig rig;
    // Twelve rows are more than a height of 300 can show, which gives the vertical scroll bar
    // something to do.
    for (int i = 0; i < 40; ++i) rig.add("Row " + std::to_string(i % 12), i * 20'000, i * 20'000 + 30'000, "2979ff");
    TimelineWindow window = rig.session->window();
    TimelineViewer viewer(window, AppScreen::tagging);
    viewer.resize(1200, 300);
    viewer.show();
    ASSERT_TRUE(test::spinUntil([&] { return !viewer.session().filteredTracks().empty() && !viewer.session().isReloading(); }));
    test::spinFor(20);
    TimelineTrackArea& area = viewer.trackArea();
    const double duration = viewer.session().totalDuration();
    // The pointer sits at 70 percent of the axis, away from the middle, so a zoom about the centre
    // would visibly shift the time below it.
    const QPointF pointer(area.viewportX(area.layout().contentWidth * 0.7), 60);
    const auto timeUnderPointer = [&] {
        // viewportX(0) is where the content's left edge is drawn at the moment. Subtracting it
        // turns the fixed pointer position into a content position under the current scroll and
        // zoom.
        const double contentX = pointer.x() - area.viewportX(0);
        return TimelineGeometry::timeAtX(contentX, area.layout().contentWidth, duration);
    };
    const double before = timeUnderPointer();
    const int rowsScroll = area.verticalScrollBar()->value();

    wheelAt(area.viewport(), pointer, 3, Qt::ControlModifier);
    test::spinFor(80); // past the viewer's own reaction to the zoom
    EXPECT_GT(area.zoomLevel(), 0.1);
    EXPECT_TRUE(area.layout().zoomed);
    // Scroll bars hold whole pixels, so the time cannot match exactly. The tolerance is 850.5 /
    // 500, about 1.7 seconds.
    EXPECT_NEAR(timeUnderPointer(), before, duration / 500) << "the time under the pointer stays there";
    EXPECT_EQ(area.verticalScrollBar()->value(), rowsScroll) << "Ctrl and the wheel do not scroll the rows";

    wheelAt(area.viewport(), pointer, -3, Qt::ControlModifier);
    test::spinFor(80);
    // Three notches back undo three notches in and end at the unzoomed level.
    EXPECT_NEAR(area.zoomLevel(), 0, 1e-9);

    // Without room to scroll the next check could not succeed, whatever the wheel did.
    ASSERT_GT(area.verticalScrollBar()->maximum(), 0);
    wheelAt(area.viewport(), pointer, -1, Qt::NoModifier);
    EXPECT_GT(area.verticalScrollBar()->value(), rowsScroll);
    EXPECT_NEAR(area.zoomLevel(), 0, 1e-9);
}

namespace {

// The wide limits accept red pixels blended with their surroundings, while the blue bars (red
// 0x29) stay well below the limit of 200.
bool isPlayheadRed(const QColor& c) { return c.red() > 200 && c.green() < 150 && c.blue() < 150; }

} // namespace

// The ruler stays on top of the unzoomed rows and scrolls with the zoomed ones; the playhead's
// marker points up from the ruler's top; zooming and selecting ease the view to the playhead, the
// selected row's label and, zoomed, the least scroll that shows the selected bar's start.
TEST(TimelineViewerWidget, LayoutsScrollTheRulerAndEaseToThePlayheadAndTheSelection) {
    test::TimelineRig rig;
    std::vector<std::string> ids;
    // The names run from Row 10 to Row 21. Two digits make code point order equal to number order,
    // so Row 21, which holds number 35, is the last row.
    for (int i = 0; i < 40; ++i)
        ids.push_back(rig.add("Row " + std::to_string(10 + i % 12), i * 20'000, i * 20'000 + 30'000, "2979ff"));
    rig.playerTime = 300;
    rig.state.zoomLevel = 0;
    TimelineWindow window = rig.session->window();
    TimelineViewer viewer(window, AppScreen::tagging);
    viewer.resize(1200, 300);
    viewer.show();
    ASSERT_TRUE(test::spinUntil([&] { return !viewer.session().filteredTracks().empty() && !viewer.session().isReloading(); }));
    TimelineTrackArea& area = viewer.trackArea();
    QScrollBar* vertical = area.verticalScrollBar();
    QScrollBar* horizontal = area.horizontalScrollBar();
    // The range must exceed the ruler's height, so that scrolling to the bottom takes a scrolling
    // ruler completely out of view.
    ASSERT_GT(vertical->maximum(), TimelineGeometry::kRulerHeight);

    // The marker: narrow at its top, wide at its base.
    QImage picture(area.viewport()->size(), QImage::Format_ARGB32);
    picture.fill(Qt::black);
    area.viewport()->render(&picture);
    const auto x = static_cast<int>(std::floor(
        area.viewportX(TimelineGeometry::playheadX(300, area.layout().contentWidth, viewer.session().totalDuration()))));
    EXPECT_TRUE(isPlayheadRed(picture.pixelColor(x, 3)));
    EXPECT_FALSE(isPlayheadRed(picture.pixelColor(x + 4, 1)));
    EXPECT_TRUE(isPlayheadRed(picture.pixelColor(x + 3, 9)));

    // Unzoomed the ruler stays while the rows scroll: a click at its height still seeks.
    vertical->setValue(vertical->maximum());
    EXPECT_EQ(area.rulerTop(), 0);
    // A click on the ruler and one on a bar both post JumpToTag, but a ruler click carries no
    // tagId. Counting posts without it tells the two apart.
    const auto plainSeeks = [](const test::Posted& posted) {
        return std::ranges::count_if(posted.list, [](const auto& entry) {
            return entry.first == "JumpToTag" && !entry.second.contains("tagId");
        });
    };
    {
        test::Posted posted;
        QTest::mouseClick(area.viewport(), Qt::LeftButton, {}, QPoint(x + 40, 12));
        EXPECT_EQ(plainSeeks(posted), 1);
    }

    // Zoomed in, the view opens centred on the playhead, without easing.
    const auto centred = [&] {
        // Half the width left for the time axis is subtracted from the playhead's position, and
        // the result is held to the scroll range. With the playhead at 1900 and 1000 pixels free,
        // the scroll is 1400.
        const double at = TimelineGeometry::playheadX(rig.playerTime, area.layout().contentWidth, viewer.session().totalDuration());
        return std::clamp(static_cast<int>(std::lround(at - (area.viewport()->width() - TimelineGeometry::kTakenWidth) / 2)),
                          0, horizontal->maximum());
    };
    rig.state.zoomLevel = 0.5;
    ASSERT_TRUE(area.layout().zoomed);
    // A target above zero is required too, since a scroll value still resting at 0 could otherwise
    // match by chance.
    ASSERT_TRUE(test::spinUntil([&] { return horizontal->value() == centred() && centred() > 0; }));

    // Zoomed, the ruler scrolls up with the rows: the same click now lands on the rows.
    vertical->setValue(vertical->maximum());
    EXPECT_EQ(area.rulerTop(), -vertical->maximum());
    {
        test::Posted posted;
        QTest::mouseClick(area.viewport(), Qt::LeftButton, {}, QPoint(x + 40, 12));
        EXPECT_EQ(plainSeeks(posted), 0);
    }
    vertical->setValue(0);

    // A new zoom level while zoomed eases to the playhead.
    rig.playerTime = 400;
    // Taken before the zoom changes, so the next checks can tell a view that is about to move from
    // one that has jumped.
    const int before = horizontal->value();
    rig.state.zoomLevel = 0.6;
    // If the new target equalled the old scroll value, the check for easing would prove nothing.
    EXPECT_NE(centred(), before);
    EXPECT_EQ(horizontal->value(), before) << "eased, not jumped";
    ASSERT_TRUE(test::spinUntil([&] { return horizontal->value() == centred(); }));

    // Selecting a late moment of the last row from the top left: the least scroll shows its start
    // at the right edge, and its row's label comes up from below.
    horizontal->setValue(0);
    vertical->setValue(0);
    const TimelineSegment last = [&] {
        for (const auto& track : viewer.session().filteredTracks())
            for (const auto& segment : track.segments)
                if (segment.momentId == ids[35]) return segment;
        // Reached if no row holds the moment. The empty segment then fails the name check that
        // follows.
        return TimelineSegment{};
    }();
    ASSERT_EQ(last.momentName, viewer.session().filteredTracks().back().name);
    viewer.session().selectSegment(last, last.momentName, Qt::NoModifier);
    const double visible = area.viewport()->width() - TimelineGeometry::kTakenWidth;
    const double start = TimelineGeometry::playheadX(last.startTime, area.layout().contentWidth, viewer.session().totalDuration());
    // The start should lie within the last visible pixel. With a start of 1500.5 and 1000 pixels
    // visible, the scroll is 501, which shows the content up to 1501.
    const int wanted = static_cast<int>(std::floor(start + 1 - visible));
    ASSERT_TRUE(test::spinUntil([&] { return horizontal->value() == wanted; }));
    ASSERT_TRUE(test::spinUntil([&] {
        const QRectF label = area.labelFrames().at(*last.momentName);
        return std::fabs(label.bottom() - area.viewport()->height()) <= 1;
    }));

    // Shown again while zoomed (another screen was in front), it opens on the playhead.
    viewer.hide();
    // Moved away while hidden, so that returning to the playhead is something the test can see.
    horizontal->setValue(0);
    viewer.show();
    ASSERT_TRUE(test::spinUntil([&] { return horizontal->value() == centred() && centred() > 0; }));
    rig.state.zoomLevel = 0;
}

// A label takes its click and its menu on its name; a click beside the name selects nothing.
TEST(TimelineViewerWidget, OnlyTheNameOfARowLabelSelectsTheRow) {
    test::TimelineRig rig;
    rig.add("Press", 1'000, 5'000, "2979ff");
    rig.add("Zone", 2'000, 6'000, "ff9800");
    TimelineWindow window = rig.session->window();
    TimelineViewer viewer(window, AppScreen::tagging);
    viewer.resize(900, 300);
    viewer.show();
    ASSERT_TRUE(test::spinUntil([&] { return viewer.session().filteredTracks().size() == 2 && !viewer.session().isReloading(); }));
    TimelineTrackArea& area = viewer.trackArea();
    const QRectF pill = area.labelPill(0);
    // There must be room between the name and the end of the label column, so the click 3 pixels
    // past the name still lands in the column and not on the tracks.
    ASSERT_LT(pill.right() + 4, TimelineGeometry::kOuterInset + TimelineGeometry::kLabelColumnWidth);
    QTest::mouseClick(area.viewport(), Qt::LeftButton, {},
                      QPoint(static_cast<int>(pill.right() + 3), static_cast<int>(pill.center().y())));
    EXPECT_TRUE(viewer.session().rowSelection().rows.empty());
    QTest::mouseClick(area.viewport(), Qt::LeftButton, {}, pill.center().toPoint());
    EXPECT_EQ(viewer.session().rowSelection().rows, std::set<std::string>{"Press"});
}

// A hover card asked for a bar goes when the timeline leaves the screen or its bar goes with a
// reload.
TEST(TimelineViewerWidget, AHoverCardGoesWithItsBarOrItsScreen) {
    test::TimelineRig rig;
    const auto id = rig.add("Press", 1'000, 200'000, "2979ff");
    TimelineWindow window = rig.session->window();
    TimelineViewer viewer(window, AppScreen::tagging);
    viewer.resize(900, 300);
    viewer.show();
    ASSERT_TRUE(test::spinUntil([&] { return !viewer.session().filteredTracks().empty() && !viewer.session().isReloading(); }));
    TimelineTrackArea& area = viewer.trackArea();
    TooltipPresenter& presenter = TooltipPresenter::shared();
    // Moves the pointer over the middle of the first bar with no button held. A card may be
    // waiting or already on screen, so either state counts as asked for.
    const auto hoverBar = [&] {
        const auto& track = viewer.session().filteredTracks()[0];
        const auto bar = TimelineGeometry::barGeometry(track.segments[0], area.layout().contentWidth, viewer.session().totalDuration());
        // The y starts from the row's label frame, which gives the row's current place in the
        // viewport.
        const QPointF at(area.viewportX(bar.x + bar.width / 2), area.labelFrames().at("Press").top() + bar.top + 9);
        QMouseEvent move(QEvent::MouseMove, at, area.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(area.viewport(), &move);
        return presenter.pendingOwner().has_value() || presenter.shownOwner().has_value();
    };
    ASSERT_TRUE(hoverBar());
    viewer.hide();
    EXPECT_FALSE(presenter.pendingOwner() || presenter.shownOwner()) << "gone with the screen";
    viewer.show();
    ASSERT_TRUE(hoverBar());
    // The moment is deleted behind the viewer's back, so loadTags() is what lets the rows, and
    // with them the card, find out.
    ASSERT_TRUE(rig.database->deleteMoment(id));
    viewer.session().loadTags();
    ASSERT_TRUE(test::spinUntil([&] { return viewer.session().filteredTracks().empty() && !viewer.session().isReloading(); }));
    EXPECT_FALSE(presenter.pendingOwner() || presenter.shownOwner()) << "gone with its bar";
}

// A row moved by dragging glides from where it was drawn to its new place.
TEST(TimelineViewerWidget, AMovedRowGlidesToItsNewPlace) {
    test::TimelineRig rig;
    for (const char* row : {"A", "B", "C"}) rig.add(row, 1'000, 5'000, "2979ff");
    TimelineWindow window = rig.session->window();
    TimelineViewer viewer(window, AppScreen::tagging);
    viewer.resize(900, 300);
    viewer.show();
    ASSERT_TRUE(test::spinUntil([&] { return viewer.session().filteredTracks().size() == 3 && !viewer.session().isReloading(); }));
    TimelineTrackArea& area = viewer.trackArea();
    // Read before the move, because afterwards index 2 belongs to another row.
    const double wasAt = area.rowTop(2);
    ASSERT_GT(wasAt, 0);
    area.commitRowMove("C", 0);
    ASSERT_EQ(viewer.session().filteredTracks().front().name, "C");
    // rowTop() is the place a row belongs to and shownRowTop() the place where it is drawn. They
    // differ while a row glides.
    EXPECT_EQ(area.rowTop(0), 0) << "its place is the top at once";
    EXPECT_DOUBLE_EQ(area.shownRowTop(0), wasAt) << "and it starts from where it was drawn";
    // Index 2 is now B, pushed down by C. Waiting for it as well shows that the displaced rows
    // settle too.
    ASSERT_TRUE(test::spinUntil([&] { return area.shownRowTop(0) == 0 && area.shownRowTop(2) == area.rowTop(2); }));
    EXPECT_EQ(rig.database->timelineRowOrder(rig.projectId).front(), "C");
}
