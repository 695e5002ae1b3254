// The playback screen's angle grid lays the selected angles out in sorted order; the room
// follower finds the player that took the shown one's place.
#include <gtest/gtest.h>

#include <QLabel>

#include "engines/playback/MpvAnglePlayer.h"
#include "platform/media/MediaPlayer.h"
#include "records/CameraAngle.h"
#include "screens/video/MultiAngleVideoGrid.h"
#include "screens/video/RoomFollower.h"
#include "screens/video/VideoPlayerView.h"

namespace vantorel {
namespace {

TEST(MultiAngleVideoGrid, AnglesAreSortedIntoRowsAndAnAngleWithoutPlayerHasNoCell) {
    MediaPlayer a({MediaPlayer::VideoOutput::render, QStringLiteral("null")});
    MediaPlayer b({MediaPlayer::VideoOutput::render, QStringLiteral("null")});
    MediaPlayer c({MediaPlayer::VideoOutput::render, QStringLiteral("null")});
    MultiAngleVideoGrid grid;
    grid.resize(600, 400);
    grid.setAngles({"a", "c", "b"}, {{"a", &a}, {"b", &b}, {"c", &c}}, nullptr);
    EXPECT_EQ(grid.rows(), (std::vector<std::vector<std::string>>{{"a"}, {"b", "c"}}));
    VideoPlayerView* kept = grid.cell("b");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->width(), 299);
    grid.setAngles({"a", "b", "c", "d", "e"}, {{"a", &a}, {"b", &b}}, &c); // d and e show the main player
    EXPECT_EQ(grid.rows(), (std::vector<std::vector<std::string>>{{"a", "b"}, {"c", "d", "e"}}));
    EXPECT_EQ(grid.cell("b"), kept); // a cell keeps its identity while its angle stays
    // A player has one picture: the first angle falling back on the main player draws it.
    EXPECT_EQ(grid.cell("c")->player(), &c);
    EXPECT_EQ(grid.cell("d")->player(), nullptr);
    EXPECT_EQ(grid.cell("e")->player(), nullptr);
    grid.setAngles({"a", "z"}, {{"a", &a}}, nullptr);
    EXPECT_EQ(grid.rows(), (std::vector<std::vector<std::string>>{{"a"}}));
    EXPECT_EQ(grid.cell("z"), nullptr);
}

TEST(MultiAngleVideoGrid, EachCellNamesItsAngleByItsProperName) {
    const std::string expected = angleDisplayName("sideline"); // "Sideline", or its translation
    MediaPlayer a({MediaPlayer::VideoOutput::render, QStringLiteral("null")});
    MultiAngleVideoGrid grid;
    grid.resize(600, 400);
    grid.setAngles({"sideline"}, {{"sideline", &a}}, nullptr);
    ASSERT_NE(grid.cell("sideline"), nullptr);
    const auto* label = grid.cell("sideline")->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text().toStdString(), expected);
    EXPECT_NE(label->text(), "sideline");
}

TEST(RoomFollower, TheShownAngleIsFollowedAcrossARebuild) {
    const MediaPlayer::Options none{MediaPlayer::VideoOutput::none, QStringLiteral("null")};
    MpvAnglePlayer p0(none), p1(none), p2(none), p3(none), n0(none), n1(none), n2(none), n3(none);
    const std::vector<AnglePlayer*> before = {&p0, &p1, &p2, &p3};
    const std::vector<AnglePlayer*> after = {&n0, &n1, &n2, &n3};
    EXPECT_EQ(RoomFollower::replacement(&p2, before, after, {}), &n2);
    EXPECT_EQ(RoomFollower::replacement(&p2, before, after, {2}), &n0);
    EXPECT_EQ(RoomFollower::replacement(&p2, before, {&n0, &p2}, {}), nullptr); // survived
    EXPECT_EQ(RoomFollower::replacement(&p2, before, {}, {}), nullptr);
    EXPECT_EQ(RoomFollower::replacement(nullptr, before, after, {}), nullptr);
    EXPECT_EQ(RoomFollower::replacement(&n1, before, after, {}), nullptr);
}

} // namespace
} // namespace vantorel
