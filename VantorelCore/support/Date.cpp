/*
 * Converts an instant between its stored count of seconds, Unix time, ISO-8601 text and JSON.
 * Arithmetic goes through Unix seconds, and the shift to the reference date happens in the
 * conversions the class provides. Writing text clamps the instant to what four year digits can
 * hold, while parsing is strict and gives no date for text it cannot read to the end.
 */
#include "support/Date.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <cmath>
#include <ctime>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace vantorel {

Date Date::now() {
    using namespace std::chrono;
    // Counting in microseconds before dividing keeps the fraction of the second.
    const auto us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return fromUnixSeconds(static_cast<double>(us) / 1e6);
}

namespace {

// The instants ISO-8601 text can hold with a four-digit year: 0001-01-01T00:00:00Z through
// 9999-12-31T23:59:59.999Z. Dates read from files may lie anywhere a double reaches.
constexpr double kFirstWritableUnixSeconds = -62135596800.0;
constexpr double kLastWritableUnixSeconds = 253402300799.999;

} // namespace

int64_t Date::unixMilliseconds() const {
    const double ms = std::round(unixSeconds() * 1000.0);
    if (std::isnan(ms)) return 0;
    // 2^63 is exactly representable; anything at or beyond it saturates.
    constexpr double kLimit = 9223372036854775808.0;
    if (ms >= kLimit) return std::numeric_limits<int64_t>::max();
    // The lower test is strict because -2^63 itself fits in 64 bits.
    if (ms < -kLimit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(ms);
}

std::string Date::iso8601(bool fractionalSeconds) const {
    // Out-of-range instants are written as the nearest one the text can hold; NaN as the reference date.
    const double unix = std::isnan(seconds_) ? kReferenceToUnixSeconds
                                             : std::clamp(unixSeconds(), kFirstWritableUnixSeconds,
                                                          kLastWritableUnixSeconds);
    // Floor rather than truncation keeps the fraction positive before 1970: -0.25 becomes second
    // -1 plus 750 ms.
    double whole = std::floor(unix);
    int millis = static_cast<int>(std::lround((unix - whole) * 1000.0));
    // A fraction such as 0.9996 rounds to 1000 ms and must carry, or the text would show four
    // digits. The carry also applies when the fraction is not printed, so 1.9996 shows second 2.
    // The upper clamp ends at .999, so no carry reaches the year 10000.
    if (millis == 1000) {
        whole += 1;
        millis = 0;
    }
    const auto t = static_cast<std::time_t>(whole);
    std::tm tm{};
    gmtime_r(&t, &tm);
    auto text = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", tm.tm_year + 1900, tm.tm_mon + 1,
                            tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    if (fractionalSeconds) text += fmt::format(".{:03}", millis);
    return text + "Z";
}

namespace {

// Reads exactly `count` digits and moves `pos` past them; on failure `pos` stays where it was.
bool readDigits(std::string_view text, size_t& pos, size_t count, int& out) {
    if (pos + count > text.size()) return false;
    out = 0;
    for (size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    pos += count;
    return true;
}

bool expect(std::string_view text, size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

} // namespace

std::optional<Date> Date::fromIso8601(std::string_view text) {
    size_t pos = 0;
    int year, month, day, hour, minute, second;
    if (!readDigits(text, pos, 4, year) || !expect(text, pos, '-') ||
        !readDigits(text, pos, 2, month) || !expect(text, pos, '-') ||
        !readDigits(text, pos, 2, day) || !expect(text, pos, 'T') ||
        !readDigits(text, pos, 2, hour) || !expect(text, pos, ':') ||
        !readDigits(text, pos, 2, minute) || !expect(text, pos, ':') ||
        !readDigits(text, pos, 2, second))
        return std::nullopt;
    // Second 60 is let through for leap seconds; the sum below rolls it into the next minute. Day
    // limits of single months are left to the calendar check further down.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;

    double fraction = 0.0;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        double scale = 0.1;
        const size_t start = pos;
        // Any number of fraction digits is accepted, each worth a tenth of the one before: .25
        // adds 0.2 and then 0.05.
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            fraction += (text[pos] - '0') * scale;
            scale /= 10;
            ++pos;
        }
        // A point must be followed by at least one digit.
        if (pos == start) return std::nullopt;
    }

    int offsetSeconds = 0;
    if (pos < text.size() && text[pos] == 'Z') {
        ++pos;
    } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        const int sign = text[pos] == '-' ? -1 : 1;
        ++pos;
        int oh, om;
        if (!readDigits(text, pos, 2, oh)) return std::nullopt;
        // The result is ignored on purpose of the format: the colon is optional, so +0530 reads
        // like +05:30.
        expect(text, pos, ':');
        if (!readDigits(text, pos, 2, om)) return std::nullopt;
        offsetSeconds = sign * (oh * 3600 + om * 60);
    } else {
        return std::nullopt;
    }
    // Anything after the zone makes the whole text invalid.
    if (pos != text.size()) return std::nullopt;

    using namespace std::chrono;
    const year_month_day ymd{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                             std::chrono::day{static_cast<unsigned>(day)}};
    // Rejects days the month lacks, such as 30 February, which passed the plain range check.
    if (!ymd.ok()) return std::nullopt;
    const auto days = sys_days{ymd}.time_since_epoch().count();
    // The offset is subtracted because local time runs ahead of UTC by it:
    // 1970-01-01T01:00:00+01:00 gives 3600 - 3600 = 0.
    const double unix = static_cast<double>(days) * 86400.0 + hour * 3600 + minute * 60 + second +
                        fraction - offsetSeconds;
    return fromUnixSeconds(unix);
}

void to_json(nlohmann::json& j, const Date& d) { j = d.referenceSeconds(); }

void from_json(const nlohmann::json& j, Date& d) {
    // Throwing the library's own exception type lets a handler for nlohmann::json::exception catch
    // this along with other decoding errors.
    if (!j.is_number()) throw nlohmann::json::type_error::create(302, "date must be a number", &j);
    d = Date::fromReferenceSeconds(j.get<double>());
}

} // namespace vantorel
