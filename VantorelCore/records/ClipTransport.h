#pragma once

#include <optional>

#include "records/PlayerTimes.h"

namespace vantorel {

// Seeks and steps that never leave the clip in play. Seconds throughout.
struct ClipTransport {
    double lower = 0;
    double upper = 0;

    // From the clip's bounds, else 0 and the duration; an upper bound that is not finite or lies
    // below the lower one is no bound.
    static ClipTransport of(const ClipBounds& clip, double duration);

    // Where a seek by `delta` from `current` lands.
    double seekTarget(double current, double delta) const;

    // A step by `delta` from `current`: a seek to the clip's edge when the step would leave it,
    // else the step itself.
    struct Step {
        std::optional<double> seekTo;
        std::optional<double> stepBy;
        bool operator==(const Step&) const = default;
    };
    Step step(double current, double delta) const;
};

} // namespace vantorel
