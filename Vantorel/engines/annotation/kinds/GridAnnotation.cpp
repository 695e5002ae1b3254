/*
 * Builds a four-cornered grid from stored data and paints its outline and inner lines. Everything
 * is placed from the corners, which run around the shape, so a skewed grid keeps its lines
 * attached to its sides. Stored data may give an origin and size instead, which are turned into
 * corners on loading.
 */
#include "engines/annotation/kinds/GridAnnotation.h"

#include "engines/annotation/base/DrawingData.h"
#include "engines/annotation/base/FamilyStroke.h"
#include "engines/annotation/kinds/DrawingGeometry.h"
#include "engines/annotation/raster/CoverageFill.h"

#include <QPainter>
#include <QPainterPath>

namespace vantorel {

std::string_view GridAnnotation::toString(GridType type) {
    switch (type) {
    case GridType::grid2x2: return "grid2x2";
    case GridType::grid3x3: return "grid3x3";
    case GridType::grid4x4: return "grid4x4";
    }
    return "grid3x3";
}

// Unknown text falls back to 3x3 rather than failing, so the drawing still loads.
GridAnnotation::GridType GridAnnotation::gridTypeFromStored(std::string_view raw) {
    if (raw == "grid2x2") return GridType::grid2x2;
    if (raw == "grid4x4") return GridType::grid4x4;
    return GridType::grid3x3;
}

GridAnnotation::GridAnnotation(AnnotationCommon common, std::vector<QPointF> c, GridType type)
    : Annotation(std::move(common)), corners(std::move(c)), gridType(type) {}

QPointF GridAnnotation::boundsOrigin() const { return DrawingGeometry::pointsBounds(corners).topLeft(); }

QSizeF GridAnnotation::boundsSize() const { return DrawingGeometry::pointsBounds(corners).size(); }

// Interpolates along the top and bottom sides by u, then between those two points by v. Needs four
// corners. With (0, 0), (100, 0), (80, 60), (20, 60), u = 0.25 gives (25, 0) and (35, 60), and v =
// 0.5 then gives (30, 30).
QPointF GridAnnotation::point(double u, double v) const {
    const QPointF top = corners[0] + (corners[1] - corners[0]) * u;
    // Starts at corner 3 because the corners run around the shape; this keeps both sides going the
    // same way.
    const QPointF bottom = corners[3] + (corners[2] - corners[3]) * u;
    return top + (bottom - top) * v;
}

std::shared_ptr<GridAnnotation> GridAnnotation::fromData(AnnotationCommon common, const nlohmann::json& data) {
    using drawing_data::member, drawing_data::point, drawing_data::number, drawing_data::text;
    const auto type = text(member(data, "gridType"));
    const auto corners = drawing_data::storedCorners(data, [&]() -> std::optional<std::vector<QPointF>> {
        const auto origin = point(member(data, "origin"));
        const nlohmann::json* size = member(data, "size");
        if (!origin || !size || !size->is_object()) return std::nullopt;
        const auto w = number(member(*size, "width")), h = number(member(*size, "height"));
        if (!w || !h) return std::nullopt;
        const QPointF o = *origin;
        // The same order around the shape that point() relies on.
        return std::vector<QPointF>{o, {o.x() + *w, o.y()}, {o.x() + *w, o.y() + *h}, {o.x(), o.y() + *h}};
    });
    // A missing type rejects the drawing, while an unrecognised one does not.
    if (!type || !corners) return nullptr;
    return std::make_shared<GridAnnotation>(std::move(common), *corners, gridTypeFromStored(*type));
}

void GridAnnotation::draw(QPainter& painter, double) const {
    // Also guards the fixed corner indices used below and in point().
    if (!isVisible || corners.size() != 4) return;
    const double w = strokeWidth;
    const QPen main = FamilyStroke::pen(FamilyStroke::faded(color, opacity), w, Qt::FlatCap, Qt::MiterJoin);
    const QPen shine = FamilyStroke::pen(FamilyStroke::white(FamilyStroke::kHighlightOpacity * opacity),
                                         FamilyStroke::kHighlightWidth * w, Qt::FlatCap, Qt::MiterJoin);
    const auto stroke = [&](const QPainterPath& path) {
        strokeShape(painter, path, main);
        strokeShape(painter, path, shine);
    };
    QPainterPath outline(corners[0]);
    for (size_t i = 1; i < 4; ++i) outline.lineTo(corners[i]);
    outline.closeSubpath();
    stroke(outline);
    const int n = cellsPerSide(gridType);
    for (int i = 1; i < n; ++i) {
        // The cast prevents integer division, which would give 0 for every line. With n = 3 the
        // lines fall at 1/3 and 2/3; 0 and 1 are already drawn by the outline.
        const double f = static_cast<double>(i) / n;
        QPainterPath down(point(f, 0));
        down.lineTo(point(f, 1));
        stroke(down);
    }
    for (int j = 1; j < n; ++j) {
        const double f = static_cast<double>(j) / n;
        QPainterPath across(point(0, f));
        across.lineTo(point(1, f));
        stroke(across);
    }
}

} // namespace vantorel
