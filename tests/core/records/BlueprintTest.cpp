/*
 * Covers how blueprints and their buttons are read from and written to JSON. Decoding mixes two
 * policies: identity and appearance keys are strict and throw, while behaviour keys of a moment
 * button drop to a default when the value is unusable. A blueprint decodes its buttons through the
 * same code, so a strict failure in one button fails the whole blueprint. Most tests start from
 * the smallest valid button and change one key at a time.
 */
#include <functional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "records/Blueprint.h"

using namespace vantorel;

namespace {

// The smallest object that decodes. It is built anew on each call, so a test can erase or
// overwrite keys without affecting another.
nlohmann::json minimalButton() {
    return {{"id", "B1"}, {"name", "Press"}, {"category", "Offense"}, {"color", "5adc8c"}};
}

} // namespace

TEST(MomentButton, MinimalStoredButtonTakesEveryDefault) {
    const auto b = minimalButton().get<MomentButton>();
    EXPECT_EQ(b.hotkey, std::nullopt);
    EXPECT_FALSE(b.isActive);
    EXPECT_EQ(b.durationType, MomentDurationType::autoDuration);
    EXPECT_EQ(b.autoDurationSeconds, std::nullopt);
    EXPECT_TRUE(b.activationTrigger.isManual());
    EXPECT_TRUE(b.deactivationTrigger.isManual());
    EXPECT_EQ(b.activationLinks, std::nullopt);
    EXPECT_EQ(b.mutualExclusiveWith, std::nullopt);
    EXPECT_EQ(b.leadTimeSeconds, std::nullopt);
    EXPECT_EQ(b.x, std::nullopt);
}

// Each row puts one value into a fresh minimal button, and the rest of the button must still
// decode. Whole numbers written as floating point pass, so 4.0 gives 4, but 2.5 is dropped instead
// of rounded. A list with one element of the wrong type is lost as a whole, not filtered.
TEST(MomentButton, LenientKeysFallBackOneByOne) {
    struct Case {
        const char* key;
        nlohmann::json value;
        std::function<void(const MomentButton&)> check;
    } cases[] = {
        {"durationType", "manual", [](auto& b) { EXPECT_EQ(b.durationType, MomentDurationType::autoDuration); }},
        {"durationType", "eventBased", [](auto& b) { EXPECT_EQ(b.durationType, MomentDurationType::eventBased); }},
        {"activationLinks", {"a", 3}, [](auto& b) { EXPECT_EQ(b.activationLinks, std::nullopt); }},
        {"activationLinks", {"a", "b"},
         [](auto& b) { EXPECT_EQ(b.activationLinks, (std::vector<std::string>{"a", "b"})); }},
        {"isActive", "yes", [](auto& b) { EXPECT_FALSE(b.isActive); }},
        {"leadTimeSeconds", 2.5, [](auto& b) { EXPECT_EQ(b.leadTimeSeconds, std::nullopt); }},
        {"lagTimeSeconds", 3, [](auto& b) { EXPECT_EQ(b.lagTimeSeconds, 3); }},
        {"autoDurationSeconds", 4.0, [](auto& b) { EXPECT_EQ(b.autoDurationSeconds, 4); }},
        {"x", "left", [](auto& b) { EXPECT_EQ(b.x, std::nullopt); }},
        {"activationTrigger", {{"onMomentStart", nlohmann::json::object()}},
         [](auto& b) { EXPECT_TRUE(b.activationTrigger.isManual()); }},
        {"activationTrigger", {{"manual", nlohmann::json::object()}, {"onMomentEnd", {{"_0", "X"}}}},
         [](auto& b) { EXPECT_TRUE(b.activationTrigger.isManual()); }},
        {"deactivationTrigger", {{"onMomentEnd", {{"_0", "X"}}}},
         [](auto& b) { EXPECT_EQ(b.deactivationTrigger, MomentEventTrigger::onMomentEnd("X")); }},
    };
    // The trace names the key and value, since the checks run inside lambdas that all report from
    // the table above.
    for (const auto& c : cases) {
        nlohmann::json j = minimalButton();
        j[c.key] = c.value;
        SCOPED_TRACE(std::string(c.key) + " = " + c.value.dump());
        c.check(j.get<MomentButton>());
    }
}

TEST(MomentButton, NameFallsBackToCategoryAndStrictKeysFail) {
    nlohmann::json j = minimalButton();
    j.erase("name");
    // The fallback needs the category, so once both keys are gone there is nothing to take the
    // name from and decoding throws.
    EXPECT_EQ(j.get<MomentButton>().name, "Offense");
    j.erase("category");
    EXPECT_THROW(j.get<MomentButton>(), nlohmann::json::exception);
    j = minimalButton();
    j.erase("color");
    EXPECT_THROW(j.get<MomentButton>(), nlohmann::json::exception);

    // Building a button in code applies the same name fallback as decoding does.
    const auto made = MomentButton::make("B", std::nullopt, "Defense", "ff5252", std::nullopt, false,
                                         MomentDurationType::eventBased, std::nullopt, {}, {}, std::nullopt,
                                         std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                         std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(made.name, "Defense");
}

// A trigger read by itself is strict, while the same two-key object inside a button quietly
// becomes manual. The leniency therefore belongs to the button's decoding and must not move into
// the trigger's.
TEST(MomentEventTrigger, DecodedAloneItNeedsExactlyOneCaseKey) {
    const auto both = nlohmann::json{{"manual", nlohmann::json::object()}, {"onMomentEnd", {{"_0", "X"}}}};
    // The exception is caught by hand because the message matters too. It is searched for as a
    // substring, since the library puts its own prefix in front.
    try {
        both.get<MomentEventTrigger>();
        FAIL() << "two case keys decoded";
    } catch (const nlohmann::json::type_error& e) {
        EXPECT_NE(std::string(e.what()).find("Invalid number of keys found, expected one."), std::string::npos);
    }
    EXPECT_THROW(nlohmann::json::object().get<MomentEventTrigger>(), nlohmann::json::type_error);
    // Only known case keys are counted, so an unrelated key such as note does not make the object
    // ambiguous.
    const auto withOther = nlohmann::json{{"onMomentStart", {{"_0", "A"}}}, {"note", 1}};
    EXPECT_EQ(withOther.get<MomentEventTrigger>(), MomentEventTrigger::onMomentStart("A"));
    EXPECT_EQ(nlohmann::json(MomentEventTrigger::onMomentStart("A")).dump(), R"({"onMomentStart":{"_0":"A"}})");
    EXPECT_EQ(nlohmann::json(MomentEventTrigger::manual()).dump(), R"({"manual":{}})");
}

// Absent optionals are omitted rather than written as null. Triggers are written even when manual.
TEST(MomentButton, EncodingLeavesAbsentOptionalsOutButAlwaysWritesTriggers) {
    const nlohmann::json j = minimalButton().get<MomentButton>();
    for (const char* key : {"hotkey", "x", "y", "width", "height", "activationLinks", "leadTimeSeconds"})
        EXPECT_FALSE(j.contains(key)) << key;
    // On a const json object, operator[] requires the key to exist, so these lines rely on the
    // encoder having written it.
    EXPECT_EQ(j["activationTrigger"].dump(), R"({"manual":{}})");
    EXPECT_EQ(j["deactivationTrigger"].dump(), R"({"manual":{}})");
    EXPECT_EQ(j["durationType"], "auto");
    EXPECT_EQ(j["isActive"], false);
}

TEST(LayerButton, MissingCategoryReadsUngrouped) {
    // The numeric hotkey is deliberately of the wrong type: it reads as absent and does not fail
    // the layer.
    nlohmann::json j = {{"id", "L1"}, {"layerType", "Made"}, {"color", "5adc8c"}, {"hotkey", 7}};
    const auto b = j.get<LayerButton>();
    EXPECT_EQ(b.category, "Ungrouped");
    EXPECT_EQ(b.hotkey, std::nullopt);
    j.erase("layerType");
    EXPECT_THROW(j.get<LayerButton>(), nlohmann::json::exception);
}

TEST(Blueprint, StrictAroundLenientButtons) {
    // The layers value is spelled as an array because empty braces would become null in this
    // library. The two buttons become an array, as neither element is a key and value pair.
    nlohmann::json j = {{"id", "BP"},
                        {"name", "Mine"},
                        {"moments", {minimalButton(), minimalButton()}},
                        {"layers", nlohmann::json::array()},
                        {"createdAt", 5.0},
                        {"isDefault", false}};
    const auto bp = j.get<Blueprint>();
    EXPECT_EQ(bp.moments.size(), 2u);
    EXPECT_EQ(bp.modifiedAt, std::nullopt);
    EXPECT_FALSE(nlohmann::json(bp).contains("modifiedAt"));

    // Only the second button is damaged, which shows that a bad element is not skipped.
    nlohmann::json noColor = j;
    noColor["moments"][1].erase("color");
    EXPECT_THROW(noColor.get<Blueprint>(), nlohmann::json::exception);
    nlohmann::json noDefault = j;
    noDefault.erase("isDefault");
    EXPECT_THROW(noDefault.get<Blueprint>(), nlohmann::json::exception);
}
