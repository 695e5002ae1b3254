/*
 * Reduces a drawing to its surface and compares drawings by that alone.
 */
#include "engines/annotation/DrawingPlace.h"

#include "engines/annotation/base/Annotation.h"
#include "records/AnnotationKeys.h"

namespace vantorel {

AnnotationSurface surfaceOf(const Annotation& annotation) {
    // Without the game, an item's drawings match even where their stored games differ.
    if (AnnotationSharedFields::isItemKey(annotation.angleId)) return {annotation.angleId, std::nullopt};
    return {annotation.angleId, annotation.gameId};
}

bool sameSurface(const Annotation& a, const Annotation& b) { return surfaceOf(a) == surfaceOf(b); }

} // namespace vantorel
