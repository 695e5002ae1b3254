/*
 * Pins the built-in button and layer lists: their sizes, order, colours and hotkeys. Index-based
 * checks make the order part of the contract, so inserting an entry in the middle breaks them.
 */
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "records/LayerButton.h"
#include "records/MomentButton.h"

using namespace vantorel;

TEST(ButtonLists, StarterButtonsExcludeEachOtherByName) {
    const auto& buttons = MomentButton::starterButtons();
    struct Row {
        const char* name;
        const char* color;
        const char* hotkey;
        const char* excludes;
    } rows[] = {{"Offense", "5adc8c", "1", "Defense"}, {"Defense", "ff5252", "2", "Offense"}};
    // Must stop the test on a mismatch, because the loop indexes both lists with the same counter.
    ASSERT_EQ(buttons.size(), std::size(rows));
    for (size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i].name, rows[i].name);
        EXPECT_EQ(buttons[i].category, rows[i].name);
        EXPECT_EQ(buttons[i].color, rows[i].color);
        EXPECT_EQ(buttons[i].hotkey, rows[i].hotkey);
        // The exclusion holds the other button's name rather than its id, and each of the two
        // starter buttons names the other.
        EXPECT_EQ(buttons[i].mutualExclusiveWith, std::vector<std::string>{rows[i].excludes});
    }
    // The one list that is set gets written, while settings left unset do not appear in the JSON.
    const nlohmann::json j = buttons[0];
    EXPECT_EQ(j["mutualExclusiveWith"].size(), 1u);
    for (const char* key : {"activationLinks", "deactivationLinks", "autoDurationSeconds", "leadTimeSeconds",
                            "lagTimeSeconds", "x", "y", "width", "height"})
        EXPECT_FALSE(j.contains(key)) << key;
}

TEST(ButtonLists, BasketballButtonsAreDistinctEventBasedButtons) {
    const auto& buttons = MomentButton::basketballButtons();
    ASSERT_EQ(buttons.size(), 11u);
    // Sets drop duplicates, so a size equal to the button count proves that no id or hotkey
    // repeats.
    std::set<std::string> ids, hotkeys;
    for (const auto& b : buttons) {
        ids.insert(b.id);
        hotkeys.insert(*b.hotkey);
        EXPECT_EQ(b.name, b.category);
        EXPECT_EQ(b.durationType, MomentDurationType::eventBased);
        EXPECT_FALSE(b.isActive);
        EXPECT_EQ(b.mutualExclusiveWith, std::nullopt);
    }
    EXPECT_EQ(ids.size(), 11u);
    EXPECT_EQ(hotkeys.size(), 11u);
    EXPECT_EQ(buttons[7].name, "Turnover Given");
    EXPECT_EQ(buttons[7].color, "D47B4E");
    EXPECT_EQ(buttons[10].name, "Free Throw");
    EXPECT_EQ(buttons[10].color, "C4A24E");
    EXPECT_EQ(buttons[0].hotkey, "Q");
}

TEST(ButtonLists, StandardLayersKeepTheirIdsForTheRun) {
    // The first list is a copy and the second a reference. Were the ids generated anew on each
    // call, the copy would keep the old ones and the comparison would fail.
    const auto first = LayerButton::standardLayers();
    const auto& second = LayerButton::standardLayers();
    ASSERT_EQ(first.size(), 8u);
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].id, second[i].id);
    EXPECT_EQ(first[5].layerType, "Made");
    EXPECT_EQ(first[5].category, "Result");
    EXPECT_EQ(first[5].hotkey, "M");
    EXPECT_EQ(first[2].layerType, "1-Point");
    EXPECT_EQ(first[2].category, "Shot Type");
}
