#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "court/CourtSpec.h"
#include "geometry/PathGeometry.h"

namespace vantorel {

// A floor mark the user clicks to measure a court: id ("centre.sideline.near"), English name and
// position in court feet (x across, y along the whole court from the left baseline).
struct FloorLandmark {
    std::string id;
    std::string name;
    CourtPoint court;
    bool operator==(const FloorLandmark&) const = default;

    // The sixteen landmarks in the order a session offers them.
    static std::vector<FloorLandmark> all(const CourtSpec& spec);
};

// Whether the clicks cross-check each other and keep the drawing's lengths.
struct CalibrationCheck {
    enum class Kind { notChecked, excellent, good, disagree };
    Kind kind = Kind::notChecked;
    std::optional<std::string> suspect; // disagree: the click most likely wrong, if one stands out
    bool passes() const { return kind == Kind::excellent || kind == Kind::good; }
    bool operator==(const CalibrationCheck&) const = default;
};

// The grade of the refit changes (feet, share of the length) of a check: excellent when each is
// within 0.5 ft or 3 %, good within 1 ft or 5 %, else none.
std::optional<CalibrationCheck::Kind> gradeOfChanges(const std::vector<std::pair<double, double>>& changes);

// Some four points with no three on one line (within 0.01 square units).
bool hasFourInGeneralPosition(const std::vector<GeoPoint>& points);
// A polyline's court length through an image → court matrix; none under two points or when a
// point lies on the horizon.
std::optional<double> spanLength(const std::vector<GeoPoint>& span, const std::vector<double>& matrix);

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

    // The fit of the placed clicks (landmark id → image point) of a rule set's catalogue; none
    // under four known landmarks, without four in general position, or when no homography fits.
    static std::optional<CourtCalibration> fit(CourtRules rules, int64_t frameStartMs, double frameMs,
                                               const std::map<std::string, GeoPoint>& placed);
    // Cross-checks the clicks by refitting without each one and measuring the drawing's spans.
    CalibrationCheck solve(const std::vector<std::vector<GeoPoint>>& spans) const;
};

// Every key is required when decoding; a missing key, a value of another type, a matrix that is not
// nine finite numbers or a frame length that is not finite throws.
void to_json(nlohmann::json& j, const CourtCalibration::PlacedPoint& point);
void from_json(const nlohmann::json& j, CourtCalibration::PlacedPoint& point);
void to_json(nlohmann::json& j, const CourtCalibration& calibration);
void from_json(const nlohmann::json& j, CourtCalibration& calibration);

} // namespace vantorel
