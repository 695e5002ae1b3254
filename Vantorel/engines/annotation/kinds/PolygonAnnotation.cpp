/*
 * Rebuilds a polygon from stored data and paints it as a tint under its edges. drawsClosed()
 * decides whether there is an area to tint, then the stroke style decides whether edges and a
 * white highlight follow.
 */
#include "engines/annotation/kinds/PolygonAnnotation.h"

#include "engines/annotation/base/DrawingData.h"
#include "engines/annotation/base/FamilyStroke.h"
#include "engines/annotation/raster/CoverageFill.h"

#include <QPainter>
#include <QPainterPath>

namespace vantorel {

PolygonAnnotation::PolygonAnnotation(AnnotationCommon common, std::vector<QPointF> v, bool closed, double fill)
    : Annotation(std::move(common)), vertices(std::move(v)), isClosed(closed), fillOpacity(fill) {}

std::vector<AnnotationStrokeStyle> PolygonAnnotation::supportedStrokeStyles() const {
    return {AnnotationStrokeStyle::solid, AnnotationStrokeStyle::dashed, AnnotationStrokeStyle::shaded};
}

std::shared_ptr<PolygonAnnotation> PolygonAnnotation::fromData(AnnotationCommon common, const nlohmann::json& data) {
    using drawing_data::member, drawing_data::points, drawing_data::number, drawing_data::flag;
    const auto vertices = points(member(data, "vertices"));
    // Only the vertices are required; without a usable list there is no polygon, while the other
    // two members fall back to closed and 0.2.
    if (!vertices) return nullptr;
    return std::make_shared<PolygonAnnotation>(std::move(common), *vertices, flag(member(data, "isClosed")).value_or(true),
                                               number(member(data, "fillOpacity")).value_or(0.2));
}

void PolygonAnnotation::draw(QPainter& painter, double) const {
    // The size check must come before front(), which is undefined on an empty vector; one point
    // makes no edge.
    if (!isVisible || vertices.size() < 2) return;
    QPainterPath outline(vertices.front());
    for (size_t i = 1; i < vertices.size(); ++i) outline.lineTo(vertices[i]);
    const bool closed = drawsClosed();
    if (closed) {
        outline.closeSubpath();
        // With the winding rule, the middle of a five-pointed star drawn in one stroke is tinted
        // too; the default odd-even rule would leave it empty.
        outline.setFillRule(Qt::WindingFill);
        // The two strengths multiply: a fill of 0.2 at opacity 0.5 is tinted at 0.1.
        fillShape(painter, outline, FamilyStroke::faded(color, fillOpacity * opacity));
    }
    const double w = strokeWidth;
    const QColor main = FamilyStroke::faded(color, opacity);
    // Shaded means tint without edges. An open outline has no tint, so it gets a plain line here,
    // or it would not show at all.
    if (strokeStyle == AnnotationStrokeStyle::shaded) {
        if (!closed) strokeShape(painter, outline, FamilyStroke::pen(main, w, Qt::RoundCap, Qt::RoundJoin));
        return;
    }
    strokeShape(painter, outline, FamilyStroke::roundForStyle(strokeStyle, main, w));
    // The highlight keeps a dash rhythm of its own width.
    strokeShape(painter, outline, FamilyStroke::roundForStyle(strokeStyle, FamilyStroke::white(FamilyStroke::kHighlightOpacity * opacity),
                                                              FamilyStroke::kHighlightWidth * w));
}

} // namespace vantorel
