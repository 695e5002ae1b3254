/*
 * Works out a round lens from its corner points and draws its frame: an outer ring, a fainter
 * inner ring and a crosshair. Centre and radius are derived from the corners on each call, so
 * drawing and the dimming cut-out follow the same circle. An empty corner list means no lens:
 * nothing is drawn or dimmed.
 */
#include "engines/annotation/MagnifierAnnotation.h"

#include "engines/annotation/CoverageFill.h"
#include "engines/annotation/DrawingGeometry.h"
#include "engines/annotation/FamilyStroke.h"

#include <QPainter>

namespace vantorel {

namespace {

constexpr double kDimming = 0.4;
constexpr double kOuterRing = 2.5; // in stroke widths
constexpr double kInnerInset = 2;
constexpr double kInnerRing = 0.5;
constexpr double kCrosshairArm = 0.15; // of the radius

} // namespace

MagnifierAnnotation::MagnifierAnnotation(AnnotationCommon common, std::vector<QPointF> c, double zoom)
    : Annotation(std::move(common)), corners(std::move(c)), zoomFactor(zoom) {}

// Turns a centre and radius into the four corners of the enclosing square, clockwise on screen
// from the top left, so both constructors store the same form.
MagnifierAnnotation::MagnifierAnnotation(AnnotationCommon common, QPointF c, double r, double zoom)
    : MagnifierAnnotation(std::move(common), {{c.x() - r, c.y() - r}, {c.x() + r, c.y() - r}, {c.x() + r, c.y() + r},
                                              {c.x() - r, c.y() + r}}, zoom) {}

QPointF MagnifierAnnotation::lensCenter() const { return DrawingGeometry::pointsBounds(corners).center(); }

// Only the width counts: corners spanning 100 by 60 give a radius of 50, and lensSquare is then
// 100 by 100 about their centre.
double MagnifierAnnotation::lensRadius() const { return DrawingGeometry::pointsBounds(corners).width() / 2; }

QRectF MagnifierAnnotation::lensSquare() const {
    const QPointF c = lensCenter();
    const double r = lensRadius();
    return {c.x() - r, c.y() - r, 2 * r, 2 * r};
}

QPainterPath MagnifierAnnotation::dimmingCutout() const {
    QPainterPath circle;
    // A lens without corners has no centre: its cut-out is empty and the frame is not dimmed.
    if (!corners.empty()) circle.addEllipse(lensSquare());
    return circle;
}

double MagnifierAnnotation::dimmingOpacity() const { return corners.empty() ? 0 : kDimming * opacity; }

void MagnifierAnnotation::draw(QPainter& painter, double) const {
    if (!isVisible || corners.empty()) return;
    const double w = strokeWidth;
    const QRectF square = lensSquare();
    QPainterPath outer;
    outer.addEllipse(square);
    strokeShape(painter, outer, FamilyStroke::pen(FamilyStroke::faded(color, opacity), kOuterRing * w, Qt::FlatCap, Qt::MiterJoin));
    QPainterPath inner;
    // Both rings scale with the stroke: at a width of 4 the outer pen is 10 wide and reaches 5
    // inside the circle, while the inner one, 2 wide and inset by 8, begins 7 inside.
    const double inset = kInnerInset * w;
    inner.addEllipse(square.adjusted(inset, inset, -inset, -inset));
    strokeShape(painter, inner, FamilyStroke::pen(FamilyStroke::faded(color, 0.3 * opacity), kInnerRing * w, Qt::FlatCap, Qt::MiterJoin));
    const QPointF c = lensCenter();
    const double arm = kCrosshairArm * lensRadius();
    QPainterPath cross(QPointF(c.x() - arm, c.y()));
    cross.lineTo(c.x() + arm, c.y());
    // Starts a separate subpath, so no line joins the two arms; a radius of 100 gives each arm 15
    // either side of the centre.
    cross.moveTo(c.x(), c.y() - arm);
    cross.lineTo(c.x(), c.y() + arm);
    strokeShape(painter, cross, FamilyStroke::pen(FamilyStroke::faded(color, 0.5 * opacity), kInnerRing * w, Qt::FlatCap, Qt::MiterJoin));
}

} // namespace vantorel
