/*
 * Covers the time arithmetic of a clip, its strict JSON form, the moment derived from it, and a
 * marker with in and out points. Clips keep integer milliseconds and convert to seconds, text or
 * media times on request. The helper builds one clip with a variable range, so the tests differ
 * just in the times they pass.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "records/Clip.h"
#include "records/ClipMarker.h"
#include "records/Moment.h"
#include "support/Uuid.h"

using namespace vantorel;

namespace {

Clip clip(int64_t start, int64_t end) {
    return Clip{"C1", "G1", start, end, "Drive", "", {"a", "b"}, std::nullopt, Date::fromReferenceSeconds(1),
                std::nullopt, false};
}

} // namespace

TEST(Clip, DurationAndMinuteSecondTexts) {
    // The first row lasts 80200 - 12500 = 67700 ms, which gives 67.7 seconds but the text 1:07,
    // since fractions are cut. Minutes do not roll over into hours: 4,500,000 ms reads 75:00.
    struct Case {
        int64_t start, end;
        double duration;
        const char* start_text;
        const char* duration_text;
    } cases[] = {
        {12500, 80200, 67.7, "0:12", "1:07"},
        {3600000, 3600000, 0, "60:00", "0:00"},
        {0, 59999, 59.999, "0:00", "0:59"},
        {4500000, 4510000, 10, "75:00", "0:10"},
    };
    for (const auto& c : cases) {
        const Clip k = clip(c.start, c.end);
        EXPECT_DOUBLE_EQ(k.duration(), c.duration);
        EXPECT_EQ(k.formattedStart(), c.start_text);
        EXPECT_EQ(k.formattedDuration(), c.duration_text);
    }
}

TEST(Clip, JsonOptionalsAndRequiredKeys) {
    const nlohmann::json j = clip(1, 2);
    EXPECT_FALSE(j.contains("thumbnailPath"));
    EXPECT_FALSE(j.contains("modifiedAt"));
    const auto back = j.get<Clip>();
    EXPECT_EQ(back.tags, (std::vector<std::string>{"a", "b"}));
    // Empty notes are written as a key too, so a missing key means damaged data and is not
    // replaced by a default.
    for (const char* key : {"tags", "isStarred", "notes"}) {
        nlohmann::json broken = j;
        broken.erase(key);
        EXPECT_THROW(broken.get<Clip>(), nlohmann::json::exception) << key;
    }
    nlohmann::json fractional = j;
    // A plain nlohmann conversion to an integer would quietly cut 1.5 to 1, so decoding has to
    // check the number's type itself.
    fractional["startTimeMs"] = 1.5;
    EXPECT_THROW(fractional.get<Clip>(), nlohmann::json::exception);
}

TEST(Clip, SyntheticMomentUsesCategoryOrTitleAndTheClipsOwnRange) {
    const Clip k = clip(1000, 4000);
    // Without an argument the clip's title becomes the category.
    const auto fromTitle = k.syntheticMoment();
    ASSERT_TRUE(fromTitle);
    EXPECT_EQ(fromTitle->momentCategory, "Drive");
    EXPECT_EQ(fromTitle->startTimestampMs, 1000);
    EXPECT_EQ(fromTitle->endTimestampMs, 4000);
    EXPECT_EQ(fromTitle->gameId, "G1");
    EXPECT_TRUE(isUuidString(fromTitle->id));
    EXPECT_FALSE(fromTitle->isStarred);
    EXPECT_TRUE(fromTitle->layers.empty());
    // Two calls give two ids. A caller that needs a stable identity must keep the first result.
    EXPECT_NE(k.syntheticMoment()->id, fromTitle->id);
    EXPECT_EQ(k.syntheticMoment("Press")->momentCategory, "Press");
    // An explicitly empty category gives no moment; it does not fall back to the title.
    EXPECT_EQ(k.syntheticMoment(""), std::nullopt);
}

TEST(Clip, MediaTimesCountMilliseconds) {
    const Clip k = clip(1500, 2500);
    EXPECT_EQ(k.startTime().value, 1500);
    EXPECT_EQ(k.startTime().timescale, 1000);
    EXPECT_DOUBLE_EQ(k.endTime().seconds(), 2.5);
}

TEST(ClipMarker, DurationNeedsBothPointsAndKeepsTheirOrder) {
    ClipMarker marker;
    EXPECT_FALSE(marker.hasIn());
    EXPECT_FALSE(marker.hasOut());
    EXPECT_FALSE(marker.isComplete());
    EXPECT_EQ(marker.duration(), std::nullopt);
    marker.inPoint = MediaTime{10, 1};
    EXPECT_TRUE(marker.hasIn());
    EXPECT_EQ(marker.duration(), std::nullopt);
    // The points use different timescales on purpose: 14500/1000 - 10/1 is 4.5, so the subtraction
    // must happen in seconds and not on raw values.
    marker.outPoint = MediaTime{14500, 1000};
    EXPECT_TRUE(marker.isComplete());
    EXPECT_DOUBLE_EQ(*marker.duration(), 4.5);
    // An out point before the in point gives a negative length, which is neither clamped nor
    // swapped.
    marker.outPoint = MediaTime{9, 1};
    EXPECT_DOUBLE_EQ(*marker.duration(), -1.0);
    marker.reset();
    EXPECT_FALSE(marker.hasIn());
    EXPECT_FALSE(marker.hasOut());
}
