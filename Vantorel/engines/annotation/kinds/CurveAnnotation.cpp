/*
 * Shapes and paints a Bézier curve that appears gradually over its time span. Drawing turns the
 * time into a fraction, asks for the path cut to that fraction, and strokes it twice, first in
 * colour and then with a thinner-or-wider white highlight set by the shared stroke constants.
 * Arrowheads take their direction from the control points and wait for the full line. One optional
 * second control point decides between quadratic and cubic in the path, the cut and the end
 * tangent alike, so these must change together.
 */
#include "engines/annotation/kinds/CurveAnnotation.h"

#include "engines/annotation/base/DrawingData.h"
#include "engines/annotation/base/FamilyStroke.h"
#include "engines/annotation/raster/CoverageFill.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include <QPainter>
#include <QPainterPath>

namespace vantorel {

namespace {

// Arm length in stroke widths: a stroke of 4 gets arms of 12.
constexpr double kArmPerWidth = 3;
// Each arm lies 30 degrees off the line, so the head opens to 60.
constexpr double kArmAngle = std::numbers::pi / 6;
constexpr double kBend = 0.3;
// A partly drawn curve is cut from this many straight pieces.
constexpr int kFlattenPieces = 96;

} // namespace

CurveAnnotation::CurveAnnotation(AnnotationCommon common, QPointF s, QPointF e, QPointF c1, std::optional<QPointF> c2,
                                 bool startArrow, bool endArrow)
    : Annotation(std::move(common)), startPoint(s), endPoint(e), controlPoint1(c1), controlPoint2(c2),
      hasStartArrow(startArrow), hasEndArrow(endArrow) {}

// The chord turned a quarter, (-dy, dx), gives the sideways direction. From (0, 0) to (10, 0) the
// control point is (5, 3); swapping the ends bends the curve to the other side.
QPointF CurveAnnotation::defaultControlPoint(QPointF s, QPointF e) {
    return {(s.x() + e.x()) / 2 - kBend * (e.y() - s.y()), (s.y() + e.y()) / 2 + kBend * (e.x() - s.x())};
}

// A Bézier arrives along the line from its last control point, which is the first one when there
// is no second. If that point lies on the end, atan2 gives 0 and the head points right.
double CurveAnnotation::endTangentAngle() const {
    const QPointF c = controlPoint2.value_or(controlPoint1);
    return std::atan2(endPoint.y() - c.y(), endPoint.x() - c.x());
}

double CurveAnnotation::startTangentAngle() const {
    return std::atan2(controlPoint1.y() - startPoint.y(), controlPoint1.x() - startPoint.x());
}

double CurveAnnotation::drawOnProgress(double atMs) const {
    if (startTimeMs >= endTimeMs) return 1;
    const double p = (atMs - static_cast<double>(startTimeMs)) / static_cast<double>(endTimeMs - startTimeMs);
    // Written as a negated test so that a NaN counts as not started too. With a span of 1000 to
    // 3000, time 1500 gives 0.25.
    if (!(p > 0)) return 0;
    return std::min(p, 1.0);
}

QPainterPath CurveAnnotation::path(double fraction) const {
    QPainterPath full(startPoint);
    if (controlPoint2) full.cubicTo(controlPoint1, *controlPoint2, endPoint);
    else full.quadTo(controlPoint1, endPoint);
    // The complete curve stays a true Bézier; only a partial one is flattened into straight
    // pieces.
    if (fraction >= 1) return full;

    // The point at Bézier parameter t. Equal steps of t do not cover equal distances, so the
    // lengths have to be measured below.
    const auto at = [&](double t) {
        const double u = 1 - t;
        if (controlPoint2)
            return u * u * u * startPoint + 3 * u * u * t * controlPoint1 + 3 * u * t * t * *controlPoint2 +
                   t * t * t * endPoint;
        return u * u * startPoint + 2 * u * t * controlPoint1 + t * t * endPoint;
    };
    std::array<QPointF, kFlattenPieces + 1> points;
    // Running length up to each sample; the first stays 0.
    std::array<double, kFlattenPieces + 1> lengths{};
    points[0] = startPoint;
    for (int i = 1; i <= kFlattenPieces; ++i) {
        points[i] = at(static_cast<double>(i) / kFlattenPieces);
        lengths[i] = lengths[i - 1] + std::hypot(points[i].x() - points[i - 1].x(), points[i].y() - points[i - 1].y());
    }
    const double target = std::max(fraction, 0.0) * lengths[kFlattenPieces];
    QPainterPath cut(startPoint);
    for (int i = 1; i <= kFlattenPieces; ++i) {
        // Ends inside the first piece that reaches the target. With running lengths 0, 2 and 5 and
        // a target of 3.5, f is 0.5 and the cut ends halfway along the second piece.
        if (lengths[i] >= target) {
            const double piece = lengths[i] - lengths[i - 1];
            // A piece of no length, from coinciding samples, would otherwise divide by zero.
            const double f = piece > 0 ? (target - lengths[i - 1]) / piece : 0;
            cut.lineTo(points[i - 1] + f * (points[i] - points[i - 1]));
            return cut;
        }
        cut.lineTo(points[i]);
    }
    // Reached only when a NaN makes every comparison above fail.
    return cut;
}

std::shared_ptr<CurveAnnotation> CurveAnnotation::fromData(AnnotationCommon common, const nlohmann::json& data) {
    using drawing_data::member, drawing_data::point, drawing_data::flag;
    const auto start = point(member(data, "startPoint")), end = point(member(data, "endPoint"));
    const auto control1 = point(member(data, "controlPoint1"));
    // The second control point and the arrow flags may be missing: the curve is then quadratic,
    // with a head at its end only.
    if (!start || !end || !control1) return nullptr;
    return std::make_shared<CurveAnnotation>(std::move(common), *start, *end, *control1,
                                             point(member(data, "controlPoint2")),
                                             flag(member(data, "hasStartArrow")).value_or(false),
                                             flag(member(data, "hasEndArrow")).value_or(true));
}

void CurveAnnotation::draw(QPainter& painter, double atMs) const {
    if (!isVisible) return;
    const double p = drawOnProgress(atMs);
    const QPainterPath line = path(p);
    const double w = strokeWidth;
    strokeShape(painter, line, FamilyStroke::roundForStyle(strokeStyle, FamilyStroke::faded(color, opacity), w));
    strokeShape(painter, line, FamilyStroke::pen(FamilyStroke::white(FamilyStroke::kHighlightOpacity * opacity),
                                                 FamilyStroke::kHighlightWidth * w, Qt::RoundCap, Qt::RoundJoin));
    if (p < 1) return;
    if (hasEndArrow) drawArrowhead(painter, endPoint, endTangentAngle(), kArmPerWidth * w);
    // The start tangent points into the curve, so half a turn makes this head point outwards.
    if (hasStartArrow) drawArrowhead(painter, startPoint, startTangentAngle() + std::numbers::pi, kArmPerWidth * w);
}

void CurveAnnotation::drawArrowhead(QPainter& painter, QPointF tip, double a, double s) const {
    // The arms run back from the tip. For a tip at (0, 0), angle 0 and size 12 they end near
    // (-10.4, 6) and (-10.4, -6).
    const QPointF left = tip - s * QPointF(std::cos(a - kArmAngle), std::sin(a - kArmAngle));
    const QPointF right = tip - s * QPointF(std::cos(a + kArmAngle), std::sin(a + kArmAngle));
    QPainterPath head(tip);
    head.lineTo(left);
    // Starting again at the tip makes each arm its own line, so round caps meet there and not a
    // mitred join.
    head.moveTo(tip);
    head.lineTo(right);
    strokeShape(painter, head, FamilyStroke::pen(FamilyStroke::faded(color, opacity), strokeWidth, Qt::RoundCap, Qt::MiterJoin));
    strokeShape(painter, head, FamilyStroke::pen(FamilyStroke::white(FamilyStroke::kHighlightOpacity * opacity),
                                                 FamilyStroke::kHighlightWidth * strokeWidth, Qt::RoundCap, Qt::MiterJoin));
}

} // namespace vantorel
