/*
 * Checks how the hover card splits a moment's layers and picks its colours. The first layer whose
 * type reads as a player feeds the player line and drops out of the other layers, which become
 * chips.
 */
#include <gtest/gtest.h>

#include "screens/timeline/MomentHoverCard.h"

namespace vantorel {
namespace {

Layer layerOf(std::string id, std::string type, std::optional<std::string> value) {
    Layer layer;
    layer.id = std::move(id);
    layer.layerType = std::move(type);
    layer.value = std::move(value);
    return layer;
}

TEST(MomentHoverCard, ThePlayerLineIsTheFirstPlayerLayerWhenItHasAValue) {
    Moment moment;
    moment.layers = {layerOf("1", "Player", "#23"), layerOf("2", "Result", "Make")};
    EXPECT_EQ(MomentHoverCard::playerText(moment), "#23");
    ASSERT_EQ(MomentHoverCard::otherLayers(moment).size(), 1u);
    EXPECT_EQ(MomentHoverCard::otherLayers(moment).front().id, "2");

    // A blank first player layer shows nowhere; a later one is a chip.
    moment.layers = {layerOf("1", "Offensive player", "   "), layerOf("2", "PLAYER", "Smith")};
    // The blank first player layer still uses up the player line, so Smith isn't promoted to it
    // and stays among the chips.
    EXPECT_FALSE(MomentHoverCard::playerText(moment));
    ASSERT_EQ(MomentHoverCard::otherLayers(moment).size(), 1u);
    EXPECT_EQ(MomentHoverCard::otherLayers(moment).front().value, "Smith");
}

TEST(MomentHoverCard, TheCardColourDecidesBlackOrWhiteText) {
    Moment plain;
    EXPECT_EQ(MomentHoverCard::cardColor(plain), QColor(QStringLiteral("#2979ff")));
    EXPECT_EQ(MomentHoverCard::readableColor(MomentHoverCard::cardColor(plain)), QColor(Qt::white));
    Moment yellow;
    // The colour is stored without its leading "#". This pale yellow needs black text, while the
    // default blue gets white.
    yellow.color = "ffd24c";
    EXPECT_EQ(MomentHoverCard::readableColor(MomentHoverCard::cardColor(yellow)), QColor(Qt::black));
}

} // namespace
} // namespace vantorel
