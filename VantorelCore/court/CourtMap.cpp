/*
 * Resolves a view size, an orientation and a requested viewport into one scale and two offsets,
 * then uses them to convert between court feet and view points. The constructor does the resolving
 * and the conversions read its result. Zooming, panning and pinching work out a new centre, build
 * another map through with() and hand back that map's viewport, so the limits on zoom and centre
 * are applied in one place. CourtFraming computes the rectangle that frames a play, in the same
 * court feet.
 */
#include "court/CourtMap.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantorel {

namespace {

constexpr double kSidewaysAdvantage = 1.02;
constexpr double kSmallestStepDegrees = 0.5;
constexpr double kFramingPad = 1.4;

} // namespace

CourtMap::CourtMap(CourtSpec courtSpec, CourtMode m, CourtOrientation o, ViewSize size, CourtViewport requested, double in)
    : spec(std::move(courtSpec)), mode(m), orientation(o), viewSize(size), inset(in) {
    const bool full = mode == CourtMode::full;
    const CourtRect r = CourtLayout::courtRect(spec, full);
    // The floor of 1 keeps the scale positive when the inset uses up a small view.
    const double aw = std::max(viewSize.width - 2 * inset, 1.0);
    const double ah = std::max(viewSize.height - 2 * inset, 1.0);
    const double availableAcross = sideways() ? ah : aw;
    const double availableAlong = sideways() ? aw : ah;
    const double viewAcross = sideways() ? viewSize.height : viewSize.width;
    const double viewAlong = sideways() ? viewSize.width : viewSize.height;
    // Scale at zoom 1: the smaller ratio wins, so the court rectangle fits in both directions.
    const double s0 = std::min(availableAcross / r.width, availableAlong / r.height);

    double z = 1;
    CourtPoint c = r.mid();
    if (requested.framedRect && requested.framedRect->width > 0 && requested.framedRect->height > 0) {
        const CourtRect& f = *requested.framedRect;
        // Dividing by s0 turns the frame's own fitting scale into a zoom: with s0 at 10 points per
        // foot and a frame that fits at 18, z is 1.8. A frame larger than the court rectangle ends
        // at 1.
        z = std::clamp(std::min(availableAcross / f.width, availableAlong / f.height) / s0, 1.0,
                       CourtViewport::zoomLimit);
        c = f.mid();
    } else {
        z = std::clamp(requested.zoom, 1.0, CourtViewport::zoomLimit);
        c = requested.centre.value_or(r.mid());
    }
    // The clamp returns exactly 1.0 for lower values, so the equality test is reliable; an
    // unzoomed map drops the requested centre.
    if (z == 1) c = r.mid();
    const double s = s0 * z;
    pointsPerFoot = s;

    // Keep the view filled: the centre stays far enough from the rectangle's edges.
    const auto keep = [s](double value, double extent, double lo, double hi) {
        // Feet visible between the view's centre and its edge. For a range of 0 to 94 and a half
        // of 20, the centre is held within 20 to 74; a range that fits in the view is centred
        // instead.
        const double half = extent / 2 / s;
        if (hi - lo > 2 * half) return std::clamp(value, lo + half, hi - half);
        return (lo + hi) / 2;
    };
    c.x = keep(c.x, viewAcross, r.x, r.maxX());
    c.y = keep(c.y, viewAlong, r.y, r.maxY());

    acrossCentre = viewAcross / 2 - c.x * s;
    // Turned sideways, court y grows toward the view's left, so the sign of the centre term flips.
    baselineEdge = sideways() ? viewSize.width / 2 + c.y * s : viewSize.height / 2 - c.y * s;
    // Stores the clamped centre, so a later drag starts from what is shown and not from an
    // overshoot.
    viewport = z > 1 ? CourtViewport::zoomed(z, c) : CourtViewport::whole();
}

CourtMap CourtMap::with(const CourtViewport& requested) const {
    return CourtMap(spec, mode, orientation, viewSize, requested, inset);
}

GeoPoint CourtMap::viewPoint(CourtPoint p) const {
    const double s = pointsPerFoot;
    if (sideways()) return {baselineEdge - p.y * s, p.x * s + acrossCentre};
    return {p.x * s + acrossCentre, p.y * s + baselineEdge};
}

// Exact inverse of viewPoint; a change to one needs the matching change in the other.
CourtPoint CourtMap::courtPoint(GeoPoint v) const {
    const double s = pointsPerFoot;
    if (sideways()) return {(v.y - acrossCentre) / s, (baselineEdge - v.x) / s};
    return {(v.x - acrossCentre) / s, (v.y - baselineEdge) / s};
}

CourtRect CourtMap::visibleCourtRect() const {
    const CourtPoint corners[] = {courtPoint({0, 0}), courtPoint({viewSize.width, 0}), courtPoint({0, viewSize.height}),
                                  courtPoint({viewSize.width, viewSize.height})};
    // Sideways, the view's left edge has the larger court y, so the corners are compared instead
    // of assuming which is smallest.
    double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const auto& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

std::vector<GeoPoint> CourtMap::viewPolyline(const CourtArc& arc, double stepDegrees) const {
    const double step = std::max(stepDegrees, kSmallestStepDegrees) * std::numbers::pi / 180;
    const double sweep = arc.endRadians - arc.startRadians;
    // The count uses the size of the sweep while the points use its sign, so arcs can run either
    // way. A 90 degree sweep at 4 degree steps gives 22.5, rounded up to 23 segments and 24
    // points.
    const int segments = std::max(static_cast<int>(std::ceil(std::abs(sweep) / step)), 2);
    std::vector<GeoPoint> out;
    out.reserve(static_cast<size_t>(segments) + 1);
    for (int i = 0; i <= segments; ++i) out.push_back(viewPoint(arc.point(arc.startRadians + i * sweep / segments)));
    return out;
}

CourtViewport CourtMap::zoomed(double factor, GeoPoint around) const {
    const double z = std::clamp(factor * viewport.zoom, 1.0, CourtViewport::zoomLimit);
    if (z == 1) return CourtViewport::whole();
    const CourtPoint p = courtPoint(around);
    // Removes the current zoom to get back to the base scale, then applies the new one.
    const double s = pointsPerFoot / viewport.zoom * z;
    const GeoPoint o{around.x - viewSize.width / 2, around.y - viewSize.height / 2};
    // Solves for the centre that leaves p under the same view point at the new scale; with() may
    // still shift it to keep the view filled.
    const CourtPoint centre = sideways() ? CourtPoint{p.x - o.y / s, p.y + o.x / s} : CourtPoint{p.x - o.x / s, p.y - o.y / s};
    return with(CourtViewport::zoomed(z, centre)).viewport;
}

std::optional<CourtViewport> CourtMap::panned(GeoPoint t) const {
    if (!isZoomed()) return std::nullopt;
    if (!viewport.centre) return viewport;
    const double s = pointsPerFoot;
    const CourtPoint c = *viewport.centre;
    // The centre moves against the drag: at 10 points per foot, dragging an upright court 50
    // points right lowers the centre's x by 5 feet.
    const CourtPoint moved = sideways() ? CourtPoint{c.x - t.y / s, c.y + t.x / s} : CourtPoint{c.x - t.x / s, c.y - t.y / s};
    return with(CourtViewport::zoomed(viewport.zoom, moved)).viewport;
}

CourtViewport CourtMap::panning(GeoPoint t) const { return panned(t).value_or(viewport); }

CourtViewport CourtMap::pinched(double scale, GeoPoint location, GeoPoint translation) const {
    // The location minus the translation is where the fingers started. Zooming there first and
    // panning afterwards carries that court point along to the current location.
    const CourtViewport v = zoomed(scale, {location.x - translation.x, location.y - translation.y});
    return with(v).panning(translation);
}

bool CourtMap::prefersSideways(const CourtSpec& spec, bool fullCourt, ViewSize size) {
    // Written as negated comparisons so that NaN sizes are turned away along with zero and
    // negative ones.
    if (!(size.width > 0) || !(size.height > 0)) return false;
    const CourtRect r = CourtLayout::courtRect(spec, fullCourt);
    const double upright = std::min(size.width / r.width, size.height / r.height);
    const double turned = std::min(size.height / r.width, size.width / r.height);
    return turned > kSidewaysAdvantage * upright;
}

namespace CourtFraming {

CourtRect rect(const CourtSpec& spec, bool fullCourt, const std::vector<CourtPoint>& tokenPoints,
               const std::vector<CourtPoint>& markPoints) {
    const CourtRect r = CourtLayout::courtRect(spec, fullCourt);
    const double w2 = spec.width / 2;
    double left = -w2 - kFramingPad, right = w2 + kFramingPad, bottom = -kFramingPad;
    double top = (fullCourt ? spec.length : spec.length / 2 - spec.centreCircleRadius) + kFramingPad;
    const auto reach = [&](CourtPoint p, double pad) {
        // A side that is passed jumps to the court rectangle's edge, not just to the point. With a
        // 50 ft width the right side starts at 26.4: a token at 25.5 needs 26.9 and moves it, a
        // mark at 25.5 does not.
        if (p.x - pad < left) left = r.x;
        if (p.x + pad > right) right = r.maxX();
        if (p.y - pad < bottom) bottom = r.y;
        if (p.y + pad > top) top = r.maxY();
    };
    for (const auto& p : tokenPoints) reach(p, kFramingPad);
    for (const auto& p : markPoints) reach(p, 0);
    left = std::max(left, r.x);
    right = std::min(right, r.maxX());
    bottom = std::max(bottom, r.y);
    top = std::min(top, r.maxY());
    return {left, bottom, right - left, top - bottom};
}

} // namespace CourtFraming
} // namespace vantorel
