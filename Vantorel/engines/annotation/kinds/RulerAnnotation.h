#pragma once

#include "engines/annotation/base/Annotation.h"
#include "engines/annotation/kinds/MeasurableAnnotation.h"

#include <QPointF>

#include <nlohmann/json_fwd.hpp>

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
    // The drawing its stored data describes; none when a member it needs is missing.
    static std::shared_ptr<RulerAnnotation> fromData(AnnotationCommon common, const nlohmann::json& data);
    void draw(QPainter& painter, double atMs) const override;

    QPointF startPoint;
    QPointF endPoint;
};

} // namespace vantorel
