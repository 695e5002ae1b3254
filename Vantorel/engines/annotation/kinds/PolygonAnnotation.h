#pragma once

#include "engines/annotation/base/Annotation.h"

#include <QPointF>

#include <nlohmann/json_fwd.hpp>

namespace vantorel {

// Straight edges through clicked vertices; closed (three or more vertices) it is tinted inside.
class PolygonAnnotation final : public Annotation {
public:
    static constexpr double kDefaultFillOpacity = 0.2;

    PolygonAnnotation(AnnotationCommon common, std::vector<QPointF> vertices, bool isClosed, double fillOpacity);

    AnnotationKind kind() const override { return AnnotationKind::polygon; }

    std::shared_ptr<Annotation> clone() const override { return std::make_shared<PolygonAnnotation>(*this); }
    std::vector<AnnotationStrokeStyle> supportedStrokeStyles() const override;
    // The drawing its stored data describes; none when a member it needs is missing.
    static std::shared_ptr<PolygonAnnotation> fromData(AnnotationCommon common, const nlohmann::json& data);
    void draw(QPainter& painter, double atMs) const override;

    bool drawsClosed() const { return isClosed && vertices.size() >= 3; }

    std::vector<QPointF> vertices;
    bool isClosed = true;
    double fillOpacity = kDefaultFillOpacity; // times opacity
};

} // namespace vantorel
