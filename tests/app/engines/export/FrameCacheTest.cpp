/*
 * Checks the shared frame cache and the extractor that fills it. The first tests store and look up
 * pictures directly, to pin the byte budget, the order of eviction and the counters; the later
 * ones decode real clips through a FrameExtractor and look at what the cache gained. Cache and
 * settings are shared by the whole process, so the fixture resets both around each test. Answers
 * arrive through a callback, so extraction needs a running event loop.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engines/export/FrameExtractor.h"
#include "services/SettingsManager.h"
#include "testing/RenderedFrame.h"
#include "testing/TempDir.h"
#include "testing/TestMedia.h"

using namespace vantorel;
using test::TestMedia;
namespace fs = std::filesystem;

namespace {

// Each test starts from an empty cache and the default budget.
struct FrameCache : testing::Test {
    FrameCacheManager& cache = FrameCacheManager::shared();
    void SetUp() override {
        SettingsManager::shared().setCacheSize(2048);
        cache.clearAll();
    }
    // Budget and cache outlive the fixture, so a small budget set by one test would otherwise
    // carry over to whatever runs next in this process.
    void TearDown() override {
        SettingsManager::shared().setCacheSize(2048);
        cache.clearAll();
    }
    static QImage picture(int width, int height, QColor color = Qt::red) {
        QImage image(width, height, QImage::Format_RGBA8888);
        image.fill(color);
        return image;
    }
    // Runs one extraction to its answer.
    std::optional<QImage> extract(FrameExtractor& extractor, double seconds) {
        QObject receiver;
        // The outer optional tells whether the callback has come, the inner one whether it brought
        // a picture; a time without a frame is thus an answer and ends the wait.
        std::optional<std::optional<QImage>> answer;
        extractor.extractFrame(seconds, &receiver, [&](std::optional<QImage> image) { answer = std::move(image); });
        QElapsedTimer clock;
        clock.start();
        while (!answer && clock.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(answer.has_value()) << "no answer in time";
        return answer.value_or(std::nullopt);
    }
};

} // namespace

TEST_F(FrameCache, KeepsFramesWithinItsBudgetDroppingTheLeastRecentlyUsed) {
    // The budget is four fifths of the setting in binary megabytes, rounded down: 2048 × 1 048 576
    // × 0.8 = 1 717 986 918.4.
    EXPECT_EQ(FrameCacheManager::budgetBytes(), 1717986918);
    SettingsManager::shared().setCacheSize(1);
    EXPECT_EQ(FrameCacheManager::budgetBytes(), 838860);

    // 0.1 MB holds two frames of 100 × 100 (40 000 bytes each), not three.
    SettingsManager::shared().setCacheSize(0.1);
    cache.store(picture(100, 100, Qt::red), "a", 1.0);
    cache.store(picture(100, 100, Qt::green), "a", 2.0);
    ASSERT_TRUE(cache.frame("a", 1.0005)); // the same millisecond, and now the most recent
    // A third frame would make 120 000 bytes against a budget of 83 886, so one must go: green,
    // because red was looked up after green was stored.
    cache.store(picture(100, 100, Qt::blue), "a", 3.0);
    EXPECT_FALSE(cache.frame("a", 2.0));
    EXPECT_EQ(cache.frame("a", 1.0)->pixelColor(0, 0), QColor(Qt::red));
    EXPECT_TRUE(cache.frame("a", 3.0));
    EXPECT_EQ(cache.evictionCount(), 1);
    EXPECT_EQ(cache.currentFrameCacheSize(), 80000);

    // Storing a cached key keeps its picture and its size.
    cache.store(picture(50, 50, Qt::black), "a", 1.0);
    EXPECT_EQ(cache.frame("a", 1.0)->pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(cache.currentFrameCacheSize(), 80000);

    // A frame larger than the whole budget empties the cache and is still kept.
    SettingsManager::shared().setCacheSize(1);
    cache.store(picture(1920, 1080), "b", 0.0);
    EXPECT_EQ(cache.frameCount(), 1u);
    EXPECT_EQ(cache.currentFrameCacheSize(), 1920 * 1080 * 4);
    // One eviction from before, plus red and blue, which both made way for the large frame.
    EXPECT_EQ(cache.evictionCount(), 3);
    EXPECT_EQ(FrameCacheKey::of("x", std::nan("")).timeMs, 0);
    // Times are cut toward zero, not rounded: −1.9 ms becomes −1. In the same way 1.0005 s above
    // falls on 1000 ms.
    EXPECT_EQ(FrameCacheKey::of("x", -0.0019).timeMs, -1);
}

TEST_F(FrameCache, ClearCacheInTheSettingsEmptiesIt) {
    cache.store(picture(10, 10), "a", 1.0);
    ASSERT_TRUE(cache.frame("a", 1.0));
    SettingsManager::shared().clearFrameCache();
    QCoreApplication::processEvents();
    EXPECT_EQ(cache.frameCount(), 0u);
    EXPECT_EQ(cache.currentFrameCacheSize(), 0);
    // The counters are reset along with the frames; the lookup before the clearing had counted one
    // hit.
    EXPECT_EQ(cache.hitCount(), 0);
    EXPECT_FALSE(cache.frame("a", 1.0));
    EXPECT_EQ(cache.missCount(), 1);
}

TEST_F(FrameCache, TheExtractorGivesExactFramesAndCachesThem) {
    FrameExtractor extractor(TestMedia::standardClip());
    for (const int index : {0, 1, 29, 30, 75, 149, 42}) {
        // One millisecond past the frame's start keeps the key inside the frame once the time is
        // cut to whole milliseconds: frame 1 starts at 33.3 ms, and a key of 33 would lie before
        // it.
        const auto image = extract(extractor, index / 30.0 + 0.001);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->size(), QSize(640, 360));
        EXPECT_EQ(test::frameIndexOf(*image), index);
    }
    EXPECT_EQ(cache.frameCount(), 7u);
    const int misses = cache.missCount();
    EXPECT_EQ(test::frameIndexOf(*extract(extractor, 75 / 30.0 + 0.001)), 75);
    EXPECT_EQ(cache.missCount(), misses);
    EXPECT_EQ(cache.hitCount(), 1);
    // The end itself still decodes; later times give nothing and cache nothing.
    EXPECT_TRUE(extract(extractor, 5.0).has_value());
    EXPECT_FALSE(extract(extractor, 5.5).has_value());
    EXPECT_EQ(cache.frameCount(), 8u);
}

TEST_F(FrameCache, ANewFileAtTheSamePathGetsFramesOfItsOwn) {
    test::TempDir dir;
    const fs::path video = dir / "game.mp4";
    fs::copy_file(TestMedia::standardClip(), video);
    const auto before = FrameExtractor::fileIdentity(video);
    {
        FrameExtractor first(video);
        EXPECT_EQ(test::frameIndexOf(*extract(first, 2.0)), 60);
    }
    // Another video written over it: same path, other size and time.
    const auto other = TestMedia::make("framecache-other.mp4", "-f lavfi -i color=c=white:size=320x180:rate=30:duration=3 "
                                                               "-c:v libx264 -preset veryfast -pix_fmt yuv420p");
    fs::remove(video);
    fs::copy_file(other, video);
    // Moves the time on explicitly, so that the identity does not hang on how far apart the two
    // copies were made.
    fs::last_write_time(video, fs::last_write_time(video) + std::chrono::seconds(5));
    EXPECT_NE(FrameExtractor::fileIdentity(video), before);
    FrameExtractor second(video);
    const auto image = extract(second, 2.0);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size(), QSize(320, 180));
    // Both requests were for 2.0 s, so only the file's identity keeps them apart; the old file's
    // frame stays in the cache beside the new one.
    EXPECT_EQ(cache.frameCount(), 2u);
}
