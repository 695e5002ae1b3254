/*
 * Does the arithmetic of the blueprint canvas: from index to cell, from count to area, and from a
 * dragged point to an allowed position. Index-based functions fill rows from the left and pass the
 * column count through atLeastOne, which keeps the divisions valid. Functions that place a button
 * raise its height to the standard one first, so a flat button still takes a full cell's button
 * height.
 */
#include "records/BlueprintGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantorel {

namespace {

int64_t atLeastOne(int64_t columns) { return std::max<int64_t>(columns, 1); }

double minimumHeight(double height) { return std::max(height, BlueprintGrid::buttonSize.height); }

// Ceiling of a / b for positive b, without overflowing near the top of the range.
int64_t ceilDiv(int64_t a, int64_t b) { return a / b + (a % b != 0 ? 1 : 0); }

// Last usable cell index along one axis; negative or undefined counts as 0.
double lastCell(double room, double cell) {
    // A button larger than the room gives a negative count, which becomes cell 0, the one at the
    // margin.
    const double cells = std::floor(room / cell);
    return std::isnan(cells) || cells < 0 ? 0 : cells;
}

double snapAxis(double coordinate, double cell) {
    return BlueprintGrid::margin + cell * std::round((coordinate - BlueprintGrid::margin) / cell);
}

} // namespace

// Cells are 120 by 60, so index 5 in 4 columns is column 1, row 1, at (140, 80).
CanvasPoint BlueprintGrid::origin(int64_t index, int64_t columns) {
    const int64_t c = atLeastOne(columns);
    const int64_t i = std::max<int64_t>(index, 0);
    return {margin + cellSize.width * static_cast<double>(i % c), margin + cellSize.height * static_cast<double>(i / c)};
}

std::vector<CanvasPoint> BlueprintGrid::origins(int64_t count, int64_t columns) {
    std::vector<CanvasPoint> out;
    if (count <= 0) return out;
    out.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) out.push_back(origin(i, columns));
    return out;
}

CanvasSize BlueprintGrid::contentSize(int64_t count, int64_t columns) {
    if (count <= 0) return {0, 0};
    const int64_t c = atLeastOne(columns);
    const int64_t used = std::min(c, count);
    const int64_t rows = ceilDiv(count, c);
    // The last column and row add a button, not a whole cell, so no spacing trails them. Six
    // buttons in 4 columns need 500 by 144.
    return {2 * margin + buttonSize.width + cellSize.width * static_cast<double>(used - 1),
            2 * margin + buttonSize.height + cellSize.height * static_cast<double>(rows - 1)};
}

CanvasSize BlueprintGrid::contentSizeWithSpareRow(int64_t count, int64_t columns) {
    const int64_t c = atLeastOne(columns);
    const int64_t n = std::max<int64_t>(count, 0);
    // One more full row of buttons is counted; the sum stops at the largest integer instead of
    // overflowing.
    const int64_t spare = n > std::numeric_limits<int64_t>::max() - c ? std::numeric_limits<int64_t>::max() : n + c;
    return contentSize(spare, c);
}

int64_t BlueprintGrid::capacity(int64_t columns, CanvasSize area) {
    const int64_t c = atLeastOne(columns);
    // The first row needs only the button height, and each further one a full cell. A height of
    // 1500 gives floor(1416 / 60) + 1 = 24 rows.
    const double rows = std::floor((area.height - 2 * margin - buttonSize.height) / cellSize.height) + 1;
    if (std::isnan(rows) || rows < 1) return c;
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    const double maxRows = static_cast<double>(kMax / c);
    // Converting a double beyond the integer range is undefined, so huge and infinite heights
    // return here, with a whole number of rows.
    if (rows >= maxRows) return (kMax / c) * c;
    return c * static_cast<int64_t>(rows);
}

CanvasPoint BlueprintGrid::firstFreeOrigin(int64_t columns, const std::vector<CanvasRect>& occupied, CanvasSize size) {
    const int64_t c = atLeastOne(columns);
    int64_t cells = 0;
    if (__builtin_mul_overflow(kSearchRows, c, &cells)) cells = std::numeric_limits<int64_t>::max();
    for (int64_t i = 0; i < cells; ++i) {
        const CanvasPoint o = origin(i, c);
        // The button's real width is tested, so a wide one also needs the neighbouring cells free.
        const CanvasRect candidate{o.x, o.y, size.width, minimumHeight(size.height)};
        const bool free = std::none_of(occupied.begin(), occupied.end(),
                                       [&](const CanvasRect& r) { return candidate.intersects(r); });
        if (free) return o;
    }
    return {margin, margin};
}

CanvasPoint BlueprintGrid::snap(CanvasPoint point) {
    return {snapAxis(point.x, cellSize.width), snapAxis(point.y, cellSize.height)};
}

CanvasPoint BlueprintGrid::snappedOrigin(CanvasPoint point, CanvasSize size) {
    const double h = minimumHeight(size.height);
    const CanvasPoint snapped = snap(point);
    // The limit is itself a grid position, so clamping cannot take the point off the grid. For a
    // width of 100, floor(1860 / 120) = 15 cells gives 1820.
    const double lastX = margin + cellSize.width * lastCell(canvasSize.width - 2 * margin - size.width, cellSize.width);
    const double lastY = margin + cellSize.height * lastCell(canvasSize.height - 2 * margin - h, cellSize.height);
    return {std::min(std::max(snapped.x, margin), lastX), std::min(std::max(snapped.y, margin), lastY)};
}

CanvasPoint BlueprintGrid::clampedOrigin(CanvasPoint point, CanvasSize size) {
    const double h = minimumHeight(size.height);
    // Here the limit is the exact margin edge, 1880 for a width of 100.
    const double maxX = std::max(margin, canvasSize.width - margin - size.width);
    const double maxY = std::max(margin, canvasSize.height - margin - h);
    return {std::min(std::max(point.x, margin), maxX), std::min(std::max(point.y, margin), maxY)};
}

CanvasRect BlueprintGrid::gridFrame(CanvasRect rect) {
    rect.height = minimumHeight(rect.height);
    return rect;
}

CanvasRect BlueprintGrid::gridFrame(const CanvasButton& button) { return gridFrame(button.frame()); }

double GridSnap::snap(double value, double step) {
    // Written as a negation so that an undefined step also returns the value unchanged.
    if (!(step > 0)) return value;
    return step * std::round(value / step);
}

} // namespace vantorel
