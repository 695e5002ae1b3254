#pragma once

#include <QPointF>

namespace vantorel {

// The handle being dragged on the canvas.
struct ResizeHandle {
    enum class Kind { node, none, topLeft, topRight, bottomLeft, bottomRight, start, end, spreadLeft, spreadRight };
    Kind kind = Kind::none;
    int nodeIndex = 0; // for a node: its index
    QPointF offset;    // for a node: its position minus the pointer when the drag began

    static ResizeHandle node(int index, QPointF offset) { return {Kind::node, index, offset}; }
    bool operator==(const ResizeHandle&) const = default;
};

} // namespace vantorel
