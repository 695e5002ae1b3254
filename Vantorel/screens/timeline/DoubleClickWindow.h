#pragma once

#include <optional>

namespace vantorel {

// Tells a double click from two single clicks: the same target again within the interval, the
// second click unmodified. Times are seconds on any steady clock.
template <typename Target>
struct DoubleClickWindow {
    std::optional<Target> lastTarget;
    double lastAt = -1e300;
    double window = 0.5;

    bool registerClick(const Target& target, double at, bool modified) {
        if (!modified && lastTarget == target && at - lastAt < window) {
            lastTarget.reset();
            lastAt = -1e300;
            return true;
        }
        lastTarget = target;
        lastAt = at;
        return false;
    }
};

} // namespace vantorel
