/*
 * Supplies the circle that frame dimming leaves clear, and strokes a faint ring on its edge. Both
 * come from dimmingCutout(), so the ring stays on the border of the clear area.
 */
#include "engines/annotation/kinds/SpotlightAnnotation.h"

#include "engines/annotation/base/DrawingData.h"
#include "engines/annotation/base/FamilyStroke.h"
#include "engines/annotation/raster/CoverageFill.h"

#include <QPainter>

namespace vantorel {

namespace {

constexpr double kRingOpacity = 0.3;
constexpr double kRingWidth = 1.5;

} // namespace

SpotlightAnnotation::SpotlightAnnotation(AnnotationCommon common, QPointF c, double r)
    : Annotation(std::move(common)), center(c), radius(r) {}

QPainterPath SpotlightAnnotation::dimmingCutout() const {
    QPainterPath circle;
    // The rectangle is given by its top-left corner and size: centre (50, 40) with radius 10 gives
    // (40, 30) and 20 × 20.
    circle.addEllipse(QRectF(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius));
    return circle;
}

std::shared_ptr<SpotlightAnnotation> SpotlightAnnotation::fromData(AnnotationCommon common, const nlohmann::json& data) {
    using drawing_data::member, drawing_data::point, drawing_data::number;
    const auto center = point(member(data, "center"));
    const auto radius = number(member(data, "radius"));
    if (!center || !radius) return nullptr;
    return std::make_shared<SpotlightAnnotation>(std::move(common), *center, *radius);
}

void SpotlightAnnotation::draw(QPainter& painter, double) const {
    if (!isVisible) return;
    // The ring's strength is fixed, because `opacity` is already used as the strength of the
    // dimming.
    strokeShape(painter, dimmingCutout(), FamilyStroke::pen(FamilyStroke::white(kRingOpacity), kRingWidth, Qt::FlatCap, Qt::MiterJoin));
}

} // namespace vantorel
