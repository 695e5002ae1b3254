#include "engines/annotation/AnnotationToolType.h"

namespace vantorel {

ToolChoice toolChoice(AnnotationToolType chosen, AnnotationToolType current, bool lock) {
    if (chosen == AnnotationToolType::select) return {AnnotationToolType::select, false};
    if (lock || chosen != current) return {chosen, lock};
    return {AnnotationToolType::select, false};
}

} // namespace vantorel
