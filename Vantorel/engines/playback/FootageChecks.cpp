/*
 * Checks a game's videos and moments for problems, and picks the files that make up its timeline.
 * A sequence order on a single video is enough for the whole game to count as sequenced, and that
 * test steers both the angle comparison and the timeline. The clamping rule at the end stands
 * apart and works on plain numbers.
 */
#include "engines/playback/FootageChecks.h"

#include <algorithm>
#include <limits>


#include "engines/playback/GameAngle.h"
#include "records/FootageLength.h"
#include "records/Localized.h"
#include "records/TimeFormat.h"

namespace vantorel {

namespace {

bool isSequential(const std::vector<FootageVideo>& videos) {
    return std::any_of(videos.begin(), videos.end(), [](const FootageVideo& v) { return v.sequenceOrder.has_value(); });
}


} // namespace

int64_t GameFootageCheck::footageLengthMs(const std::vector<FootageVideo>& videos) {
    // The namespace qualifier selects the free function; without it the name would find this
    // member and call itself without end.
    return vantorel::footageLengthMs(videos);
}

std::optional<AngleLengthMismatch> GameFootageCheck::angleMismatch(const std::vector<FootageVideo>& videos) {
    // Parts that play one after another may well differ in length, so only parallel angles are
    // compared.
    if (isSequential(videos)) return std::nullopt;
    std::vector<int64_t> lengths;
    for (const FootageVideo& v : videos) lengths.push_back(v.durationMs);
    return AngleLengths::mismatch(lengths);
}

std::vector<std::string> GameFootageCheck::problems(const std::vector<FootageVideo>& videos,
                                                    const std::vector<MomentSpan>& moments,
                                                    const std::string& locale) {
    std::vector<std::string> lines;
    if (const auto mismatch = angleMismatch(videos)) lines.push_back(mismatch->lengthsDifferText(locale));
    const int64_t length = footageLengthMs(videos);
    // A length of zero or below says nothing about where the footage ends, so no moment is judged
    // against it.
    if (length > 0) {
        // Only the start counts: with a length of 60000, a moment starting at 60000 is counted,
        // while one starting at 59999 is not, wherever it ends.
        const auto after = std::count_if(moments.begin(), moments.end(),
                                         [&](const MomentSpan& m) { return m.startMs >= length; });
        if (after > 0)
            lines.push_back(Localized::formatted("footage.momentsAfterEnd", locale,
                                                 {std::to_string(after), std::to_string(moments.size()), TimeFormat::clock(length)}));
    }
    return lines;
}

std::optional<FootageTimeline> FootageTimeline::make(
    const std::vector<FootageVideo>& videos, const std::function<std::filesystem::path(const FootageVideo&)>& url) {
    if (isSequential(videos)) {
        FootageTimeline timeline;
        // In a game that mixes both kinds, videos without a sequence order are left out of the
        // timeline.
        for (const FootageVideo& part : sequencedParts(videos)) timeline.parts.push_back(url(part));
        return timeline;
    }
    if (videos.empty()) return std::nullopt;
    return FootageTimeline{{url(videos.front())}};
}

std::optional<std::pair<int64_t, int64_t>> FootageSpanRule::clamped(int64_t start, int64_t end, int64_t length) {
    if (length > 0) {
        if (start >= length) return std::nullopt;
        // With a length of 10000, 4000 to 12000 becomes 4000 to 10000, and 4000 to 3000 becomes
        // the empty span 4000 to 4000.
        return std::pair{start, std::max(start, std::min(end, length))};
    }
    // With no known length there is no upper limit; only an end before the start is corrected.
    return std::pair{start, std::max(start, end)};
}

} // namespace vantorel
