/*
 * Converts between the media times of clips compared side by side and the one clock they share.
 * link() stores the anchors, and until then the conversions return none. mediaTimes and starts go
 * from shared time to the sides, and sharedTime goes back. In the examples below, side one runs 10
 * to 20 with anchor 12 and side two 30 to 50 with anchor 35.
 */
#include "records/CompareClock.h"

#include <algorithm>

namespace vantorel {

size_t CompareClock::sideCount() const { return anchors ? std::min(ranges.size(), anchors->size()) : 0; }

void CompareClock::link(const std::vector<double>& newAnchors) {
    std::vector<double> stored;
    for (size_t i = 0; i < std::min(ranges.size(), newAnchors.size()); ++i)
        stored.push_back(clamped(newAnchors[i], ranges[i]));
    anchors = std::move(stored);
}

std::optional<ClosedRange> CompareClock::sharedRange() const {
    const size_t sides = sideCount();
    if (sides == 0) return std::nullopt;
    // Subtracting its anchor puts a side on shared time; -2 to 8 and -5 to 15 together span -5 to
    // 15.
    double lower = ranges[0].lowerBound - (*anchors)[0];
    double upper = ranges[0].upperBound - (*anchors)[0];
    for (size_t i = 1; i < sides; ++i) {
        lower = std::min(lower, ranges[i].lowerBound - (*anchors)[i]);
        upper = std::max(upper, ranges[i].upperBound - (*anchors)[i]);
    }
    return ClosedRange{lower, upper};
}

std::optional<std::vector<double>> CompareClock::mediaTimes(double sharedTime) const {
    if (!anchors) return std::nullopt;
    std::vector<double> times;
    for (size_t i = 0; i < sideCount(); ++i) times.push_back(clamped((*anchors)[i] + sharedTime, ranges[i]));
    return times;
}

std::optional<std::vector<CompareClock::Start>> CompareClock::starts(double sharedTime) const {
    if (!anchors) return std::nullopt;
    std::vector<Start> result;
    for (size_t i = 0; i < sideCount(); ++i) {
        const double wanted = (*anchors)[i] + sharedTime;
        const auto& range = ranges[i];
        // At shared time -4 side one wants 8, so it plays from 10 after 2 seconds, while side two
        // plays from 31 at once. At 10 side one wants 22 and holds at 20.
        if (wanted >= range.upperBound)
            result.push_back(Start::hold(range.upperBound));
        else
            result.push_back(Start::play(std::max(wanted, range.lowerBound), std::max(range.lowerBound - wanted, 0.0)));
    }
    return result;
}

std::optional<double> CompareClock::sharedTime(const std::vector<double>& mediaTimes) const {
    if (!anchors || mediaTimes.size() != ranges.size()) return std::nullopt;
    const size_t sides = sideCount();
    if (sides == 0) return std::nullopt;
    std::vector<double> shared;
    bool allBeforeStart = true;
    for (size_t i = 0; i < sides; ++i) {
        const auto& range = ranges[i];
        const double media = mediaTimes[i];
        // A side resting at an edge fits many shared times, so it can't tell which one it is.
        // Media times 10 and 31 give -4, from side two.
        if (media > range.lowerBound && media < range.upperBound) return media - (*anchors)[i];
        if (media > range.lowerBound) allBeforeStart = false;
        shared.push_back(media - (*anchors)[i]);
    }
    // Media times 10 and 30 give -2 and -5, and the earliest, -5, is the start. At 20 and 50 the
    // latest, 15, is the end.
    return allBeforeStart ? *std::min_element(shared.begin(), shared.end())
                          : *std::max_element(shared.begin(), shared.end());
}

std::optional<double> CompareClock::step(double from, int64_t count, double length) const {
    const auto range = sharedRange();
    if (!range) return std::nullopt;
    return clamped(from + length * static_cast<double>(count), *range);
}

} // namespace vantorel
