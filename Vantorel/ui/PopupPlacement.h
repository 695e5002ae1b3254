#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace vantorel {

// Where a popup of `size` opens by an anchor at `anchor` (global coordinates): under it, `gap`
// apart, its left edge `offsetX` from the anchor's; above it when it does not fit below within
// `room` and fits above (or has more room there); always kept inside `room`.
QPoint popupPlacement(const QRect& anchor, QSize size, int offsetX, int gap, const QRect& room);

// The same by `anchor` on its own screen's free area.
QPoint popupPosition(const QWidget& anchor, QSize size, int offsetX, int gap = 0);

} // namespace vantorel
