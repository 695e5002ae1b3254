#pragma once

#include "support/Date.h"

#include <optional>
#include <string>

namespace vantorel {

// Folds a burst of style edits of one property of one drawing into one undo step: an edit
// continues the run when it follows the previous one on the same drawing and property within
// 1.5 s. The window slides with every edit.
struct StyleEditCoalescer {
    static constexpr double kWindowSeconds = 1.5;

    enum class Property {
        color, strokeWidth, opacity, strokeStyle, endCap, hold, lifetime, zoom, playerNumber, text, markerShape,
        markerSpin, linkClosed, linkFill, runTime, measurement, keyframeScale, keyframeRotation, keyframeOpacity
    };
    struct Edit {
        std::string annotationId;
        Property property;
        Date at;
        bool operator==(const Edit&) const = default;
    };

    std::optional<Edit> lastEdit;

    // True when the edit continues the previous one's undo step, false when it starts a new one.
    // Records the edit either way.
    bool shouldCoalesce(const std::string& annotationId, Property property, Date at);
    void reset() { lastEdit.reset(); }
};

} // namespace vantorel
