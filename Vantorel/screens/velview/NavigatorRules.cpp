/*
 * Pure functions that turn a list of moments into what the sidebars show: category counts, layer
 * labels, the moments under the playhead and length texts. They keep no state and leave their
 * arguments alone, so they may be called in any order. Each result is built afresh from the list
 * passed in.
 */
#include "screens/velview/NavigatorRules.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "records/VideoGeometry.h"
#include "state/MomentFilterModel.h"

namespace vantorel {

std::vector<NavigatorTagCount> NavigatorRules::tagCounts(const std::vector<Moment>& moments) {
    std::vector<NavigatorTagCount> counts;
    std::unordered_map<std::string, size_t> byName;
    for (const Moment& moment : moments) {
        // The map holds each category's index in counts, not a pointer, so it stays valid when the
        // vector grows.
        const auto [it, inserted] = byName.try_emplace(moment.momentCategory, counts.size());
        if (inserted) counts.push_back({moment.momentCategory, moment.color.value_or(kNoColor), 0});
        ++counts[it->second].count;
    }
    std::ranges::stable_sort(counts, [](const auto& a, const auto& b) { return a.count > b.count; });
    return counts;
}

std::vector<std::string> NavigatorRules::layerValues(const std::vector<Moment>& moments) {
    std::set<std::string> labels;
    for (const Moment& moment : moments)
        for (const Layer& layer : moment.layers) labels.insert(shownLayerValue(layer));
    return {labels.begin(), labels.end()};
}

std::vector<Moment> NavigatorRules::nowPlaying(const std::vector<Moment>& moments, double seconds) {
    // Infinities count as 0 too, since isfinite rejects them along with NaN.
    const int64_t t = std::isfinite(seconds) ? millisecondsFromSeconds(seconds) : 0;
    std::vector<Moment> active;
    for (const Moment& moment : moments)
        if (moment.endTimestampMs && moment.startTimestampMs <= t && t <= *moment.endTimestampMs) active.push_back(moment);
    return active;
}

bool NavigatorRules::sameIds(const std::vector<Moment>& a, const std::vector<Moment>& b) {
    std::unordered_set<std::string> left, right;
    for (const Moment& m : a) left.insert(m.id);
    for (const Moment& m : b) right.insert(m.id);
    return left == right;
}

std::string NavigatorRules::lengthText(const Moment& moment) {
    int64_t length = moment.startTimestampMs;
    if (moment.durationMs && *moment.durationMs > 0) length = *moment.durationMs;
    else if (moment.endTimestampMs && *moment.endTimestampMs > moment.startTimestampMs)
        length = *moment.endTimestampMs - moment.startTimestampMs;
    // Whole seconds, rounded down, and no hours: 65,900 ms gives 1:05 and 3,725,000 ms gives
    // 62:05.
    return fmt::format("{}:{:02}", length / 60000, (length / 1000) % 60);
}

// A width of 230 gives 0.5.
double NavigatorRules::widthFactor(double width) { return std::clamp((width - 180.0) / 100.0, 0.0, 1.0); }

} // namespace vantorel
