/*
 * Checks which new links the canvas turns down and what a pressed button starts or stops according
 * to the links. A refusal depends on the proposed kind and ends and on the links already there; no
 * value means that the link is allowed. Start and stop links have a direction, while an existing
 * exclusion counts both ways. The helper gives every link the same id, so the outcomes rest on
 * ends and kinds alone.
 */
#include <gtest/gtest.h>

#include "records/CanvasBehavior.h"

using namespace vantorel;

namespace {

using K = CanvasLinkKind;
using R = CanvasBehavior::LinkRefusal;
using Reason = R::Reason;

CanvasLink link(const char* source, const char* target, K kind) {
    return CanvasLink{"L", "BP", source, target, kind, std::nullopt, std::nullopt, {}};
}

} // namespace

// Existing links are compared in the direction they were drawn. With a start from A to B, a stop
// from A to B is refused, but one from B to A is allowed, as is a second start from B to A. Only
// an existing exclusion blocks a start from either end.
TEST(CanvasBehavior, RefusalsFollowTheirOrder) {
    struct Case {
        const char* description;
        std::vector<CanvasLink> existing;
        K kind;
        const char* source;
        const char* target;
        // Nullopt means the link may be added.
        std::optional<R> expected;
    } cases[] = {
        {"self link with nothing", {}, K::activation, "A", "A", R::of(Reason::sameButton)},
        {"self exclusion", {}, K::mutualExclusive, "A", "A", R::of(Reason::sameButton)},
        {"exclusion either way", {link("B", "A", K::mutualExclusive)}, K::mutualExclusive, "A", "B",
         R::alreadySaid(K::mutualExclusive)},
        {"same start", {link("A", "B", K::activation)}, K::activation, "A", "B", R::alreadySaid(K::activation)},
        {"reverse start", {link("A", "B", K::activation)}, K::activation, "B", "A", std::nullopt},
        {"start between exclusive", {link("A", "B", K::mutualExclusive)}, K::activation, "A", "B",
         R::of(Reason::neverTogether)},
        {"start between exclusive reversed", {link("A", "B", K::mutualExclusive)}, K::activation, "B", "A",
         R::of(Reason::neverTogether)},
        {"start after stop", {link("A", "B", K::deactivation)}, K::activation, "A", "B", R::of(Reason::alreadyStops)},
        {"reverse start after stop", {link("A", "B", K::deactivation)}, K::activation, "B", "A", std::nullopt},
        {"stop after start", {link("A", "B", K::activation)}, K::deactivation, "A", "B",
         R::of(Reason::alreadyStarts)},
        {"exclusion after start", {link("A", "B", K::activation)}, K::mutualExclusive, "A", "B",
         R::of(Reason::alreadyStarts)},
        {"reverse stop after start", {link("A", "B", K::activation)}, K::deactivation, "B", "A", std::nullopt},
        {"reverse exclusion after start", {link("A", "B", K::activation)}, K::mutualExclusive, "B", "A",
         std::nullopt},
        {"empty list", {}, K::deactivation, "A", "B", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CanvasBehavior::refusal(c.kind, c.source, c.target, c.existing), c.expected) << c.description;
    }
}

TEST(CanvasBehavior, RefusalMessagesAreTheFixedTexts) {
    EXPECT_EQ(R::alreadySaid(K::mutualExclusive).message(), "These two are already set to never run together.");
    EXPECT_EQ(R::of(Reason::sameButton).message(), "A button can't link to itself.");
    EXPECT_EQ(R::of(Reason::neverTogether).message(),
              "These two are set to never run together \u2014 set from either button \u2014 so this one can't also "
              "start it.");
    // The refusal carries the link kind and takes it into account when compared, so two refusals
    // with the same reason can differ.
    EXPECT_NE(R::alreadySaid(K::activation), R::alreadySaid(K::deactivation));
}

TEST(CanvasBehavior, StartedAndStoppedListsAreUniqueInLinkOrder) {
    // For B, the exclusion counts although B is its target, giving A. The doubled stop link gives
    // C once. The link from B to itself is dropped, and the start from E to B does not count, as B
    // is only its target.
    const std::vector<CanvasLink> links = {link("A", "B", K::mutualExclusive), link("B", "C", K::deactivation),
                                           link("B", "C", K::deactivation), link("B", "B", K::activation),
                                           link("B", "D", K::activation), link("E", "B", K::activation)};
    EXPECT_EQ(CanvasBehavior::buttonsStopped("B", links), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(CanvasBehavior::buttonsStarted("B", links), (std::vector<std::string>{"D"}));
}
