#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace vantorel {

// A point in time, held as seconds since 2001-01-01 00:00:00 UTC (the reference date of the
// stored JSON forms). Sub-millisecond precision survives because the value is a double.
class Date {
public:
    static constexpr double kReferenceToUnixSeconds = 978307200.0;

    constexpr Date() = default;
    static Date now();
    static constexpr Date fromReferenceSeconds(double s) { return Date(s); }
    static constexpr Date fromUnixSeconds(double s) { return Date(s - kReferenceToUnixSeconds); }
    static constexpr Date fromUnixMilliseconds(int64_t ms) {
        return fromUnixSeconds(static_cast<double>(ms) / 1000.0);
    }

    constexpr double referenceSeconds() const { return seconds_; }
    constexpr double unixSeconds() const { return seconds_ + kReferenceToUnixSeconds; }
    // Rounded half away from zero, as stored millisecond columns expect.
    int64_t unixMilliseconds() const;

    // "2026-12-16T19:03:34Z"; with fractional seconds "2026-12-16T19:03:34.250Z".
    std::string iso8601(bool fractionalSeconds = false) const;
    // Accepts "Z" or "+hh:mm"/"-hh:mm" offsets and optional fractional seconds; nullopt otherwise.
    static std::optional<Date> fromIso8601(std::string_view text);

    constexpr Date addingSeconds(double s) const { return Date(seconds_ + s); } // for tests and benchmarks
    constexpr double secondsSince(Date other) const { return seconds_ - other.seconds_; }

    constexpr auto operator<=>(const Date&) const = default;

private:
    constexpr explicit Date(double referenceSeconds) : seconds_(referenceSeconds) {}
    double seconds_ = 0.0;
};

// The default JSON form: a number of seconds since the reference date.
void to_json(nlohmann::json& j, const Date& d);
void from_json(const nlohmann::json& j, Date& d);

} // namespace vantorel
