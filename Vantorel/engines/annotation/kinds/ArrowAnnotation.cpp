/*
 * Draws a straight arrow and rebuilds one from stored data. The shaft and then the head are each
 * stroked twice, in the main colour and with a narrower white highlight on top, so the head covers
 * the shaft's end. All widths and the head's size follow the stroke width.
 */
#include "engines/annotation/kinds/ArrowAnnotation.h"

#include "engines/annotation/base/DrawingData.h"
#include "engines/annotation/base/FamilyStroke.h"
#include "engines/annotation/raster/CoverageFill.h"

#include <cmath>
#include <numbers>

#include <QPainter>
#include <QPainterPath>

namespace vantorel {

namespace {

constexpr double kHeadArmPerWidth = 3;
constexpr double kHeadAngle = std::numbers::pi / 6;

} // namespace

std::string_view toString(EndCapStyle style) { return style == EndCapStyle::square ? "Square" : "Rounded"; }

// Any text other than exactly "Square" becomes rounded, so an unknown style does not stop loading.
EndCapStyle endCapStyleFromStored(std::string_view raw) {
    return raw == "Square" ? EndCapStyle::square : EndCapStyle::rounded;
}

ArrowAnnotation::ArrowAnnotation(AnnotationCommon common, QPointF start, QPointF end, EndCapStyle cap)
    : Annotation(std::move(common)), startPoint(start), endPoint(end), endCapStyle(cap) {}

std::shared_ptr<ArrowAnnotation> ArrowAnnotation::fromData(AnnotationCommon common, const nlohmann::json& data) {
    using drawing_data::member, drawing_data::point, drawing_data::text;
    const auto start = point(member(data, "startPoint")), end = point(member(data, "endPoint"));
    const auto cap = text(member(data, "endCapStyle"));
    // Both points and the cap text are required; if one cannot be read there is no arrow.
    if (!start || !end || !cap) return nullptr;
    return std::make_shared<ArrowAnnotation>(std::move(common), *start, *end, endCapStyleFromStored(*cap));
}

void ArrowAnnotation::draw(QPainter& painter, double) const {
    if (!isVisible) return;
    const double w = strokeWidth;
    const Qt::PenCapStyle cap = endCapStyle == EndCapStyle::square ? Qt::SquareCap : Qt::RoundCap;
    const QColor main = FamilyStroke::faded(color, opacity);
    const QColor shine = FamilyStroke::white(FamilyStroke::kHighlightOpacity * opacity);
    const double shineWidth = FamilyStroke::kHighlightWidth * w;

    painter.setBrush(Qt::NoBrush);
    QPainterPath shaft(startPoint);
    shaft.lineTo(endPoint);
    strokeShape(painter, shaft, FamilyStroke::forStyle(strokeStyle, main, w, cap));
    // The flat cap ends the highlight at the end points, while the main stroke's cap reaches
    // beyond them.
    strokeShape(painter, shaft, FamilyStroke::pen(shine, shineWidth, Qt::FlatCap, Qt::MiterJoin));

    const double arm = kHeadArmPerWidth * w;
    // With both points equal the angle is 0, so the head points right.
    const double theta = std::atan2(endPoint.y() - startPoint.y(), endPoint.x() - startPoint.x());
    // From (0, 0) to (100, 0) at width 4 the arm is 12 long, and the two ends lie near (89.6, 6)
    // and (89.6, -6).
    const QPointF p1 = endPoint - arm * QPointF(std::cos(theta - kHeadAngle), std::sin(theta - kHeadAngle));
    const QPointF p2 = endPoint - arm * QPointF(std::cos(theta + kHeadAngle), std::sin(theta + kHeadAngle));
    QPainterPath head(endPoint);
    head.lineTo(p1);
    // Starts the second arm at the tip again, so the arms meet with caps instead of a join.
    head.moveTo(endPoint);
    head.lineTo(p2);
    strokeShape(painter, head, FamilyStroke::pen(main, w, cap, Qt::MiterJoin));
    strokeShape(painter, head, FamilyStroke::pen(shine, shineWidth, cap, Qt::MiterJoin));
}

} // namespace vantorel
