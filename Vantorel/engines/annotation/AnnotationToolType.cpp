/*
 * Turns tools and end caps to and from their stored texts, and settles which tool is current after
 * a pick. Both reverse lookups compare against the forward functions, so there is no second table
 * of texts to keep in step.
 */
#include "engines/annotation/AnnotationToolType.h"

#include "engines/annotation/kinds/ArrowAnnotation.h"

namespace vantorel {

const char* rawValue(AnnotationToolType tool) {
    using T = AnnotationToolType;
    switch (tool) {
    case T::select: return "Select";
    case T::arrow: return "Arrow";
    case T::pen: return "Pen";
    case T::circle: return "Circle";
    case T::rectangle: return "Rectangle";
    case T::ruler: return "Ruler";
    case T::grid1: return "Grid 1";
    case T::grid2: return "Grid 2";
    case T::grid3: return "Grid 3";
    case T::polygon: return "Polygon";
    case T::curve: return "Curved Arrow";
    case T::text: return "Text";
    case T::spotlight: return "Spotlight";
    case T::playerIcon: return "Player";
    case T::playerLink: return "Player Link";
    case T::magnifier: return "Magnifier";
    case T::lineOfSight: return "Line of Sight";
    case T::playerMove: return "Player Move";
    case T::highlight: return "Highlight";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

std::optional<AnnotationToolType> annotationToolFromRawValue(std::string_view raw) {
    // A tool left out of this array would still be written by rawValue() but never read back.
    for (AnnotationToolType tool : kAllAnnotationTools)
        if (raw == rawValue(tool)) return tool;
    return std::nullopt;
}

std::optional<EndCapStyle> endCapStyleFromRawValue(std::string_view raw) {
    for (EndCapStyle style : {EndCapStyle::rounded, EndCapStyle::square})
        if (raw == toString(style)) return style;
    return std::nullopt;
}

ToolChoice toolChoice(AnnotationToolType chosen, AnnotationToolType current, bool lock) {
    if (chosen == AnnotationToolType::select) return {AnnotationToolType::select, false};
    // With arrow current, picking arrow with lock keeps it, locked; picking pen without lock gives
    // pen, unlocked. Arrow again without lock falls through to the pointer, even if it was locked.
    if (lock || chosen != current) return {chosen, lock};
    return {AnnotationToolType::select, false};
}

} // namespace vantorel
