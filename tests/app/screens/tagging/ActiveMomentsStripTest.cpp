#include <gmock/gmock.h>

#include <QTest>

#include "screens/tagging/ActiveMomentsStrip.h"

namespace vantorel {
namespace {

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
    strip.resize(300, strip.sizeHint().height());
    EXPECT_GT(strip.height(), 2 * ActiveMomentsStrip::kRowHeight);
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(30, 8 + ActiveMomentsStrip::kRowHeight / 2));
    QTest::mouseClick(&strip, Qt::LeftButton, {},
                      QPoint(280, 8 + ActiveMomentsStrip::kRowHeight + ActiveMomentsStrip::kRowSpacing + 5));
    EXPECT_THAT(stopped, ::testing::ElementsAre("Drive", "Post"));
}

} // namespace
} // namespace vantorel
