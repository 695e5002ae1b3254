/*
 * Answers which annotations belong to an angle, game and time, and which of them lies under a
 * point. A point lookup takes the annotations visible at the current time, goes through them from
 * last to first, converts the point for each one and asks contains. That function chooses a test
 * by kind, and the line, outline and curve tests all build on segmentDistance. Nothing here
 * changes the manager's state.
 */
#include "engines/annotation/AnnotationManager.h"
#include "engines/annotation/kinds/DrawingGeometry.h"

#include "engines/annotation/kinds/CircleAnnotation.h"
#include "engines/annotation/kinds/CurveAnnotation.h"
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

#include <cmath>
#include <limits>

namespace vantorel {

namespace {

// A missing game on either side matches: an annotation without one belongs to every game, and a
// query without one accepts them all.
bool gameMatches(const Annotation& a, const std::optional<std::string>& gameId) {
    return !a.gameId || !gameId || *a.gameId == *gameId;
}

// Quadratic without a second control point, cubic with one. At t = 0.5 the weights are 0.25, 0.5,
// 0.25 or 0.125, 0.375, 0.375, 0.125.
QPointF bezier(QPointF p0, QPointF c1, std::optional<QPointF> c2, QPointF p1, double t) {
    const double u = 1 - t;
    if (!c2) return u * u * p0 + 2 * u * t * c1 + t * t * p1;
    return u * u * u * p0 + 3 * u * u * t * c1 + 3 * u * t * t * *c2 + t * t * t * p1;
}

} // namespace

// Projects the point onto the line and clamps to the ends. From (0, 0) to (10, 0), the point (13,
// 4) gives t = 1.3, clamped to 1, so the distance is 5, measured from (10, 0). A segment of zero
// length gives infinity and so can never be hit; the check also avoids dividing by zero.
double AnnotationManager::segmentDistance(QPointF point, QPointF a, QPointF b) {
    const QPointF ab = b - a;
    const double lengthSquared = QPointF::dotProduct(ab, ab);
    if (lengthSquared == 0) return std::numeric_limits<double>::infinity();
    const double t = std::clamp(QPointF::dotProduct(point - a, ab) / lengthSquared, 0.0, 1.0);
    return distance(point, a + t * ab);
}

std::vector<AnnotationPtr> AnnotationManager::annotations(const std::string& angleId,
                                                          const std::optional<std::string>& gameId) const {
    std::vector<AnnotationPtr> result;
    for (const auto& a : annotations_)
        if (a->angleId == angleId && gameMatches(*a, gameId)) result.push_back(a);
    return result;
}

// Keeps the stored order, which the point lookup relies on when it walks backwards.
std::vector<AnnotationPtr> AnnotationManager::visibleAnnotations(const std::string& angleId,
                                                                 const std::optional<std::string>& gameId,
                                                                 int64_t atMs) const {
    std::vector<AnnotationPtr> result;
    for (const auto& a : annotations_)
        if (a->angleId == angleId && gameMatches(*a, gameId) && a->isShown(atMs)) result.push_back(a);
    return result;
}

AnnotationPtr AnnotationManager::annotation(QPointF at, const std::string& angleId,
                                            const std::optional<std::string>& gameId) const {
    const auto shown = visibleAnnotations(angleId, gameId, currentTimeMs_);
    // Going backwards lets the later annotation win where two overlap. The point is converted
    // inside the loop because the mapping takes the annotation into account.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        if (contains(**it, drawingPoint(at, **it))) return *it;
    return nullptr;
}

// Treats the points as a filled outline: anywhere inside is a hit at distance 0, and outside it a
// point must be within the tolerance of an edge. Two points act as a plain segment, and fewer
// can't be hit.
std::pair<bool, double> AnnotationManager::ringHit(const std::vector<QPointF>& ring, QPointF at, double tolerance) {
    if (ring.size() == 2) {
        const double d = segmentDistance(at, ring[0], ring[1]);
        return {d < tolerance, d};
    }
    if (ring.size() < 3) return {false, std::numeric_limits<double>::infinity()};
    if (DrawingGeometry::polygonContains(ring, at)) return {true, 0};
    double last = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < ring.size(); ++i) {
        // The modulo joins the last point back to the first, so the closing edge is tested as
        // well.
        const QPointF a = ring[i], b = ring[(i + 1) % ring.size()];
        if (a == b) continue;
        last = segmentDistance(at, a, b);
        if (last < tolerance) return {true, last};
    }
    return {false, last};
}

// Tests 20 straight chords, one for each step of 0.05 in t, instead of solving for the nearest
// point on the curve.
bool AnnotationManager::curveHit(QPointF start, QPointF end, QPointF control1, std::optional<QPointF> control2,
                                 QPointF at, double tolerance) {
    QPointF previous = start;
    for (int i = 1; i <= 20; ++i) {
        const QPointF next = bezier(start, control1, control2, end, i / 20.0);
        if (segmentDistance(at, previous, next) < tolerance) return true;
        previous = next;
    }
    return false;
}

// Adds 8 on each side: a 100 by 20 block at (50, 50) becomes 116 by 36 at (42, 42). The hit test
// widens this further by its tolerance.
QRectF AnnotationManager::paddedBounds(const TextAnnotation& text) {
    const QSizeF size = DrawingGeometry::textBlockSize(text.text, text.fontSize);
    return {text.position.x() - 8, text.position.y() - 8, size.width() + 16, size.height() + 16};
}

// Expects a point already converted for this annotation. Outlined shapes are hit inside as well as
// on their edges.
bool AnnotationManager::contains(const Annotation& a, QPointF p) const {
    const double tol = kHitTolerance;
    switch (a.kind()) {
    case AnnotationKind::arrow: {
        const auto& x = static_cast<const ArrowAnnotation&>(a);
        return segmentDistance(p, x.startPoint, x.endPoint) < tol;
    }
    case AnnotationKind::ruler: {
        const auto& x = static_cast<const RulerAnnotation&>(a);
        return segmentDistance(p, x.startPoint, x.endPoint) < tol;
    }
    case AnnotationKind::lineOfSight: {
        const auto& x = static_cast<const LineOfSightAnnotation&>(a);
        // Uses its own, fixed reach of 40 in place of the shared tolerance.
        return segmentDistance(p, x.origin, x.target) < 40;
    }
    case AnnotationKind::circle: return ringHit(static_cast<const CircleAnnotation&>(a).corners, p, tol).first;
    case AnnotationKind::rectangle: return ringHit(static_cast<const RectangleAnnotation&>(a).corners, p, tol).first;
    case AnnotationKind::grid: return ringHit(static_cast<const GridAnnotation&>(a).corners, p, tol).first;
    case AnnotationKind::magnifier: return ringHit(static_cast<const MagnifierAnnotation&>(a).corners, p, tol).first;
    case AnnotationKind::playerIcon: return ringHit(static_cast<const PlayerIconAnnotation&>(a).corners, p, tol).first;
    case AnnotationKind::polygon: return ringHit(static_cast<const PolygonAnnotation&>(a).vertices, p, tol).first;
    case AnnotationKind::freehand: {
        const auto& pts = static_cast<const FreehandAnnotation&>(a).points;
        // A drawing with a single point has no segment and can't be hit.
        for (size_t i = 1; i < pts.size(); ++i)
            if (segmentDistance(p, pts[i - 1], pts[i]) < tol) return true;
        return false;
    }
    case AnnotationKind::curve: {
        const auto& x = static_cast<const CurveAnnotation&>(a);
        return curveHit(x.startPoint, x.endPoint, x.controlPoint1, x.controlPoint2, p, tol);
    }
    case AnnotationKind::text:
        return paddedBounds(static_cast<const TextAnnotation&>(a)).adjusted(-tol, -tol, tol, tol).contains(p);
    case AnnotationKind::spotlight: {
        const auto& x = static_cast<const SpotlightAnnotation&>(a);
        // Only the rim counts, so a click in the middle of a spotlight passes to whatever lies
        // beneath; a highlight below is hit over its whole disc.
        return std::abs(distance(p, x.center) - x.radius) < tol;
    }
    case AnnotationKind::highlight: {
        const auto& x = static_cast<const HighlightAnnotation&>(a);
        return distance(p, x.center) < x.radius + tol;
    }
    case AnnotationKind::playerMove:
        return PlayerMoveAnnotation::routeHit(static_cast<const PlayerMoveAnnotation&>(a).pathPoints, p, tol);
    case AnnotationKind::playerLink: {
        const auto& link = static_cast<const PlayerLinkAnnotation&>(a);
        // Node positions are taken for the current time, so hits follow nodes that move with
        // keyframes.
        const auto nodes = link.nodePoints(animateKeyframes, static_cast<double>(currentTimeMs_));
        if (PlayerLinkAnnotation::nodeIndex(p, nodes, link.iconSize)) return true;
        for (const QPointF& n : nodes) {
            // A flat box centred on the node, tested as a rectangle: an icon size of 50 gives 50
            // by 20, plus the tolerance on each side.
            const QRectF ellipse(n.x() - link.iconSize / 2, n.y() - 0.2 * link.iconSize, link.iconSize,
                                 0.4 * link.iconSize);
            if (ellipse.adjusted(-tol, -tol, tol, tol).contains(p)) return true;
        }
        for (const auto& [from, to] : PlayerLinkAnnotation::linkSegments(nodes, link.isClosed, link.iconSize))
            if (segmentDistance(p, from, to) < tol) return true;
        return false;
    }
    }
    // Kinds without a case above can't be picked.
    return false;
}

} // namespace vantorel
