#include "vision/FloorSamples.h"

#include <cmath>

namespace vantorel::FloorSamples {

std::vector<GeoRect> tiles(int width, int height) {
    std::vector<GeoRect> result;
    const double w = width, h = height;
    for (double top : {0.0, 0.4 * h})
        for (double left : {0.0, 0.25 * w, 0.5 * w}) {
            const double x0 = std::floor(left), y0 = std::floor(top);
            const double x1 = std::ceil(left + 0.5 * w), y1 = std::ceil(top + 0.6 * h);
            result.push_back({x0, y0, x1 - x0, y1 - y0});
        }
    return result;
}

void addPerson(std::vector<Sample>& samples, const GeoRect& box) {
    const Sample s{box.x + box.width / 2, box.y + box.height, box.height};
    if (s.height <= kShortestBody) return;
    for (const Sample& earlier : samples)
        if (std::abs(earlier.x - s.x) <= kSamePlayer && std::abs(earlier.feetY - s.feetY) <= kSamePlayer) return;
    samples.push_back(s);
}

std::vector<std::pair<double, double>> inReferenceSpace(const std::vector<Sample>& samples, int frameHeight) {
    std::vector<std::pair<double, double>> result;
    if (frameHeight <= 0) return result;
    const double k = 1080.0 / frameHeight;
    for (const Sample& s : samples) result.push_back({s.feetY * k, s.height * k});
    return result;
}

} // namespace vantorel::FloorSamples
