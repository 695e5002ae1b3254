#pragma once

#include <nlohmann/json_fwd.hpp>

#include "geometry/PathGeometry.h"

namespace vantorel {

// A position on the court in feet: x across (0 on the long axis, negative toward the left
// sideline), y from the baseline toward the far end.
struct CourtPoint {
    double x = 0;
    double y = 0;

    bool operator==(const CourtPoint&) const = default;
    // Same layout as the geometry's plain point; converting is a copy of two doubles.
    constexpr operator GeoPoint() const { return {x, y}; }
    static constexpr CourtPoint from(GeoPoint p) { return {p.x, p.y}; }
};

void to_json(nlohmann::json& j, const CourtPoint& p);
void from_json(const nlohmann::json& j, CourtPoint& p);

} // namespace vantorel
