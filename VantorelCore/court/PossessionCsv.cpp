/*
 * Turns a table of possessions, one per line under a header line, into timed segments with their
 * events. `read` cuts the text with `lines` and `split`, finds its columns by name in the header,
 * and converts the fields with `seconds`, `integer` and `milliseconds`. A missing required column
 * empties the whole result, while a bad row is skipped alone. The line and field views point into
 * the caller's text, which must outlive them.
 */
#include "court/PossessionCsv.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

namespace vantorel::PossessionCsv {

namespace {

constexpr double kShotClockSeconds = 45;
constexpr double kReboundSeconds = 20;
// Lies below the int64 maximum of about 9.22e18, so that the cast in `milliseconds` stays defined.
constexpr double kMillisecondLimit = 9e18;

std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Empty pieces are kept so that later fields hold their positions: "a,b," gives three pieces, the
// last one empty.
std::vector<std::string_view> split(std::string_view line, char separator) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        const auto at = line.find(separator, start);
        out.push_back(line.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return out;
        start = at + 1;
    }
}

std::string endingLabel(std::optional<int64_t> points, bool scored) {
    if (!scored) return "No Score";
    if (!points) return "Made Basket";
    return "Made Basket +" + std::to_string(*points);
}

} // namespace

// Splits at LF, VT, FF, CR, CR LF and the UTF-8 forms of U+0085, U+2028 and U+2029. Empty lines
// are left out, so `read` takes the first non-empty line as the header. Stepping by bytes cuts no
// character of valid UTF-8, since continuation bytes never equal the first byte of a break.
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    size_t start = 0;
    const auto emit = [&](size_t end) {
        if (end > start) out.push_back(text.substr(start, end - start));
    };
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t width = 0;
        if (c == '\n' || c == '\v' || c == '\f') width = 1;
        else if (c == '\r') width = (i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) width = 2;
        else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                 (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9))
            width = 3;
        if (width == 0) {
            ++i;
            continue;
        }
        emit(i);
        i += width;
        start = i;
    }
    emit(text.size());
    return out;
}

// The whole text must be a number: "12.5" and "+12.5" pass, "12.5s" and "-1" do not. The plus is
// removed first because `from_chars` does not accept one.
std::optional<double> seconds(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // "nan" and "inf" read as numbers but are no time of a video.
    if (!std::isfinite(value) || value < 0) return std::nullopt;
    return value;
}

// The digits are checked before parsing, so "+-5" fails although the plus is skipped below. A
// value beyond int64 gives none.
std::optional<int64_t> integer(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int64_t value = 0;
    const char* begin = text.data() + (text.front() == '+' ? 1 : 0);
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Cuts towards zero: 12.3456 becomes 12345. NaN needs the early exit, as `clamp` would pass it on
// to the cast.
int64_t milliseconds(double s) {
    if (!std::isfinite(s)) return 0;
    return static_cast<int64_t>(std::clamp(std::trunc(s * 1000), -kMillisecondLimit, kMillisecondLimit));
}

std::vector<PossessionSegment> read(std::string_view text) {
    const auto all = lines(text);
    if (all.empty()) return {};
    std::map<std::string, size_t, std::less<>> column;
    size_t index = 0;
    for (const auto name : split(all.front(), ',')) {
        if (name.empty()) continue;
        column.emplace(std::string(name), index++);
    }
    const auto position = [&](std::string_view name) -> std::optional<size_t> {
        const auto it = column.find(name);
        return it == column.end() ? std::nullopt : std::optional(it->second);
    };
    const auto start = position("start_s"), end = position("end_s"), side = position("side");
    if (!start || !end || !side) return {};
    // The rightmost required column; a row that reaches it may still lack optional ones, which
    // `field` reports as absent.
    const size_t required = std::max({*start, *end, *side});
    const auto endType = position("end_type"), points = position("points"), rebounds = position("orebounds"),
               endEvent = position("end_event_s"), reboundTimes = position("oreb_times");

    std::vector<PossessionSegment> out;
    for (size_t l = 1; l < all.size(); ++l) {
        std::vector<std::string_view> fields = split(all[l], ',');
        if (fields.size() <= required) continue;
        for (auto& f : fields) f = trimmed(f);
        const auto field = [&](std::optional<size_t> at) -> std::optional<std::string_view> {
            if (!at || *at >= fields.size()) return std::nullopt;
            return fields[*at];
        };
        const auto from = seconds(fields[*start]);
        const auto to = seconds(fields[*end]);
        if (!from || !to || !(*to > *from)) continue;
        if (fields[*side] != "L" && fields[*side] != "R") continue;

        PossessionSegment segment;
        segment.startMs = milliseconds(*from);
        segment.endMs = milliseconds(*to);
        segment.side = std::string(fields[*side]);
        const auto reboundCount = field(rebounds).and_then(integer);
        // A rebound allows 20 s more: with one the limit is 65 s and a 70 s possession gets the
        // note, with two it is 85 s and the same possession does not. An absent, unreadable or
        // negative count is taken as 0.
        const double limit = kShotClockSeconds + kReboundSeconds * static_cast<double>(std::max<int64_t>(reboundCount.value_or(0), 0));
        if (*to - *from > limit) segment.note = longPossessionNote;
        // An empty or "unknown" ending adds no event. Otherwise "score" with 2 points gives "Made
        // Basket +2", and any other word "No Score". Without a usable event time the event sits at
        // the segment's end.
        if (const auto ending = field(endType); ending && !ending->empty() && *ending != "unknown") {
            const double at = field(endEvent).and_then(seconds).value_or(*to);
            segment.events.push_back({resultLayer, endingLabel(field(points).and_then(integer), *ending == "score"),
                                      milliseconds(at)});
        }
        // Pieces that are empty or no number are passed over: "12.5;;x;14" adds events at 12500
        // and 14000 ms.
        if (const auto times = field(reboundTimes); times && !times->empty())
            for (const auto piece : split(*times, ';'))
                if (const auto at = piece.empty() ? std::nullopt : seconds(piece))
                    segment.events.push_back({reboundLayer, std::nullopt, milliseconds(*at)});
        out.push_back(std::move(segment));
    }
    return out;
}

} // namespace vantorel::PossessionCsv
