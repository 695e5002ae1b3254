#pragma once

#include <optional>
#include <vector>

#include "court/CourtLayout.h"

namespace vantorel {

// What part of a court a view shows: a zoom (1 is the whole court) about a centre, or a
// rectangle of court feet to fit.
struct CourtViewport {
    static constexpr double zoomLimit = 2.5;

    double zoom = 1;
    std::optional<CourtPoint> centre;
    std::optional<CourtRect> framedRect;

    static CourtViewport whole() { return {}; }
    static CourtViewport zoomed(double zoom, std::optional<CourtPoint> centre) { return {zoom, centre, std::nullopt}; }
    static CourtViewport framing(CourtRect rect) { return {1, std::nullopt, rect}; }
    // Nothing framed and no magnification.
    bool showsWholeCourt() const { return !framedRect && zoom <= 1; }
    bool operator==(const CourtViewport&) const = default;
};

struct ViewSize {
    double width = 0, height = 0;
    bool operator==(const ViewSize&) const = default;
};

// The projection between court feet and the points of one view, resolved once for a view size,
// orientation and viewport; a change means a new map.
struct CourtMap {
    CourtSpec spec;
    CourtMode mode = CourtMode::half;
    CourtOrientation orientation = CourtOrientation::baselineTop;
    ViewSize viewSize;
    double pointsPerFoot = 0;
    CourtViewport viewport; // never a framed rectangle once resolved
    double inset = 0;
    double acrossCentre = 0; // view coordinate of court x = 0
    double baselineEdge = 0; // view coordinate of court y = 0

    CourtMap(CourtSpec spec, CourtMode mode, CourtOrientation orientation, ViewSize viewSize,
             CourtViewport viewport = CourtViewport::whole(), double inset = 0);
    CourtMap with(const CourtViewport& viewport) const;

    GeoPoint viewPoint(CourtPoint court) const;
    CourtPoint courtPoint(GeoPoint view) const;
    // The bounding box of the court points under the view's four corners.
    CourtRect visibleCourtRect() const;
    double points(double feet) const { return feet * pointsPerFoot; }
    // The arc as view points, at most `stepDegrees` (0.5 at least) apart, two segments at least.
    std::vector<GeoPoint> viewPolyline(const CourtArc& arc, double stepDegrees) const;
    bool isZoomed() const { return viewport.zoom > 1; }

    // The viewport after zooming by `factor` about a view point, which keeps its court point.
    CourtViewport zoomed(double factor, GeoPoint around) const;
    // The court follows the drag; none when the map is not zoomed.
    std::optional<CourtViewport> panned(GeoPoint translation) const;
    CourtViewport panning(GeoPoint translation) const;
    CourtViewport pinched(double scale, GeoPoint location, GeoPoint translation) const;

    // Whether the court turned sideways fits clearly (2 %) larger than upright.
    static bool prefersSideways(const CourtSpec& spec, bool fullCourt, ViewSize viewSize);

    bool operator==(const CourtMap&) const = default;

private:
    bool sideways() const { return orientation == CourtOrientation::baselineRight; }
};

namespace CourtFraming {

// The default framing of a play: the court's usual frame (1.4 ft around the court, or the half
// without the centre circle), each side moved out to the court rectangle when a token (with a
// 1.4 ft pad) or a mark reaches past it; never beyond the court rectangle.
CourtRect rect(const CourtSpec& spec, bool fullCourt, const std::vector<CourtPoint>& tokenPoints,
               const std::vector<CourtPoint>& markPoints);

} // namespace CourtFraming
} // namespace vantorel
