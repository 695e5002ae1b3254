/*
 * Makes rectangles from two opposite points or from stored data, and draws them as a closed
 * outline through four corners. The corners are the only geometry kept, so the two points are gone
 * once cornersFrom() has run.
 */
#include "engines/annotation/kinds/RectangleAnnotation.h"

#include "engines/annotation/base/DrawingData.h"
#include "engines/annotation/base/FamilyStroke.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>

namespace vantorel {

RectangleAnnotation::RectangleAnnotation(AnnotationCommon common, std::vector<QPointF> c)
    : Annotation(std::move(common)), corners(std::move(c)) {}

std::vector<QPointF> RectangleAnnotation::cornersFrom(QPointF p, QPointF q) {
    // Sorting each axis by itself makes the drag direction irrelevant: (10, 5) and (2, 9) give (2,
    // 5), (10, 5), (10, 9), (2, 9).
    const double x0 = std::min(p.x(), q.x()), x1 = std::max(p.x(), q.x());
    const double y0 = std::min(p.y(), q.y()), y1 = std::max(p.y(), q.y());
    // The order runs round the outline, as draw() joins neighbours; swapping two corners would
    // cross the edges.
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

std::vector<AnnotationStrokeStyle> RectangleAnnotation::supportedStrokeStyles() const {
    return {AnnotationStrokeStyle::solid, AnnotationStrokeStyle::dashed, AnnotationStrokeStyle::shaded};
}

std::shared_ptr<RectangleAnnotation> RectangleAnnotation::fromData(AnnotationCommon common, const nlohmann::json& data) {
    using drawing_data::member, drawing_data::point;
    const auto corners = drawing_data::storedCorners(data, [&]() -> std::optional<std::vector<QPointF>> {
        // Handles data that gives two opposite points; with either one missing it yields no
        // corners.
        const auto start = point(member(data, "startPoint")), end = point(member(data, "endPoint"));
        if (!start || !end) return std::nullopt;
        return cornersFrom(*start, *end);
    });
    return corners ? std::make_shared<RectangleAnnotation>(std::move(common), *corners) : nullptr;
}

void RectangleAnnotation::draw(QPainter& painter, double) const {
    // The corners are a public vector of any length, and the code below indexes exactly four.
    if (!isVisible || corners.size() != 4) return;
    QPainterPath outline(corners[0]);
    for (size_t i = 1; i < 4; ++i) outline.lineTo(corners[i]);
    outline.closeSubpath();
    FamilyStroke::drawClosedShape(painter, outline, strokeStyle, color, strokeWidth, opacity);
}

} // namespace vantorel
