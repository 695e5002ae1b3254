#pragma once

#include "engines/annotation/base/Annotation.h"

#include <QPointF>

#include <nlohmann/json_fwd.hpp>

namespace vantorel {

// A stage light: a beam widening from the top edge of the picture down to a spot, with a lit
// ellipse on the floor there. The spotlight tool makes it (stored as "highlight").
class HighlightAnnotation final : public Annotation {
public:
    HighlightAnnotation(AnnotationCommon common, QPointF center, double radius);

    AnnotationKind kind() const override { return AnnotationKind::highlight; }

    std::shared_ptr<Annotation> clone() const override { return std::make_shared<HighlightAnnotation>(*this); }
    std::vector<AnnotationStrokeStyle> supportedStrokeStyles() const override { return {}; }
    // The drawing its stored data describes; none when a member it needs is missing.
    static std::shared_ptr<HighlightAnnotation> fromData(AnnotationCommon common, const nlohmann::json& data);
    void draw(QPainter& painter, double atMs) const override;

    QPointF center;
    double radius = 0;
};

} // namespace vantorel
