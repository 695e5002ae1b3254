#pragma once

#include <vector>

#include <QPointF>
#include <QRectF>

class QPainterPath;
class QPen;

namespace vantorel {

// A shape's outline as straight edges, in the path's own coordinates: the path itself for a
// fill, its pen's stroke for a stroke; each subpath closes back to its first point.
struct FlatOutline {
    std::vector<QPointF> points; // the subpaths' points, one after another
    std::vector<int> ends;       // where each subpath ends in `points`
    bool winding = false;        // the fill rule
};

// The outline of `path` (stroked with `pen` where one is given) flattened as finely as the
// painter flattens it at `scale` device pixels per unit; kept per thread, so that a drawing
// moved, turned or grown has only its points placed anew instead of being stroked and flattened
// again. Curves are flattened at the scale rounded up to a quarter octave (never coarser than the
// painter); a dashed pen's stroke at the scale itself, and its dashes along curves are measured
// there, as the painter measures them (along straight edges they fall alike at any scale).
// The answer holds until the next call on the thread. A long polyline stroked with round caps
// and joins is joined from the kept outline of its points but the last few and the outline of
// those, so that a line that grows, or whose end moves, is stroked anew over a few points only.
const FlatOutline& flatOutline(const QPainterPath& path, const QPen* pen, double scale);

} // namespace vantorel
