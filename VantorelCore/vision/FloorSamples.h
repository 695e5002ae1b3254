#pragma once

#include <vector>

#include "geometry/PathGeometry.h"

namespace vantorel {

// How tall standing players measure at each height of a frame, gathered from the people found
// on it. Pure; any thread.
namespace FloorSamples {

static constexpr double kShortestBody = 10; // pixels: smaller finds are noise
static constexpr double kSamePlayer = 25;   // pixels: a find this close to an earlier one is that one

struct Sample {
    double x = 0;     // the feet's middle, frame pixels
    double feetY = 0; // frame pixels
    double height = 0;
    bool operator==(const Sample&) const = default;
};

// A person found as a box (frame pixels): feet at its bottom, its height the body's.
void addPerson(std::vector<Sample>& samples, const GeoRect& box);
// Samples in the reference space of the drawings (1080 high): (feet y, height) scaled by 1080 / H.
std::vector<std::pair<double, double>> inReferenceSpace(const std::vector<Sample>& samples, int frameHeight);

} // namespace FloorSamples

} // namespace vantorel
