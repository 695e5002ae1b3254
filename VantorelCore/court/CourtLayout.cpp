#include "court/CourtLayout.h"

#include <algorithm>
#include <cmath>

namespace vantorel::CourtLayout {

namespace {
constexpr double kMargin = 4;
}

CourtPoint clamp(const CourtSpec& spec, CourtPoint point, bool fullCourt) {
    const double halfWidth = spec.width / 2;
    const double height = fullCourt ? spec.length : spec.length / 2;
    return {std::clamp(point.x, -halfWidth - kMargin, halfWidth + kMargin),
            std::clamp(point.y, -kMargin, height + kMargin)};
}

bool isOutOfBounds(const CourtSpec& spec, CourtPoint point, bool fullCourt) {
    return std::abs(point.x) > spec.width / 2 || point.y < 0 || (fullCourt && point.y > spec.length);
}

} // namespace vantorel::CourtLayout
