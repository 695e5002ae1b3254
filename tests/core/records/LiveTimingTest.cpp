/*
 * Checks the arithmetic that turns recorded seconds into a replay range and a run of segments, and
 * that places captured pictures and sound on a continuous output clock. The replay functions are
 * static and are given all they need. The timeline keeps state between calls: a part must begin
 * before a picture can be placed, sound is placed and then committed in two steps, and a reset
 * makes it equal to a newly built one.
 */
#include "records/LiveReplayWindow.h"
#include "records/LiveTimeline.h"

#include <gtest/gtest.h>

using namespace vantorel;

TEST(LiveReplayWindow, RangeCoversTheLastSecondsRecorded) {
    EXPECT_EQ(LiveReplayWindow::range(20, 12), (ClosedRange{0, 12}));
    // The start is the end minus the length, held at zero or above: 12 - 10 gives 2, while 12 - 20
    // gives 0. A negative length counts as zero.
    EXPECT_EQ(LiveReplayWindow::range(10, 12), (ClosedRange{2, 12}));
    EXPECT_EQ(LiveReplayWindow::range(10, -3), (ClosedRange{0, 0}));
    EXPECT_EQ(LiveReplayWindow::range(-1, 12), (ClosedRange{12, 12}));
    EXPECT_EQ(LiveReplayWindow::range(10, 30, 35), (ClosedRange{20, 35}));
    EXPECT_EQ(LiveReplayWindow::range(50, 30, 35), (ClosedRange{0, 35}));
    // An upper bound below the start would make an inverted range: it is raised to the start.
    EXPECT_EQ(LiveReplayWindow::range(10, 30, 5), (ClosedRange{20, 20}));
}

TEST(LiveReplayWindow, CutJoinsTheSegmentsTheWindowTouches) {
    using Cut = LiveReplayWindow::Cut;
    // Segment indexes are half-open, and times count from the start of the first segment kept.
    // With {5, 5}, the window 8 to 30 is trimmed to the total of 10 and shifted by 5, giving
    // segment 1 from 3 to 5.
    struct Case {
        std::vector<double> durations;
        double from, to;
        std::optional<Cut> cut;
    } cases[] = {
        {{5, 0, 5}, 4, 6, Cut{{0, 3}, 4, 6}},
        {{5, 0, 5}, 5, 6, Cut{{2, 3}, 0, 1}},
        {{5, 0, 5}, 11, 12, std::nullopt},
        {{5, 5}, 8, 30, Cut{{1, 2}, 3, 5}},
        {{5, 5}, -2, 3, Cut{{0, 1}, 0, 3}},
        {{}, 0, 1, std::nullopt},
        {{0, 0}, 0, 1, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(LiveReplayWindow::cut(c.durations, c.from, c.to), c.cut) << c.from << "-" << c.to;
}

TEST(LiveTimeline, PicturesOfAPartContinueWhereThePreviousEndedAndOnlyMoveForward) {
    LiveTimeline timeline(7.5, 7.5);
    EXPECT_EQ(timeline.placePicture(100), std::nullopt); // no part yet
    EXPECT_EQ(timeline.beginPart(100), 7.5);
    EXPECT_EQ(timeline.placePicture(99), std::nullopt);   // before the origin
    EXPECT_EQ(timeline.placePicture(100.2), 7.5);         // the first is placed at the start
    EXPECT_EQ(timeline.placePicture(100.0), std::nullopt); // not later than the last (7.5)
    // Measured from the part's origin, not from the first picture at 100.2: 7.5 + (101 - 100) =
    // 8.5.
    EXPECT_DOUBLE_EQ(*timeline.placePicture(101), 8.5);
    EXPECT_DOUBLE_EQ(*timeline.pictureTime(102), 9.5);
    EXPECT_EQ(timeline.part->lastPicture, 8.5); // pictureTime records nothing

    LiveTimeline twins(0, 0);
    twins.beginPart(3);
    EXPECT_EQ(twins.placePicture(3), 0.0);
    EXPECT_EQ(twins.placePicture(3), std::nullopt);
}

TEST(LiveTimeline, SoundIsKeptInStepWithSilenceOrDroppedFrames) {
    using Placement = LiveTimeline::SoundPlacement;
    LiveTimeline timeline(0, 0.5);
    timeline.beginPart(10);
    // The first buffer is measured against soundEnd without tolerance.
    EXPECT_EQ(timeline.placeSound(1024, 10.505, 48000), (Placement{0, 240, 0.5}));

    timeline.soundCursor = 3.0;
    // Being 0.005 s ahead is 240 frames again, but with a cursor set this falls within the
    // tolerance and adds no silence.
    EXPECT_EQ(timeline.placeSound(1024, 13.005, 48000), (Placement{0, 0, 3.0}));
    EXPECT_EQ(timeline.placeSound(1024, 13.02, 48000), (Placement{0, 960, 3.0}));
    EXPECT_EQ(timeline.placeSound(1024, 12.95, 48000), std::nullopt); // 2400 frames behind
    // The lag is 0.05 s, or 2400 frames: a 1024-frame buffer is wholly late, while this one loses
    // its first 2400 frames and still starts at the cursor.
    EXPECT_EQ(timeline.placeSound(4096, 12.95, 48000), (Placement{2400, 0, 3.0}));
    EXPECT_EQ(timeline.placeSound(0, 13, 48000), std::nullopt);
    EXPECT_EQ(timeline.placeSound(10, 13, 0), std::nullopt);

    // Placing leaves the cursor alone; committing moves it past the silence and the buffer, 960 +
    // 1024 = 1984 frames.
    timeline.commitSound(Placement{0, 960, 3.0}, 1024, 48000);
    EXPECT_DOUBLE_EQ(*timeline.soundCursor, 3.0 + 1984.0 / 48000);
    timeline.beginPart(20);
    EXPECT_EQ(timeline.soundCursor, std::nullopt);
    timeline.reset(1, 2);
    EXPECT_EQ(timeline, LiveTimeline(1, 2));
    EXPECT_FALSE(timeline.isInPart());
}
