/*
 * Estimates how tall a person looks at a given feet position from earlier sightings. A
 * least-squares line is tried first and kept only when it passes each check; otherwise the mean
 * ratio of height to feet y is used. Both ways drop sightings whose feet y or height is not
 * positive.
 */
#include "engines/annotation/cutout/FloorDepth.h"

#include <algorithm>

namespace vantorel {

namespace {

constexpr double kMinimumSpread = 0.2; // of the frame height

std::vector<PlayerSighting> usable(const std::vector<PlayerSighting>& sightings) {
    std::vector<PlayerSighting> kept;
    for (const auto& s : sightings)
        if (s.feetY > 0 && s.height > 0) kept.push_back(s);
    return kept;
}

} // namespace

// Ratios of 0.2 (100 tall at y 500) and 0.3 (300 at 1000) give a slope of 0.25.
FloorDepth FloorDepth::proportional(const std::vector<PlayerSighting>& sightings) {
    const auto kept = usable(sightings);
    if (kept.empty()) return {1, 0};
    double sum = 0;
    for (const auto& s : kept) sum += s.height / s.feetY;
    return {sum / static_cast<double>(kept.size()), 0};
}

FloorDepth FloorDepth::fit(const std::vector<PlayerSighting>& sightings, double frameHeight) {
    const auto kept = usable(sightings);
    const auto n = static_cast<double>(kept.size());
    if (kept.size() > 2) {
        const auto [low, high] = std::minmax_element(kept.begin(), kept.end(),
                                                     [](const auto& a, const auto& b) { return a.feetY < b.feetY; });
        const double yMin = low->feetY, yMax = high->feetY;
        // Feet close together would let small height errors swing the slope. A frame 1080 high
        // asks for a spread of 216.
        if (yMax - yMin >= kMinimumSpread * frameHeight) {
            double meanY = 0, meanH = 0;
            for (const auto& s : kept) {
                meanY += s.feetY;
                meanH += s.height;
            }
            meanY /= n;
            meanH /= n;
            double sxx = 0, sxy = 0;
            for (const auto& s : kept) {
                sxx += (s.feetY - meanY) * (s.feetY - meanY);
                sxy += (s.height - meanH) * (s.feetY - meanY);
            }
            if (sxx > 0) {
                const double slope = sxy / sxx;
                if (slope > 0) {
                    const double intercept = meanH - slope * meanY;
                    // The line reaches height zero at y = -intercept / slope. That must lie above
                    // the topmost feet, or a sighting would get no positive size: slope 0.5 and
                    // intercept -100 put it at 200.
                    if (-intercept / slope < yMin) return {slope, intercept};
                }
            }
        }
    }
    return proportional(sightings);
}

} // namespace vantorel
