#pragma once

#include <optional>

#include "records/MediaTime.h"

namespace vantorel {

// The In and Out points the VelView grid collects while the user marks a quick clip.
struct ClipMarker {
    std::optional<MediaTime> inPoint;
    std::optional<MediaTime> outPoint;

    bool hasIn() const { return inPoint.has_value(); }
    bool hasOut() const { return outPoint.has_value(); }
    bool isComplete() const { return hasIn() && hasOut(); }
    // Out minus In in seconds, negative when Out lies before In; none until both are marked.
    std::optional<double> duration() const {
        if (!isComplete()) return std::nullopt;
        return outPoint->seconds() - inPoint->seconds();
    }
    void reset() {
        inPoint.reset();
        outPoint.reset();
    }
};

} // namespace vantorel
