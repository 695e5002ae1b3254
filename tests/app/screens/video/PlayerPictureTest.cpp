// A picture keeps its old frame until the new player has one, a stale readiness does nothing, and
// a renderer let go of waits for its player's next picture.
#include <gtest/gtest.h>

#include <memory>

#include <functional>
#include <vector>

#include "platform/media/MediaPlayer.h"
#include "platform/media/SoftwareVideoRenderer.h"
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

TEST(PlayerPicture, ARendererLetGoIsTakenUpByThePlayersNextPictureAndFreedWhenItPlaysOrOpensUnseen) {
    const auto clip = test::videoClip("picture_a.mp4", 2);
    struct Case {
        const char* name;
        std::function<void(MediaPlayer&)> frees;
    };
    const std::vector<Case> cases = {
        {"plays", [](MediaPlayer& p) { p.play(); }},
        {"opens a file unseen", [&](MediaPlayer& p) { p.load(QString::fromStdString(clip.string())); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaPlayer player(silentPicture()), other(silentPicture());
        PlayerPicture stage;
        stage.setTargetSize({320, 180});
        stage.show(&player, false);
        player.load(QString::fromStdString(clip.string()));
        ASSERT_TRUE(waitVideo([&] { return !stage.image().isNull(); }));
        const int shownFrame = test::frameIndexOf(stage.image());
        stage.show(&other, false); // lets the paused player go
        EXPECT_NE(SoftwareVideoRenderer::drawing(&player), nullptr) << "kept";

        // Its next picture draws it at once, with the frame it stands on: no late picture, no reload.
        PlayerPicture audience;
        int late = 0;
        QObject::connect(&audience, &PlayerPicture::attachedLate, [&](MediaPlayer*) { ++late; });
        audience.show(&player, false);
        EXPECT_FALSE(audience.isMirroring());
        EXPECT_EQ(test::frameIndexOf(audience.image()), shownFrame);
        EXPECT_EQ(late, 0);

        audience.show(&other, false);
        ASSERT_NE(SoftwareVideoRenderer::drawing(&player), nullptr);
        c.frees(player);
        EXPECT_TRUE(waitVideo([&] { return SoftwareVideoRenderer::drawing(&player) == nullptr; }, 3000));
    }
}

TEST(PlayerPicture, ARendererLetGoWhileAnotherPictureShowsItKeepsDrawingForItAsThePlayerPlays) {
    const auto clip = test::videoClip("picture_a.mp4", 2);
    MediaPlayer player(silentPicture()), other(silentPicture());
    PlayerPicture grid;
    grid.setTargetSize({320, 180});
    grid.show(&player, false);
    player.load(QString::fromStdString(clip.string()));
    ASSERT_TRUE(waitVideo([&] { return !grid.image().isNull(); }));
    PlayerPicture window; // over the same video
    int late = 0;
    QObject::connect(&window, &PlayerPicture::attachedLate, [&](MediaPlayer*) { ++late; });
    window.show(&player, false);
    ASSERT_TRUE(window.isMirroring());

    grid.show(&other, false); // the grid moves on while the window still shows the player
    player.play();
    EXPECT_TRUE(waitVideo([&] { return test::frameIndexOf(window.image()) > 10; }, 5000));
    EXPECT_EQ(late, 0) << "no reload while it plays";
}

TEST(PlayerPicture, AtMostThreeRenderersAreKeptTheOldestGoingFirst) {
    std::vector<std::unique_ptr<MediaPlayer>> players;
    for (int i = 0; i < 5; ++i) players.push_back(std::make_unique<MediaPlayer>(silentPicture()));
    PlayerPicture picture;
    for (const auto& player : players) picture.show(player.get(), false); // each lets the one before go
    EXPECT_EQ(SoftwareVideoRenderer::drawing(players[0].get()), nullptr);
    for (int i = 1; i < 5; ++i) EXPECT_NE(SoftwareVideoRenderer::drawing(players[i].get()), nullptr) << i;
    picture.show(nullptr, false);
    EXPECT_EQ(SoftwareVideoRenderer::drawing(players[1].get()), nullptr);
}

} // namespace
} // namespace vantorel
