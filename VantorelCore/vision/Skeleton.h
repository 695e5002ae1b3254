#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "geometry/PathGeometry.h"
#include "vision/MaskOutline.h"

namespace vantorel {

// One body joint as a pose detector reports it: normalised to the image with the origin at the
// bottom-left, and a confidence from 0 to 1.
struct BodyJoint {
    double x = 0, y = 0;
    double confidence = 0;
};
// Joints by name: "nose", "neck", "root", "left_shoulder" … "right_ankle", "left_eye" …
using BodyJoints = std::map<std::string, BodyJoint>;

using Segment = std::pair<GeoPoint, GeoPoint>;

// A detected person as line segments in the image's pixels (origin top-left, y down): bones
// between found joints, the head-to-feet height (0 when it cannot be measured) and short extra
// segments for feet, hands and head. Used to separate touching players and keep a cut to a body.
struct Skeleton {
    std::vector<Segment> bones;
    double height = 0;
    std::vector<Segment> extremities;
    bool operator==(const Skeleton&) const = default;

    static constexpr double kUsableConfidence = 0.1;
    // None when no bone's end was found.
    static std::optional<Skeleton> fromJoints(const BodyJoints& joints, double width, double height);
};

namespace SkeletonRules {
// Both ends of every bone, duplicates once, whose pixel lies on the grey mask.
int jointsOnMask(const ByteMask& mask, int width, int height, const std::vector<Segment>& bones);
double distanceToSegments(GeoPoint point, const std::vector<Segment>& segments); // infinity for none
// The skeleton with clearly most joints on the reference mask (above 0, 1.5 × every other).
std::optional<size_t> pickByOverlap(const std::vector<Skeleton>& skeletons, const ByteMask& reference, int width, int height);
// The skeleton nearest the seed, if within 0.3 of its height (any distance for height 0).
std::optional<size_t> pickNearestToSeed(const std::vector<Skeleton>& skeletons, GeoPoint seed);
// Clears mask pixels nearer another skeleton's bones than the chosen one's.
void removeOtherBodies(ByteMask& mask, int width, int height, const std::vector<Skeleton>& skeletons, size_t chosen);
// Clears mask pixels farther than 0.15 of the height from the skeleton's bones and extremities.
void keepToBody(ByteMask& mask, int width, int height, const Skeleton& skeleton);
} // namespace SkeletonRules

} // namespace vantorel
