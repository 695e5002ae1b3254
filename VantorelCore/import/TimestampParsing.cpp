/*
 * Turns clock and number texts into whole milliseconds. detectFormat guesses the notation from the
 * colons and the size of the number, and milliseconds then reads the text in the notation it is
 * given, so a caller may also choose the format itself. Clock notations go through split, integer
 * and clockMilliseconds in integer arithmetic, while plain numbers may pass through a double and
 * saturatedMilliseconds.
 */
#include "import/TimestampParsing.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <limits>
#include <vector>

namespace vantorel::TimestampParsing {

namespace {

// A number without colons must exceed this to count as milliseconds: 100000 is read as seconds,
// 100001 as milliseconds.
constexpr double kMillisecondsThreshold = 100000;

bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Empty parts are kept, so "1::2" gives three parts and an empty text gives one. The views point
// into the caller's text and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t from = 0;
    while (true) {
        const size_t at = text.find(separator, from);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(from));
            return parts;
        }
        parts.push_back(text.substr(from, at - from));
        from = at + 1;
    }
}

// A whole C-locale number: strtod over the text, which must be used up.
std::optional<double> wholeNumber(std::string_view text) {
    // strtod would skip leading space by itself and so accept text that isn't wholly a number.
    if (text.empty() || isSpace(static_cast<unsigned char>(text.front()))) return std::nullopt;
    const std::string copy(text);
    char* end = nullptr;
    // from_chars has no "inf"/"nan" spellings in every form strtod takes.
    const double value = cLocaleStrtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size()) return std::nullopt;
    return value;
}

// An optional sign and digits; none on anything else. Past int64 it saturates.
std::optional<int64_t> integer(std::string_view text) {
    if (text.empty()) return std::nullopt;
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    uint64_t value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A magnitude of 2^63 already counts as too large; with a minus sign it lands on the int64
    // minimum, which is its exact value.
    if (ec == std::errc::result_out_of_range || value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
}

int64_t addSaturating(int64_t a, int64_t b) {
    int64_t out = 0;
    // A sum overflows only when both terms have the same sign, so b alone tells which end was
    // passed.
    if (__builtin_add_overflow(a, b, &out)) return b > 0 ? std::numeric_limits<int64_t>::max()
                                                         : std::numeric_limits<int64_t>::min();
    return out;
}

int64_t mulSaturating(int64_t a, int64_t b) {
    int64_t out = 0;
    if (__builtin_mul_overflow(a, b, &out))
        return (a < 0) != (b < 0) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return out;
}

// "1:02:03.5" arrives as 1, 2 and "03.5": 3600 + 120 + 3 = 3723 seconds, then 3723000 + 500 =
// 3723500 ms.
int64_t clockMilliseconds(int64_t hours, int64_t minutes, std::string_view secondsPart) {
    const auto [seconds, ms] = secondsAndMilliseconds(secondsPart);
    const int64_t total = addSaturating(addSaturating(mulSaturating(hours, 3600), mulSaturating(minutes, 60)), seconds);
    return addSaturating(mulSaturating(total, 1000), ms);
}

// Anything but exactly two parts gives 0. Minutes may exceed 59: "90:00" gives 5400000.
int64_t readMmss(std::string_view text) {
    const auto parts = split(text, ':');
    if (parts.size() != 2) return 0;
    return clockMilliseconds(0, integer(parts[0]).value_or(0), parts[1]);
}

} // namespace

double cLocaleStrtod(const char* text, char** end) {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return strtod_l(text, end, c);
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && isSpace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

int64_t saturatedMilliseconds(double value, double factor) {
    const double product = value * factor;
    if (!std::isfinite(product)) return 0;
    // 2^63 is exactly representable; anything at or past it saturates.
    constexpr double kLimit = 9223372036854775808.0;
    // Casting a double outside the int64 range is undefined, so both limits are tested before the
    // cast.
    if (product >= kLimit) return std::numeric_limits<int64_t>::max();
    if (product <= -kLimit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(product);
}

std::optional<double> decimalValue(std::string_view text) {
    if (auto value = wholeNumber(text)) return value;
    // "12,5" is retried as "12.5", while "1,234.5" and "1,2,3" stay unreadable.
    if (std::count(text.begin(), text.end(), ',') == 1 && text.find('.') == std::string_view::npos) {
        std::string dotted(text);
        dotted[dotted.find(',')] = '.';
        return wholeNumber(dotted);
    }
    return std::nullopt;
}

std::pair<int64_t, int64_t> secondsAndMilliseconds(std::string_view part) {
    std::vector<std::string_view> pieces;
    size_t from = 0;
    for (size_t i = 0; i <= part.size(); ++i) {
        // The end of the text closes the last piece, so pieces[0] exists even for an empty part.
        if (i == part.size() || part[i] == '.' || part[i] == ',') {
            pieces.push_back(part.substr(from, i - from));
            from = i + 1;
        }
    }
    const int64_t seconds = integer(pieces[0]).value_or(0);
    int64_t ms = 0;
    if (pieces.size() > 1) {
        std::string fraction(pieces[1]);
        // Padding makes the digits count as thousandths: "5" becomes "500", and "1239" is cut to
        // "123".
        fraction.resize(std::max<size_t>(fraction.size(), 3), '0');
        fraction.resize(3);
        ms = integer(fraction).value_or(0);
    }
    return {seconds, ms};
}

TimestampFormat detectFormat(std::string_view text) {
    text = trimmed(text);
    const auto colons = std::count(text.begin(), text.end(), ':');
    if (colons == 0) {
        const auto value = decimalValue(text);
        return value && *value > kMillisecondsThreshold ? TimestampFormat::milliseconds : TimestampFormat::seconds;
    }
    if (colons == 1) return TimestampFormat::mmss;
    // A decimal comma gives hhmmss here, which loses nothing because milliseconds reads both
    // formats the same way.
    return text.find('.') != std::string_view::npos ? TimestampFormat::hhmmssmm : TimestampFormat::hhmmss;
}

int64_t milliseconds(std::string_view text, TimestampFormat format) {
    text = trimmed(text);
    switch (format) {
    case TimestampFormat::seconds: {
        const auto value = decimalValue(text);
        return value ? saturatedMilliseconds(*value, 1000) : 0;
    }
    case TimestampFormat::milliseconds: {
        // Whole numbers skip the double, which can't hold every integer above 2^53. Otherwise the
        // fraction is dropped: "1500.7" gives 1500.
        if (const auto whole = integer(text)) return *whole;
        const auto value = decimalValue(text);
        return value ? saturatedMilliseconds(*value, 1) : 0;
    }
    case TimestampFormat::mmss: return readMmss(text);
    case TimestampFormat::hhmmss:
    case TimestampFormat::hhmmssmm: {
        const auto parts = split(text, ':');
        // Text with fewer than two colons falls back to minutes and seconds, and without a colon
        // that gives 0. Parts after the third are ignored.
        if (parts.size() < 3) return readMmss(text);
        return clockMilliseconds(integer(parts[0]).value_or(0), integer(parts[1]).value_or(0), parts[2]);
    }
    }
    return 0;
}

} // namespace vantorel::TimestampParsing
