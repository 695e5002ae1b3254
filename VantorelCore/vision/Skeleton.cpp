/*
 * Turns named pose joints into line segments in image pixels, then uses those segments to choose
 * one person among several and to trim a mask to that body. The height measured from the joints
 * scales the distance limits, and a height of 0 switches those limits off instead of shrinking
 * them to nothing. Both pick functions return an index into the list they were given, so
 * removeOtherBodies must receive the same list in the same order. Masks are read as width × height
 * row-major bytes, any non-zero byte counting as set, and the trimming functions change the
 * caller's mask in place.
 */
#include "vision/Skeleton.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>

namespace vantorel {

namespace {

// Names must match the keys of BodyJoints exactly. Eyes and ears are absent here, so they help to
// place the head but cannot make a skeleton by themselves.
constexpr std::array<std::pair<const char*, const char*>, 14> kBoneTable{{
    {"neck", "nose"}, {"neck", "left_shoulder"}, {"neck", "right_shoulder"}, {"left_shoulder", "left_elbow"},
    {"left_elbow", "left_wrist"}, {"right_shoulder", "right_elbow"}, {"right_elbow", "right_wrist"}, {"neck", "root"},
    {"root", "left_hip"}, {"root", "right_hip"}, {"left_hip", "left_knee"}, {"left_knee", "left_ankle"},
    {"right_hip", "right_knee"}, {"right_knee", "right_ankle"}}};
// A share of the body height: keepToBody uses it as it stands, pickNearestToSeed doubles it.
constexpr double kBodyReach = 0.15;

} // namespace

// Confidence must exceed the limit, so a joint at exactly 0.1 counts as not found. The y axis is
// flipped on the way: y = 0.9 in an image 1000 high becomes 100 from the top.
std::optional<Skeleton> Skeleton::fromJoints(const BodyJoints& joints, double width, double height) {
    const auto usable = [&](const char* name) -> std::optional<GeoPoint> {
        const auto it = joints.find(name);
        if (it == joints.end() || it->second.confidence <= kUsableConfidence) return std::nullopt;
        return GeoPoint{it->second.x * width, (1 - it->second.y) * height};
    };
    Skeleton s;
    // A bone with one found end becomes a segment of zero length, so that joint still takes part
    // in the counts and distances.
    for (const auto& [a, b] : kBoneTable) {
        const auto pa = usable(a), pb = usable(b);
        if (pa && pb) s.bones.push_back({*pa, *pb});
        else if (pa) s.bones.push_back({*pa, *pa});
        else if (pb) s.bones.push_back({*pb, *pb});
    }
    if (s.bones.empty()) return std::nullopt;
    std::vector<GeoPoint> feet, head;
    for (const char* f : {"left_ankle", "right_ankle"})
        if (const auto p = usable(f)) feet.push_back(*p);
    for (const char* h : {"nose", "left_eye", "right_eye", "left_ear", "right_ear"})
        if (const auto p = usable(h)) head.push_back(*p);
    const auto neck = usable("neck");
    std::optional<double> top;
    // With y pointing down, the smallest y is the highest head joint; the neck stands in only when
    // no head joint was found.
    for (const auto& p : head) top = top ? std::min(*top, p.y) : p.y;
    if (!top && neck) top = neck->y;
    if (!top || feet.empty()) return s;
    double bottom = feet.front().y;
    for (const auto& f : feet) bottom = std::max(bottom, f.y);
    // Feet level with or above the head give no measurable height, so it stays 0 and no
    // extremities are added.
    if (bottom <= *top) return s;
    s.height = bottom - *top;
    for (const auto& f : feet) s.extremities.push_back({f, {f.x, f.y + 0.1 * s.height}});
    for (const auto& [e, w] : {std::pair{"left_elbow", "left_wrist"}, std::pair{"right_elbow", "right_wrist"}}) {
        const auto pe = usable(e), pw = usable(w);
        // The hand continues the forearm by half its length: an elbow at x = 100 and a wrist at x
        // = 140 put the tip at 160.
        if (pe && pw) s.extremities.push_back({*pw, {pw->x + 0.5 * (pw->x - pe->x), pw->y + 0.5 * (pw->y - pe->y)}});
    }
    if (!head.empty()) {
        GeoPoint c;
        for (const auto& p : head) c.x += p.x / head.size(), c.y += p.y / head.size();
        s.extremities.push_back({c, {c.x, c.y - 0.08 * s.height}});
    } else if (neck) {
        s.extremities.push_back({*neck, {neck->x, neck->y - 0.2 * s.height}});
    }
    return s;
}

namespace SkeletonRules {

// The set merges ends shared between bones; the neck, which belongs to four of them, counts once.
int jointsOnMask(const ByteMask& mask, int width, int height, const std::vector<Segment>& bones) {
    std::set<std::pair<double, double>> ends;
    for (const auto& [a, b] : bones) ends.insert({a.x, a.y}), ends.insert({b.x, b.y});
    int count = 0;
    for (const auto& [x, y] : ends) {
        const long px = long(x), py = long(y);
        if (px >= 0 && py >= 0 && px < width && py < height && mask[size_t(py) * width + px]) ++count;
    }
    return count;
}

double distanceToSegments(GeoPoint point, const std::vector<Segment>& segments) {
    double best = std::numeric_limits<double>::infinity();
    for (const auto& [a, b] : segments) best = std::min(best, PathGeometry::perpendicularDistance(point, a, b));
    return best;
}

std::optional<size_t> pickByOverlap(const std::vector<Skeleton>& skeletons, const ByteMask& reference, int width, int height) {
    std::vector<int> counts;
    for (const auto& s : skeletons) counts.push_back(jointsOnMask(reference, width, height, s.bones));
    if (counts.empty()) return std::nullopt;
    // Counts stand in the order of the skeletons, so the position of the largest is the skeleton's
    // index.
    const size_t best = size_t(std::max_element(counts.begin(), counts.end()) - counts.begin());
    if (counts[best] <= 0) return std::nullopt;
    // Counts of 9 and 6 pass, as 9 is not below 1.5 × 6; 8 and 6 are too close and give none, as
    // does a tie for first place.
    for (size_t i = 0; i < counts.size(); ++i)
        if (i != best && counts[best] < 1.5 * counts[i]) return std::nullopt;
    return best;
}

std::optional<size_t> pickNearestToSeed(const std::vector<Skeleton>& skeletons, GeoPoint seed) {
    std::optional<size_t> nearest;
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < skeletons.size(); ++i) {
        std::vector<Segment> all = skeletons[i].bones;
        all.insert(all.end(), skeletons[i].extremities.begin(), skeletons[i].extremities.end());
        const double d = distanceToSegments(seed, all);
        if (!nearest || d < nearestDistance) nearest = i, nearestDistance = d;
    }
    if (!nearest) return std::nullopt;
    // Only the nearest skeleton is tested against its own height: at 400 pixels tall the seed may
    // lie up to 120 away. If that fails, a farther but taller one is not tried.
    const double reach = kBodyReach * skeletons[*nearest].height;
    if (reach == 0 || nearestDistance <= 2 * reach) return nearest;
    return std::nullopt;
}

void removeOtherBodies(ByteMask& mask, int width, int height, const std::vector<Skeleton>& skeletons, size_t chosen) {
    if (skeletons.size() < 2 || chosen >= skeletons.size()) return;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t& pixel = mask[size_t(y) * width + x];
            if (!pixel) continue;
            const GeoPoint p{double(x), double(y)};
            const double own = distanceToSegments(p, skeletons[chosen].bones);
            for (size_t i = 0; i < skeletons.size(); ++i)
                if (i != chosen && !skeletons[i].bones.empty() && distanceToSegments(p, skeletons[i].bones) < own) {
                    pixel = 0;
                    break;
                }
        }
}

void keepToBody(ByteMask& mask, int width, int height, const Skeleton& skeleton) {
    const double reach = kBodyReach * skeleton.height;
    // Without this return, a height of 0 would clear every pixel not exactly on a segment.
    if (reach <= 0) return;
    std::vector<Segment> all = skeleton.bones;
    all.insert(all.end(), skeleton.extremities.begin(), skeleton.extremities.end());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t& pixel = mask[size_t(y) * width + x];
            if (pixel && distanceToSegments({double(x), double(y)}, all) > reach) pixel = 0;
        }
}

} // namespace SkeletonRules

} // namespace vantorel
