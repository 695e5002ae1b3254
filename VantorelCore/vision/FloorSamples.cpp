/*
 * Turns person boxes into samples of feet position and body height, then scales them to a common
 * frame height.
 */
#include "vision/FloorSamples.h"

#include <cmath>

namespace vantorel::FloorSamples {

void addPerson(std::vector<Sample>& samples, const GeoRect& box) {
    const Sample s{box.x + box.width / 2, box.y + box.height, box.height};
    if (s.height <= kShortestBody) return;
    // Both distances must be within the limit, and the earlier sample is kept.
    for (const Sample& earlier : samples)
        if (std::abs(earlier.x - s.x) <= kSamePlayer && std::abs(earlier.feetY - s.feetY) <= kSamePlayer) return;
    samples.push_back(s);
}

std::vector<std::pair<double, double>> inReferenceSpace(const std::vector<Sample>& samples, int frameHeight) {
    std::vector<std::pair<double, double>> result;
    if (frameHeight <= 0) return result;
    // A frame 720 high gives 1.5, so feet at 600 and height 200 become (900, 300).
    const double k = 1080.0 / frameHeight;
    for (const Sample& s : samples) result.push_back({s.feetY * k, s.height * k});
    return result;
}

} // namespace vantorel::FloorSamples
