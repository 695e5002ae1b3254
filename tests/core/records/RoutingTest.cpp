/*
 * Checks two sets of routing rules that work purely on their arguments. The first picks between
 * focusing, filling in place and opening a new tab from two flags. The second takes the current
 * focus state and returns the next one, or nullopt when nothing has to change, so the caller can
 * skip an update.
 */
#include "records/OpenRouting.h"

#include <gtest/gtest.h>

using namespace vantorel;
using State = FocusRouting::State;

TEST(OpenRouting, ShowingWhatIsOpenComesFirst) {
    EXPECT_EQ(OpenRouting::decide(true, true), OpenDecision::focusExisting);
    // The first flag settles the matter alone. The second is consulted only when the first is
    // false.
    EXPECT_EQ(OpenRouting::decide(true, false), OpenDecision::focusExisting);
    EXPECT_EQ(OpenRouting::decide(false, true), OpenDecision::fillInPlace);
    EXPECT_EQ(OpenRouting::decide(false, false), OpenDecision::spawnNewTab);
}

TEST(FocusRouting, FocusChangesOnlyWhenAnotherPlayerTakesIt) {
    const State popup{VideoPlayerType::clipPopup, "playback", "g1"};
    EXPECT_EQ(FocusRouting::focus(VideoPlayerType::clipPopup, popup), std::nullopt);
    const State main{VideoPlayerType::mainPlayer, "playback", "g1"};
    // Just the player changes: the mode text and the context id carry over from the old state.
    EXPECT_EQ(FocusRouting::focus(VideoPlayerType::clipPopup, main), popup);
    EXPECT_TRUE(FocusRouting::isFocused(VideoPlayerType::mainPlayer, main));
    EXPECT_TRUE(FocusRouting::isFocused(VideoPlayerType::mainPlayer, "playback", main));
    EXPECT_FALSE(FocusRouting::isFocused(VideoPlayerType::mainPlayer, "Playback", main));
}

TEST(FocusRouting, ActivatingKeepsTheContextWhenNoneIsGiven) {
    const State playback{VideoPlayerType::mainPlayer, "playback", "g1"};
    const State tagging{VideoPlayerType::mainPlayer, "tagging", "g1"};
    // An empty context means keep the current one, so with the same mode there is nothing to
    // change. Passing g1 explicitly gives the same answer, while g2 yields a new state.
    EXPECT_EQ(FocusRouting::activate("playback", "", playback), std::nullopt);
    EXPECT_EQ(FocusRouting::activate("playback", "g1", playback), std::nullopt);
    EXPECT_EQ(FocusRouting::activate("playback", "g2", playback), (State{VideoPlayerType::mainPlayer, "playback", "g2"}));
    EXPECT_EQ(FocusRouting::activate("playback", "", tagging), playback);
    // Mode texts are compared with case, so Playback counts as a new mode, and g1 is kept because
    // no context was given.
    EXPECT_EQ(FocusRouting::activate("Playback", "", playback), (State{VideoPlayerType::mainPlayer, "Playback", "g1"}));
    // An empty context here matches whichever one is current.
    EXPECT_TRUE(FocusRouting::isActive("playback", "", playback));
    EXPECT_FALSE(FocusRouting::isActive("playback", "g2", playback));
    EXPECT_FALSE(FocusRouting::isActive("Playback", "", playback));
}
