#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include <set>

#include "engines/annotation/AnnotationPlayheadTracker.h"
#include "screens/annotation/AnnotationClipsPanel.h"
#include "screens/annotation/AnnotationFocusHeader.h"
#include "screens/annotation/AnnotationScreen.h"
#include "screens/annotation/AnnotationWindow.h"
#include "screens/annotation/toolbars/CurrentToolPanel.h"

#include "engines/annotation/kinds/ArrowAnnotation.h"
#include "engines/annotation/kinds/PolygonAnnotation.h"
#include "engines/annotation/kinds/TextAnnotation.h"
#include "engines/annotation/AnnotationManager.h"
#include "screens/annotation/AnnotationCanvasRules.h"
#include "screens/annotation/AnnotationTimeMapping.h"
#include "screens/annotation/AnnotationWindow.h"
#include "screens/annotation/toolbars/AnnotationToolbarRules.h"
#include "screens/annotation/toolbars/AnnotationToolbarPanel.h"
#include "screens/annotation/toolbars/LayersPanel.h"
#include "screens/annotation/toolbars/ResizeHandles.h"

using namespace vantorel;
namespace Bars = AnnotationToolbarRules;

TEST(AnnotationTimelineRules, WindowPagesAndNeverRunsPastTheClip) {
    struct Case {
        double now, clip;
        std::optional<double> zoom;
        double start, span;
    };
    const Case cases[] = {
        {0, 0, std::nullopt, 0, 1000},         // no clip: one second
        {500, 800, std::nullopt, 0, 1000},     // short clip: one second
        {9500, 10000, 4000, 6000, 4000},       // the page 8000–12000 is pulled back to the end
        {4500, 10000, 4000, 4000, 4000},       // pages by whole spans
        {3000, 10000, std::nullopt, 0, 10000}, // whole clip
        {20000, 10000, 4000, 6000, 4000},      // past the end: the last span
    };
    for (const Case& c : cases) {
        const auto m = AnnotationTimeMapping::window(c.now, c.clip, c.zoom, 400);
        EXPECT_EQ(m.windowStartMs, c.start) << c.now << " " << c.clip;
        EXPECT_EQ(m.windowDurationMs, c.span) << c.now << " " << c.clip;
    }
    EXPECT_EQ(timelineSpanLabel(AnnotationTimeMapping::visibleSpan(0, std::nullopt)), "1s");
}

TEST(AnnotationTimelineRules, LabelsTicksAndZoom) {
    EXPECT_EQ(timelineSpanLabel(45000), "45s");
    EXPECT_EQ(timelineSpanLabel(90000), "1m30s");
    EXPECT_EQ(timelineSpanLabel(120000), "2m");
    EXPECT_EQ(timelineSpanLabel(59500), "1m");
    EXPECT_EQ(timelineClockLabel(0), "0:00");
    EXPECT_EQ(timelineClockLabel(65000), "1:05");
    EXPECT_EQ(timelineClockLabel(600000), "10:00");
    EXPECT_EQ(formatHoldSeconds(2000), "2s");
    EXPECT_EQ(formatHoldSeconds(1500), "1.5s");
    // Ticks every second on a 10 s clip; the one on the right edge is never shown, 9 s only from
    // a bar area of 400 pt.
    const auto wide = AnnotationTimeMapping::window(0, 10000, std::nullopt, 400).rulerTicks();
    ASSERT_FALSE(wide.empty());
    EXPECT_EQ(wide.back(), 9000);
    EXPECT_EQ(AnnotationTimeMapping::window(0, 10000, std::nullopt, 399).rulerTicks().back(), 8000);
    // Zoom in halves down to 2 s; zoom out returns to the whole clip once it would cover it.
    EXPECT_EQ(AnnotationTimeMapping::zoomedIn(60000), 30000);
    EXPECT_EQ(AnnotationTimeMapping::zoomedIn(3000), 2000);
    EXPECT_EQ(AnnotationTimeMapping::zoomedOut(8000, 10000), std::nullopt);
    EXPECT_EQ(AnnotationTimeMapping::zoomedOut(4000, 10000), 8000);
}

TEST(AnnotationTimelineRules, BarDragsSnapToFramesAndStopAtLimits) {
    const AnnotationTimeMapping m{0, 10000, 1000}; // 10 pt a second... 0.1 pt a ms
    using Mode = TimelineBarDrag::Mode;
    using Kind = TimelineBarDrag::Change::Kind;
    // A press near the left edge of a 1000–2000 bar takes the edge; a drag far past the end stops
    // one frame before it.
    const auto left = TimelineBarDrag::at(101, m, 1000, 2000, true, {});
    EXPECT_EQ(left.mode, Mode::leftEdge);
    auto c = left.apply(9000, {1000, 2000}, 1000, 2000, 10000, 40);
    EXPECT_EQ(c.kind, Kind::setRange);
    EXPECT_EQ(c.startMs, 1960);
    EXPECT_EQ(c.endMs, 2000);
    // Frame snapping: lands on a multiple of 40.
    c = left.apply(1500 + 13, {1000, 2000}, 1000, 2000, 10000, 40);
    EXPECT_EQ(c.startMs % 40, 0);
    // The right edge stops one frame after the start.
    const auto right = TimelineBarDrag::at(199, m, 1000, 2000, true, {});
    EXPECT_EQ(right.mode, Mode::rightEdge);
    c = right.apply(0, {1000, 2000}, 1000, 2000, 10000, 40);
    EXPECT_EQ(c.endMs, 1040);
    // A drawing that runs until ended has no right edge; keyframes win over edges.
    EXPECT_EQ(TimelineBarDrag::at(199, m, 1000, 2000, false, {}).mode, Mode::body);
    EXPECT_EQ(TimelineBarDrag::at(101, m, 1000, 2000, true, {1050}).mode, Mode::keyframe);
    // Body moves of less than half a frame change nothing.
    const auto body = TimelineBarDrag::at(150, m, 1000, 2000, true, {});
    EXPECT_EQ(body.mode, Mode::body);
    EXPECT_EQ(body.apply(body.atMs + 1000 + 10, {1000, 2000}, 1000, 2000, 10000, 50).kind, Kind::none);
    c = body.apply(body.atMs + 1000 + 30, {1000, 2000}, 1000, 2000, 10000, 50);
    EXPECT_EQ(c.kind, Kind::shift);
    EXPECT_EQ(c.byMs, 50);
    // A grab between frames still puts the start on a frame (30 a second: 1700 is frame 51).
    const auto offFrame = TimelineBarDrag::at(151.7, m, 1000, 2000, true, {});
    c = offFrame.apply(2217, {1000, 2000}, 1000, 2000, 10000, 1000.0 / 30);
    EXPECT_EQ(c.kind, Kind::shift);
    EXPECT_NEAR(1000 + c.byMs, 1700, 1e-9);
}

TEST(AnnotationTimelineRules, HoverSentencesAndThePreviewStart) {
    const auto drawing = [](int64_t start, int64_t end, int64_t hold, bool keyframes) {
        AnnotationCommon common{"00000000-0000-4000-8000-000000000001", "A", "angle_0", Qt::red, 4, 1, start, end};
        auto a = std::make_shared<ArrowAnnotation>(common, QPointF(0, 0), QPointF(10, 10), EndCapStyle::rounded);
        a->holdMs = hold;
        if (keyframes) a->keyframes.push_back(Keyframe{});
        return a;
    };
    struct Case {
        std::shared_ptr<ArrowAnnotation> drawing;
        const char* sentence;
    } cases[] = {
        {drawing(2000, 4500, 0, false), "On screen for 2.5s."},
        {drawing(2000, 0, 2000, false), "Stays on screen until you end it. The video also stops here for 2s."},
        {drawing(1000, 4000, 2000, true), "On screen for 3s. It's animated, so the video doesn't stop for it."},
    };
    for (const Case& c : cases) EXPECT_EQ(timelineDurationSentence(*c.drawing, true), QString::fromUtf8(c.sentence));
    EXPECT_EQ(previewStartMs(800), 0);
    EXPECT_EQ(previewStartMs(5000), 3500);
}

TEST(AnnotationBarRules, ToolClicksAreTimedByTheButton) {
    Bars::ToolClickTimer timer;
    using C = Bars::ToolClickTimer::Click;
    EXPECT_EQ(timer.press(10.0), C::single);
    EXPECT_EQ(timer.press(10.3), C::single); // 0.3 s apart: two single clicks
    Bars::ToolClickTimer quick;
    EXPECT_EQ(quick.press(1.0), C::single);
    EXPECT_EQ(quick.press(1.1), C::doubleClick);
    EXPECT_EQ(quick.press(1.2), C::single); // the double click reset the clock
}

TEST(AnnotationBarRules, ValueTexts) {
    EXPECT_EQ(Bars::opacityPercentText(0.555), "55%");
    EXPECT_EQ(Bars::opacityPercentText(1.0), "100%");
    EXPECT_EQ(Bars::pauseValueText(0), "No");
    EXPECT_EQ(Bars::pauseValueText(2.5), "2.5s");
    EXPECT_EQ(Bars::nearestFillOption(0.1), 0.0);
    EXPECT_STREQ(Bars::fillTitle(Bars::nearestFillOption(0.1)), "None");
    EXPECT_EQ(Bars::nearestFillOption(0.3), 0.2);
    EXPECT_EQ(Bars::nearestFillOption(0.31), 0.4);
    EXPECT_EQ(Bars::keyframeTimeText(83456), "1:23.46");
    EXPECT_EQ(Bars::keyframeTimeText(5250), "0:05.25");
    for (const auto& [seconds, text] : std::vector<std::pair<double, const char*>>{{1.5, "1.5s"}, {2, "2s"}, {1.25, "1.25s"}, {4, "4s"}})
        EXPECT_EQ(Bars::runTimeText(seconds), QString::fromUtf8(text)) << seconds;
    for (const auto& [width, next] : std::vector<std::pair<double, double>>{{2, 4}, {3, 4}, {0.5, 2}, {6, 8}, {8, 2}, {20, 2}})
        EXPECT_EQ(AnnotationToolbarPanel::nextStrokeWidth(width), next) << width;
    EXPECT_EQ(formatLayerTime(65432), "01:05.432");
    EXPECT_EQ(formatLayerTime(3723004), "62:03.004");
    // Layouts: the first whose width fits, else none inline.
    EXPECT_EQ(Bars::inlineGroupsFor(1000, {1200, 900, 700, 500}), 2);
    EXPECT_EQ(Bars::inlineGroupsFor(100, {1200, 900, 700, 500}), 0);
}

TEST(AnnotationCanvasRules, DrawingSpaceAndKeyframeKeys) {
    namespace R = AnnotationCanvasRules;
    EXPECT_EQ(R::toDrawingSpace({100, 100}, {960, 540}), QPointF(200, 200));
    EXPECT_EQ(R::toDrawingSpace({100, 100}, {0, 540}), QPointF(0, 0));
    const std::vector<double> times = {1000, 2000, 3000};
    const double e = 1000.0 / 30;
    EXPECT_EQ(R::keyframeStep(times, 2000 - e, e, true), 3000); // exactly e after: not that one
    EXPECT_EQ(R::keyframeStep(times, 2000 - e - 1, e, true), 2000);
    EXPECT_EQ(R::keyframeStep(times, 1000, e, false), std::nullopt);
    EXPECT_EQ(R::keyframeStep(times, 2500, e, false), 2000);
    EXPECT_NE(R::staticIdentity(1, 2, 2, std::nullopt, 0, std::nullopt, {960, 540}).find("none"), std::string::npos);
}

TEST(AnnotationCanvasRules, ARulerBeingDraggedShowsATickEveryFiftyAndRoundToolsTheirLeastRadius) {
    namespace R = AnnotationCanvasRules;
    struct Case {
        QPointF end;
        std::vector<double> halves; // each tick's reach to either side, from the start on
    } cases[] = {
        {{30, 0}, {8}},                       // shorter than 50: one long tick at the start
        {{250, 0}, {8, 4, 4, 4, 4, 8}},       // 0 … 250: the first and the last long
        {{0, 120}, {8, 4, 4}},                // downwards: ticks lie across, along x
        {{0, 0}, {8}},                        // no length
    };
    for (const Case& c : cases) {
        const auto ticks = R::rulerPreviewTicks({0, 0}, c.end);
        ASSERT_EQ(ticks.size(), c.halves.size()) << c.end.x() << "," << c.end.y();
        for (size_t i = 0; i < ticks.size(); ++i) {
            EXPECT_NEAR(ticks[i].length() / 2, c.halves[i], 1e-9) << i;
            EXPECT_NEAR(QLineF(QPointF(0, 0), ticks[i].center()).length(), 50.0 * i, 1e-9) << i;
            // Across the line: perpendicular to it.
            EXPECT_NEAR(QPointF::dotProduct(ticks[i].p2() - ticks[i].p1(), c.end), 0, 1e-9) << i;
        }
    }
    using T = AnnotationToolType;
    EXPECT_EQ(R::dragPreviewRadius(T::spotlight, 10), 50);
    EXPECT_EQ(R::dragPreviewRadius(T::magnifier, 80), 80);
    EXPECT_EQ(R::dragPreviewRadius(T::playerIcon, 10), 75); // a 150 by 60 marker box
    EXPECT_EQ(R::dragPreviewRadius(T::highlight, 10), 10);  // the exact radius, no least one
    EXPECT_EQ(R::dragPreviewRadius(T::circle, 3), 3);
}

// Tools and arrow end caps built back from the texts they are stored by.
TEST(AnnotationToolText, EveryToolComesBackFromItsOwnTextAndNoOtherTextMakesOne) {
    std::set<std::string> texts;
    for (AnnotationToolType tool : kAllAnnotationTools) {
        EXPECT_EQ(annotationToolFromRawValue(rawValue(tool)), tool) << rawValue(tool);
        texts.insert(rawValue(tool));
    }
    EXPECT_EQ(texts.size(), 19u);

    struct Case {
        const char* text;
        std::optional<AnnotationToolType> tool;
    };
    const Case cases[] = {
        {"Curved Arrow", AnnotationToolType::curve},
        {"Line of Sight", AnnotationToolType::lineOfSight},
        {"Grid 3", AnnotationToolType::grid3},
        {"Highlight", AnnotationToolType::highlight},
        {"Curve", std::nullopt},   // the drawings' name prefix, not the tool's text
        {"select", std::nullopt},  // case counts
        {"Grid1", std::nullopt},
        {"Arrow ", std::nullopt},  // the whole text only
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(annotationToolFromRawValue(c.text), c.tool) << '"' << c.text << '"';
}

TEST(AnnotationToolText, AnEndCapComesBackOnlyFromItsExactText) {
    struct Case {
        const char* text;
        std::optional<EndCapStyle> style;
    };
    const Case cases[] = {
        {"Rounded", EndCapStyle::rounded}, {"Square", EndCapStyle::square}, {"rounded", std::nullopt},
        {"SQUARE", std::nullopt},          {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(endCapStyleFromRawValue(c.text), c.style) << '"' << c.text << '"';
    for (EndCapStyle style : {EndCapStyle::rounded, EndCapStyle::square})
        EXPECT_EQ(endCapStyleFromRawValue(toString(style)), style);
}

TEST(AnnotationHandles, OnePointForATextsGripAndEveryPolygonVertex) {
    AnnotationCommon common{"id", "n", "angle_0", Qt::red, 4, 1, 0, 0};
    TextAnnotation text(common, {100, 100}, "Hello", 24);
    const auto grips = ResizeHandles::grips(text, true, 0);
    ASSERT_EQ(grips.size(), 1u);
    // Where the grip is drawn is where it is grabbed.
    EXPECT_EQ(ResizeHandles::resizeHandle(grips[0].at, text, true, 0).kind, ResizeHandle::Kind::bottomRight);

    PolygonAnnotation polygon(common, {{0, 0}, {100, 0}, {200, 50}, {200, 200}, {100, 300}, {0, 200}}, true, 0);
    EXPECT_EQ(ResizeHandles::grips(polygon, true, 0).size(), 6u);
    const ResizeHandle fifth = ResizeHandles::resizeHandle({101, 301}, polygon, true, 0);
    ASSERT_EQ(fifth.kind, ResizeHandle::Kind::node);
    EXPECT_EQ(fifth.nodeIndex, 4);
    EXPECT_EQ(fifth.offset, QPointF(-1, -1));
    EXPECT_EQ(ResizeHandles::resizeHandle({0, 0}, polygon, true, 0).kind, ResizeHandle::Kind::topLeft);
    // Exactly 20 from a handle grabs it; just beyond does not.
    ArrowAnnotation arrow(common, {0, 0}, {500, 0}, EndCapStyle::rounded);
    EXPECT_EQ(ResizeHandles::resizeHandle({20, 0}, arrow, true, 0).kind, ResizeHandle::Kind::start);
    EXPECT_EQ(ResizeHandles::resizeHandle({20.001, 0}, arrow, true, 0).kind, ResizeHandle::Kind::none);
}

TEST(AnnotationCanvasRules, PointerChoice) {
    using R = AnnotationCanvasRules::PointerInputs;
    using P = AnnotationCanvasRules::Pointer;
    const auto pointer = [](R in) { return AnnotationCanvasRules::pointerFor(in); };
    EXPECT_EQ(pointer({.drawingTool = true}), P::crosshair);                                      // before any move
    EXPECT_EQ(pointer({.hovering = true, .drawingTool = true, .overDrawing = true}), P::crosshair);
    EXPECT_EQ(pointer({.hovering = true}), P::standard);
    EXPECT_EQ(pointer({.hovering = true, .overDrawing = true}), P::openHand);
    EXPECT_EQ(pointer({.hovering = true, .dragging = true}), P::closedHand);
    EXPECT_EQ(pointer({.pullingOutline = true, .drawingTool = true}), P::closedHand);
    EXPECT_EQ(pointer({.hovering = true, .onOutlineDot = true, .drawingTool = true}), P::openHand);
}

TEST(AnnotationWindowRules, SizeAndClipLoop) {
    EXPECT_EQ(AnnotationWindowRules::windowSize({1280, 800}), QSize(1024, 680));
    EXPECT_EQ(AnnotationWindowRules::windowSize({1920, 1080}), QSize(1400, 900));
    // A 10 000–15 000 clip in a 60 s video loops once the time leaves it.
    EXPECT_FALSE(AnnotationWindowRules::loopsBack(10000, 15000, 12000, 60000));
    EXPECT_TRUE(AnnotationWindowRules::loopsBack(10000, 15000, 15250, 60000));
    EXPECT_TRUE(AnnotationWindowRules::loopsBack(10000, 15000, 9000, 60000));
    // A clip that runs to the footage's end is restarted by the end of the item, not the tick.
    EXPECT_FALSE(AnnotationWindowRules::loopsBack(10000, 59950, 59990, 60000));
    EXPECT_TRUE(AnnotationWindowRules::restartsAtItemEnd(10000, 59950, 60000));
    EXPECT_FALSE(AnnotationWindowRules::restartsAtItemEnd(10000, 15000, 60000));
    EXPECT_EQ(AnnotationWindowRules::title(std::nullopt), QStringLiteral("Annotation Window"));
}

namespace vantorel {
namespace {

TEST(AnnotationWindowRules, SizeTimesStepsAndScrubber) {
    namespace W = AnnotationWindowRules;
    EXPECT_EQ(W::windowSize({1920, 1080}), QSize(1400, 900));
    EXPECT_EQ(W::windowSize({1280, 800}), QSize(1024, 680));
    AnnotationClipFocus clip;
    clip.startMs = 10000;
    clip.endMs = 22000;
    EXPECT_EQ(W::timeLabel(13.5, clip, 600), "00:03 / 00:12");
    EXPECT_EQ(W::timeLabel(9.0, clip, 600), "00:00 / 00:12"); // before the clip: no negative time
    EXPECT_EQ(W::timeLabel(75 * 60, std::nullopt, 100 * 60), "1:15:00 / 1:40:00");
    EXPECT_DOUBLE_EQ(W::backTarget(11, clip.startMs), 10);     // 1 s in: to the start, not before it
    EXPECT_DOUBLE_EQ(W::forwardTarget(20, clip.endMs), 22);    // 2 s before the end: to the end
    EXPECT_DOUBLE_EQ(W::forwardTarget(12, clip.endMs), 17);
    const W::ClipRange range{10000, 20000};
    EXPECT_EQ(W::scrubSeconds(0.5, range), 15.0);
    EXPECT_EQ(W::scrubSeconds(0.5, W::ClipRange{5000, 5000}), std::nullopt);
    EXPECT_DOUBLE_EQ(W::scrubProgress(9, range), 0.0);
    EXPECT_DOUBLE_EQ(W::scrubProgress(12.5, range), 0.25);
    EXPECT_DOUBLE_EQ(W::scrubProgress(3, W::ClipRange{5000, 5000}), 0.0);
    // The loop: back to the start past the end or before the start; a clip running to the
    // footage's end is left to the end of the item; one beyond the footage is left alone.
    EXPECT_TRUE(W::loopsBack(10000, 15000, 15100, 60000.0));
    EXPECT_TRUE(W::loopsBack(10000, 15000, 5000, 60000.0));
    EXPECT_FALSE(W::loopsBack(10000, 15000, 12000, 60000.0));
    EXPECT_FALSE(W::loopsBack(10000, 59950, 59990, 60000.0));
    EXPECT_TRUE(W::restartsAtItemEnd(10000, 59950, 60000.0));
    EXPECT_FALSE(W::loopsBack(60000, 65000, 1000, 60000.0));
    EXPECT_FALSE(W::restartsAtItemEnd(60000, 65000, 60000.0));
}

TEST(AnnotationFocusHeaderRules, GameLabelsDetailLinesAndTheClipBounds) {
    namespace H = AnnotationFocusHeaderRules;
    Game one;
    one.id = "g1";
    one.name = "Lakers";
    Game current;
    current.id = "g2";
    current.name = "Bulls";
    EXPECT_EQ(H::gameLabel(std::nullopt, {}, std::nullopt), "Game");
    EXPECT_EQ(H::gameLabel("nope", {one}, current), current.displayName());
    EXPECT_EQ(H::gameLabel("g1", {one}, current), one.displayName());
    EXPECT_EQ(H::gameLabel("nope", {one}, std::nullopt), "Game");
    AnnotationClipFocus focus;
    focus.startMs = 59 * 60000 + 58000;
    focus.endMs = 3603000;
    EXPECT_EQ(H::detailLine(focus, "G"), "59:58–1:00:03 · G");
    focus.playlist = AnnotationClipFocus::InPlaylist{"p", "Press", 3, 12};
    focus.startMs = 10000;
    focus.endMs = 20000;
    EXPECT_EQ(H::detailLine(focus, "G"), "Press · Item 3 of 12 · 00:10–00:20 · G");
    EXPECT_TRUE(H::isInside(9.960, focus));
    EXPECT_TRUE(H::isInside(20.040, focus));
    EXPECT_FALSE(H::isInside(9.959, focus));
    EXPECT_FALSE(H::isInside(20.041, focus));
}

TEST(AnnotationSideRules, PaddingAndClipRows) {
    EXPECT_DOUBLE_EQ(AnnotationScreen::sidePadding(280), 6);
    EXPECT_DOUBLE_EQ(AnnotationScreen::sidePadding(300), 9);
    EXPECT_DOUBLE_EQ(AnnotationScreen::sidePadding(420), 12);
    AnnotationClipFocus point;
    point.startMs = point.endMs = 5000;
    EXPECT_EQ(AnnotationClipsRules::metaLine(point, std::nullopt), "00:05–00:05");
    point.endMs = 3723000;
    EXPECT_EQ(AnnotationClipsRules::metaLine(point, "Game 2"), "Game 2 · 00:05–1:02:03");
    EXPECT_EQ(AnnotationClipsRules::drawingTip(1), "1 drawing on this clip");
    EXPECT_EQ(AnnotationClipsRules::drawingTip(3), "3 drawings on this clip");
    EXPECT_EQ(AnnotationClipsRules::drawingTip(3, "fr"), "3 dessins sur ce clip");
    EXPECT_EQ(AnnotationClipsRules::drawingTip(1, "es"), "1 dibujo en este clip");
    EXPECT_EQ(CurrentToolRules::durationValueText(0, false), "Until end");
    EXPECT_EQ(CurrentToolRules::durationValueText(2.5, false), "2.5s");
    EXPECT_EQ(CurrentToolRules::durationValueText(2.5, true), "Its stop");
}

} // namespace
} // namespace vantorel

namespace vantorel {
namespace {

TEST(AnnotationPlayheadTracker, OneTimerAtATimeAndNoTicksOnceStopped) {
    int first = 0, second = 0;
    auto tracker = std::make_unique<AnnotationPlayheadTracker>();
    tracker->track(1.0 / 60, [&] { ++first; });
    QTimer* replaced = tracker->track(1.0 / 30, [&] { ++second; });
    EXPECT_EQ(tracker->timer(), replaced);
    EXPECT_EQ(replaced->interval(), 33);
    // Ticks of the second: the first, at twice its rate, would have ticked before them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return second >= 2; }, 5000));
    EXPECT_EQ(tracker->findChildren<QTimer*>().size(), 1); // the first one is gone
    EXPECT_EQ(first, 0);
    EXPECT_GT(second, 0);
    tracker->stop();
    const int stopped = second;
    QTest::qWait(100); // three ticks' time
    EXPECT_EQ(second, stopped);
    tracker->track(1.0 / 30, [&] { ++second; });
    tracker.reset(); // released while ticking: no more ticks
    QTest::qWait(100);
    EXPECT_EQ(second, stopped);
}

} // namespace
} // namespace vantorel
