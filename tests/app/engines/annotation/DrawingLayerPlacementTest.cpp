// The drawing canvas lies exactly on the letter-boxed picture of a real player.
#include "engines/annotation/DrawingLayerPlacement.h"
#include "platform/media/MediaPlayer.h"
#include "platform/media/SoftwareVideoRenderer.h"
#include "records/VideoGeometry.h"
#include "testing/TestMedia.h"

#include "../PlaybackTestSupport.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

using test::TestMedia;
using test::settle;
using test::waitUntil;

// Puts both dimensions in the file name, so clips of different sizes get different names. Keep
// width and height even: libx264 rejects odd sizes with yuv420p.
QString clip(int width, int height) {
    const std::string name = "placement_" + std::to_string(width) + "x" + std::to_string(height) + ".mp4";
    return QString::fromStdString(
        TestMedia::make(name, "-f lavfi -i testsrc2=size=" + std::to_string(width) + "x" + std::to_string(height) +
                                  ":rate=25:duration=1 -c:v libx264 -pix_fmt yuv420p")
            .string());
}

// At 1440x1080 in a 1920x1080 view the height is the limit: the scale is 1 and the 480 spare
// columns split into 240 on each side.
TEST(DrawingLayerPlacement, FitRectLetterAndPillarBoxes) {
    EXPECT_EQ(videoFitRect({1440, 1080}, {0, 0, 1920, 1080}), (VideoRect{240, 0, 1440, 1080}));
    // 1920 / 800 is 2.4, so here the width is the limit and the height becomes about 416.67. That
    // fraction is why these checks use a tolerance.
    const VideoRect wide = videoFitRect({1920, 800}, {0, 0, 1000, 1000});
    EXPECT_NEAR(wide.height, 1000 / 2.4, 1e-9);
    EXPECT_NEAR(wide.y + wide.height / 2, 500, 1e-9);
    // A zero size has no aspect ratio to fit, so the bounds come back unchanged.
    EXPECT_EQ(videoFitRect({0, 0}, {0, 0, 300, 200}), (VideoRect{0, 0, 300, 200}));
}

TEST(DrawingLayerPlacement, FollowsThePlayersPictureAndKeepsItsLastSize) {
    MediaPlayer player{{MediaPlayer::VideoOutput::render, "null"}};
    SoftwareVideoRenderer renderer{&player};
    DrawingLayerPlacement placement;
    QWidget canvas;
    placement.setContent(&canvas);
    placement.resize(1920, 1080);
    placement.show(); // laid out as on screen (offscreen here)
    EXPECT_EQ(canvas.geometry(), QRect(0, 0, 1920, 1080)); // no size yet: the whole view

    placement.setPlayer(&player);
    player.load(clip(1440, 1080));
    // The size arrives some time after load() returns, and the geometry check below means nothing
    // until it has.
    ASSERT_TRUE(waitUntil([&] { return placement.picture().size() == QSizeF(1440, 1080); }));
    EXPECT_EQ(canvas.geometry(), QRect(240, 0, 1440, 1080));

    int changes = 0;
    // Connected only after the first clip has its size, so the counter covers the second load
    // alone.
    QObject::connect(&placement.picture(), &VideoPresentationSize::sizeChanged, [&] { ++changes; });
    player.load(clip(1920, 800));
    ASSERT_TRUE(waitUntil([&] { return placement.picture().size() == QSizeF(1920, 800); }));
    EXPECT_EQ(changes, 1); // the zero size while loading is not a change
    placement.resize(1000, 1000);
    // contentRect() keeps the fraction that the canvas's whole-pixel QRect cannot hold.
    EXPECT_NEAR(placement.contentRect().height(), 1000 / 2.4, 1e-9);

    placement.setPlayer(nullptr);
    player.load(clip(1440, 1080));
    // Nothing should happen here, so there is no condition to wait for; the pause gives a wrongly
    // kept connection time to deliver 1440x1080.
    settle(500);
    EXPECT_EQ(placement.picture().size(), QSizeF(1920, 800));
}

} // namespace
} // namespace vantorel
