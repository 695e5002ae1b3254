#include "engines/annotation/base/FamilyStroke.h"

#include "engines/annotation/raster/CoverageFill.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <QPainter>
#include <QPolygonF>

namespace vantorel {

double FamilyStroke::dashOn(double width) { return std::max(2.5 * width, 2.0); }
double FamilyStroke::dashOff(double width) { return std::max(1.8 * width, 2.0); }

QVector<qreal> FamilyStroke::familyDashes(double width) { return {dashOn(width), dashOff(width)}; }

QPainterPath FamilyStroke::polyline(const std::vector<QPointF>& points) {
    assert(!points.empty());
    // lineTo checks, marks and appends each point on its own; one polygon is appended in one go.
    // It takes every point as it is, so it serves only where lineTo would keep them all: each
    // point usable and none on the one before. Past four points the path is never convex either,
    // which lineTo would have noted.
    const auto usable = [](double v) { return std::isfinite(v) && std::abs(v) < 1e128; };
    bool asGiven = points.size() > 4;
    for (size_t i = 0; asGiven && i < points.size(); ++i)
        asGiven = usable(points[i].x()) && usable(points[i].y()) && (i == 0 || points[i] != points[i - 1]);
    if (asGiven) {
        QPainterPath path;
        path.addPolygon(QPolygonF(points.begin(), points.end()));
        return path;
    }
    QPainterPath path(points.front());
    path.reserve(static_cast<int>(points.size()));
    for (size_t i = 1; i < points.size(); ++i) path.lineTo(points[i]);
    return path;
}

QPen FamilyStroke::pen(const QColor& color, double width, Qt::PenCapStyle cap, Qt::PenJoinStyle join,
                       const QVector<qreal>& dashes, double dashPhase) {
    QPen pen(color, width, Qt::SolidLine, cap, join);
    // Qt measures the miter from the join point in pen widths; the drawings give miter length
    // over line width, which is twice that.
    pen.setMiterLimit(kMiterLimit / 2);
    if (!dashes.isEmpty() && width > 0) {
        QVector<qreal> inWidths;
        inWidths.reserve(dashes.size());
        for (const qreal length : dashes) inWidths.push_back(length / width);
        pen.setDashPattern(inWidths);
        pen.setDashOffset(dashPhase / width);
    }
    return pen;
}

QPen FamilyStroke::forStyle(AnnotationStrokeStyle style, const QColor& color, double width, Qt::PenCapStyle roundCap) {
    switch (style) {
    case AnnotationStrokeStyle::solid: return pen(color, width, roundCap, Qt::RoundJoin);
    case AnnotationStrokeStyle::dashed: return pen(color, width, roundCap, Qt::RoundJoin, familyDashes(width));
    case AnnotationStrokeStyle::shaded: return pen(color, width, Qt::FlatCap, Qt::MiterJoin);
    }
    return pen(color, width, roundCap, Qt::RoundJoin);
}

QPen FamilyStroke::roundForStyle(AnnotationStrokeStyle style, const QColor& color, double width) {
    if (style == AnnotationStrokeStyle::dashed) return pen(color, width, Qt::RoundCap, Qt::RoundJoin, familyDashes(width));
    return pen(color, width, Qt::RoundCap, Qt::RoundJoin);
}

void FamilyStroke::drawClosedShape(QPainter& painter, QPainterPath shape, AnnotationStrokeStyle style, const QColor& color,
                                   double width, double opacity) {
    constexpr double kShadedFillOpacity = 0.35;
    if (style == AnnotationStrokeStyle::shaded) {
        shape.setFillRule(Qt::WindingFill);
        fillShape(painter, shape, faded(color, kShadedFillOpacity * opacity));
        return;
    }
    strokeShape(painter, shape, forStyle(style, faded(color, opacity), width));
    strokeShape(painter, shape, forStyle(style, white(kHighlightOpacity * opacity), kHighlightWidth * width));
}

QColor FamilyStroke::faded(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return color;
}

} // namespace vantorel
