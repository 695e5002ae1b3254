#pragma once

#include "court/CourtCalibration.h"

#include <optional>

#include <nlohmann/json.hpp>

namespace vantorel {

// A drawing that measures real distances once the court is calibrated on a frame: the ruler,
// the player link and the player move.
class MeasurableAnnotation {
public:
    virtual ~MeasurableAnnotation() = default;

    const std::optional<CourtCalibration>& calibration() const { return calibration_; }
    // Measuring anew, or removing the measurement, replaces a stored one that could not be read.
    void setCalibration(std::optional<CourtCalibration> calibration) {
        calibration_ = std::move(calibration);
        unreadCalibration_.reset();
    }

    // A stored calibration this build could not read: kept as it was stored and written back
    // unchanged, so that loading and saving never loses a measurement.
    const std::optional<nlohmann::json>& unreadCalibration() const { return unreadCalibration_; }
    void keepUnreadCalibration(nlohmann::json stored) {
        calibration_.reset();
        unreadCalibration_ = std::move(stored);
    }

private:
    std::optional<CourtCalibration> calibration_;
    std::optional<nlohmann::json> unreadCalibration_;
};

} // namespace vantorel
