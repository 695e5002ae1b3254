#include "records/ClipPresentation.h"

#include <algorithm>
#include <limits>

namespace vantorel {

namespace {

// Stored holds come from other machines and packages: sums hold at the 64-bit limits.
int64_t presentationSum(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

int64_t presentationDifference(int64_t a, int64_t b) {
    int64_t difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

} // namespace


ClipPresentation::ClipPresentation(int64_t clip, const std::vector<VoiceNoteHold>& holds, int64_t voiceDurationMs,
                                   int64_t fromMs)
    : clipMs(std::max<int64_t>(clip, 0)) {
    if (fromMs > 0) {
        voiceSkipMs = fromMs;
        for (const auto& hold : holds)
            if (hold.atMs < fromMs && hold.durMs > 0) voiceSkipMs = presentationSum(voiceSkipMs, hold.durMs);
    }
    voiceDelayMs = fromMs < 0 ? presentationDifference(0, fromMs) : 0;

    std::vector<Hold> kept;
    for (const auto& hold : holds)
        if (hold.durMs > 0 && hold.atMs >= fromMs)
            kept.push_back({std::min(presentationDifference(hold.atMs, fromMs), clipMs), hold.durMs});
    std::stable_sort(kept.begin(), kept.end(), [](const Hold& a, const Hold& b) { return a.atMs < b.atMs; });
    std::vector<Hold> merged;
    for (const auto& hold : kept) {
        if (!merged.empty() && merged.back().atMs == hold.atMs)
            merged.back().durMs = presentationSum(merged.back().durMs, hold.durMs);
        else
            merged.push_back(hold);
    }

    int64_t cursor = 0;
    int64_t length = clipMs;
    for (const auto& hold : merged) {
        if (cursor < hold.atMs) segments.push_back(Play{cursor, hold.atMs});
        segments.push_back(hold);
        cursor = hold.atMs;
        length = presentationSum(length, hold.durMs);
    }
    if (cursor < clipMs) segments.push_back(Play{cursor, clipMs});

    const int64_t over =
        presentationDifference(presentationDifference(presentationSum(voiceDurationMs, voiceDelayMs), voiceSkipMs), length);
    if (over <= 0) return;
    if (!segments.empty()) {
        if (auto* last = std::get_if<Hold>(&segments.back()); last && last->atMs == clipMs) {
            last->durMs = presentationSum(last->durMs, over);
            return;
        }
    }
    segments.push_back(Hold{clipMs, over});
}

int64_t ClipPresentation::durationOf(const Segment& segment) {
    if (const auto* play = std::get_if<Play>(&segment)) return play->toMs - play->fromMs;
    return std::get<Hold>(segment).durMs;
}

int64_t ClipPresentation::durationMs() const {
    int64_t total = 0;
    for (const auto& segment : segments) total = presentationSum(total, durationOf(segment));
    return total;
}

int64_t ClipPresentation::voiceMs(int64_t presentation) const {
    return presentationDifference(presentationSum(presentation, voiceSkipMs), voiceDelayMs);
}

int64_t ClipPresentation::snappedToHold(int64_t t) const {
    for (const auto& segment : segments) {
        const auto* hold = std::get_if<Hold>(&segment);
        if (!hold || hold->atMs >= clipMs) continue;
        const int64_t past = presentationDifference(t, hold->atMs);
        if (past >= 0 && past <= holdSnapMs) return hold->atMs;
    }
    return t;
}

int64_t ClipPresentation::presentationMs(int64_t t) const {
    t = std::clamp<int64_t>(t, 0, clipMs);
    int64_t sum = 0;
    for (const auto& segment : segments) {
        if (const auto* hold = std::get_if<Hold>(&segment)) {
            if (hold->atMs >= t) return sum;
            sum = presentationSum(sum, hold->durMs);
            continue;
        }
        const auto& play = std::get<Play>(segment);
        if (t < play.toMs) return presentationSum(sum, std::max<int64_t>(t - play.fromMs, 0));
        sum = presentationSum(sum, play.toMs - play.fromMs);
    }
    return sum;
}

std::vector<std::pair<int64_t, int64_t>> ClipPresentation::holdsAhead(int64_t t) const {
    std::vector<std::pair<int64_t, int64_t>> ahead;
    int64_t running = 0;
    for (const auto& segment : segments) {
        running = presentationSum(running, durationOf(segment));
        if (const auto* hold = std::get_if<Hold>(&segment); hold && hold->atMs >= t)
            ahead.emplace_back(hold->atMs, running);
    }
    return ahead;
}

} // namespace vantorel
