/*
 * Checks which other buttons a press starts or stops, given the links stored on the buttons of a
 * blueprint. Link entries may hold an id or a name; they are matched against the blueprint's
 * buttons, and the result follows the order of those buttons, not of the links.
 */
#include <gtest/gtest.h>

#include "records/Blueprint.h"

using namespace vantorel;

namespace {

MomentButton button(const char* id, const char* name) {
    MomentButton b;
    b.id = id;
    b.name = name;
    b.category = name;
    b.color = "5adc8c";
    return b;
}

std::vector<std::string> ids(const std::vector<MomentButton>& buttons) {
    std::vector<std::string> out;
    for (const auto& b : buttons) out.push_back(b.id);
    return out;
}

using Ids = std::vector<std::string>;

} // namespace

TEST(ButtonLinks, StopListResolvesIdsAndNamesInBlueprintOrder) {
    Blueprint bp;
    bp.moments = {button("A", "Alpha"), button("B", "Beta"), button("C", "Gamma"), button("D", "Delta")};
    // A reference into the blueprint, so the links set through it are also what the lookup sees
    // there.
    MomentButton& p = bp.moments[0];
    // Delta comes first here yet D comes last in the result, and the entry that matches no button
    // is skipped.
    p.deactivationLinks = Ids{"Delta", "B", "Nobody"};
    p.mutualExclusiveWith = Ids{"Beta"}; // B named twice: once by id, once by name
    EXPECT_EQ(ids(p.buttonsToDeactivate(bp)), (Ids{"B", "D"}));
}

// X lists Y, so pressing either stops the other. Z lists Y for deactivation, but pressing Y leaves
// Z alone.
TEST(ButtonLinks, ExclusionWorksFromEitherSideButDeactivationIsOneWay) {
    Blueprint bp;
    bp.moments = {button("X", "Ex"), button("Y", "Why"), button("Z", "Zed")};
    bp.moments[0].mutualExclusiveWith = Ids{"Y"};
    bp.moments[2].deactivationLinks = Ids{"Why"};
    EXPECT_EQ(ids(bp.moments[1].buttonsToDeactivate(bp)), (Ids{"X"}));
    EXPECT_EQ(ids(bp.moments[0].buttonsToDeactivate(bp)), (Ids{"Y"}));
    EXPECT_TRUE(bp.moments[1].buttonsToActivate(bp).empty());
}

// The pressed button is left out by id, not by name, so B stays although it shares the name.
TEST(ButtonLinks, PressedButtonIsNeverInItsOwnResultsButItsNamesakeIs) {
    Blueprint bp;
    bp.moments = {button("A", "Same"), button("B", "Same"), button("C", "Other")};
    MomentButton& p = bp.moments[0];
    p.mutualExclusiveWith = Ids{"A", "Same"};
    p.activationLinks = Ids{"Same", "C"};
    EXPECT_EQ(ids(p.buttonsToDeactivate(bp)), (Ids{"B"}));
    EXPECT_EQ(ids(p.buttonsToActivate(bp)), (Ids{"B", "C"}));
}

TEST(ButtonLinks, StartListComesInBlueprintOrderAndEmptyWithoutLinks) {
    Blueprint bp;
    bp.moments = {button("A", "Alpha"), button("B", "Beta"), button("C", "Gamma")};
    MomentButton& p = bp.moments[0];
    EXPECT_TRUE(p.buttonsToActivate(bp).empty());
    p.activationLinks = Ids{"Gamma", "B"};
    EXPECT_EQ(ids(p.buttonsToActivate(bp)), (Ids{"B", "C"}));
    EXPECT_TRUE(p.buttonsToActivate(Blueprint{}).empty());
    EXPECT_TRUE(p.buttonsToDeactivate(Blueprint{}).empty());
}
