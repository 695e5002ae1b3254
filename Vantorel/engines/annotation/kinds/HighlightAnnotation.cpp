/*
 * Paints a beam of light as a trapezoid hanging from y = 0 down to the height of a stored centre,
 * then a flattened ellipse around that centre. fromData builds the object only when both the
 * centre and the radius can be read. draw derives all its geometry from those two, so moving the
 * centre down lengthens the beam while its width depends on the radius alone.
 */
#include "engines/annotation/kinds/HighlightAnnotation.h"

#include "engines/annotation/base/DrawingData.h"
#include "engines/annotation/base/FamilyStroke.h"
#include "engines/annotation/raster/CoverageFill.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace vantorel {

namespace {

constexpr double kBeamTop = 0.4;      // half-width at the top, in radii
// Half-height of the ellipse in radii: a radius of 100 gives one 200 wide and 70 high.
constexpr double kFloorFlatten = 0.35;
constexpr double kFloorFill = 0.45;
constexpr double kFloorRim = 0.6;

} // namespace

HighlightAnnotation::HighlightAnnotation(AnnotationCommon common, QPointF c, double r)
    : Annotation(std::move(common)), center(c), radius(r) {}

std::shared_ptr<HighlightAnnotation> HighlightAnnotation::fromData(AnnotationCommon common, const nlohmann::json& data) {
    using drawing_data::member, drawing_data::point, drawing_data::number;
    const auto center = point(member(data, "center"));
    const auto radius = number(member(data, "radius"));
    if (!center || !radius) return nullptr;
    return std::make_shared<HighlightAnnotation>(std::move(common), *center, *radius);
}

void HighlightAnnotation::draw(QPainter& painter, double) const {
    if (!isVisible) return;
    const double x = center.x(), y = center.y(), r = radius, o = opacity;
    // With x = 500 and r = 100 the beam spans 460 to 540 at the top and 400 to 600 at the centre's
    // height.
    QPainterPath beam(QPointF(x - kBeamTop * r, 0));
    beam.lineTo(x + kBeamTop * r, 0);
    beam.lineTo(x + r, y);
    beam.lineTo(x - r, y);
    beam.closeSubpath();
    beam.setFillRule(Qt::WindingFill);
    // The gradient follows the beam's height, so the colour is fully clear at the top edge and
    // strongest where it meets the floor.
    QLinearGradient shade(QPointF(x, 0), QPointF(x, y));
    shade.setColorAt(0, FamilyStroke::faded(color, 0));
    shade.setColorAt(0.5, FamilyStroke::faded(color, 0.3 * o));
    shade.setColorAt(1, FamilyStroke::faded(color, 0.5 * o));
    fillShape(painter, beam, shade);

    // Painted after the beam, whose lower edge cuts through the ellipse's middle.
    QPainterPath floor;
    floor.addEllipse(QRectF(x - r, y - kFloorFlatten * r, 2 * r, 2 * kFloorFlatten * r));
    fillShape(painter, floor, FamilyStroke::faded(color, kFloorFill * o));
    strokeShape(painter, floor, FamilyStroke::pen(FamilyStroke::faded(color, kFloorRim * o), strokeWidth, Qt::FlatCap, Qt::MiterJoin));
}

} // namespace vantorel
