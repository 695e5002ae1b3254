#pragma once

#include "engines/annotation/base/Annotation.h"

#include <QPointF>

#include <nlohmann/json_fwd.hpp>

namespace vantorel {

// An ellipse filling the axis-aligned box of four corners; a new one is a true circle.
class CircleAnnotation final : public Annotation {
public:
    CircleAnnotation(AnnotationCommon common, std::vector<QPointF> corners);
    // The corners of the square around `center`.
    CircleAnnotation(AnnotationCommon common, QPointF center, double radius);

    AnnotationKind kind() const override { return AnnotationKind::circle; }

    std::shared_ptr<Annotation> clone() const override { return std::make_shared<CircleAnnotation>(*this); }
    std::vector<AnnotationStrokeStyle> supportedStrokeStyles() const override;
    // The drawing its stored data describes; none when a member it needs is missing.
    static std::shared_ptr<CircleAnnotation> fromData(AnnotationCommon common, const nlohmann::json& data);
    void draw(QPainter& painter, double atMs) const override;

    QPointF circleCenter() const; // (0, 0) without corners
    double circleRadius() const;  // half the box's width; 0 without corners

    std::vector<QPointF> corners; // top-left, top-right, bottom-right, bottom-left
};

} // namespace vantorel
