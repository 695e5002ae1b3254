/*
 * Works out how far imported moments must be moved to start inside the footage, and turns a typed
 * video time into such a move. The function place finds the range of shifts that fit and picks a
 * decision; importShift reduces that decision to a shift, to nothing, or to an error that carries
 * the question. An answer goes through videoTimeMs and then shift before it comes back to
 * importShift, and shifted applies the result. Only start times are tested against the footage, so
 * an end may still run past it.
 */
#include "import/MomentPlacement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "import/AnalysisImportResult.h"
#include "import/TimestampParsing.h"
#include "records/Localized.h"
#include "records/TimeFormat.h"

namespace vantorel {

int64_t subtractSaturating(int64_t a, int64_t b) {
    int64_t out = 0;
    // The sign of b tells which limit was crossed: taking away a negative number can only overflow
    // upwards, a positive one only downwards.
    if (__builtin_sub_overflow(a, b, &out))
        return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return out;
}

// The smallest shift leaves the first moment latest on the video. With an anchor of 600000 and an
// earliest shift of 300001 the latest time is 299999 ms.
int64_t SyncPointQuestion::latestVideoTimeMs() const { return subtractSaturating(anchorStartMs, earliestShiftMs); }

std::string SyncPointQuestion::title(std::string_view locale) { return Localized::string("syncPoint.title", locale); }
std::string SyncPointQuestion::example(std::string_view locale) {
    return Localized::string("syncPoint.example", locale);
}

std::string SyncPointQuestion::prompt(std::string_view locale) const {
    return Localized::formatted("syncPoint.prompt", locale,
                                {TimeFormat::clock(anchorStartMs), TimeFormat::clock(latestVideoTimeMs())});
}

// Splits at colons into at most three pieces; the last is seconds and may have a fraction, the
// ones before it are digits only. "1:35.5" gives 60 + 35.5 seconds, hence 95500 ms.
std::optional<int64_t> SyncPointQuestion::videoTimeMs(std::string_view answer) {
    while (!answer.empty() && (answer.front() == ' ' || answer.front() == '\t')) answer.remove_prefix(1);
    while (!answer.empty() && (answer.back() == ' ' || answer.back() == '\t')) answer.remove_suffix(1);
    std::vector<std::string> pieces{""};
    for (const char c : answer) {
        if (c == ':') pieces.emplace_back();
        else pieces.back().push_back(c);
    }
    if (pieces.size() > 3) return std::nullopt;
    const std::string& last = pieces.back();
    // White space is ruled out before the conversion, because strtod skips it at the front and "1:
    // 35" would otherwise pass.
    if (last.empty() || last.find(',') != std::string::npos || std::isspace(static_cast<unsigned char>(last[0])))
        return std::nullopt;
    char* end = nullptr;
    const double seconds = TimestampParsing::cLocaleStrtod(last.c_str(), &end);
    // The number must use up the whole piece, so "12abc" fails, and spelled-out infinities or NaN
    // fail the finite test.
    if (end != last.c_str() + last.size() || !std::isfinite(seconds) || seconds < 0) return std::nullopt;
    std::vector<double> leading;
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        const std::string& p = pieces[i];
        if (p.empty() || !std::all_of(p.begin(), p.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        leading.push_back(TimestampParsing::cLocaleStrtod(p.c_str(), nullptr));
    }
    // The limit of 60 holds only for a piece with a larger unit before it: "95" and "90:00" are
    // times, "1:95" and "1:75:00" are not.
    if (!leading.empty() && seconds >= 60) return std::nullopt;
    if (leading.size() == 2 && leading[1] >= 60) return std::nullopt;
    double total = seconds;
    if (leading.size() == 1) total += leading[0] * 60;
    if (leading.size() == 2) total += leading[0] * 3600 + leading[1] * 60;
    const double ms = std::round(total * 1000);
    // Keeps the cast below defined, since the bound lies just under 2^63; written as a negation,
    // the test would turn away NaN as well.
    if (!(ms < 9.2e18)) return std::nullopt;
    return static_cast<int64_t>(ms);
}

bool SyncPointQuestion::accepts(int64_t shiftMs) const { return shiftMs >= earliestShiftMs && shiftMs <= latestShiftMs; }

std::optional<int64_t> SyncPointQuestion::shift(int64_t videoTimeMs) const {
    const int64_t s = subtractSaturating(anchorStartMs, videoTimeMs);
    return accepts(s) ? std::optional(s) : std::nullopt;
}

// For a question built by place, the latest shift equals the anchor, so a time of 0 or more can
// only miss the range by being too late. That is why a refused shift is reported as past the end.
std::expected<int64_t, SyncPointAnswerProblem> shiftForAnswer(const SyncPointQuestion& question,
                                                              std::string_view answer) {
    const auto time = SyncPointQuestion::videoTimeMs(answer);
    if (!time) return std::unexpected(SyncPointAnswerProblem{SyncPointAnswerProblem::Kind::notATime, std::string(answer), 0});
    if (const auto s = question.shift(*time)) return *s;
    return std::unexpected(
        SyncPointAnswerProblem{SyncPointAnswerProblem::Kind::pastTheEnd, {}, question.latestVideoTimeMs()});
}

std::string SyncPointAnswerProblem::message(std::string_view locale) const {
    if (kind == Kind::pastTheEnd)
        return Localized::formatted("syncPoint.answer.pastTheEnd", locale, {TimeFormat::clock(latestVideoTimeMs)});
    // The trimmed copy only decides whether anything was typed; the message quotes the answer
    // untouched.
    std::string_view trimmed = answer;
    while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t')) trimmed.remove_prefix(1);
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t')) trimmed.remove_suffix(1);
    if (trimmed.empty()) return Localized::string("syncPoint.answer.empty", locale);
    return Localized::formatted("syncPoint.answer.notATime", locale, {answer});
}

MomentPlacement MomentPlacement::place(const std::vector<MomentSpan>& spans, int64_t footageMs) {
    // Without a known footage length, or without moments, there is nothing to compare, and the
    // times stay as they are.
    if (footageMs <= 0 || spans.empty()) return {Fits{}};
    const auto [first, last] = std::minmax_element(spans.begin(), spans.end(),
                                                   [](const MomentSpan& a, const MomentSpan& b) { return a.startMs < b.startMs; });
    const int64_t firstStart = first->startMs;
    const int64_t lastStart = last->startMs;
    if (firstStart >= 0 && lastStart < footageMs) return {Fits{}};
    // Saturating: times near the type's limits must not wrap into a "fit".
    const int64_t smallest = subtractSaturating(subtractSaturating(lastStart, footageMs), -1);
    // The largest shift puts the first start at 0, the smallest puts the last start on the final
    // millisecond. Starts from 600000 to 3000000 in footage of 2700000 allow 300001 to 600000;
    // that range is wider than kKnownWithinMs, so the question is asked.
    const int64_t largest = firstStart;
    if (smallest > largest) return {BeyondFootage{subtractSaturating(lastStart, firstStart), footageMs}};
    const int64_t range = subtractSaturating(largest, smallest);
    if (range > kKnownWithinMs) return {SyncPointQuestion{firstStart, smallest, largest}};
    // The range is at most 2000 ms here, so the midpoint is no more than 1000 ms from any shift
    // that fits. For 5001 to 6000 it is 5001 + 499 = 5500.
    return {Shift{smallest + range / 2}};
}

std::expected<std::optional<int64_t>, AnalysisImportError>
MomentPlacement::importShift(const std::vector<MomentSpan>& spans, int64_t footageMs, std::optional<int64_t> answer) {
    const MomentPlacement placement = place(spans, footageMs);
    if (const auto* shift = std::get_if<Shift>(&placement.decision)) return std::optional(shift->byMs);
    if (std::holds_alternative<Fits>(placement.decision)) return std::optional<int64_t>();
    if (const auto* beyond = std::get_if<BeyondFootage>(&placement.decision))
        return std::unexpected(AnalysisImportError::momentsBeyondFootage(beyond->momentsSpanMs, beyond->footageMs));
    const auto& question = std::get<SyncPointQuestion>(placement.decision);
    // An answer counts only when the question is really open, and one outside the range leads to
    // the same question again.
    if (answer && question.accepts(*answer)) return std::optional(*answer);
    return std::unexpected(AnalysisImportError::needsSyncPoint(question));
}

std::vector<MomentSpan> MomentPlacement::shifted(std::vector<MomentSpan> spans, int64_t byMs) {
    for (auto& span : spans) {
        span.startMs = subtractSaturating(span.startMs, byMs);
        span.endMs = subtractSaturating(span.endMs, byMs);
    }
    return spans;
}

std::optional<std::string> MomentPlacement::note(std::optional<int64_t> shiftMs, std::string_view locale) {
    if (!shiftMs || *shiftMs == 0) return std::nullopt;
    // The lowest int64 has no positive counterpart, so the highest value is shown in its place.
    const int64_t magnitude = *shiftMs == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max()
                                                                              : std::llabs(*shiftMs);
    return Localized::formatted(*shiftMs > 0 ? "import.placement.movedEarlier" : "import.placement.movedLater", locale,
                                {TimeFormat::clock(magnitude)});
}

} // namespace vantorel
