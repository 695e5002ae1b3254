#include <gtest/gtest.h>

#include "PlayBuilders.h"
#include "plays/PlayCourtFraming.h"

namespace vantorel {
namespace {

TEST(PlayCourtFraming, TokensActionsAndMarksOfEveryFrameWidenTheDefaultFrame) {
    PlayDocument play;
    play.rules = CourtRules::nba;
    play.mode = CourtMode::half;
    PlayFrame first;
    first.spots["a"] = {0, 10};
    first.actions.push_back(test::action("cut", PlayActionKind::cut, "a", std::nullopt, {{0, 10}, {5, 20}}));
    play.frames.push_back(first);
    EXPECT_EQ(CourtFraming::rect(play), (CourtRect{-26.4, -1.4, 52.8, 43.8}));

    PlayFrame second;
    second.spots["a"] = {0, 45}; // a token near half court, padded by 1.4 ft
    play.frames.push_back(second);
    const CourtRect reached = CourtFraming::rect(play);
    EXPECT_DOUBLE_EQ(reached.maxY(), 51);
    EXPECT_DOUBLE_EQ(reached.height, 52.4);

    play.frames[0].labels.push_back(PlayLabel{"l", "Ram", {-26.5, 10}});
    EXPECT_DOUBLE_EQ(CourtFraming::rect(play).x, -29) << "a mark past the edge moves it out to the court rectangle";

    // 41.5 lies inside the frame's top at 42.4 as a mark, but not as a token with its pad.
    play.frames[1].spots.clear();
    play.frames[0].actions[0].path.points.back() = {5, 41.5};
    EXPECT_DOUBLE_EQ(CourtFraming::rect(play).maxY(), 51) << "where the cut leaves the token counts as a token spot";
}

} // namespace
} // namespace vantorel
