/*
 * Pins how capture values turn into text and JSON and back. Parsing a quality from text is strict
 * and yields nothing on a near miss, while decoding stored sessions is lenient about unknown
 * quality and format names. The sessions pass through encode and decode in one test, so a renamed
 * JSON key must still read back. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "records/CaptureModel.h"

namespace vantorel {
namespace {

TEST(CaptureModel, OnlyAnExactRawValueGivesAQuality) {
    struct Case {
        std::string text;
        std::optional<CaptureQuality> quality;
    };
    // "High (1080p)" joins a known word to another quality's resolution, and "low (720p)" differs
    // in case alone; both must give no value rather than the nearest match.
    for (const Case& c : {Case{"Low (720p)", CaptureQuality::low}, Case{"Medium (1080p)", CaptureQuality::medium},
                          Case{"High (4K)", CaptureQuality::high}, Case{"High (1080p)", std::nullopt},
                          Case{"", std::nullopt}, Case{"low (720p)", std::nullopt}})
        EXPECT_EQ(captureQualityFromString(c.text), c.quality) << c.text;
    EXPECT_EQ(captureSize(CaptureQuality::high), (CaptureSize{3840, 2160}));
    EXPECT_EQ(qualityTitle(CaptureQuality::medium), "Medium");
    EXPECT_EQ(fileExtension(CaptureFormat::mp4), "mp4");
}

TEST(CaptureModel, DevicesAreEqualByIdAndStatesByKindAndMessage) {
    CaptureDeviceInfo a{"cam-1", "Front", true, "v4l2", {}, {}, {}, {}};
    CaptureDeviceInfo b{"cam-1", "Renamed", false, "lavfi", {}, {}, {}, {}};
    // The name, the flag and the backend text all differ, so equality can rest on nothing but the
    // shared id.
    EXPECT_EQ(a, b);
    EXPECT_EQ(RecordingState::error("x"), RecordingState::error("x"));
    EXPECT_NE(RecordingState::error("x"), RecordingState::error("y"));
    EXPECT_NE(RecordingState::error("x"), RecordingState::idle());
    EXPECT_EQ(RecordingState::error("Camera timed out").logText(), "error(\"Camera timed out\")");
    EXPECT_EQ(RecordingState::of(RecordingState::Kind::paused).logText(), "paused");
    EXPECT_TRUE(RecordingState::of(RecordingState::Kind::stopping).busy());
    EXPECT_FALSE(RecordingState::of(RecordingState::Kind::stopping).takeOpen());
}

TEST(CaptureModel, RecentSessionsRoundTripAndAnUnreadableEntryLosesOnlyItself) {
    RecordingSession first{"A", Date::fromReferenceSeconds(100), std::nullopt, 7.5, "/x/a.mov", 1234,
                           CaptureQuality::high, CaptureFormat::mp4, "Cam"};
    RecordingSession second = first;
    second.id = "B";
    second.endTime = Date::fromReferenceSeconds(200);
    const std::string json = encodeRecordingSessions({first, second});
    // The first and the last hit are at the same position, so two sessions cannot both have
    // written the key.
    EXPECT_EQ(json.find("endTime"), json.rfind("endTime")) << "only the session with an end writes one";
    const auto read = decodeRecordingSessions(json);
    // ASSERT stops the test here, because the lines below dereference the result.
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ((*read)[0].id, "A");
    EXPECT_FALSE((*read)[0].endTime);
    EXPECT_EQ((*read)[1].endTime->referenceSeconds(), 200);
    EXPECT_EQ((*read)[0].quality, CaptureQuality::high);
    EXPECT_EQ((*read)[0].format, CaptureFormat::mp4);

    // The first entry has no filePath and is dropped. The second is complete but names an unknown
    // quality and format, so it survives with medium and mov.
    const auto mixed = decodeRecordingSessions(
        R"([{"id":"bad","startTime":1,"duration":1,"fileSize":1,"quality":"x","format":"y","sourceDevice":"z"},)"
        R"({"id":"ok","startTime":1,"duration":1,"filePath":"/f","fileSize":1,"quality":"odd","format":"avi","sourceDevice":"z"}])");
    ASSERT_TRUE(mixed);
    ASSERT_EQ(mixed->size(), 1u);
    EXPECT_EQ(mixed->front().id, "ok");
    EXPECT_EQ(mixed->front().quality, CaptureQuality::medium);
    EXPECT_EQ(mixed->front().format, CaptureFormat::mov);
    // Text that is not JSON gives no list at all, which callers can tell apart from a list that
    // lost some entries.
    EXPECT_FALSE(decodeRecordingSessions("not json"));
}

TEST(CaptureModel, ElapsedAndBitrateTexts) {
    struct Elapsed {
        double seconds;
        const char* text;
    };
    // Fractions are cut, not rounded (59.9 stays 00:59). The hour field appears at 3600 and may
    // grow past two digits, and negative time reads as zero.
    for (const Elapsed& c : {Elapsed{0, "00:00"}, Elapsed{59.9, "00:59"}, Elapsed{3599, "59:59"},
                             Elapsed{3600, "01:00:00"}, Elapsed{360000, "100:00:00"}, Elapsed{-3, "00:00"}})
        EXPECT_EQ(formatElapsed(c.seconds), c.text) << c.seconds;
    EXPECT_EQ(formatBitrate(0, 10), "0 Kbps");
    // Bytes times 8 over seconds: 8,000,000 / 4 is 2.0 Mbps.
    EXPECT_EQ(formatBitrate(1'000'000, 4), "2.0 Mbps");
    // Half a second counts as a full one, otherwise 800,000 bits would read as 1.6 Mbps.
    EXPECT_EQ(formatBitrate(100'000, 0.5), "800 Kbps");
    // 999,992 bits per second is still below the switch to Mbps, yet rounds up to 1000 Kbps.
    EXPECT_EQ(formatBitrate(124'999, 1), "1000 Kbps");
}

} // namespace
} // namespace vantorel
