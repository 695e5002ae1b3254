#pragma once

class QBrush;
class QPainter;
class QPainterPath;
class QPen;

namespace vantorel {

// Fills and strokes of drawings: the painter's pixels but for the rounding of edge coverage, at
// a fraction of its cost. Qt 6.4's anti-aliasing rasteriser walks every row of a shape again for
// each band of about forty rows, so a shape that is not an upright rectangle costs about the
// square of its height: a turned rectangle of 250 pixels costs ten times its upright self. Here
// each edge is walked once into a buffer of exact area coverage (the painter's own measure) that
// is blended row by row; curves and stroke outlines are flattened as finely as the painter
// flattens them. The plain case is drawn here: a premultiplied picture at pixel ratio 1, no
// clip, source-over, antialiased, a solid colour or a gradient; pens wider than a pixel, dashed
// ones only within the picture. Anything else is left to the painter.
void fillShape(QPainter& painter, const QPainterPath& path, const QBrush& brush);
void strokeShape(QPainter& painter, const QPainterPath& path, const QPen& pen);
// Strokes the path only within the shape `within`, as the painter does with `within` for its
// clip; with `clear`, the stroke clears the picture instead of painting. False (nothing drawn)
// where the painter must draw it.
bool strokeWithin(QPainter& painter, const QPainterPath& path, const QPen& pen, const QPainterPath& within, bool clear);

// Puts premultiplied pixels over a row of a premultiplied picture, source over, with the pixels
// the painter gives a picture drawn at a whole pixel.
void blendPixels(unsigned int* target, const unsigned int* source, int count);

} // namespace vantorel
