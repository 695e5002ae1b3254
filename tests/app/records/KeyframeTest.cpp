/*
 * Checks how keyframes and stroke styles are written to JSON and read back, and when a drawing is
 * shown for a given time. Decoding is strict: a missing, mistyped or malformed value throws
 * instead of falling back to a default, and only a keyframe's player points may be absent.
 */
#include "records/AnnotationStrokeStyle.h"
#include "records/Keyframe.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantorel;
using nlohmann::json;

namespace {
// Decoding refuses an id that is not a UUID, so the keyframes that must decode need a well-formed
// one.
constexpr const char* kId = "6F1C2B9A-3D4E-4F50-8A6B-7C8D9E0F1A2B";
}

TEST(Keyframe, JsonRoundTripsWithPointsAsPairs) {
    Keyframe keyframe{kId, 1234.5, {QPointF(10, 20.5), 1.5, -90, 0.4, std::vector<QPointF>{{1, 2}, {3, 4}}}};
    const json j = keyframe;
    EXPECT_EQ(j["properties"]["position"], json::parse("[10.0, 20.5]"));
    EXPECT_EQ(j["properties"]["players"], json::parse("[[1.0, 2.0], [3.0, 4.0]]"));
    EXPECT_EQ(j.get<Keyframe>(), keyframe);

    // The neutral properties carry no player points. The key is then left out of the JSON
    // altogether, and reading it back must still give an equal keyframe.
    keyframe.properties = AnnotationProperties::neutral(QPointF(5, 6));
    const json neutral = keyframe;
    EXPECT_FALSE(neutral["properties"].contains("players"));
    EXPECT_EQ(neutral.get<Keyframe>(), keyframe);
}

TEST(Keyframe, DecodingRequiresEveryTransformValue) {
    const json valid = json::parse(std::string(R"({"id":")") + kId +
                                   R"(","timestamp":100,"properties":{"position":[1,2],"scale":1,"rotation":0,"opacity":1}})");
    EXPECT_EQ(valid.get<Keyframe>().properties.players, std::nullopt);
    // An explicit null counts the same as a missing key.
    auto withNullPlayers = valid;
    withNullPlayers["properties"]["players"] = nullptr;
    EXPECT_EQ(withNullPlayers.get<Keyframe>().properties.players, std::nullopt);

    // Each entry spoils one thing in an otherwise valid keyframe: a key taken away, a pair with
    // one number, a triple where a pair belongs, a number written as text, or an id that is no
    // UUID.
    const std::vector<std::function<void(json&)>> breakages = {
        [](json& j) { j["properties"].erase("opacity"); },
        [](json& j) { j["properties"].erase("position"); },
        [](json& j) { j["properties"]["position"] = json::parse("[1]"); },
        [](json& j) { j["properties"]["scale"] = "1"; },
        [](json& j) { j["properties"]["players"] = json::parse("[[1,2,3]]"); },
        [](json& j) { j.erase("timestamp"); },
        [](json& j) { j["id"] = "not-a-uuid"; },
    };
    // Every breakage starts from a fresh copy, so one cannot hide behind another; the index in the
    // message tells which was let through.
    for (size_t i = 0; i < breakages.size(); ++i) {
        auto broken = valid;
        breakages[i](broken);
        EXPECT_THROW(broken.get<Keyframe>(), json::exception) << i;
    }
}

TEST(AnnotationStrokeStyle, StoredTextIsExactAndDisplayKeyIsOnlyALookup) {
    for (const auto style : kAllAnnotationStrokeStyles) EXPECT_EQ(json(style).get<AnnotationStrokeStyle>(), style);
    EXPECT_EQ(json(AnnotationStrokeStyle::shaded), "shaded");
    // "Dashed" with a capital is the display key, not the stored text, so decoding must refuse it.
    EXPECT_THROW(json("Dashed").get<AnnotationStrokeStyle>(), json::exception);
    EXPECT_STREQ(displayKey(AnnotationStrokeStyle::dashed), "Dashed");
    EXPECT_EQ(displayName(AnnotationStrokeStyle::solid), QStringLiteral("Solid"));
}

TEST(AnnotationDefaults, DrawingsShowBetweenTheirInclusiveEnds) {
    // Both ends count as shown: 1000 and 2000 are in, 999 and 2001 are out. An end of 0 means no
    // end, so 99,999 is still in, and a hidden drawing stays hidden even at 1500, inside its span.
    struct Case {
        bool visible;
        int64_t start, end, at;
        bool shown;
    } cases[] = {{true, 1000, 2000, 1000, true},  {true, 1000, 2000, 2000, true}, {true, 1000, 2000, 999, false},
                 {true, 1000, 2000, 2001, false}, {true, 1000, 0, 99'999, true},  {false, 1000, 2000, 1500, false},
                 {true, 0, 0, 0, true}};
    for (const auto& c : cases) EXPECT_EQ(AnnotationDefaults::isShown(c.visible, c.start, c.end, c.at), c.shown) << c.at;
    EXPECT_TRUE(AnnotationDefaults::isOpenEnded(0));
    EXPECT_FALSE(AnnotationDefaults::isOpenEnded(2000));
}
