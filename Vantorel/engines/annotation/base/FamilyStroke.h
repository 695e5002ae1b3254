#pragma once

#include "records/AnnotationStrokeStyle.h"

#include <vector>

#include <QColor>
#include <QPainterPath>
#include <QPen>

class QPainter;

namespace vantorel {

// The line styles drawings share. Lengths are in drawing units as the drawings specify them;
// Qt takes dash lengths and miter limits in pen widths, and this is the one place that converts.
struct FamilyStroke {
    static constexpr double kMiterLimit = 10; // miter length over line width
    static constexpr double kHighlightOpacity = 0.35;
    static constexpr double kHighlightWidth = 0.3;

    // The family dash for width w: max(2.5w, 2) on, max(1.8w, 2) off.
    static double dashOn(double width);
    static double dashOff(double width);

    // A pen of `width` with caps, joins and the family miter limit; `dashes` in drawing units
    // (empty: solid), starting at `dashPhase` drawing units.
    static QPen pen(const QColor& color, double width, Qt::PenCapStyle cap, Qt::PenJoinStyle join,
                    const QVector<qreal>& dashes = {}, double dashPhase = 0);
    // The family stroke for a style: solid and dashed round (or `roundCap` where a kind uses its
    // own cap) with round joins, dashed with the family dash; shaded butt with miter joins.
    static QPen forStyle(AnnotationStrokeStyle style, const QColor& color, double width,
                         Qt::PenCapStyle roundCap = Qt::RoundCap);
    // Solid and dashed as above; shaded keeps round caps and round joins (curve, freehand …).
    static QPen roundForStyle(AnnotationStrokeStyle style, const QColor& color, double width);
    static QVector<qreal> familyDashes(double width);
    // The open path through `points` (at least one), as moveTo and then lineTo for each point
    // after the first make it.
    static QPainterPath polyline(const std::vector<QPointF>& points);

    // A closed shape (circle, rectangle): shaded fills it at 0.35 of the opacity with no outline;
    // otherwise it is stroked and given the white highlight, both in the shape's style.
    static void drawClosedShape(QPainter& painter, QPainterPath shape, AnnotationStrokeStyle style, const QColor& color,
                                double width, double opacity);

    // `color` with its own alpha multiplied by `opacity`.
    static QColor faded(QColor color, double opacity);
    static QColor white(double opacity) { return faded(Qt::white, opacity); }
    static QColor black(double opacity) { return faded(Qt::black, opacity); }
};

} // namespace vantorel
