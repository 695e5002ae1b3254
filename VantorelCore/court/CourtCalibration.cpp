#include "court/CourtCalibration.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace vantorel {

namespace {

// A point on the homography's horizon has no court position.
constexpr double kHorizonEpsilon = 1e-12;

const nlohmann::json& required(const nlohmann::json& j, const char* key) {
    if (!j.is_object()) throw nlohmann::json::type_error::create(302, "expected an object", &j);
    return j.at(key);
}

double number(const nlohmann::json& j, const char* key) {
    const auto& value = required(j, key);
    if (!value.is_number()) throw nlohmann::json::type_error::create(302, std::string(key) + " is not a number", &value);
    return value.get<double>();
}

} // namespace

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
        if (value != std::floor(value) || std::abs(value) > 9e18)
            throw nlohmann::json::type_error::create(302, "frameStartMs is not an integer", &start);
        decoded.frameStartMs = static_cast<int64_t>(value);
    }
    decoded.frameMs = number(j, "frameMs");
    const auto& points = required(j, "points");
    if (!points.is_array()) throw nlohmann::json::type_error::create(302, "points is not a list", &points);
    for (const auto& point : points) decoded.points.push_back(point.get<CourtCalibration::PlacedPoint>());
    const auto& matrix = required(j, "matrix");
    if (!matrix.is_array()) throw nlohmann::json::type_error::create(302, "matrix is not a list", &matrix);
    for (const auto& value : matrix) {
        if (!value.is_number()) throw nlohmann::json::type_error::create(302, "matrix holds a non-number", &value);
        decoded.matrix.push_back(value.get<double>());
    }
    c = std::move(decoded);
}

} // namespace vantorel
