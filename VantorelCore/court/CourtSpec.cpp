#include "court/CourtSpec.h"

#include <array>

namespace vantorel {

namespace {

struct Row {
    double length, width, hoop, lane, freeThrow, block, threePoint;
    std::optional<double> cornerThree;
};

// In the declared order of CourtRules.
const std::array<Row, 6> kRows = {{
    {91.86, 49.21, 5.17, 16.08, 19.03, 5.74, 22.15, 2.95},
    {94, 50, 5.25, 16, 19, 7, 23.75, 3},
    {94, 50, 5.25, 16, 19, 7, 22.146, 3.333},
    {94, 50, 5.25, 12, 19, 7, 22.146, 3.333},
    {84, 50, 5.25, 12, 19, 7, 19.75, std::nullopt},
    {74, 42, 5.25, 12, 19, 7, 17.75, std::nullopt},
}};

} // namespace

CourtSpec::CourtSpec(CourtRules r) : rules(r) {
    const Row& row = kRows[static_cast<size_t>(r)];
    length = row.length;
    width = row.width;
    hoopFromBaseline = row.hoop;
    laneWidth = row.lane;
    freeThrowLineFromBaseline = row.freeThrow;
    blockFromBaseline = row.block;
    threePointRadius = row.threePoint;
    cornerThreeFromSideline = row.cornerThree;
}

double hoopFromBaseline(CourtRules rules) { return kRows[static_cast<size_t>(rules)].hoop; }

} // namespace vantorel
