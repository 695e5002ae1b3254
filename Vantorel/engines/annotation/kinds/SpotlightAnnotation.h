#pragma once

#include "engines/annotation/base/Annotation.h"
#include "engines/annotation/kinds/FrameDimmingAnnotation.h"

#include <QPointF>

#include <nlohmann/json_fwd.hpp>

namespace vantorel {

// Darkens the whole picture but a circle; draws only a faint ring. The highlight tool makes it
// (stored as "spotlight").
class SpotlightAnnotation final : public Annotation, public FrameDimmingAnnotation {
public:
    SpotlightAnnotation(AnnotationCommon common, QPointF center, double radius);

    AnnotationKind kind() const override { return AnnotationKind::spotlight; }

    std::shared_ptr<Annotation> clone() const override { return std::make_shared<SpotlightAnnotation>(*this); }
    std::vector<AnnotationStrokeStyle> supportedStrokeStyles() const override { return {}; }
    FrameDimmingAnnotation* frameDimming() override { return this; }
    // The drawing its stored data describes; none when a member it needs is missing.
    static std::shared_ptr<SpotlightAnnotation> fromData(AnnotationCommon common, const nlohmann::json& data);
    void draw(QPainter& painter, double atMs) const override;

    QPainterPath dimmingCutout() const override;
    double dimmingOpacity() const override { return opacity; }

    QPointF center;
    double radius = 0;
};

} // namespace vantorel
