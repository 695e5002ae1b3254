/*
 * Keeps seeks and steps within a clip by clamping their targets to the bounds that of() derives.
 */
#include "records/ClipTransport.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantorel {

ClipTransport ClipTransport::of(const ClipBounds& clip, double duration) {
    ClipTransport t;
    t.lower = clip.start.value_or(0);
    t.upper = clip.end.value_or(duration);
    // std::clamp needs an upper bound no lower than the lower one; a NaN or infinite duration is
    // replaced here too.
    if (!std::isfinite(t.upper) || t.upper < t.lower) t.upper = std::numeric_limits<double>::max();
    return t;
}

double ClipTransport::seekTarget(double current, double delta) const {
    return std::clamp(current + delta, lower, upper);
}

ClipTransport::Step ClipTransport::step(double current, double delta) const {
    const double target = current + delta;
    const double clamped = std::clamp(target, lower, upper);
    // A step landing exactly on an edge stays a step.
    if (clamped != target) return {clamped, std::nullopt};
    return {std::nullopt, delta};
}

} // namespace vantorel
