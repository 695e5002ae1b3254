/*
 * Measures a court from landmarks clicked on one video frame and tells whether those clicks agree.
 * Clicks keyed by landmark id enter through fit, which pairs them with catalogue positions and
 * stores the pairs beside an image-to-court homography of nine row-major numbers. That matrix then
 * serves position lookups and span lengths, while solve refits from the stored pairs, leaving out
 * one click at a time, and grades how far the span lengths move. The JSON functions save and
 * restore the same state, and decoding refuses a matrix that the projections could not use.
 */
#include "court/CourtCalibration.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "court/Homography.h"

namespace vantorel {

namespace {

// A point on the homography's horizon has no court position.
constexpr double kHorizonEpsilon = 1e-12;

// The result refers into j, so j must outlive it. A missing key throws out_of_range from at(), not
// type_error; a caller that wants to catch both needs the common base, nlohmann::json::exception.
const nlohmann::json& required(const nlohmann::json& j, const char* key) {
    if (!j.is_object()) throw nlohmann::json::type_error::create(302, "expected an object", &j);
    return j.at(key);
}

double number(const nlohmann::json& j, const char* key) {
    const auto& value = required(j, key);
    if (!value.is_number()) throw nlohmann::json::type_error::create(302, std::string(key) + " is not a number", &value);
    return value.get<double>();
}

constexpr double kCollinearArea = 0.01;
// Four point pairs fix a homography exactly and leave no residual to compare. With six clicks,
// each refit in solve still has five, one more than the minimum, so a bad click among them shows
// up.
constexpr size_t kPointsForCheck = 6;
constexpr double kExcellentFeet = 0.5, kExcellentShare = 0.03;
constexpr double kGoodFeet = 1.0, kGoodShare = 0.05;

// The cross product is twice the triangle's area, so the limit applies to that doubled area. For
// (0,0), (1,0), (2,0.005) it gives 1 × 0.005 − 0 × 2 = 0.005, below 0.01, and the three count as
// collinear.
bool collinear(GeoPoint p, GeoPoint q, GeoPoint r) {
    return std::abs((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x)) < kCollinearArea;
}

std::optional<GeoPoint> project(const std::vector<double>& m, GeoPoint p) {
    if (m.size() != 9) return std::nullopt;
    // The third homogeneous coordinate: dividing by it turns the mapped point into plane
    // coordinates, and near zero the quotient would blow up, hence the horizon test before the
    // division.
    const double w = m[6] * p.x + m[7] * p.y + m[8];
    if (std::abs(w) <= kHorizonEpsilon) return std::nullopt;
    return GeoPoint{(m[0] * p.x + m[1] * p.y + m[2]) / w, (m[3] * p.x + m[4] * p.y + m[5]) / w};
}

} // namespace

std::vector<FloorLandmark> FloorLandmark::all(const CourtSpec& spec) {
    const double w = spec.width, l = spec.length, lw = spec.laneWidth, ft = spec.freeThrowLineFromBaseline,
                 r = spec.centreCircleRadius;
    const auto end = [&](const std::string& side, const std::string& title, double baseline, double freeThrow) {
        return std::vector<FloorLandmark>{
            {side + ".corner.near", title + " baseline, near corner", {-w / 2, baseline}},
            {side + ".corner.far", title + " baseline, far corner", {w / 2, baseline}},
            {side + ".freeThrow.near", title + " free-throw line, near end", {-lw / 2, freeThrow}},
            {side + ".freeThrow.far", title + " free-throw line, far end", {lw / 2, freeThrow}},
            {side + ".lane.near", title + " lane on the baseline, near side", {-lw / 2, baseline}},
            {side + ".lane.far", title + " lane on the baseline, far side", {lw / 2, baseline}},
        };
    };
    const auto left = end("left", "Left", 0, ft);
    const auto right = end("right", "Right", l, l - ft);
    // Each end lists its two lane marks last, so they can be split off: the first four of the left
    // end, four centre marks, the first four of the right end, then both lane pairs, 16 in all.
    std::vector<FloorLandmark> out(left.begin(), left.begin() + 4);
    out.push_back({"centre.sideline.near", "Half-court line, near sideline", {-w / 2, l / 2}});
    out.push_back({"centre.sideline.far", "Half-court line, far sideline", {w / 2, l / 2}});
    out.push_back({"centre.circle.near", "Centre circle, near side", {-r, l / 2}});
    out.push_back({"centre.circle.far", "Centre circle, far side", {r, l / 2}});
    out.insert(out.end(), right.begin(), right.begin() + 4);
    out.insert(out.end(), left.begin() + 4, left.end());
    out.insert(out.end(), right.begin() + 4, right.end());
    return out;
}

bool hasFourInGeneralPosition(const std::vector<GeoPoint>& p) {
    const size_t n = p.size();
    for (size_t a = 0; a < n; ++a)
        for (size_t b = a + 1; b < n; ++b)
            for (size_t c = b + 1; c < n; ++c) {
                // No fourth point can rescue a collinear triple, so the inner loop is skipped.
                // Three marks on one baseline plus a single free-throw mark therefore fail, as
                // their only foursome contains that triple. Fewer than four points never reach a
                // success and give false.
                if (collinear(p[a], p[b], p[c])) continue;
                for (size_t d = c + 1; d < n; ++d)
                    if (!collinear(p[a], p[b], p[d]) && !collinear(p[a], p[c], p[d]) && !collinear(p[b], p[c], p[d]))
                        return true;
            }
    return false;
}

std::optional<double> spanLength(const std::vector<GeoPoint>& span, const std::vector<double>& matrix) {
    if (span.size() < 2) return std::nullopt;
    double total = 0;
    std::optional<GeoPoint> previous;
    for (const auto& point : span) {
        const auto court = project(matrix, point);
        // One vertex without a court position voids the whole span; skipping it would join its
        // neighbours directly and report a wrong length.
        if (!court) return std::nullopt;
        if (previous) total += std::hypot(court->x - previous->x, court->y - previous->y);
        previous = court;
    }
    return total;
}

std::optional<CalibrationCheck::Kind> gradeOfChanges(const std::vector<std::pair<double, double>>& changes) {
    // NaN fails every comparison, so an undefined change fails both tests.
    const auto within = [&](double feet, double share) {
        // Either limit is enough for a change, so short spans can pass on feet and long ones on
        // share. A 0.8 ft change on 30 ft is 2.7 % and excellent; on 10 ft it is 8 % and only
        // good, through the 1 ft limit. An empty list would count as excellent, which solve avoids
        // by returning earlier when nothing was measured.
        return std::all_of(changes.begin(), changes.end(),
                           [&](const auto& c) { return c.first <= feet || c.second <= share; });
    };
    if (within(kExcellentFeet, kExcellentShare)) return CalibrationCheck::Kind::excellent;
    if (within(kGoodFeet, kGoodShare)) return CalibrationCheck::Kind::good;
    return std::nullopt;
}

std::optional<CourtCalibration> CourtCalibration::fit(CourtRules rules, int64_t frameStartMs, double frameMs,
                                                      const std::map<std::string, GeoPoint>& placed) {
    const auto catalogue = FloorLandmark::all(CourtSpec(rules));
    std::vector<PlacedPoint> points; // a std::map walks its ids in ascending order already
    for (const auto& [id, image] : placed) {
        const auto it = std::find_if(catalogue.begin(), catalogue.end(), [&](const auto& l) { return l.id == id; });
        // Ids outside the catalogue are dropped here, so the minimum of four below counts
        // recognised landmarks, not clicks.
        if (it != catalogue.end()) points.push_back({id, image.x, image.y, it->court.x, it->court.y});
    }
    if (points.size() < 4) return std::nullopt;
    Homography::Points from, to;
    for (const auto& p : points) {
        from.push_back({p.x, p.y});
        to.push_back({p.courtX, p.courtY});
    }
    // Four marks may still lie along one line, such as both corners and both lane marks of a
    // baseline, and those cannot determine a homography.
    if (!hasFourInGeneralPosition(to)) return std::nullopt;
    const auto h = Homography::estimate(from, to);
    if (!h) return std::nullopt;
    return CourtCalibration{toString(rules), frameStartMs, frameMs, std::move(points), {h->begin(), h->end()}};
}

CalibrationCheck CourtCalibration::solve(const std::vector<std::vector<GeoPoint>>& spans) const {
    if (points.size() < kPointsForCheck) return {};
    std::vector<std::pair<const std::vector<GeoPoint>*, double>> measured;
    // Zero-length spans are left out because the length later divides the change. The stored
    // pointers refer into the caller's spans, which stay alive for the whole call.
    for (const auto& span : spans)
        if (const auto length = spanLength(span, matrix); length && *length > 0) measured.emplace_back(&span, *length);
    if (measured.empty()) return {};
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<std::pair<double, double>> changes; // (feet, share)
    std::vector<std::pair<std::string, double>> refits; // (left-out id, worst residual)
    for (size_t i = 0; i < points.size(); ++i) {
        Homography::Points from, to;
        for (size_t k = 0; k < points.size(); ++k)
            if (k != i) {
                from.push_back({points[k].x, points[k].y});
                to.push_back({points[k].courtX, points[k].courtY});
            }
        // If any one refit is impossible the result is notChecked, not disagree: the clicks were
        // then too few or too badly spread to judge, which says nothing against them.
        if (!hasFourInGeneralPosition(to)) return {};
        const auto h = Homography::estimate(from, to);
        if (!h) return {};
        const auto back = Homography::inverse(*h);
        if (!back) return {};
        const std::vector<double> refit(h->begin(), h->end());
        for (const auto& [span, full] : measured) {
            // A span that reaches the horizon under a refit counts as infinitely changed, so it
            // fails both grades instead of being ignored.
            const double length = spanLength(*span, refit).value_or(inf);
            const double change = std::abs(length - full);
            changes.emplace_back(change, change / full);
        }
        double worst = 0;
        for (size_t k = 0; k < to.size(); ++k) {
            // The residual is taken in drawing coordinates: each remaining court position is
            // carried back through the inverse and compared with where the user clicked. The
            // left-out click plays no part, so a low worst value means the others agree without
            // it.
            const auto image = Homography::apply(*back, to[k]);
            worst = std::max(worst, image ? std::hypot(image->x - from[k].x, image->y - from[k].y) : inf);
        }
        refits.emplace_back(points[i].landmarkId, worst);
    }
    if (const auto grade = gradeOfChanges(changes)) return {*grade, std::nullopt};
    // After sorting, the first entry is the click whose removal helps most. It is named only if
    // the runner-up is at least twice as bad: worst residuals of 1.5 and 4.0 name it, 1.5 and 2.5
    // do not. The stable sort keeps ties in the order of points.
    std::stable_sort(refits.begin(), refits.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    if (refits.size() >= 2 && refits[1].second >= 2 * refits[0].second)
        return {CalibrationCheck::Kind::disagree, refits[0].first};
    return {CalibrationCheck::Kind::disagree, std::nullopt};
}

// Uses the same arithmetic and horizon limit as project, so single positions and span vertices
// agree; a change to one belongs in the other.
std::optional<std::pair<double, double>> CourtCalibration::courtPosition(double x, double y) const {
    if (matrix.size() != 9) return std::nullopt;
    const auto& m = matrix;
    const double w = m[6] * x + m[7] * y + m[8];
    if (std::abs(w) <= kHorizonEpsilon) return std::nullopt;
    return std::pair{(m[0] * x + m[1] * y + m[2]) / w, (m[3] * x + m[4] * y + m[5]) / w};
}

void to_json(nlohmann::json& j, const CourtCalibration::PlacedPoint& p) {
    j = {{"landmarkId", p.landmarkId}, {"x", p.x}, {"y", p.y}, {"courtX", p.courtX}, {"courtY", p.courtY}};
}

void from_json(const nlohmann::json& j, CourtCalibration::PlacedPoint& p) {
    // Decoding fills a local value first, so an exception halfway leaves the caller's p as it was.
    CourtCalibration::PlacedPoint decoded;
    const auto& id = required(j, "landmarkId");
    if (!id.is_string()) throw nlohmann::json::type_error::create(302, "landmarkId is not text", &id);
    decoded.landmarkId = id.get<std::string>();
    decoded.x = number(j, "x");
    decoded.y = number(j, "y");
    decoded.courtX = number(j, "courtX");
    decoded.courtY = number(j, "courtY");
    p = std::move(decoded);
}

// nlohmann::json writes NaN and infinity as null in text, which from_json then rejects as a
// non-number.
void to_json(nlohmann::json& j, const CourtCalibration& c) {
    j = {{"rules", c.rules}, {"frameStartMs", c.frameStartMs}, {"frameMs", c.frameMs},
         {"points", c.points}, {"matrix", c.matrix}};
}

void from_json(const nlohmann::json& j, CourtCalibration& c) {
    CourtCalibration decoded;
    const auto& rules = required(j, "rules");
    if (!rules.is_string()) throw nlohmann::json::type_error::create(302, "rules is not text", &rules);
    decoded.rules = rules.get<std::string>();
    const auto& start = required(j, "frameStartMs");
    if (start.is_number_integer()) {
        decoded.frameStartMs = start.get<int64_t>();
    } else {
        // Other writers may put a whole number as 1000.0; a fraction is not a frame start.
        const double value = number(j, "frameStartMs");
        // 1000.0 is accepted as 1000 and 1000.5 throws. NaN fails the first test because it
        // differs from itself, and infinity fails the second. The 9e18 bound lies just under the
        // int64_t maximum, which keeps the cast below defined.
        if (value != std::floor(value) || std::abs(value) > 9e18)
            throw nlohmann::json::type_error::create(302, "frameStartMs is not an integer", &start);
        decoded.frameStartMs = static_cast<int64_t>(value);
    }
    decoded.frameMs = number(j, "frameMs");
    if (!std::isfinite(decoded.frameMs)) throw nlohmann::json::type_error::create(302, "frameMs is not finite", &j);
    const auto& points = required(j, "points");
    if (!points.is_array()) throw nlohmann::json::type_error::create(302, "points is not a list", &points);
    for (const auto& point : points) decoded.points.push_back(point.get<CourtCalibration::PlacedPoint>());
    const auto& matrix = required(j, "matrix");
    if (!matrix.is_array()) throw nlohmann::json::type_error::create(302, "matrix is not a list", &matrix);
    // The nine numbers must form one flat list; three nested rows would throw here, since a row is
    // not a number.
    for (const auto& value : matrix) {
        if (!value.is_number()) throw nlohmann::json::type_error::create(302, "matrix holds a non-number", &value);
        decoded.matrix.push_back(value.get<double>());
        if (!std::isfinite(decoded.matrix.back()))
            throw nlohmann::json::type_error::create(302, "matrix holds a non-finite number", &value);
    }
    // Every projection reads nine entries.
    if (decoded.matrix.size() != 9) throw nlohmann::json::type_error::create(302, "matrix is not 3 x 3", &matrix);
    c = std::move(decoded);
}

} // namespace vantorel
