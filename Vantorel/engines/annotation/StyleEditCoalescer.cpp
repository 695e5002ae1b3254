/*
 * Compares a style edit with the one remembered before it, then remembers the new one.
 */
#include "engines/annotation/StyleEditCoalescer.h"

#include "support/Uuid.h"

namespace vantorel {

bool StyleEditCoalescer::shouldCoalesce(const std::string& annotationId, Property property, Date at) {
    const bool continues = lastEdit && idsEqual(lastEdit->annotationId, annotationId) && lastEdit->property == property &&
                           at.secondsSince(lastEdit->at) <= kWindowSeconds;
    // Stored after the comparison; stored first, every edit would match itself.
    lastEdit = Edit{annotationId, property, at};
    return continues;
}

} // namespace vantorel
