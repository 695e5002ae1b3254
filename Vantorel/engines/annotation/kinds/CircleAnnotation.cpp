/*
 * Keeps an ellipse as four corners and reads everything else from their bounding box. A centre
 * with a radius, whether given to the constructor or read from stored data, is first turned into
 * the corners of a square, so drawing, centre and radius share one source and follow any change to
 * the corners.
 */
#include "engines/annotation/kinds/CircleAnnotation.h"

#include "engines/annotation/base/DrawingData.h"
#include "engines/annotation/base/FamilyStroke.h"
#include "engines/annotation/kinds/DrawingGeometry.h"

#include <QPainter>
#include <QPainterPath>

namespace vantorel {

CircleAnnotation::CircleAnnotation(AnnotationCommon common, std::vector<QPointF> c)
    : Annotation(std::move(common)), corners(std::move(c)) {}

CircleAnnotation::CircleAnnotation(AnnotationCommon common, QPointF c, double r)
    : CircleAnnotation(std::move(common), {{c.x() - r, c.y() - r}, {c.x() + r, c.y() - r}, {c.x() + r, c.y() + r},
                                           {c.x() - r, c.y() + r}}) {}

std::vector<AnnotationStrokeStyle> CircleAnnotation::supportedStrokeStyles() const {
    return {AnnotationStrokeStyle::solid, AnnotationStrokeStyle::dashed, AnnotationStrokeStyle::shaded};
}

QPointF CircleAnnotation::circleCenter() const { return DrawingGeometry::pointsBounds(corners).center(); }

// Only the width counts: a box 20 wide and 10 high gives 10.
double CircleAnnotation::circleRadius() const { return DrawingGeometry::pointsBounds(corners).width() / 2; }

std::shared_ptr<CircleAnnotation> CircleAnnotation::fromData(AnnotationCommon common, const nlohmann::json& data) {
    using drawing_data::member, drawing_data::point, drawing_data::number;
    // Builds the corners from a centre and radius in the data; if either is missing there are none
    // to offer.
    const auto corners = drawing_data::storedCorners(data, [&]() -> std::optional<std::vector<QPointF>> {
        const auto center = point(member(data, "center"));
        const auto radius = number(member(data, "radius"));
        if (!center || !radius) return std::nullopt;
        return squareAround(*center, *radius);
    });
    return corners ? std::make_shared<CircleAnnotation>(std::move(common), *corners) : nullptr;
}

void CircleAnnotation::draw(QPainter& painter, double) const {
    // The constructor takes a list of any length, so the count is checked here before painting.
    if (!isVisible || corners.size() != 4) return;
    QPainterPath ellipse;
    ellipse.addEllipse(DrawingGeometry::pointsBounds(corners));
    FamilyStroke::drawClosedShape(painter, ellipse, strokeStyle, color, strokeWidth, opacity);
}

} // namespace vantorel
