/*
 * Paints a circular sector with its tip at the origin, reaching as far as the target and opening
 * equally to both sides of the line between them. fromData needs both points but can do without an
 * angle. draw turns the two points into a length and a direction, then layers the sector, its axis
 * and a dot at the tip.
 */
#include "engines/annotation/kinds/LineOfSightAnnotation.h"

#include "engines/annotation/base/DrawingData.h"
#include "engines/annotation/base/FamilyStroke.h"
#include "engines/annotation/raster/CoverageFill.h"

#include <cmath>
#include <numbers>

#include <QPainter>
#include <QPainterPath>

namespace vantorel {

namespace {

constexpr double kConeFill = 0.3;
// Fixed in the painter's units: unlike the lines, the dot does not grow with the stroke width.
constexpr double kDotDiameter = 10;

double degrees(double radians) { return radians * 180 / std::numbers::pi; }

} // namespace

LineOfSightAnnotation::LineOfSightAnnotation(AnnotationCommon common, QPointF o, QPointF t, double spread)
    : Annotation(std::move(common)), origin(o), target(t), spreadAngle(spread) {}

std::shared_ptr<LineOfSightAnnotation> LineOfSightAnnotation::fromData(AnnotationCommon common, const nlohmann::json& data) {
    using drawing_data::member, drawing_data::point, drawing_data::number;
    const auto origin = point(member(data, "origin")), target = point(member(data, "target"));
    if (!origin || !target) return nullptr;
    // A missing angle gives 0.4 here, not the 1.2 that the member starts with.
    return std::make_shared<LineOfSightAnnotation>(std::move(common), *origin, *target,
                                                   number(member(data, "spreadAngle")).value_or(kStoredSpread));
}

void LineOfSightAnnotation::draw(QPainter& painter, double) const {
    if (!isVisible) return;
    const QPointF d = target - origin;
    // Coincident points give no direction to aim the cone. Written as a negation, the test also
    // turns away NaN coordinates, which a plain comparison with zero would let through.
    if (!(d.x() * d.x() + d.y() * d.y() > 0)) return;
    const double r = std::hypot(d.x(), d.y());
    const double theta = std::atan2(d.y(), d.x());
    // The first edge lies half the opening before the axis: for a target 100 to the right and a
    // spread of 1.2, a0 is -0.6 and the edge ends near (82.5, -56.5) from the origin, above the
    // axis. The arc then sweeps to +0.6.
    const double a0 = theta - spreadAngle / 2;

    QPainterPath cone(origin);
    cone.lineTo(origin + r * QPointF(std::cos(a0), std::sin(a0)));
    // Qt's angles run counter-clockwise with y up; in our y-down space an increasing angle is
    // a clockwise turn, hence the negated degrees.
    cone.arcTo(QRectF(origin.x() - r, origin.y() - r, 2 * r, 2 * r), -degrees(a0), -degrees(spreadAngle));
    // Closing adds the second straight edge, from the arc's end back to the origin.
    cone.closeSubpath();
    cone.setFillRule(Qt::WindingFill);
    fillShape(painter, cone, FamilyStroke::faded(color, kConeFill * opacity));
    strokeShape(painter, cone, FamilyStroke::forStyle(strokeStyle, FamilyStroke::faded(color, opacity), strokeWidth));
    strokeShape(painter, cone, FamilyStroke::pen(FamilyStroke::white(FamilyStroke::kHighlightOpacity * opacity),
                                                 FamilyStroke::kHighlightWidth * strokeWidth, Qt::FlatCap, Qt::MiterJoin));

    QPainterPath centre(origin);
    centre.lineTo(target);
    strokeShape(painter, centre, FamilyStroke::pen(FamilyStroke::faded(color, 0.5 * opacity), 0.5 * strokeWidth,
                                                   Qt::FlatCap, Qt::MiterJoin, {6, 4}));
    // Painted last, so it covers the cone's tip and the start of the centre line.
    QPainterPath dot;
    dot.addEllipse(origin, kDotDiameter / 2, kDotDiameter / 2);
    fillShape(painter, dot, FamilyStroke::faded(color, opacity));
}

} // namespace vantorel
