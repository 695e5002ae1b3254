#pragma once

#include "engines/annotation/base/Annotation.h"

#include <QPointF>
#include <QSizeF>

#include <nlohmann/json_fwd.hpp>

namespace vantorel {

// A grid of n × n cells over any four-cornered area, its lines spaced evenly along the edges.
class GridAnnotation final : public Annotation {
public:
    enum class GridType { grid2x2, grid3x3, grid4x4 };
    static int cellsPerSide(GridType type) { return static_cast<int>(type) + 2; }
    static std::string_view toString(GridType type);
    // "grid2x2" and "grid4x4" name those; any other text is the 3 × 3 grid.
    static GridType gridTypeFromStored(std::string_view raw);

    GridAnnotation(AnnotationCommon common, std::vector<QPointF> corners, GridType gridType);

    AnnotationKind kind() const override { return AnnotationKind::grid; }

    std::shared_ptr<Annotation> clone() const override { return std::make_shared<GridAnnotation>(*this); }
    std::vector<AnnotationStrokeStyle> supportedStrokeStyles() const override { return {}; }
    // The drawing its stored data describes; none when a member it needs is missing.
    static std::shared_ptr<GridAnnotation> fromData(AnnotationCommon common, const nlohmann::json& data);
    void draw(QPainter& painter, double atMs) const override;

    QPointF boundsOrigin() const;
    QSizeF boundsSize() const;
    // The point at (u, v) of the corner quadrilateral, bilinear; needs four corners.
    QPointF point(double u, double v) const;

    std::vector<QPointF> corners; // top-left, top-right, bottom-right, bottom-left
    GridType gridType = GridType::grid3x3;
};

} // namespace vantorel
