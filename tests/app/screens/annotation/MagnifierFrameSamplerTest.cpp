/*
 * Exercises how the magnifier gets its picture: when a still is asked for, which frame the sampler
 * keeps, and which part of the picture a lens gets. LensFakeSource answers the sampler's three
 * callbacks from plain fields. The tests call tick() by hand, so each tick sees the frame and time
 * assigned just before it.
 */
#include <gtest/gtest.h>

#include "screens/annotation/MagnifierFrameSampler.h"

namespace vantorel {
namespace {

TEST(MagnifierStillPolicy, NineStillTicksAskOneStillUnlessTheFrameCoversIt) {
    MagnifierStillPolicy::Clock clock;
    int asked = 0;
    EXPECT_FALSE(clock.shouldRequestStill(2.0, std::nullopt)); // moved
    EXPECT_TRUE(clock.moved);
    for (int i = 0; i < 20; ++i) asked += clock.shouldRequestStill(2.0, std::nullopt);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(clock.requested, 2.0);

    MagnifierStillPolicy::Clock covered;
    asked = 0;
    // The shown frame starts at 1.99 and 1/60 is about 0.0167, so it reaches 2.0067 and already
    // covers 2.0.
    for (int i = 0; i < 20; ++i) asked += covered.shouldRequestStill(2.0, MagnifierStillPolicy::Shown{1.99, 1.0 / 60});
    EXPECT_EQ(asked, 0);
}

struct LensFakeSource {
    QImage frame;
    uint64_t count = 0;
    std::optional<double> time = 1.0;
    // Completions are kept instead of called, so a test decides when a still comes back.
    std::vector<std::function<void(QImage)>> stills;
    // The lambdas hold this pointer, so the source must stay in place while the sampler ticks.
    void wire(MagnifierFrameSampler& sampler) {
        sampler.liveFrame = [this] { return std::pair{frame, count}; };
        sampler.itemTime = [this] { return time; };
        sampler.requestStill = [this](double, std::function<void(QImage)> done) { stills.push_back(std::move(done)); };
    }
};

TEST(MagnifierFrameSampler, TakesNewFramesAndOneStillThatIsDroppedOnceThePictureMoves) {
    MagnifierFrameSampler sampler;
    LensFakeSource source;
    source.wire(sampler);
    source.frame = QImage(192, 108, QImage::Format_RGB32);
    source.frame.fill(Qt::red);
    sampler.tick();
    EXPECT_EQ(sampler.frameRevision(), 1);
    sampler.tick(); // the same frame again: nothing new
    EXPECT_EQ(sampler.frameRevision(), 1);
    source.frame = QImage(); // paused after a seek: no frame comes
    source.time = 5.0;
    for (int i = 0; i < 12; ++i) sampler.tick();
    ASSERT_EQ(source.stills.size(), 1u);
    source.time = 5.5; // playing on before the still came back
    sampler.tick();
    QImage still(192, 108, QImage::Format_RGB32);
    still.fill(Qt::blue);
    source.stills.front()(still);
    EXPECT_EQ(sampler.lastFrame().pixelColor(0, 0), QColor(Qt::red));
}

TEST(MagnifierFrameSampler, ALensOverTheBarsGetsOnlyThePartWithPicture) {
    MagnifierFrameSampler sampler;
    LensFakeSource source;
    source.wire(sampler);
    source.frame = QImage(400, 300, QImage::Format_RGB32); // 4:3 in a 16:9 view: bars at the sides
    source.frame.fill(Qt::green);
    sampler.tick();
    const QSizeF view(1920, 1080);
    // 400x300 scales by 3.6 to 1440x1080, leaving 240 on each side. This lens spans 900 to 1020,
    // all picture, so it keeps its full 120.
    const auto inside = sampler.lensContent(QRectF(900, 500, 120, 80), 2, view);
    ASSERT_TRUE(inside);
    EXPECT_NEAR(inside->rect.width(), 120, 1e-6);
    // The picture spans 240 … 1680 across: a lens centred on its left edge keeps its right half.
    const auto edge = sampler.lensContent(QRectF(180, 500, 120, 80), 2, view);
    ASSERT_TRUE(edge);
    EXPECT_NEAR(edge->rect.left(), 240, 1e-6);
    EXPECT_NEAR(edge->rect.width(), 60, 1e-6);
    // Spans 10 to 110, wholly left of the picture's edge at 240.
    EXPECT_FALSE(sampler.lensContent(QRectF(10, 500, 100, 80), 2, view)); // all bars
    EXPECT_FALSE(sampler.lensContent(QRectF(900, 500, 1, 1), 2, view));
    const auto below = sampler.lensContent(QRectF(900, 500, 120, 80), 0.5, view); // a zoom below 1 is 1
    EXPECT_NEAR(below->rect.width(), 120, 1e-6);
}

} // namespace
} // namespace vantorel
