/*
 * Finds and paints the grips of a selected drawing, choosing the points by its kind. resizeHandle
 * tests a press against those points in a fixed order, while grips lists them for
 * drawResizeHandles to paint. Both take derived points from the same small helpers, so a painted
 * grip and its grab point stay together. drawSelectionOutline works out its own shape for some
 * kinds and falls back on the drawing's bounds for the others. Nothing is kept between calls, and
 * each cast rests on the kind just switched on, so a new kind needs a case in both resizeHandle
 * and grips.
 */
#include "screens/annotation/toolbars/ResizeHandles.h"

#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "engines/annotation/AnnotationManager.h"
#include "engines/annotation/kinds/ArrowAnnotation.h"
#include "engines/annotation/kinds/CircleAnnotation.h"
#include "engines/annotation/kinds/CurveAnnotation.h"
#include "engines/annotation/kinds/DrawingGeometry.h"
#include "engines/annotation/kinds/FreehandAnnotation.h"
#include "engines/annotation/kinds/GridAnnotation.h"
#include "engines/annotation/kinds/HighlightAnnotation.h"
#include "engines/annotation/kinds/LineOfSightAnnotation.h"
#include "engines/annotation/kinds/MagnifierAnnotation.h"
#include "engines/annotation/kinds/PlayerIconAnnotation.h"
#include "engines/annotation/kinds/PlayerLinkAnnotation.h"
#include "engines/annotation/kinds/PlayerMoveAnnotation.h"
#include "engines/annotation/kinds/PolygonAnnotation.h"
#include "engines/annotation/kinds/RectangleAnnotation.h"
#include "engines/annotation/kinds/RulerAnnotation.h"
#include "engines/annotation/kinds/SpotlightAnnotation.h"
#include "engines/annotation/kinds/TextAnnotation.h"

namespace vantorel::ResizeHandles {

namespace {

using H = ResizeHandle::Kind;

// The limit counts as a hit: an offset of (12, 16) is exactly 20 long and is within a tolerance of
// 20.
bool gripWithin(QPointF a, QPointF b, double tolerance) { return std::hypot(a.x() - b.x(), a.y() - b.y()) <= tolerance; }

// A plain handle carries no node index and no grab offset; those matter only for handles made with
// ResizeHandle::node.
ResizeHandle plainHandle(H kind) { return ResizeHandle{kind, 0, {}}; }

// Corner order of four-point shapes: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
H cornerKind(size_t index) {
    // Callers pass indexes below 4, so the default stands for index 3.
    switch (index) {
    case 0: return H::topLeft;
    case 1: return H::topRight;
    case 2: return H::bottomRight;
    default: return H::bottomLeft;
    }
}

// The first corner in stored order wins, not the nearest, so on a shape smaller than the tolerance
// the lower index is taken. A list of any other length than four has no handles.
ResizeHandle fourCornerHit(QPointF at, const std::vector<QPointF>& corners) {
    if (corners.size() != 4) return {};
    for (size_t i = 0; i < 4; ++i)
        if (gripWithin(corners[i], at, kHitTolerance)) return plainHandle(cornerKind(i));
    return {};
}

// The outer ends of the two edges of the cone: the axis from origin to target, turned by half the
// spread each way and kept at the target's distance. With origin (0, 0), target (100, 0) and a
// spread of pi/2 radians they are about (70.7, -70.7) and (70.7, 70.7). When target and origin
// coincide the length is 0 and both points fall on the origin.
std::pair<QPointF, QPointF> spreadPoints(const LineOfSightAnnotation& x) {
    const QPointF d = x.target - x.origin;
    const double length = std::hypot(d.x(), d.y());
    const double axis = std::atan2(d.y(), d.x());
    const double half = x.spreadAngle / 2;
    return {x.origin + length * QPointF(std::cos(axis - half), std::sin(axis - half)),
            x.origin + length * QPointF(std::cos(axis + half), std::sin(axis + half))};
}

// The square that encloses the circle: centre (50, 50) and radius 20 give 30 to 70 on both axes.
// Its corners lie about 1.41 radii from the centre, so grips placed there sit outside the circle.
QRectF squareAround(QPointF centre, double radius) {
    return {centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius};
}

// The right and bottom of a QRectF are exactly x + width and y + height, without the one-pixel
// difference of QRect, so these are the true corners.
std::vector<QPointF> boxCorners(const QRectF& r) {
    return {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
}

// The grabbed point and the drawn grip of a text are one: the padded box's bottom-right corner.
QPointF textGrip(const TextAnnotation& text) { return AnnotationManager::paddedBounds(text).bottomRight(); }

// The hit test, the grips and the outline all take the box from here, so they agree as long as
// they are given the same animated flag and time.
QRectF linkBox(const PlayerLinkAnnotation& link, bool animated, double atMs) {
    return PlayerLinkAnnotation::nodeMarkerBounds(link.nodePoints(animated, atMs), link.iconSize);
}

} // namespace

ResizeHandle cornerHandle(QPointF at, const QRectF& box, double tolerance) {
    // A box with a negative width or height has its sides swapped. Normalizing turns x 100 with
    // width -40 into 60 to 100, so that each corner's name matches its place.
    const QRectF r = box.normalized();
    const std::pair<QPointF, H> order[] = {{r.topLeft(), H::topLeft},
                                           {r.topRight(), H::topRight},
                                           {r.bottomLeft(), H::bottomLeft},
                                           {r.bottomRight(), H::bottomRight}};
    // When several corners are in reach, as on a tiny box, the earliest in this order is taken
    // even if another is nearer.
    for (const auto& [corner, kind] : order)
        if (gripWithin(corner, at, tolerance)) return plainHandle(kind);
    return {};
}

ResizeHandle resizeHandle(QPointF at, const Annotation& a, bool animated, double atMs) {
    // Candidates are listed by priority: on an arrow shorter than the tolerance a press near both
    // ends takes the start.
    const auto firstOf = [&](std::initializer_list<std::pair<QPointF, H>> candidates) {
        for (const auto& [p, kind] : candidates)
            if (gripWithin(p, at, kHitTolerance)) return plainHandle(kind);
        return ResizeHandle{};
    };
    switch (a.kind()) {
    case AnnotationKind::arrow: {
        const auto& x = static_cast<const ArrowAnnotation&>(a);
        return firstOf({{x.startPoint, H::start}, {x.endPoint, H::end}});
    }
    case AnnotationKind::ruler: {
        const auto& x = static_cast<const RulerAnnotation&>(a);
        return firstOf({{x.startPoint, H::start}, {x.endPoint, H::end}});
    }
    case AnnotationKind::circle: return fourCornerHit(at, static_cast<const CircleAnnotation&>(a).corners);
    case AnnotationKind::rectangle: return fourCornerHit(at, static_cast<const RectangleAnnotation&>(a).corners);
    case AnnotationKind::grid: return fourCornerHit(at, static_cast<const GridAnnotation&>(a).corners);
    case AnnotationKind::magnifier: return fourCornerHit(at, static_cast<const MagnifierAnnotation&>(a).corners);
    case AnnotationKind::playerIcon: return fourCornerHit(at, static_cast<const PlayerIconAnnotation&>(a).corners);
    case AnnotationKind::spotlight: {
        const auto& x = static_cast<const SpotlightAnnotation&>(a);
        // Only a centre and a radius are read here, so the corners tested are those of the
        // enclosing square, the same that grips shows.
        return cornerHandle(at, squareAround(x.center, x.radius), kHitTolerance);
    }
    case AnnotationKind::highlight: {
        const auto& x = static_cast<const HighlightAnnotation&>(a);
        return cornerHandle(at, squareAround(x.center, x.radius), kHitTolerance);
    }
    case AnnotationKind::lineOfSight: {
        const auto& x = static_cast<const LineOfSightAnnotation&>(a);
        const auto [left, right] = spreadPoints(x);
        // The target comes before the spread points, which close in on it as the angle narrows. At
        // length 100 and a spread of 0.2 radians they are about 10 from the target, so a press on
        // either still takes the target.
        return firstOf({{x.origin, H::start}, {x.target, H::end}, {left, H::spreadLeft}, {right, H::spreadRight}});
    }
    case AnnotationKind::text:
        return firstOf({{textGrip(static_cast<const TextAnnotation&>(a)), H::bottomRight}});
    case AnnotationKind::polygon: {
        // Every vertex shows a grip, so every vertex can be grabbed: the first four as corners,
        // the others as nodes that keep the grab offset.
        const auto& v = static_cast<const PolygonAnnotation&>(a).vertices;
        for (size_t i = 0; i < v.size(); ++i) {
            if (!gripWithin(v[i], at, kHitTolerance)) continue;
            if (i < 4) return plainHandle(cornerKind(i));
            // The offset runs from the press to the vertex: vertex (100, 50) pressed at (95, 48)
            // gives (5, 2). Applying it during a drag keeps the vertex from jumping to the
            // pointer.
            return ResizeHandle::node(static_cast<int>(i), v[i] - at);
        }
        return {};
    }
    case AnnotationKind::freehand:
    case AnnotationKind::playerMove: return cornerHandle(at, DrawingGeometry::bounds(a), kHitTolerance);
    case AnnotationKind::curve: {
        const auto& x = static_cast<const CurveAnnotation&>(a);
        // A curve's control points borrow corner kinds: topLeft means the first and topRight the
        // second. Code that acts on the handle has to know the drawing is a curve to read them so.
        if (auto h = firstOf({{x.startPoint, H::start}, {x.endPoint, H::end}, {x.controlPoint1, H::topLeft}});
            h.kind != H::none)
            return h;
        // The second control point is optional, so it is tested apart, after the points that are
        // always there.
        if (x.controlPoint2 && gripWithin(*x.controlPoint2, at, kHitTolerance)) return plainHandle(H::topRight);
        return {};
    }
    case AnnotationKind::playerLink: {
        const auto& link = static_cast<const PlayerLinkAnnotation&>(a);
        const auto nodes = link.nodePoints(animated, atMs);
        // Nodes are tried before the corners of the box around them, so a node near a corner stays
        // within reach. The reach of a node is worked out from the icon size passed here, not from
        // kHitTolerance.
        if (const auto i = PlayerLinkAnnotation::nodeIndex(at, nodes, link.iconSize))
            return ResizeHandle::node(*i, nodes[static_cast<size_t>(*i)] - at);
        return cornerHandle(at, linkBox(link, animated, atMs), kHitTolerance);
    }
    }
    // A kind without a case above has no handle.
    return {};
}

std::vector<Grip> grips(const Annotation& a, bool animated, double atMs) {
    std::vector<Grip> out;
    const auto addAll = [&](const std::vector<QPointF>& points) {
        for (QPointF p : points) out.push_back({p, false});
    };
    switch (a.kind()) {
    case AnnotationKind::arrow: {
        const auto& x = static_cast<const ArrowAnnotation&>(a);
        addAll({x.startPoint, x.endPoint});
        break;
    }
    case AnnotationKind::ruler: {
        const auto& x = static_cast<const RulerAnnotation&>(a);
        addAll({x.startPoint, x.endPoint});
        break;
    }
    case AnnotationKind::circle: addAll(static_cast<const CircleAnnotation&>(a).corners); break;
    case AnnotationKind::rectangle: addAll(static_cast<const RectangleAnnotation&>(a).corners); break;
    case AnnotationKind::grid: addAll(static_cast<const GridAnnotation&>(a).corners); break;
    case AnnotationKind::magnifier: addAll(static_cast<const MagnifierAnnotation&>(a).corners); break;
    case AnnotationKind::playerIcon: addAll(static_cast<const PlayerIconAnnotation&>(a).corners); break;
    case AnnotationKind::spotlight: {
        const auto& x = static_cast<const SpotlightAnnotation&>(a);
        addAll(boxCorners(squareAround(x.center, x.radius)));
        break;
    }
    case AnnotationKind::highlight: {
        const auto& x = static_cast<const HighlightAnnotation&>(a);
        addAll(boxCorners(squareAround(x.center, x.radius)));
        break;
    }
    case AnnotationKind::lineOfSight: {
        const auto& x = static_cast<const LineOfSightAnnotation&>(a);
        const auto [left, right] = spreadPoints(x);
        addAll({x.origin, x.target, left, right});
        break;
    }
    case AnnotationKind::text: addAll({textGrip(static_cast<const TextAnnotation&>(a))}); break;
    case AnnotationKind::polygon: addAll(static_cast<const PolygonAnnotation&>(a).vertices); break;
    case AnnotationKind::freehand:
    case AnnotationKind::playerMove: {
        const QRectF b = DrawingGeometry::bounds(a);
        // A single point has bounds without extent and shows no grips. A level straight line still
        // has a width, so it does, with its top and bottom corners lying on each other.
        if (b.width() > 0 || b.height() > 0) addAll(boxCorners(b));
        break;
    }
    case AnnotationKind::curve: {
        const auto& x = static_cast<const CurveAnnotation&>(a);
        addAll({x.startPoint, x.endPoint});
        // Control points are marked faint to tell them from the ends of the curve, which lie on
        // the line itself.
        out.push_back({x.controlPoint1, true});
        if (x.controlPoint2) out.push_back({*x.controlPoint2, true});
        break;
    }
    case AnnotationKind::playerLink: {
        const auto& link = static_cast<const PlayerLinkAnnotation&>(a);
        const QRectF box = linkBox(link, animated, atMs);
        if (box.width() > 0 || box.height() > 0) addAll(boxCorners(box));
        // Added after the box corners and so painted over them, which matches resizeHandle, where
        // a node wins over a corner.
        addAll(link.nodePoints(animated, atMs));
        break;
    }
    }
    return out;
}

void drawSelectionOutline(QPainter& painter, const Annotation& a, const QColor& color, bool animated, double atMs) {
    const double m = kOutlineMargin;
    // Flat caps keep the dashes at their stated length; square or round ones would add 1 at each
    // end and narrow the gaps.
    QPen pen(color, 2, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setDashPattern({2.5, 2.5}); // 5 on 5 off at width 2
    pen.setMiterLimit(10);
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const auto rounded = [&](const QRectF& r) { painter.drawRoundedRect(r, 4, 4); };
    switch (a.kind()) {
    case AnnotationKind::arrow:
    case AnnotationKind::ruler: {
        // The end may lie left of or above the start, so the box is built from minimums and
        // absolute differences. Start (100, 80) and end (40, 20) with a margin of 10 give x 30, y
        // 10, 80 wide and 80 high.
        QPointF s, e;
        if (a.kind() == AnnotationKind::arrow) {
            s = static_cast<const ArrowAnnotation&>(a).startPoint;
            e = static_cast<const ArrowAnnotation&>(a).endPoint;
        } else {
            s = static_cast<const RulerAnnotation&>(a).startPoint;
            e = static_cast<const RulerAnnotation&>(a).endPoint;
        }
        rounded(QRectF(std::min(s.x(), e.x()) - m, std::min(s.y(), e.y()) - m, std::abs(e.x() - s.x()) + 2 * m,
                       std::abs(e.y() - s.y()) + 2 * m));
        break;
    }
    case AnnotationKind::circle: {
        const auto& x = static_cast<const CircleAnnotation&>(a);
        rounded(squareAround(x.circleCenter(), x.circleRadius()).adjusted(-m, -m, m, m));
        break;
    }
    case AnnotationKind::rectangle: {
        const auto& c = static_cast<const RectangleAnnotation&>(a).corners;
        // Each corner moves out along its own diagonal, so a shape that is no longer an upright
        // box keeps its slant: corner 0 at (20, 30) goes to (10, 20). The signs rely on the corner
        // order given at cornerKind.
        if (c.size() == 4)
            painter.drawPolygon(QPolygonF({c[0] + QPointF(-m, -m), c[1] + QPointF(m, -m), c[2] + QPointF(m, m),
                                           c[3] + QPointF(-m, m)}));
        break;
    }
    case AnnotationKind::playerLink: {
        const auto& link = static_cast<const PlayerLinkAnnotation&>(a);
        rounded(linkBox(link, animated, atMs).adjusted(-m, -m, m, m));
        break;
    }
    default: {
        const QRectF b = DrawingGeometry::bounds(a);
        // Empty bounds are skipped; growing them by the margin would draw a 20 by 20 box around
        // the coordinate origin.
        if (b != QRectF()) rounded(b.adjusted(-m, -m, m, m));
        break;
    }
    }
    painter.restore();
}

void drawResizeHandles(QPainter& painter, const Annotation& a, const QColor& stroke, const QColor& fill,
                       bool animated, double atMs) {
    painter.save();
    for (const Grip& g : grips(a, animated, atMs)) {
        QColor line = stroke;
        // Only the line fades, relative to the alpha it already has: 0.5 becomes 0.3. The fill
        // stays as given.
        if (g.faint) line.setAlphaF(line.alphaF() * 0.6);
        painter.setPen(QPen(line, 2));
        painter.setBrush(fill);
        const double r = kHandleDiameter / 2;
        // The pen is centred on the circle's edge, so a grip of diameter 8 with a line of 2 covers
        // 10 across.
        painter.drawEllipse(QRectF(g.at.x() - r, g.at.y() - r, 2 * r, 2 * r));
    }
    painter.restore();
}

} // namespace vantorel::ResizeHandles
