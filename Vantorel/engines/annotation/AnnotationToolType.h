#pragma once

#include <utility>

namespace vantorel {

// The drawing tools, in toolbar order; `select` is the pointer.
enum class AnnotationToolType {
    select, arrow, pen, circle, rectangle, ruler, grid1, grid2, grid3, polygon, curve, text, spotlight, playerIcon,
    playerLink, magnifier, lineOfSight, playerMove, highlight
};

struct ToolChoice {
    AnnotationToolType tool = AnnotationToolType::select;
    bool locked = false;
    bool operator==(const ToolChoice&) const = default;
};

// Picking a tool makes it current; picking the current one again without locking returns to the
// pointer; a locked tool stays current after each drawing. The pointer is never locked.
ToolChoice toolChoice(AnnotationToolType chosen, AnnotationToolType current, bool lock);

} // namespace vantorel
