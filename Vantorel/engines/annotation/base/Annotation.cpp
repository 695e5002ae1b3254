/*
 * Maps drawing kinds to their stored names and back through one table, and gives the base drawing
 * its construction, default stroke styles and visibility test.
 */
#include "engines/annotation/base/Annotation.h"

#include "records/AnnotationKeys.h"

#include <array>

namespace vantorel {

namespace {

// Indexed by the enum's value, so the order must match AnnotationKind: arrow is 0, playerMove 15.
constexpr std::array<std::string_view, 16> kTypeNames = {
    "arrow", "circle", "rectangle", "curve", "freehand", "polygon", "grid", "text", "highlight", "ruler",
    "lineOfSight", "spotlight", "magnifier", "playerIcon", "playerLink", "playerMove"};

} // namespace

std::string_view typeName(AnnotationKind kind) { return kTypeNames[static_cast<size_t>(kind)]; }

// The match is exact, case included; an unknown name gives none.
std::optional<AnnotationKind> annotationKindFromTypeName(std::string_view raw) {
    for (size_t i = 0; i < kTypeNames.size(); ++i)
        if (kTypeNames[i] == raw) return static_cast<AnnotationKind>(i);
    return std::nullopt;
}

// The creation time is taken here. A clone goes through the copy constructor instead and keeps the
// original's.
Annotation::Annotation(AnnotationCommon common)
    : name(std::move(common.name)), color(common.color), strokeWidth(common.strokeWidth), opacity(common.opacity),
      angleId(std::move(common.angleId)), startTimeMs(common.startTimeMs), endTimeMs(common.endTimeMs),
      id_(std::move(common.id)), createdAt_(Date::now()) {}

Annotation::~Annotation() = default;

std::vector<AnnotationStrokeStyle> Annotation::supportedStrokeStyles() const {
    return {AnnotationStrokeStyle::solid, AnnotationStrokeStyle::dashed};
}

bool Annotation::isShown(int64_t atMs) const {
    return AnnotationVisibility::isShown(isVisible, startTimeMs, endTimeMs, atMs);
}

} // namespace vantorel
