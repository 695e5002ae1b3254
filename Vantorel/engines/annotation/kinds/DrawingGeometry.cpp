/*
 * Measures drawings of every kind and works out where keyframes put them at a given time. Bounds
 * feed the anchor point, which callers can pass as the reference that interpolated positions are
 * measured from. Interpolation orders the keyframes, finds the pair around the time and blends
 * them; player links reuse it by wrapping each node's positions in temporary keyframes. Nothing is
 * kept between calls, and the input is left unchanged.
 */
#include "engines/annotation/kinds/DrawingGeometry.h"

#include "engines/annotation/kinds/ArrowAnnotation.h"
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

#include <algorithm>
#include <cmath>

#include <QTextBoundaryFinder>

namespace vantorel {

namespace {

constexpr double kCharacterWidth = 0.6;
constexpr double kLineHeight = 1.4;
constexpr double kTextPadding = 8;

// Sorts the coordinates, so a line drawn from right to left or upwards still gets a non-negative
// width and height.
QRectF spanned(QPointF a, QPointF b) {
    return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()), std::abs(a.y() - b.y())};
}

QRectF around(QPointF c, double r) { return {c.x() - r, c.y() - r, 2 * r, 2 * r}; }

// True only at the origin: an empty rectangle at (5, 5) is not zero.
bool isZero(const QRectF& r) { return r.x() == 0 && r.y() == 0 && r.width() == 0 && r.height() == 0; }

// Counts characters as a reader sees them, so a letter with a combining accent, or an emoji of
// several code units, counts once.
int graphemeCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1) ++count;
    return count;
}

bool earlier(const Keyframe& a, const Keyframe& b) { return a.timestamp < b.timestamp; }

// Keyframes sorted by time; equal times keep their order.
std::vector<const Keyframe*> sorted(const std::vector<Keyframe>& keyframes) {
    // Holds pointers into the caller's vector, which must outlive this list and not be resized
    // meanwhile.
    std::vector<const Keyframe*> order;
    order.reserve(keyframes.size());
    for (const auto& k : keyframes) order.push_back(&k);
    const auto byTime = [](const Keyframe* a, const Keyframe* b) { return earlier(*a, *b); };
    // Keyframes are mostly kept in time order: a sort would take a buffer of its own every draw.
    if (!std::is_sorted(order.begin(), order.end(), byTime)) std::stable_sort(order.begin(), order.end(), byTime);
    return order;
}

// The point at u between p1 and p2; p0 and p3 only shape the curve. Knots lie the square root of
// the distance apart, starting from 0 at p0: points at x = 0, 1, 5 and 6 give knots 1, 3 and 4.
// The a and b points then blend neighbours step by step, and u = 0.5 gives x = 3 here.
QPointF centripetal(QPointF p0, QPointF p1, QPointF p2, QPointF p3, double u) {
    const auto dist = [](QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); };
    const double t1 = std::sqrt(dist(p1, p0));
    const double t2 = t1 + std::sqrt(dist(p2, p1));
    const double t3 = t2 + std::sqrt(dist(p3, p2));
    // Coinciding neighbours make two knots equal, and the divisions below would be by zero; a
    // straight line takes over.
    if (dist(p1, p0) == 0 || !(t2 > t1) || !(t3 > t2)) return p1 + u * (p2 - p1);
    const double tau = t1 + u * (t2 - t1);
    const QPointF a1 = p0 + (p1 - p0) * (tau / t1);
    const QPointF a2 = p1 + (p2 - p1) * ((tau - t1) / (t2 - t1));
    const QPointF a3 = p2 + (p3 - p2) * ((tau - t2) / (t3 - t2));
    const QPointF b1 = a1 + (a2 - a1) * (tau / t2);
    const QPointF b2 = a2 + (a3 - a2) * ((tau - t1) / (t3 - t1));
    return b1 + (b2 - b1) * ((tau - t1) / (t2 - t1));
}

KeyframeState stateOf(const Keyframe& k, QPointF c) {
    return {k.properties.position - c, k.properties.scale, k.properties.rotation, k.properties.opacity};
}

// The state at `t` of `n` keyframes (two or more) in time order, the i-th being `at(i)`.
template <typename At> KeyframeState stateAt(const At& at, size_t n, QPointF c, double t) {
    // Before the first and after the last keyframe the state is held, never extrapolated. Past
    // these two lines there is always a keyframe after t.
    if (t <= at(0).timestamp) return stateOf(at(0), c);
    if (t >= at(n - 1).timestamp) return stateOf(at(n - 1), c);
    // Takes the last keyframe not later than t. With times 0, 100, 100 and 200, t = 100 picks the
    // second of the equal pair, so the state jumps there.
    size_t i = 0;
    for (size_t j = 0; j + 1 < n; ++j)
        if (t >= at(j).timestamp) i = j;
    const double span = at(i + 1).timestamp - at(i).timestamp;
    const double u = span > 0 ? (t - at(i).timestamp) / span : 0;
    const auto& a = at(i).properties;
    const auto& b = at(i + 1).properties;
    QPointF position;
    if (n == 2) {
        position = a.position + u * (b.position - a.position);
    } else {
        const QPointF p1 = a.position, p2 = b.position;
        // At either end of the list the missing neighbour is mirrored: p1 at x = 10 and p2 at x =
        // 30 give p0 at x = -10, and likewise p3 at x = 50.
        const QPointF p0 = i == 0 ? 2 * p1 - p2 : at(i - 1).properties.position;
        const QPointF p3 = i + 1 == n - 1 ? 2 * p2 - p1 : at(i + 2).properties.position;
        position = centripetal(p0, p1, p2, p3, u);
    }
    // Rotation blends as a plain number: 350 to 10 degrees turns back through 180, not forward
    // across 0.
    return KeyframeState{position - c, a.scale + u * (b.scale - a.scale), a.rotation + u * (b.rotation - a.rotation),
                         a.opacity + u * (b.opacity - a.opacity)};
}

} // namespace

QRectF DrawingGeometry::pointsBounds(const std::vector<QPointF>& points) {
    if (points.empty()) return {0, 0, 0, 0};
    // Starts from the first point, not from zero, so the origin is not drawn into the box. A
    // single point gives an empty rectangle at its place.
    double left = points[0].x(), right = left, top = points[0].y(), bottom = top;
    for (const QPointF& p : points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    return {left, top, right - left, bottom - top};
}

// The casts rely on each kind() value belonging to exactly one class. A kind without a case falls
// through to the zero rectangle, which leaves it without an anchor point as well.
QRectF DrawingGeometry::bounds(const Annotation& a) {
    switch (a.kind()) {
    case AnnotationKind::arrow: {
        const auto& arrow = static_cast<const ArrowAnnotation&>(a);
        return spanned(arrow.startPoint, arrow.endPoint);
    }
    case AnnotationKind::ruler: {
        const auto& ruler = static_cast<const RulerAnnotation&>(a);
        return spanned(ruler.startPoint, ruler.endPoint);
    }
    case AnnotationKind::circle: return pointsBounds(static_cast<const CircleAnnotation&>(a).corners);
    case AnnotationKind::rectangle: return pointsBounds(static_cast<const RectangleAnnotation&>(a).corners);
    case AnnotationKind::grid: {
        const auto& grid = static_cast<const GridAnnotation&>(a);
        return {grid.boundsOrigin(), grid.boundsSize()};
    }
    case AnnotationKind::playerIcon: return pointsBounds(static_cast<const PlayerIconAnnotation&>(a).corners);
    case AnnotationKind::magnifier: return pointsBounds(static_cast<const MagnifierAnnotation&>(a).corners);
    case AnnotationKind::polygon: return pointsBounds(static_cast<const PolygonAnnotation&>(a).vertices);
    case AnnotationKind::freehand: return pointsBounds(static_cast<const FreehandAnnotation&>(a).points);
    case AnnotationKind::curve: {
        const auto& curve = static_cast<const CurveAnnotation&>(a);
        // A Bézier stays within the hull of its control points, so the box always holds the curve
        // but may be larger: (0, 0) to (10, 0) with control point (5, 3) gives height 3, though
        // the curve only reaches 1.5.
        std::vector<QPointF> points{curve.startPoint, curve.endPoint, curve.controlPoint1};
        if (curve.controlPoint2) points.push_back(*curve.controlPoint2);
        return pointsBounds(points);
    }
    case AnnotationKind::text: {
        const auto& text = static_cast<const TextAnnotation&>(a);
        const QSizeF size = textBlockSize(text.text, text.fontSize);
        return {text.position.x() - kTextPadding, text.position.y() - kTextPadding, size.width() + 2 * kTextPadding,
                size.height() + 2 * kTextPadding};
    }
    case AnnotationKind::spotlight: {
        const auto& spot = static_cast<const SpotlightAnnotation&>(a);
        return around(spot.center, spot.radius);
    }
    case AnnotationKind::highlight: {
        const auto& light = static_cast<const HighlightAnnotation&>(a);
        return around(light.center, light.radius);
    }
    case AnnotationKind::lineOfSight: {
        const auto& sight = static_cast<const LineOfSightAnnotation&>(a);
        const QPointF d = sight.target - sight.origin;
        const double length = std::hypot(d.x(), d.y());
        const double theta = std::atan2(d.y(), d.x());
        const double s = sight.spreadAngle;
        // Covers the origin, the target and the two far corners, each half the spread to one side
        // at the target's distance. From (0, 0) to (10, 0) with a quarter-turn spread, the box
        // runs from 0 to 10 across and about -7.07 to 7.07 down.
        return pointsBounds({sight.origin, sight.target,
                             sight.origin + length * QPointF(std::cos(theta - s / 2), std::sin(theta - s / 2)),
                             sight.origin + length * QPointF(std::cos(theta + s / 2), std::sin(theta + s / 2))});
    }
    case AnnotationKind::playerLink: return static_cast<const PlayerLinkAnnotation&>(a).boundingRect();
    case AnnotationKind::playerMove: return PlayerMoveAnnotation::routeBounds(static_cast<const PlayerMoveAnnotation&>(a).pathPoints);
    }
    return {0, 0, 0, 0};
}

std::optional<QPointF> DrawingGeometry::anchorPoint(const Annotation& a) {
    const QRectF r = a.kind() == AnnotationKind::playerMove
                         ? pointsBounds(static_cast<const PlayerMoveAnnotation&>(a).pathPoints)
                         : bounds(a);
    // A drawing of no size away from the origin still has an anchor, while one whose points all
    // lie at (0, 0) has none.
    if (isZero(r)) return std::nullopt;
    return r.center();
}

QSizeF DrawingGeometry::textBlockSize(const std::string& text, double fontSize) {
    // Width comes from the longest line, height from the number of lines: "ab" above "abcd" at
    // size 10 measures 24 by 28, and bounds() pads that to 40 by 44.
    const QStringList lines = QString::fromStdString(text).split(QLatin1Char('\n'));
    int widest = 0;
    for (const QString& line : lines) widest = std::max(widest, graphemeCount(line));
    // Empty text keeps the height of one line.
    const auto count = std::max<qsizetype>(lines.size(), 1);
    return {widest * fontSize * kCharacterWidth, static_cast<double>(count) * fontSize * kLineHeight};
}

// Each edge crossed by a ray running right from the point flips the answer, so an odd number of
// crossings means inside. The last vertex joins back to the first.
bool DrawingGeometry::polygonContains(const std::vector<QPointF>& v, QPointF point) {
    if (v.size() < 3) return false;
    bool inside = false;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        // The strict comparison on both ends counts a corner shared by two edges only once and
        // skips level edges, so the division below never has a zero divisor.
        if ((v[i].y() > point.y()) != (v[j].y() > point.y()) &&
            point.x() < (v[j].x() - v[i].x()) * (point.y() - v[i].y()) / (v[j].y() - v[i].y()) + v[i].x())
            inside = !inside;
    }
    return inside;
}

std::vector<double> DrawingGeometry::sortedTimestamps(const std::vector<Keyframe>& keyframes) {
    std::vector<double> times;
    for (const auto& k : keyframes) times.push_back(k.timestamp);
    std::sort(times.begin(), times.end());
    return times;
}

std::optional<KeyframeState> DrawingGeometry::interpolatedProperties(const std::vector<Keyframe>& keyframes,
                                                                     QPointF c, double t) {
    if (keyframes.empty()) return std::nullopt;
    // A single keyframe holds at every time, and stateAt needs at least two.
    if (keyframes.size() == 1) return stateOf(keyframes.front(), c);
    // Keyframes are mostly kept in time order: read in place, they need no order of their own.
    if (std::is_sorted(keyframes.begin(), keyframes.end(), earlier))
        return stateAt([&](size_t i) -> const Keyframe& { return keyframes[i]; }, keyframes.size(), c, t);
    const auto k = sorted(keyframes);
    return stateAt([&](size_t i) -> const Keyframe& { return *k[i]; }, k.size(), c, t);
}

std::optional<std::vector<QPointF>> DrawingGeometry::applyKeyframes(const std::vector<Keyframe>& keyframes,
                                                                    const std::vector<QPointF>& nodes, double t) {
    const auto k = sorted(keyframes);
    const size_t count = nodes.size();
    // A keyframe stored for another number of nodes is passed over, so indexing by node below
    // stays in range.
    const auto carries = [&](const Keyframe* key) { return key->properties.players && key->properties.players->size() == count; };
    if (k.empty() || std::none_of(k.begin(), k.end(), carries)) return std::nullopt;

    // The earliest keyframe stays in even when it carries no positions; the given nodes then stand
    // in for it, so the motion starts from them. Later keyframes without matching positions are
    // dropped.
    std::vector<const Keyframe*> entries{k.front()};
    for (size_t i = 1; i < k.size(); ++i)
        if (carries(k[i])) entries.push_back(k[i]);
    const size_t n = entries.size();
    size_t from = 0, to = 0;
    if (t <= entries.front()->timestamp) {
        // Outside the entries' time range one entry is enough, and its positions are held.
        from = to = 0;
    } else if (t >= entries.back()->timestamp) {
        from = to = n - 1;
    } else {
        size_t a = 0;
        for (size_t i = 0; i < n; ++i)
            if (entries[i]->timestamp <= t) a = i;
        // The curve needs one entry before the current piece and two after its start; a window of
        // these gives the same result as the full list. With entries at 0, 100, 200, 300 and 400
        // and t = 250, it runs from 100 to 400. The loop steps back past entries at exactly t,
        // since a window starting at t would return its first entry and not the last of the equal
        // ones.
        from = a == 0 ? 0 : a - 1;
        while (from > 0 && entries[from]->timestamp == t) --from;
        to = std::min(a + 2, n - 1);
    }

    std::vector<QPointF> positions;
    positions.reserve(count);
    std::vector<Keyframe> window;
    for (size_t j = 0; j < count; ++j) {
        // One buffer serves all nodes; clearing it keeps its memory.
        window.clear();
        for (size_t e = from; e <= to; ++e) {
            const Keyframe* entry = entries[e];
            const QPointF p = carries(entry) ? (*entry->properties.players)[j] : nodes[j];
            // Only the position matters, so scale, rotation and opacity are neutral. The zero
            // reference point below keeps the result in drawing coordinates.
            window.push_back(Keyframe{entry->id, entry->timestamp, AnnotationProperties{p, 1, 0, 1, std::nullopt}});
        }
        const auto state = interpolatedProperties(window, QPointF(0, 0), t);
        positions.push_back(state ? state->position : nodes[j]);
    }
    return positions;
}

} // namespace vantorel
