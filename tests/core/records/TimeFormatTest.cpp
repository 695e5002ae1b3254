/*
 * Checks the time and playback helpers: clock texts, speed steps and labels, progress fractions,
 * trimmed media windows, clip timelines and moment previews. They are plain functions from input
 * to result, so most tests are tables of extreme and ordinary values. Shared concerns are
 * negative, non-finite and very large input, which must end in a defined result instead of
 * overflowing. The timeline and preview tests also use small local types to show that the helpers
 * accept different record types.
 */
#include "records/ClipTimeline.h"
#include "records/Layer.h"
#include "records/MomentPreview.h"
#include "records/TimeFormat.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace vantorel;

TEST(TimeFormat, ClockTextGainsHoursFromOneHourOn) {
    // Hours appear only from 3600000 ms on and are not padded. Negative times show as zero.
    // INT64_MAX ms is 9223372036854775 whole seconds, which is 2562047788015 hours and 775
    // seconds, hence 12:55 at the end.
    struct Case {
        int64_t ms;
        const char* text;
    } cases[] = {{0, "00:00"},          {59'999, "00:59"},        {61'000, "01:01"},
                 {3'599'999, "59:59"},  {3'600'000, "1:00:00"},   {36'061'000, "10:01:01"},
                 {-5'000, "00:00"},     {INT64_MIN, "00:00"},     {INT64_MAX, "2562047788015:12:55"}};
    for (const auto& c : cases) EXPECT_EQ(TimeFormat::clock(c.ms), c.text) << c.ms;
    EXPECT_EQ(TimeFormat::clock(61'000), "01:01"); // a plain int literal picks the milliseconds form
}

TEST(TimeFormat, ClockFromSecondsFloorsAndClampsWhatIsOutOfRange) {
    const double inf = std::numeric_limits<double>::infinity();
    // Seconds are floored, so 1.9999 is still 1. NaN and both infinities give zero, whereas finite
    // values too large for milliseconds stop at the INT64_MAX text: 9.3e15 seconds would be 9.3e18
    // ms, just above the limit of about 9.22e18.
    struct Case {
        double seconds;
        const char* text;
    } cases[] = {{1.9999, "00:01"}, {-3, "00:00"}, {inf, "00:00"}, {-inf, "00:00"}, {std::nan(""), "00:00"},
                 {3600.5, "1:00:00"}, {1e300, "2562047788015:12:55"}, {9.3e15, "2562047788015:12:55"}};
    for (const auto& c : cases) EXPECT_EQ(TimeFormat::clock(TimeFormat::Seconds{c.seconds}), c.text) << c.seconds;
}

TEST(VideoTimecode, MinutesAreNotWrappedAtAnHour) {
    EXPECT_EQ(VideoTimecode::formatMinutesSeconds(0), "0:00");
    EXPECT_EQ(VideoTimecode::formatMinutesSeconds(65'000), "1:05");
    // 3725 seconds are 62 minutes and 5 seconds. The clock format above would switch to hours for
    // the same time.
    EXPECT_EQ(VideoTimecode::formatMinutesSeconds(3'725'000), "62:05");
    EXPECT_EQ(VideoTimecode::formatMinutesSeconds(-1), "0:00");
}

TEST(PlaybackSpeed, StepsStayWithinTheLimitsWithoutSnapping) {
    EXPECT_EQ(PlaybackSpeed::faster(8.0f), 8.0f);
    EXPECT_EQ(PlaybackSpeed::faster(1.0f), 1.25f);
    EXPECT_EQ(PlaybackSpeed::slower(0.25f), 0.25f);
    // A step is 0.25, and 0.4 minus 0.25 would be 0.15, so the lower limit takes over.
    EXPECT_EQ(PlaybackSpeed::slower(0.4f), 0.25f);
    // The result is not pulled onto a multiple of 0.25. The comparison allows for rounding because
    // 0.3 has no exact binary form.
    EXPECT_FLOAT_EQ(PlaybackSpeed::faster(0.3f), 0.55f);
    EXPECT_EQ(PlaybackSpeed::normalized(0.75f), 0.75f);
    // Stepping up from 1.0 can produce 1.25, yet normalizing turns that into 1.0, so the two
    // functions do not accept the same speeds.
    EXPECT_EQ(PlaybackSpeed::normalized(1.25f), 1.0f);
}

TEST(PlaybackSpeed, LabelUsesTheLocaleDecimalNotation) {
    // Trailing zeros are dropped, so 1.0 reads as 1. French and Spanish use a decimal comma. 0.55
    // is not exact as a float, so the label has to round it to stay short.
    struct Case {
        float rate;
        const char* locale;
        const char* text;
    } cases[] = {{1.0f, "en", "1\u00D7"},    {0.5f, "en_US", "0.5\u00D7"}, {0.75f, "en", "0.75\u00D7"},
                 {0.5f, "fr_FR", "0,5\u00D7"}, {1.5f, "es", "1,5\u00D7"}, {0.55f, "en", "0.55\u00D7"}};
    for (const auto& c : cases) EXPECT_EQ(PlaybackSpeed::label(c.rate, c.locale), c.text) << c.rate << c.locale;
}

TEST(PlaybackMath, FractionAndClampRejectWhatIsNotFinite) {
    const double inf = std::numeric_limits<double>::infinity();
    // A total of zero or less has no meaningful fraction, so the answer is nullopt and no division
    // takes place. With a valid total, finite values outside the range are held to 0 and 1.
    EXPECT_EQ(PlaybackMath::fraction(5, 0), std::nullopt);
    EXPECT_EQ(PlaybackMath::fraction(5, -1), std::nullopt);
    EXPECT_EQ(PlaybackMath::fraction(inf, 10), std::nullopt);
    EXPECT_EQ(PlaybackMath::fraction(15, 10), 1.0);
    EXPECT_EQ(PlaybackMath::fraction(-1, 10), 0.0);
    EXPECT_EQ(PlaybackMath::fraction(2.5, 10), 0.25);
    // The arguments are value, low and high. If the bounds are crossed the low one wins, and NaN
    // also falls back to it.
    EXPECT_EQ(PlaybackMath::clamp(5, 10, 0), 10.0);
    EXPECT_EQ(PlaybackMath::clamp(std::nan(""), 1, 2), 1.0);
    EXPECT_EQ(PlaybackMath::clamp(7, 0, 5), 5.0);
}

TEST(MediaPlaybackWindow, TrimsAreHeldWithinTheMedia) {
    using Window = std::pair<int64_t, int64_t>;
    // 10.0005 seconds become 10001 ms, not a truncated 10000. Crossed trims, and an end of -5,
    // give the whole media back. A start of -50 is raised to 0 and an end of 20000 is cut to
    // 10001. Negative and NaN durations yield an empty window, and 1e300 stops at INT64_MAX.
    struct Case {
        std::optional<int64_t> start, end;
        double duration;
        Window window;
    } cases[] = {
        {std::nullopt, std::nullopt, 10.0005, {0, 10001}}, {4000, 2000, 10.0005, {0, 10001}},
        {-50, 20000, 10.0005, {0, 10001}},                 {2000, std::nullopt, 10.0005, {2000, 10001}},
        {std::nullopt, std::nullopt, 0, {0, 0}},           {1000, 3000, 10, {1000, 3000}},
        {std::nullopt, -5, 10, {0, 10000}},                {std::nullopt, std::nullopt, -4, {0, 0}},
        {std::nullopt, std::nullopt, std::nan(""), {0, 0}}, {5, std::nullopt, 1e300, {5, INT64_MAX}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MediaPlaybackWindow::clampedRange(c.start, c.end, c.duration), c.window) << c.duration;
}

namespace {
// A local type passed straight to the timeline function, which therefore cannot depend on one
// particular record type. The start and end members are the ones it rewrites.
struct Event {
    std::string category;
    int64_t startMs = 0;
    int64_t endMs = 0;
    std::optional<std::string> notes;
};
// Carries just the two members the layer helpers read here. The last test runs the same helpers on
// the real layer record.
struct LayerLike {
    std::string layerType;
    std::optional<std::string> value;
};
} // namespace

TEST(ClipTimeline, PlacesEventsEndToEndKeepingEveryOtherField) {
    const std::vector<Event> events = {{"A", 900, 950, "n"}, {"B", 0, 0, std::nullopt}, {"C", 5, 6, std::nullopt}};
    // The old times are discarded and each event starts where the one before it ended: 0 to 5000,
    // then 3000 more to 8000, then 7000 more to 15000.
    const auto placed = ClipTimeline::sequence(events, {5000, 3000, 7000});
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ((std::pair{placed[0].startMs, placed[0].endMs}), (std::pair<int64_t, int64_t>{0, 5000}));
    EXPECT_EQ((std::pair{placed[1].startMs, placed[1].endMs}), (std::pair<int64_t, int64_t>{5000, 8000}));
    EXPECT_EQ((std::pair{placed[2].startMs, placed[2].endMs}), (std::pair<int64_t, int64_t>{8000, 15000}));
    EXPECT_EQ(placed[0].notes, "n");
    EXPECT_EQ(placed[2].category, "C");
    EXPECT_EQ(ClipTimeline::totalMs({5000, 3000, 7000}), 15000);
    EXPECT_EQ(ClipTimeline::totalMs({}), 0);

    // Fewer durations than events: the rest get no length and are kept.
    const auto short_ = ClipTimeline::sequence(events, {100});
    ASSERT_EQ(short_.size(), 3u);
    EXPECT_EQ(short_[2].startMs, 100);
    EXPECT_EQ(short_[2].endMs, 100);
    // The sum stops at the maximum instead of wrapping to a negative total.
    EXPECT_EQ(ClipTimeline::totalMs({INT64_MAX, 1}), INT64_MAX);
}

TEST(MomentPreview, LayersReadAsTheirValuesGroupedByType) {
    // A layer with a value shows that value and is grouped under its type. With an empty or absent
    // value it goes to Ungrouped, and its display name falls back to the type.
    const LayerLike made{"Result", "Made"}, empty{"Result", ""}, none{"Result", std::nullopt};
    EXPECT_EQ(layerGroupName(made), "Result");
    EXPECT_EQ(layerGroupName(empty), "Ungrouped");
    EXPECT_EQ(layerGroupName(none), "Ungrouped");
    EXPECT_EQ(layerDisplayName(made), "Made");
    EXPECT_EQ(layerDisplayName(none), "Result");

    EXPECT_EQ(MomentPreview::layersText(std::vector<LayerLike>{made, none}), "Made \u2022 Result");
    // Layers with neither type nor value still take part in the join, leaving just the separator.
    // Only an empty layer list gives nullopt.
    EXPECT_EQ(MomentPreview::layersText(std::vector<LayerLike>{{"", ""}, {"", std::nullopt}}), " \u2022 ");
    EXPECT_EQ(MomentPreview::layersText(std::vector<LayerLike>{}), std::nullopt);
    // Notes are used when there are no layers. They are not trimmed, so two blanks count as text,
    // while an empty note gives nullopt.
    EXPECT_EQ(MomentPreview::detail(std::vector<LayerLike>{}, std::string("  ")), "  ");
    EXPECT_EQ(MomentPreview::detail(std::vector<LayerLike>{made}, std::string("note")), "Made");
    EXPECT_EQ(MomentPreview::detail(std::vector<LayerLike>{}, std::string("")), std::nullopt);
    EXPECT_EQ(MomentPreview::firstNonEmpty(std::string(""), std::nullopt), std::nullopt);
}

TEST(MomentPreview, WorksOnTheLayersOfAMoment) {
    Layer made;
    made.layerType = "Result";
    made.value = "Made";
    Layer shot;
    shot.layerType = "Shot";
    EXPECT_EQ(layerDisplayName(shot), "Shot");
    EXPECT_EQ(layerGroupName(shot), "Ungrouped");
    EXPECT_EQ(MomentPreview::layersText(std::vector<Layer>{made, shot}), "Made \u2022 Shot");
}
