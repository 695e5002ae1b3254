/*
 * Works out a single shift, in milliseconds, that brings an anchor moment's start to the playhead,
 * and lists the moments that take it. The plan picks the anchor, gathers the moving set by mode,
 * and tests both ends of the video before it lists any ids, so one offending moment refuses the
 * whole shift. Nothing is moved here: the caller gets an outcome to apply. The text helper turns
 * the size of a shift into words for messages and drops its sign.
 */
#include "engines/tagging/MomentAlignment.h"

#include <algorithm>

#include <fmt/format.h>

#include "records/Localized.h"

namespace vantorel {

namespace {

// Equal starts are ordered by id, so neither the anchor nor the order of the result depends on the
// input order.
bool earlier(const MomentAlignment::Span& a, const MomentAlignment::Span& b) {
    return a.startMs != b.startMs ? a.startMs < b.startMs : a.id < b.id;
}

MomentAlignment::Outcome refused(int64_t count, MomentAlignment::Refusal reason) {
    MomentAlignment::Outcome o;
    o.kind = MomentAlignment::Outcome::Kind::refused;
    o.count = count;
    o.reason = reason;
    return o;
}

// Saturating, so that a far-off playhead is refused instead of wrapping round.
int64_t plus(int64_t a, int64_t b) {
    int64_t out = 0;
    if (__builtin_add_overflow(a, b, &out)) return b > 0 ? INT64_MAX : INT64_MIN;
    return out;
}

} // namespace

MomentAlignment::Outcome MomentAlignment::plan(const std::vector<Span>& spans, Mode mode,
                                               const std::set<std::string>& chosenIds, int64_t playheadMs,
                                               std::optional<int64_t> durationMs) {
    if (spans.empty()) return {};
    std::vector<Span> chosen;
    for (const auto& s : spans)
        if (chosenIds.contains(s.id)) chosen.push_back(s);

    Span anchor;
    if (!chosen.empty()) {
        anchor = *std::min_element(chosen.begin(), chosen.end(), earlier);
    } else if (mode == Mode::all) {
        anchor = *std::min_element(spans.begin(), spans.end(), earlier);
    } else {
        return refused(0, Refusal::noAnchor);
    }
    if (chosen.empty()) mode = Mode::all;

    std::vector<Span> moving;
    switch (mode) {
    case Mode::selected: moving = chosen; break;
    case Mode::fromThisMomentOn:
        // Moments that start together with the anchor move too, chosen or not.
        for (const auto& s : spans)
            if (s.startMs >= anchor.startMs) moving.push_back(s);
        break;
    case Mode::all: moving = spans; break;
    }

    int64_t shift = 0;
    if (__builtin_sub_overflow(playheadMs, anchor.startMs, &shift)) return refused(1, Refusal::beforeStart);
    if (shift == 0) {
        Outcome aligned;
        aligned.kind = Outcome::Kind::alreadyAligned;
        return aligned;
    }

    // With starts 2000 and 5000, the second as anchor and a playhead at 2500, the shift is -2500;
    // in mode all the first would land at -500, so the count is 1.
    const auto before = std::count_if(moving.begin(), moving.end(),
                                      [&](const Span& s) { return plus(s.startMs, shift) < 0; });
    if (before > 0) return refused(before, Refusal::beforeStart);
    // Without a known, positive duration there is no end to check. A moment without an end is
    // measured by its start, and landing exactly on the duration is allowed.
    if (durationMs && *durationMs > 0) {
        const auto past = std::count_if(moving.begin(), moving.end(), [&](const Span& s) {
            return plus(s.endMs.value_or(s.startMs), shift) > *durationMs;
        });
        if (past > 0) return refused(past, Refusal::pastEnd);
    }

    std::stable_sort(moving.begin(), moving.end(), earlier);
    Outcome o;
    o.kind = Outcome::Kind::shift;
    o.byMs = shift;
    for (const auto& s : moving) o.ids.push_back(s.id);
    return o;
}

std::string MomentAlignment::shiftText(int64_t shiftMs, const std::string& locale) {
    // Negating in unsigned arithmetic also works for INT64_MIN, whose size does not fit in
    // int64_t.
    const uint64_t a = shiftMs < 0 ? 0 - static_cast<uint64_t>(shiftMs) : static_cast<uint64_t>(shiftMs);
    if (a < 60'000) {
        // Tenths of a second, halves to even, so that the formatter has nothing left to round.
        uint64_t tenths = a / 100;
        // 1250 ms gives 12 tenths and stays 1.2, while 1350 ms gives 13, which is odd, and becomes
        // 1.4.
        const uint64_t rest = a % 100;
        if (rest > 50 || (rest == 50 && tenths % 2 == 1)) ++tenths;
        const std::string number = Localized::decimal(static_cast<double>(tenths) / 10.0, locale, 1, 1);
        if (number.empty()) return fmt::format("{} s", a / 1000);
        return number + " s";
    }
    const uint64_t s = (a + 500) / 1000;
    // The rounded value decides the form: 3,599,500 ms becomes 1:00:00, where a test of the raw
    // value would print 0:00.
    if (a + 500 < 3'600'000) return fmt::format("{}:{:02}", s % 3600 / 60, s % 60);
    return fmt::format("{}:{:02}:{:02}", (a + 500) / 3'600'000, s % 3600 / 60, s % 60);
}

} // namespace vantorel
