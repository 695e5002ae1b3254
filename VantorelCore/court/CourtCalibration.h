#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace vantorel {

// The court measured on one video frame: the landmarks the user placed and the homography that
// carries a point in drawing coordinates to court coordinates in feet. Stored with the measuring
// drawings under "calibration".
struct CourtCalibration {
    struct PlacedPoint {
        std::string landmarkId;
        double x = 0;      // drawing coordinates
        double y = 0;
        double courtX = 0; // feet
        double courtY = 0;
        bool operator==(const PlacedPoint&) const = default;
    };

    std::string rules;        // the court rule set's raw value
    int64_t frameStartMs = 0; // start of the frame the court was measured on
    double frameMs = 0;       // that frame's length
    std::vector<PlacedPoint> points;
    std::vector<double> matrix; // 3 × 3, row by row: drawing → court feet

    // The court position of a drawing point; none without nine numbers or on the horizon.
    std::optional<std::pair<double, double>> courtPosition(double x, double y) const;

    bool operator==(const CourtCalibration&) const = default;
};

// Every key is required when decoding; a missing key or a value of another type throws.
void to_json(nlohmann::json& j, const CourtCalibration::PlacedPoint& point);
void from_json(const nlohmann::json& j, CourtCalibration::PlacedPoint& point);
void to_json(nlohmann::json& j, const CourtCalibration& calibration);
void from_json(const nlohmann::json& j, CourtCalibration& calibration);

} // namespace vantorel
