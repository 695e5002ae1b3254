// A picture keeps its old frame until the new player has one, and a stale readiness does nothing.
#include <gtest/gtest.h>

#include <memory>

#include "platform/media/MediaPlayer.h"
#include "screens/video/PlayerPicture.h"
#include "testing/RenderedFrame.h"
#include "VideoTestSupport.h"

namespace vantorel {
namespace {

using test::waitVideo;

MediaPlayer::Options silentPicture() { return {MediaPlayer::VideoOutput::render, QStringLiteral("null")}; }

TEST(PlayerPicture, SwapKeepsTheOldFrameUntilTheNewPlayerHasOneAndIgnoresStaleReadiness) {
    // A loaded machine may take longer than the fallback to open a file; this test is about the frame.
    PlayerPicture::swapFallbackMs = 20'000;
    const auto first = test::videoClip("picture_a.mp4", 2);
    const auto second = test::videoClip("picture_b.mp4", 2, "testsrc");
    PlayerPicture picture;
    picture.setTargetSize({320, 180});
    int blanks = 0;
    bool sawFrame = false;
    QObject::connect(&picture, &PlayerPicture::changed, [&] {
        if (picture.image().isNull()) blanks += sawFrame ? 1 : 0;
        else sawFrame = true;
    });

    auto p1 = std::make_unique<MediaPlayer>(silentPicture());
    picture.show(p1.get(), true); // nothing on screen yet: at once
    EXPECT_EQ(picture.currentPlayer(), p1.get());
    EXPECT_FALSE(picture.isSwapping());
    p1->load(QString::fromStdString(first.string()));
    ASSERT_TRUE(waitVideo([&] { return !picture.image().isNull(); }));

    picture.show(p1.get(), true); // the same player again changes nothing
    EXPECT_FALSE(picture.isSwapping());

    auto p2 = std::make_unique<MediaPlayer>(silentPicture());
    picture.show(p2.get(), true);
    ASSERT_TRUE(picture.isSwapping());
    const uint64_t staleGeneration = picture.incomingGeneration();
    auto p3 = std::make_unique<MediaPlayer>(silentPicture());
    picture.show(p3.get(), true); // P2's swap is replaced by P3's
    EXPECT_EQ(picture.incomingPlayer(), p3.get());
    picture.promoteIncoming(staleGeneration);
    EXPECT_EQ(picture.currentPlayer(), p1.get());
    EXPECT_FALSE(picture.image().isNull()); // the old frame is still shown

    p3->load(QString::fromStdString(second.string()));
    ASSERT_TRUE(waitVideo([&] { return picture.currentPlayer() == p3.get(); }));
    EXPECT_FALSE(picture.image().isNull());
    EXPECT_EQ(blanks, 0);

    picture.show(nullptr, true);
    EXPECT_EQ(picture.currentPlayer(), nullptr);
    EXPECT_TRUE(picture.image().isNull());
    PlayerPicture::swapFallbackMs = PlayerPicture::kSwapFallbackMs;
}

TEST(PlayerPicture, ASwapWhoseFrameNeverComesHappensAfterTheFallback) {
    const auto first = test::videoClip("picture_a.mp4", 2);
    PlayerPicture::swapFallbackMs = 100;
    PlayerPicture picture;
    MediaPlayer p1(silentPicture());
    picture.show(&p1, false);
    p1.load(QString::fromStdString(first.string()));
    ASSERT_TRUE(waitVideo([&] { return !picture.image().isNull(); }));
    MediaPlayer idle(silentPicture()); // never opens a file
    picture.show(&idle, true);
    EXPECT_EQ(picture.currentPlayer(), &p1);
    EXPECT_TRUE(waitVideo([&] { return picture.currentPlayer() == &idle; }, 2000));
    PlayerPicture::swapFallbackMs = PlayerPicture::kSwapFallbackMs;
}

TEST(PlayerPicture, APlayerAnotherPictureDrawsShowsItsFramesUntilItLetsGoThenIsTakenOver) {
    const auto clip = test::videoClip("picture_a.mp4", 2);
    MediaPlayer player(silentPicture());
    auto leaving = std::make_unique<PlayerPicture>(); // the screen the user just left
    leaving->setTargetSize({480, 240}); // a 4:3 video drawn with bars at its sides
    leaving->show(&player, false);
    player.load(QString::fromStdString(clip.string()));
    ASSERT_TRUE(waitVideo([&] { return !leaving->image().isNull(); }));

    PlayerPicture arriving; // a window over the same video while the grid keeps its picture
    int late = 0;
    QObject::connect(&arriving, &PlayerPicture::attachedLate, [&](MediaPlayer*) { ++late; });
    arriving.show(&player, false);
    EXPECT_TRUE(arriving.isMirroring());
    EXPECT_FALSE(arriving.hasNoPicture());
    ASSERT_TRUE(waitVideo([&] { return !arriving.image().isNull(); }));
    // The other view's bars are left out: the picture alone, in the video's shape. The size comes
    // with mpv's property events, which may trail the first frame.
    ASSERT_TRUE(waitVideo([&] { return !player.displaySize().isEmpty(); }));
    const QSize video = player.displaySize();
    EXPECT_NEAR(double(arriving.image().width()) / arriving.image().height(), double(video.width()) / video.height(), 0.02);
    EXPECT_EQ(late, 0);

    leaving.reset(); // lets go
    ASSERT_TRUE(waitVideo([&] { return late == 1; }, 3000)) << "taken over, and told to open the file again";
    EXPECT_FALSE(arriving.isMirroring());
    EXPECT_FALSE(arriving.hasNoPicture());
}

TEST(PlayerPicture, APlayerOpenedBeforeItsPictureIsReportedLate) {
    const auto clip = test::videoClip("picture_a.mp4", 2);
    MediaPlayer player(silentPicture());
    player.load(QString::fromStdString(clip.string()));
    PlayerPicture picture;
    MediaPlayer* late = nullptr;
    QObject::connect(&picture, &PlayerPicture::attachedLate, [&](MediaPlayer* p) { late = p; });
    picture.show(&player, false);
    EXPECT_EQ(late, &player);
}

} // namespace
} // namespace vantorel
