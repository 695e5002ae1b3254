/*
 * Supplies the fixed 28 × 15 m floor of the heatmaps and turns saved calibration points on it from
 * and to JSON. A static table of landmarks gives the ids that such points may carry, and the
 * marking lines are built as straight segments in the same metres. Reading runs from the text
 * through `read` to `frame`, which checks ids against that table; `write` produces the same JSON
 * shape again. The table is the only shared state and does not change once built.
 */
#include "court/HeatmapCourt.h"
#include "support/JsonReading.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

namespace vantorel {

namespace {

constexpr double kHeatmapPi = std::numbers::pi;
// A half circle gets as many pieces as a full one, so an `addArc` call adds exactly 24 segments
// and the court's total is 11 + 4 + 5 × 24 = 135.
constexpr int kArcSegments = 24;
constexpr double kCircleRadius = 1.8;
constexpr double kThreeRadius = 6.75;
constexpr double kThreeStraightY = 6.6; // the corner lines' distance from the long axis
constexpr double kBasketFromBaseline = 1.575;

// A piece starts where the last one ended, so the chain has no gaps. Angles are in radians, and a
// positive sweep turns from x towards y.
void addArc(std::vector<HeatmapSegment>& out, GeoPoint c, double r, double start, double sweep) {
    GeoPoint previous{c.x + r * std::cos(start), c.y + r * std::sin(start)};
    for (int i = 1; i <= kArcSegments; ++i) {
        const double a = start + i * sweep / kArcSegments;
        const GeoPoint next{c.x + r * std::cos(a), c.y + r * std::sin(a)};
        out.push_back({previous, next});
        previous = next;
    }
}

} // namespace

const std::vector<HeatmapLandmark>& HeatmapLandmark::all() {
    static const std::vector<HeatmapLandmark> table = {
        {"corner_LN", "the LEFT corner of the court on the NEAR sideline (bottom of the frame)", {0, 15}},
        {"corner_LF", "the LEFT corner of the court on the FAR sideline (top of the frame)", {0, 0}},
        {"corner_RN", "the RIGHT corner of the court on the NEAR sideline (bottom of the frame)", {28, 15}},
        {"corner_RF", "the RIGHT corner of the court on the FAR sideline (top of the frame)", {28, 0}},
        {"half_N", "where the HALFWAY line meets the NEAR sideline (bottom of the frame)", {14, 15}},
        {"half_F", "where the HALFWAY line meets the FAR sideline (top of the frame)", {14, 0}},
        {"center", "the CENTRE of the centre circle", {14, 7.5}},
        {"Lkey_base_N", "the LEFT paint's BASELINE corner on the NEAR side", {0, 9.95}},
        {"Lkey_base_F", "the LEFT paint's BASELINE corner on the FAR side", {0, 5.05}},
        {"Lkey_ft_N", "the LEFT paint's FREE-THROW-LINE corner on the NEAR side", {5.8, 9.95}},
        {"Lkey_ft_F", "the LEFT paint's FREE-THROW-LINE corner on the FAR side", {5.8, 5.05}},
        {"Rkey_base_N", "the RIGHT paint's BASELINE corner on the NEAR side", {28, 9.95}},
        {"Rkey_base_F", "the RIGHT paint's BASELINE corner on the FAR side", {28, 5.05}},
        {"Rkey_ft_N", "the RIGHT paint's FREE-THROW-LINE corner on the NEAR side", {22.2, 9.95}},
        {"Rkey_ft_F", "the RIGHT paint's FREE-THROW-LINE corner on the FAR side", {22.2, 5.05}},
    };
    return table;
}

// A linear search; the pointer leads into the static table, so the caller must not delete it.
const HeatmapLandmark* HeatmapLandmark::lookup(std::string_view id) {
    for (const auto& landmark : all())
        if (landmark.id == id) return &landmark;
    return nullptr;
}

std::vector<HeatmapSegment> heatmapCourtLines() {
    std::vector<HeatmapSegment> out = {
        {{0, 0}, {28, 0}},         {{0, 15}, {28, 15}},        {{0, 0}, {0, 15}},          {{28, 0}, {28, 15}},
        {{14, 0}, {14, 15}},       {{0, 5.05}, {5.8, 5.05}},   {{0, 9.95}, {5.8, 9.95}},   {{5.8, 5.05}, {5.8, 9.95}},
        {{22.2, 5.05}, {28, 5.05}}, {{22.2, 9.95}, {28, 9.95}}, {{22.2, 5.05}, {22.2, 9.95}},
    };
    addArc(out, {14, 7.5}, kCircleRadius, 0, 2 * kHeatmapPi);
    addArc(out, {5.8, 7.5}, kCircleRadius, -kHeatmapPi / 2, kHeatmapPi);
    addArc(out, {22.2, 7.5}, kCircleRadius, kHeatmapPi / 2, kHeatmapPi);
    // The arc must end where the corner lines do. With 6.6 and 6.75, `half` is about 1.36 rad
    // (78°) and `d` about 1.415, so the left corner lines stop at x ≈ 2.99 and the right ones at x
    // ≈ 25.01.
    const double half = std::asin(kThreeStraightY / kThreeRadius);
    const double d = std::sqrt(kThreeRadius * kThreeRadius - kThreeStraightY * kThreeStraightY);
    const double nearY = 7.5 + kThreeStraightY, farY = 7.5 - kThreeStraightY;
    const double left = kBasketFromBaseline, right = 28 - kBasketFromBaseline;
    out.push_back({{0, farY}, {left + d, farY}});
    out.push_back({{0, nearY}, {left + d, nearY}});
    addArc(out, {left, 7.5}, kThreeRadius, -half, 2 * half);
    out.push_back({{28, farY}, {right - d, farY}});
    out.push_back({{28, nearY}, {right - d, nearY}});
    addArc(out, {right, 7.5}, kThreeRadius, kHeatmapPi - half, 2 * half);
    return out;
}

namespace HeatmapAnchors {

std::optional<AnchorFrame> frame(const nlohmann::json& entry) {
    if (!entry.is_object()) return std::nullopt;
    const auto t = entry.find("t");
    const auto points = entry.find("points");
    if (t == entry.end() || !t->is_number() || points == entry.end() || !points->is_object()) return std::nullopt;
    // A value that is no array of numbers rejects the whole frame, while a wrong length or an
    // unknown id further down drops only that point. This pass comes first so that the conversions
    // in the second one meet numbers only.
    for (const auto& [id, value] : points->items()) {
        if (!value.is_array()) return std::nullopt;
        for (const auto& n : value)
            if (!n.is_number()) return std::nullopt;
    }
    AnchorFrame out;
    out.time = t->get<double>();
    // `read` sorts by this time, and a NaN would break the ordering that the sort needs.
    if (!std::isfinite(out.time)) return std::nullopt;
    for (const auto& [id, value] : points->items()) {
        if (value.size() != 2 || !HeatmapLandmark::lookup(id)) continue;
        const GeoPoint p{value[0].get<double>(), value[1].get<double>()};
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        out.picked[id] = p;
        out.order.push_back(id);
    }
    if (out.picked.empty()) return std::nullopt;
    return out;
}

std::vector<AnchorFrame> read(std::string_view text) {
    const auto parsed = parseJsonOrDiscarded(text);
    if (parsed.is_discarded() || !parsed.is_array()) return {};
    // One element that is no object voids the whole file; an object that `frame` cannot use costs
    // only itself.
    for (const auto& entry : parsed)
        if (!entry.is_object()) return {};
    std::vector<AnchorFrame> frames;
    for (const auto& entry : parsed)
        if (auto f = frame(entry)) frames.push_back(std::move(*f));
    std::stable_sort(frames.begin(), frames.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    return frames;
}

std::string write(const std::vector<AnchorFrame>& frames) {
    nlohmann::json out = nlohmann::json::array(); // nlohmann's objects keep their keys sorted
    for (const auto& f : frames) {
        nlohmann::json points = nlohmann::json::object();
        for (const auto& [id, p] : f.picked) points[id] = {p.x, p.y};
        out.push_back({{"points", points}, {"t", f.time}});
    }
    return out.dump(2);
}

// Elements are counted unchecked, so the result can be larger than the number of frames `read`
// returns.
int count(std::string_view text) {
    const auto parsed = parseJsonOrDiscarded(text);
    if (parsed.is_discarded() || !parsed.is_array()) return 0;
    return static_cast<int>(parsed.size());
}

} // namespace HeatmapAnchors
} // namespace vantorel
