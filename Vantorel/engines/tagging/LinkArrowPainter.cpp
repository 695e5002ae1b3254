/*
 * Draws links between button centres as stroked lines with filled triangular heads. Both drawing
 * methods first ask for the trimmed and shifted end points, and return before touching the painter
 * when the centres are too close. They then stroke the line at reduced opacity and fill the heads
 * in the full colour on top. The painter's state is saved and restored around this, so the
 * antialiasing hint does not leak to the caller.
 */
#include "engines/tagging/LinkArrowPainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

namespace vantorel {

namespace {

// Each end gives up at most this share of the distance, so at least a fifth of it remains as line
// even between large or overlapping buttons.
constexpr double kMaxTrimShare = 0.4;
constexpr double kArrowHeadLength = 14;
constexpr double kExclusionHeadLength = 12;
constexpr double kHeadHalfAngle = 36 * std::numbers::pi / 180;

// Distance from a button's centre to where a line at angle theta leaves its rectangle.
double edgeDistance(QSizeF half, double theta) {
    // Theta runs from 0 to 90 degrees. Switching at 45 keeps the divisor at about 0.71 or more, so
    // neither a level nor an upright line divides by zero.
    return theta < std::numbers::pi / 4 ? half.width() / std::cos(theta) : half.height() / std::sin(theta);
}

QSizeF orDefault(std::optional<QSizeF> half) {
    return half.value_or(QSizeF(LinkArrowPainter::kDefaultHalfWidth, LinkArrowPainter::kDefaultHalfHeight));
}

// Phi is the direction the head points in, in radians. Length is the slanted side, not the depth:
// with 14 the head reaches about 11.3 back from the tip and is about 16.5 wide.
void fillHead(QPainter& painter, const QColor& color, QPointF tip, double phi, double length) {
    const QPolygonF head({tip,
                          tip - length * QPointF(std::cos(phi - kHeadHalfAngle), std::sin(phi - kHeadHalfAngle)),
                          tip - length * QPointF(std::cos(phi + kHeadHalfAngle), std::sin(phi + kHeadHalfAngle))});
    QPainterPath path;
    path.addPolygon(head);
    path.closeSubpath();
    painter.fillPath(path, color);
}

QPen strokePen(QColor color, double opacity, double width, const QList<qreal>& dashes) {
    // Scales the colour's own alpha: 0.5 at opacity 0.9 gives 0.45. The colour is a copy, so the
    // heads keep the unscaled one.
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    QPen pen(color, width);
    if (!dashes.isEmpty()) {
        // Qt measures dashes in line widths; the pattern is in points.
        QList<qreal> scaled;
        // At width 2 the pattern 10, 5 becomes 5, 2.5. The width must not be zero here.
        for (const qreal d : dashes) scaled.push_back(d / width);
        pen.setDashPattern(scaled);
        pen.setDashOffset(0);
        // Qt's default square cap would lengthen every dash by half a line width at both ends and
        // narrow the gaps.
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        pen.setMiterLimit(10);
    }
    return pen;
}

} // namespace

std::optional<LinkArrowPainter::Ends> LinkArrowPainter::ends(QPointF from, std::optional<QSizeF> fromHalfSize,
                                                             QPointF to, std::optional<QSizeF> toHalfSize,
                                                             double offset) {
    const QPointF delta = to - from;
    const double d = std::hypot(delta.x(), delta.y());
    // Written as a negation so that a NaN distance is refused too; past this point the division by
    // d is sound.
    if (!(d > kMinimumDistance)) return std::nullopt;
    const QPointF u = delta / d;
    // The direction turned a quarter, so the offset's side depends on the link's direction: two
    // opposite links with the same positive offset run on opposite sides of the centre line.
    const QPointF n(-u.y(), u.x());
    const double theta = std::atan2(std::abs(delta.y()), std::abs(delta.x()));
    const double fromTrim = std::min(kMaxTrimShare * d, edgeDistance(orDefault(fromHalfSize), theta));
    const double toTrim = std::min(kMaxTrimShare * d, edgeDistance(orDefault(toHalfSize), theta));
    // With default sizes, centres (0,0) and (200,0) and offset 5, each trim is min(80, 65) = 65,
    // giving (65,5) to (135,5). At distance 100 the cap of 40 applies instead.
    return Ends{from + fromTrim * u + offset * n, to - toTrim * u + offset * n};
}

void LinkArrowPainter::drawLinkArrow(QPainter& painter, const QColor& color, bool dashed, QPointF from,
                                     std::optional<QSizeF> fromHalfSize, QPointF to, std::optional<QSizeF> toHalfSize,
                                     double lineWidth, double curve, double offset) {
    const auto e = ends(from, fromHalfSize, to, toHalfSize, offset);
    if (!e) return;
    QPainterPath path(e->start);
    QPointF headFrom = e->start;
    if (curve == 0) {
        path.lineTo(e->end);
    } else {
        const QPointF delta = to - from;
        const double d = std::hypot(delta.x(), delta.y());
        const QPointF n(-delta.y() / d, delta.x() / d);
        // The ends already include the offset, so the curve bends from the shifted line. A
        // quadratic passes halfway to its control point: a curve of 40 bows the line by 20.
        const QPointF control = (e->start + e->end) / 2 + curve * n;
        path.quadTo(control, e->end);
        // A quadratic arrives at its end along the line from the control point, so the head must
        // be aimed from there to follow the bend.
        headFrom = control;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(path, strokePen(color, 0.9, lineWidth, dashed ? QList<qreal>{10, 5} : QList<qreal>{}));
    const QPointF dir = e->end - headFrom;
    fillHead(painter, color, e->end, std::atan2(dir.y(), dir.x()), kArrowHeadLength);
    painter.restore();
}

void LinkArrowPainter::drawExclusionLink(QPainter& painter, const QColor& color, QPointF from,
                                         std::optional<QSizeF> fromHalfSize, QPointF to,
                                         std::optional<QSizeF> toHalfSize, double lineWidth, double offset) {
    const auto e = ends(from, fromHalfSize, to, toHalfSize, offset);
    if (!e) return;
    QPainterPath path(e->start);
    path.lineTo(e->end);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(path, strokePen(color, 0.8, lineWidth, {6, 4}));
    const QPointF dir = e->end - e->start;
    const double phi = std::atan2(dir.y(), dir.x());
    fillHead(painter, color, e->end, phi, kExclusionHeadLength);
    // Half a turn makes the second head point outwards at the start.
    fillHead(painter, color, e->start, phi + std::numbers::pi, kExclusionHeadLength);
    painter.restore();
}

} // namespace vantorel
