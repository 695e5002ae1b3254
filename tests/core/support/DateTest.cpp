/*
 * Fixes the number and text forms of a point in time. JSON holds seconds counted from the start of
 * 2001 in UTC, while other calls use Unix seconds or milliseconds, 978307200 s apart. Parsing ISO
 * 8601 text is strict and gives no value on a mismatch; writing it instead clamps whatever the
 * text cannot express.
 */
#include <limits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/Date.h"

using namespace vantorel;

TEST(Date, JsonFormIsSecondsSinceTheReferenceDate) {
    const Date d = Date::fromUnixSeconds(978307200.0 + 12.5);
    EXPECT_EQ(nlohmann::json(d).dump(), "12.5");
    EXPECT_EQ(nlohmann::json::parse("12.5").get<Date>(), d);
    EXPECT_THROW(nlohmann::json::parse("\"12.5\"").get<Date>(), nlohmann::json::type_error);
}

TEST(Date, Iso8601RoundTripsAndHonoursOffsets) {
    // Offsets are subtracted, with or without a colon: 20:03:34+01:00 and 18:03:34-0100 are both
    // 19:03:34Z. An impossible day, a space instead of T, an absent zone and trailing text are
    // refused.
    struct Case {
        const char* text;
        std::optional<double> unix;
    } cases[] = {
        {"2001-01-01T00:00:00Z", 978307200.0},
        {"2026-12-16T19:03:34Z", 1797447814.0},
        {"2026-12-16T19:03:34.250Z", 1797447814.25},
        {"2026-12-16T20:03:34+01:00", 1797447814.0},
        {"2026-12-16T18:03:34-0100", 1797447814.0},
        {"2026-02-30T00:00:00Z", std::nullopt},
        {"2026-12-16 19:03:34Z", std::nullopt},
        {"2026-12-16T19:03:34", std::nullopt},
        {"2026-12-16T19:03:34Zjunk", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parsed = Date::fromIso8601(c.text);
        // Stopping here on a mismatch keeps the dereference of c.unix below from touching an empty
        // optional.
        ASSERT_EQ(parsed.has_value(), c.unix.has_value()) << c.text;
        if (parsed) {
            EXPECT_DOUBLE_EQ(parsed->unixSeconds(), *c.unix) << c.text;
        }
    }
    EXPECT_EQ(Date::fromUnixSeconds(1797447814.25).iso8601(true), "2026-12-16T19:03:34.250Z");
    // Rounding to milliseconds has to carry into the seconds, as .9996 becomes 1.000.
    EXPECT_EQ(Date::fromUnixSeconds(1797447814.9996).iso8601(true), "2026-12-16T19:03:35.000Z");
    EXPECT_EQ(Date::fromUnixSeconds(1797447814.0).iso8601(), "2026-12-16T19:03:34Z");
}

TEST(Date, MillisecondsRoundHalfAwayFromZero) {
    // 1.0625 is exact in binary, so 1062.5 ms is a true tie.
    EXPECT_EQ(Date::fromUnixSeconds(1.0625).unixMilliseconds(), 1063);
    EXPECT_EQ(Date::fromUnixSeconds(-1.0625).unixMilliseconds(), -1063);
    EXPECT_EQ(Date::fromUnixMilliseconds(1797447814123).unixMilliseconds(), 1797447814123);
    EXPECT_LT(Date::fromUnixSeconds(5), Date::fromUnixSeconds(6));
}

TEST(Date, InstantsBeyondWhatTheTextHoldsAreWrittenAsTheNearestOne) {
    // Text and milliseconds are limited separately: the text stops at the years 1 and 9999, the
    // number at the ends of int64_t. NaN is written as the reference date but counts as 0 Unix
    // milliseconds, not as 978307200000.
    struct Case {
        double referenceSeconds;
        const char* iso;
        int64_t unixMilliseconds;
    } cases[] = {
        {1e308, "9999-12-31T23:59:59.999Z", std::numeric_limits<int64_t>::max()},
        {-1e308, "0001-01-01T00:00:00.000Z", std::numeric_limits<int64_t>::min()},
        {std::numeric_limits<double>::infinity(), "9999-12-31T23:59:59.999Z", std::numeric_limits<int64_t>::max()},
        {std::numeric_limits<double>::quiet_NaN(), "2001-01-01T00:00:00.000Z", 0},
        {0.0, "2001-01-01T00:00:00.000Z", 978307200000},
    };
    for (const auto& c : cases) {
        const Date d = Date::fromReferenceSeconds(c.referenceSeconds);
        EXPECT_EQ(d.iso8601(true), c.iso) << c.referenceSeconds;
        EXPECT_EQ(d.unixMilliseconds(), c.unixMilliseconds) << c.referenceSeconds;
    }
}
