#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "court/CourtPoint.h"
#include "court/CourtRules.h"

namespace vantorel {

// The dimensions of one rule set's court, in feet, in the frame of one basket end: origin at the
// middle of the baseline, x across, y toward half court.
struct CourtSpec {
    // The throw-in mark on each sideline.
    struct SidelineMark {
        double fromBaseline = 0;
        double length = 0;
        bool onTheFloor = false; // runs from the sideline onto the floor, else outward
        bool operator==(const SidelineMark&) const = default;
    };

    CourtRules rules = CourtRules::fiba;
    double length = 0;
    double width = 0;
    double hoopFromBaseline = 0; // baseline to rim centre
    double hoopRadius = 0.75;
    double backboardFromBaseline = 0;
    double backboardWidth = 0;
    double threePointRadius = 0;
    std::optional<double> cornerThreeFromSideline; // none: the arc runs down to the baseline
    double laneWidth = 0;
    double freeThrowLineFromBaseline = 0;
    double freeThrowCircleRadius = 0;
    double blockFromBaseline = 0;
    std::optional<double> restrictedAreaRadius;
    double centreCircleRadius = 0;
    std::optional<SidelineMark> sidelineMark;

    // The standard dimensions of a rule set.
    explicit CourtSpec(CourtRules rules);
    static CourtSpec standard(CourtRules rules) { return CourtSpec(rules); }

    double halfLength() const { return length / 2; }
    double halfWidth() const { return width / 2; }
    double halfLaneWidth() const { return laneWidth / 2; }
    CourtPoint rimCentre() const { return {0, hoopFromBaseline}; }
    // The centre of the drawn end's rim: where a shot puts the ball.
    CourtPoint rim() const { return rimCentre(); }
    // |x| of the straight corner three-point lines; none without them.
    std::optional<double> cornerThreeX() const;

    // Where the three-point arc ends: on the corner line, or on the baseline.
    CourtPoint threePointBreak() const;
    // On or beyond the three-point line; the half-court line plays no part.
    bool isThree(CourtPoint point) const;
    double distanceFromRim(CourtPoint point) const;
    // Inside the lane, bounds included.
    bool isInPaint(CourtPoint point) const;

    bool operator==(const CourtSpec&) const = default;
};

// Baseline to rim centre of a rule set: 5.17 ft under FIBA, 5.25 under the others.
double hoopFromBaseline(CourtRules rules);

// Every field under its name; the three optional ones are left out when absent.
void to_json(nlohmann::json& j, const CourtSpec::SidelineMark& mark);
void from_json(const nlohmann::json& j, CourtSpec::SidelineMark& mark);
void to_json(nlohmann::json& j, const CourtSpec& spec);
CourtSpec courtSpecFromJson(const nlohmann::json& j); // throws on a missing or mistyped key

} // namespace vantorel
