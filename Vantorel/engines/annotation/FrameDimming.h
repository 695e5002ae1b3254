#pragma once

class QColor;
class QPainter;
class QPainterPath;
class QRectF;

namespace vantorel {

// Fills `area` but for `hole` (both in the painter's coordinates) with `colour`, as
// painter.fillPath fills the two as one odd-even path, where the area lies over the whole
// picture: the rows clear of the hole whole, with the painter's own colour and blend, and the
// hole's box through the hole's coverage. Never through Qt's fill threads. False (nothing
// drawn) where the painter must fill it: outside the plain case of CoverageFill.h, a placement
// that is not upright, an area that does not reach past every side of the picture.
bool fillAroundHole(QPainter& painter, const QRectF& area, const QPainterPath& hole, const QColor& colour);

} // namespace vantorel
