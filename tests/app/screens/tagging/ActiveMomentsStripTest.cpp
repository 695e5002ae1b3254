/*
 * Checks a strip of running moments as a bare widget: moments go in through setMoments, mouse
 * events are sent straight to it, and the stop callback or the shared tooltip presenter shows what
 * came of them. Points to hit are worked out from kRowHeight and kRowSpacing with 8 pixels above
 * the first row.
 */
#include <gmock/gmock.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "screens/tagging/ActiveMomentsStrip.h"
#include "ui/TooltipPresenter.h"

namespace vantorel {
namespace {

// The end is left unset, so the moment counts as one still running.
Moment running(std::string category, int64_t startMs) {
    Moment m;
    m.id = "id-" + category;
    m.momentCategory = std::move(category);
    m.startTimestampMs = startMs;
    return m;
}

TEST(ActiveMomentsStrip, ElapsedTimeFollowsTheVideo) {
    struct Case {
        double now;
        int64_t start;
        std::string text;
    };
    // The video position is in seconds and the start in milliseconds: 65 s less 10000 ms gives
    // 00:55. A start ahead of the position, or a position that is not a number, reads 00:00.
    const Case cases[] = {
        {65, 10000, "00:55"}, {65, 20000, "00:45"},     {65, 30000, "00:35"},
        {3723, 0, "1:02:03"}, {5, 10000, "00:00"},      {0, 0, "00:00"},
        {std::nan(""), 0, "00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(ActiveMomentsStrip::elapsedText(c.now, c.start), c.text) << c.now;
}

TEST(ActiveMomentsStrip, TakesNoSpaceEmptyAndAClickAnywhereOnARowStopsIt) {
    std::vector<std::string> stopped;
    ActiveMomentsStrip strip([&](const Moment& m) { stopped.push_back(m.momentCategory); });
    strip.resize(300, 10);
    EXPECT_EQ(strip.sizeHint().height(), 0);
    strip.setMoments({running("Drive", 0), running("Post", 1000)});
    // No layout manages the strip here, so it must take its new height by hand before the clicks
    // on its rows.
    strip.resize(300, strip.sizeHint().height());
    EXPECT_GT(strip.height(), 2 * ActiveMomentsStrip::kRowHeight);
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(30, 8 + ActiveMomentsStrip::kRowHeight / 2));
    QTest::mouseClick(&strip, Qt::LeftButton, {},
                      QPoint(280, 8 + ActiveMomentsStrip::kRowHeight + ActiveMomentsStrip::kRowSpacing + 5));
    EXPECT_THAT(stopped, ::testing::ElementsAre("Drive", "Post"));
}

TEST(ActiveMomentsStrip, HoveringARowOffersToStopItsMomentInTheSharedTip) {
    ActiveMomentsStrip strip([](const Moment&) {});
    strip.setMoments({running("Drive", 0), running("Post", 1000)});
    strip.resize(300, strip.sizeHint().height());
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    auto& presenter = TooltipPresenter::shared();
    // A tip can be pending before it shows; counting both states spares the test a wait for the
    // delay.
    const auto tipOwner = [&] { return presenter.shownOwner() ? presenter.shownOwner() : presenter.pendingOwner(); };
    const auto moveTo = [&](QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, strip.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&strip, &move);
    };
    moveTo({30, 8 + ActiveMomentsStrip::kRowHeight + ActiveMomentsStrip::kRowSpacing + 5});
    const auto onPost = tipOwner();
    ASSERT_TRUE(onPost.has_value());
    EXPECT_EQ(strip.stopTip(1), QString("Stop \u201cPost\u201d"));
    moveTo({30, 8 + ActiveMomentsStrip::kRowHeight / 2});
    ASSERT_TRUE(tipOwner().has_value());
    EXPECT_NE(tipOwner(), onPost) << "the next row has its own tip";
    // Its moment stopped, the row and its tip go.
    strip.setMoments({running("Post", 1000)});
    EXPECT_FALSE(tipOwner().has_value());
    // Post has moved up into the first row, so the same point now raises its tip, and the Leave
    // event has something to clear.
    moveTo({30, 8 + ActiveMomentsStrip::kRowHeight / 2});
    ASSERT_TRUE(tipOwner().has_value());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&strip, &leave);
    EXPECT_FALSE(tipOwner().has_value());
}

} // namespace
} // namespace vantorel
