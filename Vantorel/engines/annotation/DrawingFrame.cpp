/*
 * Tells over which milliseconds an annotation animates and where it stands at a given time; the
 * progress asks for the span first, so both agree on what animates.
 */
#include "engines/annotation/DrawingFrame.h"

#include "engines/annotation/kinds/CurveAnnotation.h"
#include "engines/annotation/kinds/PlayerMoveAnnotation.h"

#include <algorithm>

namespace vantorel {

std::optional<std::pair<int64_t, int64_t>> animationSpan(const Annotation& a) {
    if (const RunTimedAnnotation* run = a.runTimed()) {
        // An end of 0 falls through to the run's own length; an end before the start gives an
        // empty span, so 5000 and 3000 yield 5000 to 5000.
        if (run->startsOnCutoutFrame() && a.endTimeMs != 0) return std::pair{a.startTimeMs, std::max(a.startTimeMs, a.endTimeMs)};
        return std::pair{a.startTimeMs, a.startTimeMs + run->effectiveRunMs()};
    }
    if (a.kind() == AnnotationKind::curve && a.startTimeMs < a.endTimeMs) return std::pair{a.startTimeMs, a.endTimeMs};
    return std::nullopt;
}

std::optional<double> animationProgress(const Annotation& a, double atMs) {
    if (!animationSpan(a)) return std::nullopt;
    switch (a.kind()) {
    case AnnotationKind::playerMove: return static_cast<const PlayerMoveAnnotation&>(a).runFraction(atMs);
    case AnnotationKind::curve: return static_cast<const CurveAnnotation&>(a).drawOnProgress(atMs);
    // This result is in milliseconds, not a share of the span.
    default: return atMs; // a kind whose picture follows the time otherwise: the time itself
    }
}

} // namespace vantorel
