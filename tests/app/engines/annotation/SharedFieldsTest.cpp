// The "_shared" block of stored drawings, and stored values kept when this build cannot read them.
#include "base/AnnotationTestSupport.h"

#include "engines/annotation/SchemalessAnnotationFields.h"
#include "engines/annotation/kinds/PlayerMoveAnnotation.h"
#include "engines/annotation/kinds/RulerAnnotation.h"
#include "support/Uuid.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantorel {
namespace {

using Fields = SchemalessAnnotationFields;

TEST(SharedFields, StampingWritesACompactSortedBlock) {
    // The exact text is compared, so key order and missing spaces count too. A hold of 0 is still
    // written, while a missing calibration or game leaves no key at all.
    EXPECT_EQ(Fields::stampSharedFields("{}", "Arrow 1", AnnotationStrokeStyle::solid, {}, 0, std::nullopt, std::nullopt),
              R"({"_shared":{"holdMs":0,"name":"Arrow 1","strokeStyle":"solid"}})");
    // The stored block already names a game, but the call passes none. Stamping must therefore
    // remove the old gameId, not merely skip writing one, and must leave the unknown key and the
    // data outside the block alone.
    const std::string withGame = R"({"x":1,"_shared":{"gameId":"g","future":true}})";
    const auto stamped = nlohmann::json::parse(
        Fields::stampSharedFields(withGame, "A", AnnotationStrokeStyle::dashed, {}, 1500, std::nullopt, std::nullopt));
    EXPECT_FALSE(stamped["_shared"].contains("gameId"));
    EXPECT_TRUE(stamped["_shared"]["future"].get<bool>()); // keys of later builds survive
    EXPECT_EQ(stamped["x"], 1);
    // Text that is no JSON, or JSON that is no object, has no place for the block. It comes back
    // unchanged, even though a game is passed here.
    for (const char* text : {"not json", "[1,2]"})
        EXPECT_EQ(Fields::stampSharedFields(text, "A", AnnotationStrokeStyle::solid, {}, 0, std::nullopt, "g"), text);
}

TEST(SharedFields, ReadingTreatsEveryMalformedValueAsMissing) {
    struct Case {
        const char* block;
        std::optional<AnnotationStrokeStyle> style;
        std::optional<int64_t> hold;
    };
    // A fraction is cut off, not rounded, so 1500.9 reads as 1500. Style names match by exact
    // case, so "Dashed" is missing, and a number inside a string is not converted. The last case
    // tells a stored 0 from no value. Each bad value is dropped alone: "shaded" is still read
    // beside the unusable hold.
    for (const Case c : {Case{R"({"strokeStyle":"Dashed","holdMs":1500.9})", std::nullopt, 1500},
                         Case{R"({"strokeStyle":"shaded","holdMs":"1500"})", AnnotationStrokeStyle::shaded, std::nullopt},
                         Case{R"({"holdMs":0})", std::nullopt, 0}}) {
        const auto data = nlohmann::json{{"_shared", nlohmann::json::parse(c.block)}};
        const auto fields = Fields::readSharedFields(data);
        EXPECT_EQ(fields.strokeStyle, c.style) << c.block;
        EXPECT_EQ(fields.holdMs, c.hold) << c.block;
    }
    EXPECT_FALSE(Fields::readGameId(nlohmann::json::parse(R"({"_shared":{"gameId":""}})")));
    EXPECT_FALSE(Fields::readSharedFields(nlohmann::json::object()).name);
}

TEST(SharedFields, KeyframesReadStrictlyAndDropAPartialPlayerList) {
    // The second player has no y. The whole list is dropped, not just that entry, since a
    // shortened list would no longer match players by position, but the keyframe itself is kept.
    const auto k = Fields::keyframe(nlohmann::json::parse(
        R"({"timestamp":10,"position":{"x":1,"y":2},"scale":1,"rotation":0,"opacity":1,"players":[{"x":1,"y":1},{"x":2}]})"));
    ASSERT_TRUE(k);
    EXPECT_TRUE(isUuidString(k->id)); // none stored: a new one
    EXPECT_FALSE(k->properties.players);
    // Opacity is absent here. Unlike the id or the player list, it is required, so the whole
    // keyframe is refused and no default is filled in.
    EXPECT_FALSE(Fields::keyframe(nlohmann::json::parse(R"({"timestamp":10,"position":{"x":1,"y":2},"scale":1,"rotation":0})")));

    // Sets the optional player list as well, so the round trip covers it. The stored id must come
    // back too, not a new one.
    Keyframe original{newUuidString(), 250.5, {{3, 4}, 2, 45, 0.5, std::vector<QPointF>{{1, 2}}}};
    EXPECT_EQ(Fields::keyframe(Fields::keyframeObject(original)), original);
    EXPECT_EQ(Fields::keyframeObject(original)["position"], (nlohmann::json{{"x", 3.0}, {"y", 4.0}}));
}

TEST(SharedFields, CalibrationsRoundTripAndAnUnreadableOneIsWrittenBackUnchanged) {
    const CourtCalibration calibration{"fiba", 5000, 33.4, {{"corner", 1, 2, 0, 0}}, {1, 0, 0, 0, 1, 0, 0, 0, 1}};
    const auto stamped = nlohmann::json::parse(
        Fields::stampSharedFields("{}", "Ruler 1", AnnotationStrokeStyle::solid, {}, 0, calibration, std::nullopt));
    EXPECT_EQ(Fields::readCalibration(stamped).calibration, calibration);

    // A calibration a later build wrote with a missing key: kept as stored, not dropped.
    const auto foreign = nlohmann::json::parse(R"({"rules":"nba","frameMs":33.4,"points":[],"matrix":[],"extra":7})");
    // Reading has two separate results: the calibration when it can be understood, or else the raw
    // stored value in unread. Callers must carry the second along, or the next save would lose it.
    const auto reading = Fields::readCalibration(nlohmann::json{{"_shared", {{"calibration", foreign}}}});
    EXPECT_FALSE(reading.calibration);
    ASSERT_TRUE(reading.unread);

    RulerAnnotation ruler(testing::common(), {0, 0}, {10, 0});
    ruler.keepUnreadCalibration(*reading.unread);
    // Follows a save: the ruler has no calibration of its own, so the stamp falls back to the
    // unread value. The result must equal the stored object whole, with its "extra" key.
    const auto saved = nlohmann::json::parse(Fields::stampSharedFields("{}", ruler.name, ruler.strokeStyle, {}, 0,
                                                                       ruler.calibration(), std::nullopt,
                                                                       ruler.unreadCalibration()));
    EXPECT_EQ(saved["_shared"]["calibration"], foreign);

    // Clearing must also forget the kept unread value. The stamp below passes the same two getters
    // as before, so a value still held there would put the removed calibration back.
    ruler.setCalibration(std::nullopt); // the user removes the measurement: now it goes
    const auto removed = nlohmann::json::parse(Fields::stampSharedFields("{}", ruler.name, ruler.strokeStyle, {}, 0,
                                                                         ruler.calibration(), std::nullopt,
                                                                         ruler.unreadCalibration()));
    EXPECT_FALSE(removed["_shared"].contains("calibration"));
}

TEST(SharedFields, AnUnreadableCutoutIsWrittenBackUnchanged) {
    PlayerMoveAnnotation move(testing::common(), {{0, 0}, {10, 0}}, 1500, std::nullopt);
    EXPECT_TRUE(move.storedCutout().is_null());
    // One value lacks feetY and the other is no object at all. Either way the move has no usable
    // cutout, yet storedCutout must return exactly what was read.
    for (const char* stored : {R"({"frameMs":1,"seedX":1,"seedY":1,"feetX":1,"future":[1]})", R"("text")"}) {
        const auto value = nlohmann::json::parse(stored);
        move.readStoredCutout(&value);
        EXPECT_FALSE(move.cutout) << stored;
        EXPECT_EQ(move.storedCutout(), value) << stored;
    }
    const auto good = nlohmann::json::parse(R"({"frameMs":1000,"seedX":1,"seedY":2,"feetX":3,"feetY":4})");
    // Reading again replaces the unread value left by the loop. Were it kept, storedCutout would
    // return the old text in place of the good cutout.
    move.readStoredCutout(&good);
    ASSERT_TRUE(move.cutout);
    EXPECT_EQ(move.storedCutout(), good);
    // A stored null clears the cutout read just before, so the move again stores null, as it did
    // when new.
    const auto null = nlohmann::json(nullptr);
    move.readStoredCutout(&null);
    EXPECT_TRUE(move.storedCutout().is_null());
}

} // namespace
} // namespace vantorel
