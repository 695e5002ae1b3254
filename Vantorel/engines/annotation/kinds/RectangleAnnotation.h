#pragma once

#include "engines/annotation/base/Annotation.h"

#include <QPointF>

#include <nlohmann/json_fwd.hpp>

namespace vantorel {

// A closed four-sided outline through four corners; axis-aligned when new, any quadrilateral
// once single corners are moved.
class RectangleAnnotation final : public Annotation {
public:
    RectangleAnnotation(AnnotationCommon common, std::vector<QPointF> corners);
    // The axis-aligned rectangle spanned by two opposite points, whichever comes first.
    static std::vector<QPointF> cornersFrom(QPointF p, QPointF q);

    AnnotationKind kind() const override { return AnnotationKind::rectangle; }

    std::shared_ptr<Annotation> clone() const override { return std::make_shared<RectangleAnnotation>(*this); }
    std::vector<AnnotationStrokeStyle> supportedStrokeStyles() const override;
    // The drawing its stored data describes; none when a member it needs is missing.
    static std::shared_ptr<RectangleAnnotation> fromData(AnnotationCommon common, const nlohmann::json& data);
    void draw(QPainter& painter, double atMs) const override;

    std::vector<QPointF> corners; // joined in order and closed
};

} // namespace vantorel
