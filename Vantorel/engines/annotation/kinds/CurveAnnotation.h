#pragma once

#include "engines/annotation/base/Annotation.h"

#include <QPointF>

#include <nlohmann/json_fwd.hpp>

class QPainterPath;

namespace vantorel {

// A quadratic Bézier (cubic with a second control point) with optional open arrowheads. It draws
// itself on over its time span; arrowheads show once the line is complete.
class CurveAnnotation final : public Annotation {
public:
    CurveAnnotation(AnnotationCommon common, QPointF startPoint, QPointF endPoint, QPointF controlPoint1,
                    std::optional<QPointF> controlPoint2, bool hasStartArrow, bool hasEndArrow);

    AnnotationKind kind() const override { return AnnotationKind::curve; }

    std::shared_ptr<Annotation> clone() const override { return std::make_shared<CurveAnnotation>(*this); }
    // The drawing its stored data describes; none when a member it needs is missing.
    static std::shared_ptr<CurveAnnotation> fromData(AnnotationCommon common, const nlohmann::json& data);
    void draw(QPainter& painter, double atMs) const override;

    // The bend a new curve gets: the chord's midpoint pushed sideways by 0.3 of the chord.
    static QPointF defaultControlPoint(QPointF start, QPointF end);

    void drawArrowhead(QPainter& painter, QPointF tip, double angle, double size) const;
    double endTangentAngle() const;   // radians, arriving at endPoint
    double startTangentAngle() const; // radians, leaving startPoint
    // The drawn fraction 0…1 at drawing time t; 1 without a span.
    double drawOnProgress(double atMs) const;
    // The curve's path, cut to the first `fraction` of its length.
    QPainterPath path(double fraction = 1) const;

    QPointF startPoint;
    QPointF endPoint;
    QPointF controlPoint1;
    std::optional<QPointF> controlPoint2;
    bool hasStartArrow = false;
    bool hasEndArrow = true;
};

} // namespace vantorel
