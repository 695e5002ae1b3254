#pragma once

#include <optional>

#include "court/CourtPoint.h"
#include "court/CourtRules.h"

namespace vantorel {

// The dimensions of one rule set's court, in feet.
struct CourtSpec {
    CourtRules rules = CourtRules::fiba;
    double length = 0;
    double width = 0;
    double hoopFromBaseline = 0; // baseline to rim centre
    double laneWidth = 0;
    double freeThrowLineFromBaseline = 0;
    double blockFromBaseline = 0;
    double threePointRadius = 0;
    std::optional<double> cornerThreeFromSideline;

    explicit CourtSpec(CourtRules rules);

    // The centre of the drawn end's rim: where a shot puts the ball.
    CourtPoint rim() const { return {0, hoopFromBaseline}; }
};

// Baseline to rim centre of a rule set: 5.17 ft under FIBA, 5.25 under the others.
double hoopFromBaseline(CourtRules rules);

} // namespace vantorel
