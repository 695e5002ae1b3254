#pragma once

#include "engines/annotation/base/Annotation.h"
#include "engines/annotation/kinds/MeasurableAnnotation.h"

#include <QPointF>

namespace vantorel {

// A straight measuring line with a tick every 50 units and a long tick every fifth; its length in
// feet shows on the calibrated frame.
class RulerAnnotation final : public Annotation, public MeasurableAnnotation {
public:
    static constexpr double kTickSpacing = 50;

    RulerAnnotation(AnnotationCommon common, QPointF startPoint, QPointF endPoint);

    AnnotationKind kind() const override { return AnnotationKind::ruler; }

    std::shared_ptr<Annotation> clone() const override { return std::make_shared<RulerAnnotation>(*this); }
    MeasurableAnnotation* measurable() override { return this; }
    void draw(QPainter& painter, double atMs) const override;

    QPointF startPoint;
    QPointF endPoint;
};

} // namespace vantorel
