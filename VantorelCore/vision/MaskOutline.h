#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "geometry/PathGeometry.h"

namespace vantorel {

// Masks are row-major bytes, top row first: 0/1 masks hold 0 or 1, grey masks 0 to 255.
using ByteMask = std::vector<uint8_t>;

// The outline steps of a cut-out player: thickening a 0/1 mask, keeping its largest piece,
// tracing its boundary and thinning the traced loop to evenly spaced points. Pure; any thread.
namespace MaskOutline {

// Dilation by a square of side 2r + 1 (a row pass, then a column pass); r ≤ 0 changes nothing.
ByteMask dilate(const ByteMask& mask, int width, int height, int radius);
// The 8-connected component with the most pixels (the first found on a tie); none when empty.
std::optional<ByteMask> largestComponent(const ByteMask& mask, int width, int height);
// Moore-neighbour trace of the first set pixel's boundary, clockwise on screen, the loop closed
// implicitly; a single pixel gives one point. Bounded by 4 · w · h steps.
std::vector<GeoPoint> traceBoundary(const ByteMask& mask, int width, int height);
// The closed loop resampled to round(length / spacing) points (at least `minimum`, at most
// `maximum`), evenly by arc length; fewer than 3 points come back unchanged, a loop shorter than
// one unit as its first point.
std::vector<GeoPoint> resample(const std::vector<GeoPoint>& points, int minimum, int maximum, double spacing);
// A one-pixel erosion (edges clamped), then a Gaussian blur of sigma 0.7: a person mask's rim
// loses its stray pixels and softens.
ByteMask smooth(const ByteMask& grey, int width, int height);
// Grey bytes of 128 or more.
int countSetPixels(const ByteMask& mask);

} // namespace MaskOutline

} // namespace vantorel
