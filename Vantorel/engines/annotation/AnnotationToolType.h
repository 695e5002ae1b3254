#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace vantorel {

// The drawing tools, in toolbar order; `select` is the pointer.
enum class AnnotationToolType {
    select, arrow, pen, circle, rectangle, ruler, grid1, grid2, grid3, polygon, curve, text, spotlight, playerIcon,
    playerLink, magnifier, lineOfSight, playerMove, highlight
};

inline constexpr std::array<AnnotationToolType, 19> kAllAnnotationTools = {
    AnnotationToolType::select,   AnnotationToolType::arrow,      AnnotationToolType::pen,
    AnnotationToolType::circle,   AnnotationToolType::rectangle,  AnnotationToolType::ruler,
    AnnotationToolType::grid1,    AnnotationToolType::grid2,      AnnotationToolType::grid3,
    AnnotationToolType::polygon,  AnnotationToolType::curve,      AnnotationToolType::text,
    AnnotationToolType::spotlight, AnnotationToolType::playerIcon, AnnotationToolType::playerLink,
    AnnotationToolType::magnifier, AnnotationToolType::lineOfSight, AnnotationToolType::playerMove,
    AnnotationToolType::highlight};

// The text a tool is stored and labelled by ("Curved Arrow", "Grid 1"); also its lookup key.
const char* rawValue(AnnotationToolType tool);
// The tool of a stored text: exactly one of the 19 texts, case and all; none for any other.
std::optional<AnnotationToolType> annotationToolFromRawValue(std::string_view raw);

enum class EndCapStyle; // kinds/ArrowAnnotation.h
// The end cap of a stored text, "Rounded" or "Square" exactly; none for any other.
std::optional<EndCapStyle> endCapStyleFromRawValue(std::string_view raw);

struct ToolChoice {
    AnnotationToolType tool = AnnotationToolType::select;
    bool locked = false;
    bool operator==(const ToolChoice&) const = default;
};

// Picking a tool makes it current; picking the current one again without locking returns to the
// pointer; a locked tool stays current after each drawing. The pointer is never locked.
ToolChoice toolChoice(AnnotationToolType chosen, AnnotationToolType current, bool lock);

} // namespace vantorel
