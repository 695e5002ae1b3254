#pragma once

#include <QPoint>
#include <QSize>

class QWidget;

namespace vantorel {

// Where a popup of `size` opens by `anchor`, in global coordinates: under it, `gap` apart, its
// left edge `offsetX` from the anchor's; above it when there is no room below on the anchor's
// screen; always kept inside that screen's free area.
QPoint popupPosition(const QWidget& anchor, QSize size, int offsetX, int gap = 0);

} // namespace vantorel
