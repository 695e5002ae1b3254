/*
 * Draws a measuring line with a highlight along it, then ticks across it at a fixed spacing
 * counted from the start point. The ticks are worked out anew from the two end points at each
 * draw, so moving either end needs no other update.
 */
#include "engines/annotation/kinds/RulerAnnotation.h"

#include "engines/annotation/base/DrawingData.h"
#include "engines/annotation/base/FamilyStroke.h"
#include "engines/annotation/raster/CoverageFill.h"

#include <cmath>
#include <numbers>

#include <QPainter>
#include <QPainterPath>

namespace vantorel {

namespace {

// Tick sizes reach to each side of the line, so a long tick is 16 units from end to end.
constexpr double kLongTick = 8;
constexpr double kShortTick = 4;
constexpr int64_t kLongTickEvery = 5;

} // namespace

RulerAnnotation::RulerAnnotation(AnnotationCommon common, QPointF s, QPointF e)
    : Annotation(std::move(common)), startPoint(s), endPoint(e) {}

std::shared_ptr<RulerAnnotation> RulerAnnotation::fromData(AnnotationCommon common, const nlohmann::json& data) {
    using drawing_data::member, drawing_data::point;
    const auto start = point(member(data, "startPoint")), end = point(member(data, "endPoint"));
    if (!start || !end) return nullptr;
    return std::make_shared<RulerAnnotation>(std::move(common), *start, *end);
}

void RulerAnnotation::draw(QPainter& painter, double) const {
    if (!isVisible) return;
    const QColor main = FamilyStroke::faded(color, opacity);
    QPainterPath line(startPoint);
    line.lineTo(endPoint);
    strokeShape(painter, line, FamilyStroke::forStyle(strokeStyle, main, strokeWidth));
    // The highlight is not given the stroke style, unlike the line below it.
    strokeShape(painter, line, FamilyStroke::pen(FamilyStroke::white(FamilyStroke::kHighlightOpacity * opacity),
                                                 FamilyStroke::kHighlightWidth * strokeWidth, Qt::FlatCap, Qt::MiterJoin));

    const QPointF d = endPoint - startPoint;
    const double length = std::hypot(d.x(), d.y());
    const double count = length / kTickSpacing;
    // A ruler of no length has no ticks (their places would divide 0 by 0).
    if (!(length > 0) || !std::isfinite(count) || count > 1e15) return;
    // A quarter turn from the line's direction: for a horizontal ruler `across` is (0, 1), so its
    // ticks stand upright.
    const double a = std::atan2(d.y(), d.x()) + std::numbers::pi / 2;
    const QPointF across(std::cos(a), std::sin(a));
    const QPen tickPen = FamilyStroke::pen(main, strokeWidth, Qt::FlatCap, Qt::MiterJoin);
    QPainterPath ticks;
    // The cast drops the fraction, so a length of 275 gives 5.5, then 5: ticks at 0, 50 and on to
    // 250, with none at the end point. It is defined only because the check above rules out counts
    // that int64_t cannot hold.
    const auto n = static_cast<int64_t>(count);
    for (int64_t i = 0; i <= n; ++i) {
        const QPointF p = startPoint + d * (static_cast<double>(i) * kTickSpacing / length);
        // Counting from 0 puts a long tick on the start point, and the next at 5 × 50 = 250 units.
        const double h = i % kLongTickEvery == 0 ? kLongTick : kShortTick;
        ticks.moveTo(p + h * across);
        ticks.lineTo(p - h * across);
    }
    strokeShape(painter, ticks, tickPen);
}

} // namespace vantorel
