#include "engines/annotation/DrawingFrame.h"

#include "engines/annotation/CurveAnnotation.h"
#include "engines/annotation/PlayerMoveAnnotation.h"

#include <algorithm>

namespace vantorel {

std::optional<std::pair<int64_t, int64_t>> animationSpan(const Annotation& a) {
    if (const RunTimedAnnotation* run = a.runTimed()) {
        if (run->startsOnCutoutFrame() && a.endTimeMs != 0) return std::pair{a.startTimeMs, std::max(a.startTimeMs, a.endTimeMs)};
        return std::pair{a.startTimeMs, a.startTimeMs + run->effectiveRunMs()};
    }
    if (a.kind() == AnnotationKind::curve && a.startTimeMs < a.endTimeMs) return std::pair{a.startTimeMs, a.endTimeMs};
    return std::nullopt;
}

} // namespace vantorel
