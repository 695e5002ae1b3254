#pragma once

class QColor;
class QImage;
class QPainter;
class QPainterPath;
class QPen;
class QTransform;

namespace vantorel {

// The plain case's solid fill, of a shape or of a pen's outline (CoverageFill.cpp), and the
// picture it draws into, for the strokes as for the fills.
// The picture a painter draws into when the plain case holds. With `inside` (the painter's
// placement), only for a shape that lies, `reach` round its outline, wholly within the picture.
QImage* plainTarget(QPainter& painter, const QPainterPath& path, const QTransform* inside = nullptr, double reach = 0);
void fillPlain(QPainter& painter, QImage& image, const QPainterPath& path, const QPen* pen, const QColor& colour,
               const QTransform& transform, double scale);

} // namespace vantorel
