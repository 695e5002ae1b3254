/*
 * Covers canvas buttons and links as stored records and the small questions they answer about
 * themselves. Unlike moment buttons, canvas buttons are strict: an optional key may be missing,
 * but a present value of the wrong type or spelling fails the decode. Links know their direction,
 * which decides whom they join.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "records/CanvasButton.h"
#include "records/CanvasLink.h"

using namespace vantorel;

namespace {

// Leaves the behaviour type and the icon unset, which the JSON test relies on to show that unset
// optionals are not written.
CanvasButton sampleButton() {
    CanvasButton b;
    b.id = "B1";
    b.blueprintId = "BP";
    b.categoryId = "C1";
    b.name = "Press";
    b.color = "5adc8c";
    b.x = 100;
    b.y = 40;
    b.width = 100;
    b.height = 44;
    b.zIndex = 2;
    b.createdAt = Date::fromReferenceSeconds(1);
    b.updatedAt = Date::fromReferenceSeconds(2);
    return b;
}

CanvasLink canvasLink(const char* source, const char* target, CanvasLinkKind kind) {
    return CanvasLink{"L", "BP", source, target, kind, std::nullopt, std::nullopt, Date::fromReferenceSeconds(1)};
}

} // namespace

TEST(CanvasButton, JsonOptionalKeysAreLeftOutAndRequiredKeysEnforced) {
    const CanvasButton b = sampleButton();
    nlohmann::json j = b;
    EXPECT_FALSE(j.contains("behaviorType"));
    EXPECT_FALSE(j.contains("icon"));
    EXPECT_EQ(j.get<CanvasButton>(), b);

    struct Case {
        const char* key;
        // Null is a marker for this table and is never stored in the object, so the rows cover
        // missing keys, not keys holding null.
        nlohmann::json value; // null: remove
        bool decodes;
    } cases[] = {
        {"categoryId", nullptr, true}, {"lagSeconds", nullptr, true}, {"zIndex", nullptr, false},
        {"isLocked", nullptr, false},  {"buttonType", "Moment", false}, {"buttonType", "inactive", true},
        {"behaviorType", "instant", true}, {"behaviorType", "Instant", false}, {"x", "10", false},
    };
    for (const auto& c : cases) {
        // Works on a copy, so each row differs from the valid button by one key.
        nlohmann::json changed = j;
        if (c.value.is_null()) {
            changed.erase(c.key);
        } else {
            changed[c.key] = c.value;
        }
        if (c.decodes) {
            EXPECT_NO_THROW(changed.get<CanvasButton>()) << c.key;
        } else {
            EXPECT_THROW(changed.get<CanvasButton>(), nlohmann::json::exception) << c.key;
        }
    }
}

TEST(CanvasButton, GeometryAndCategoryName) {
    CanvasButton b = sampleButton();
    // Half the size is added to the origin: 100 + 50 = 150 and 40 + 22 = 62.
    EXPECT_EQ(b.center(), (CanvasPoint{150, 62}));
    EXPECT_EQ(b.frame(), (CanvasRect{100, 40, 100, 44}));
    const auto category = [](const char* id, const char* name) {
        return CanvasCategory{id, "BP", name, "fff", 0, {}, {}};
    };
    // No category has the button's id C1, so the button's own name is used. The same happens once
    // the id is reset below.
    EXPECT_EQ(b.categoryName({category("C2", "Other")}), "Press");
    // Two categories share the id, and the first in the list wins.
    EXPECT_EQ(b.categoryName({category("C1", "First"), category("C1", "Second")}), "First");
    b.categoryId.reset();
    EXPECT_EQ(b.categoryName({category("C1", "First")}), "Press");

    // Equality includes the update time, so buttons that look the same but were saved at different
    // times are not equal.
    CanvasButton later = sampleButton();
    later.updatedAt = later.updatedAt.addingSeconds(1);
    EXPECT_NE(later, sampleButton());
}

TEST(CanvasLink, KindTextIsExactAndEndsFollowDirection) {
    EXPECT_EQ(canvasLinkKindFromString("mutualExclusive"), CanvasLinkKind::mutualExclusive);
    EXPECT_EQ(canvasLinkKindFromString("mutual_exclusive"), std::nullopt);
    nlohmann::json j = canvasLink("A", "B", CanvasLinkKind::activation);
    // Only the kind is changed in an otherwise valid link, so the failure comes from its spelling.
    j["kind"] = "mutual_exclusive";
    EXPECT_THROW(j.get<CanvasLink>(), nlohmann::json::exception);

    // A start link joins only from source to target, but an exclusion joins in both orders. Asking
    // for the other end ignores direction and gives nullopt for a button that is not on the link.
    const auto start = canvasLink("A", "B", CanvasLinkKind::activation);
    EXPECT_TRUE(start.joins("A", "B"));
    EXPECT_FALSE(start.joins("B", "A"));
    const auto exclusion = canvasLink("A", "B", CanvasLinkKind::mutualExclusive);
    EXPECT_TRUE(exclusion.joins("A", "B"));
    EXPECT_TRUE(exclusion.joins("B", "A"));
    EXPECT_EQ(start.otherEnd("A"), "B");
    EXPECT_EQ(start.otherEnd("B"), "A");
    EXPECT_EQ(start.otherEnd("C"), std::nullopt);
    // On a link from a button to itself, the other end is that same button, not nullopt.
    EXPECT_EQ(canvasLink("A", "A", CanvasLinkKind::activation).otherEnd("A"), "A");
}
