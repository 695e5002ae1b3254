/*
 * Rebuilds a pen stroke from stored data and paints it as one polyline in two passes, colour first
 * and a narrower-scaled white highlight over it.
 */
#include "engines/annotation/kinds/FreehandAnnotation.h"

#include "engines/annotation/base/DrawingData.h"
#include "engines/annotation/base/FamilyStroke.h"
#include "engines/annotation/raster/CoverageFill.h"

#include <QPainter>
#include <QPainterPath>

namespace vantorel {

FreehandAnnotation::FreehandAnnotation(AnnotationCommon common, std::vector<QPointF> p)
    : Annotation(std::move(common)), points(std::move(p)) {}

std::shared_ptr<FreehandAnnotation> FreehandAnnotation::fromData(AnnotationCommon common, const nlohmann::json& data) {
    using drawing_data::member, drawing_data::points;
    const auto pts = points(member(data, "points"));
    // Unreadable points reject the whole drawing, so callers must handle a null result.
    if (!pts) return nullptr;
    return std::make_shared<FreehandAnnotation>(std::move(common), *pts);
}

void FreehandAnnotation::draw(QPainter& painter, double) const {
    // A single point has no segment to stroke, so it paints nothing.
    if (!isVisible || points.size() < 2) return;
    const QPainterPath stroke = FamilyStroke::polyline(points);
    const double w = strokeWidth;
    strokeShape(painter, stroke, FamilyStroke::roundForStyle(strokeStyle, FamilyStroke::faded(color, opacity), w));
    // Drawn second to lie on top of the colour; multiplying by the drawing's opacity makes both
    // fade together.
    strokeShape(painter, stroke, FamilyStroke::pen(FamilyStroke::white(FamilyStroke::kHighlightOpacity * opacity),
                                                   FamilyStroke::kHighlightWidth * w, Qt::RoundCap, Qt::RoundJoin));
}

} // namespace vantorel
