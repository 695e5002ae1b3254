#include "records/BlueprintGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantorel {

namespace {

int64_t atLeastOne(int64_t columns) { return std::max<int64_t>(columns, 1); }

double minimumHeight(double height) { return std::max(height, BlueprintGrid::buttonSize.height); }

double snapAxis(double coordinate, double cell) {
    return BlueprintGrid::margin + cell * std::round((coordinate - BlueprintGrid::margin) / cell);
}

} // namespace

CanvasPoint BlueprintGrid::origin(int64_t index, int64_t columns) {
    const int64_t c = atLeastOne(columns);
    const int64_t i = std::max<int64_t>(index, 0);
    return {margin + cellSize.width * static_cast<double>(i % c), margin + cellSize.height * static_cast<double>(i / c)};
}

int64_t BlueprintGrid::capacity(int64_t columns, CanvasSize area) {
    const int64_t c = atLeastOne(columns);
    const double rows = std::floor((area.height - 2 * margin - buttonSize.height) / cellSize.height) + 1;
    if (std::isnan(rows) || rows < 1) return c;
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    const double maxRows = static_cast<double>(kMax / c);
    if (rows >= maxRows) return (kMax / c) * c;
    return c * static_cast<int64_t>(rows);
}

CanvasPoint BlueprintGrid::firstFreeOrigin(int64_t columns, const std::vector<CanvasRect>& occupied, CanvasSize size) {
    const int64_t c = atLeastOne(columns);
    int64_t cells = 0;
    if (__builtin_mul_overflow(kSearchRows, c, &cells)) cells = std::numeric_limits<int64_t>::max();
    for (int64_t i = 0; i < cells; ++i) {
        const CanvasPoint o = origin(i, c);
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

CanvasRect BlueprintGrid::gridFrame(CanvasRect rect) {
    rect.height = minimumHeight(rect.height);
    return rect;
}

CanvasRect BlueprintGrid::gridFrame(const CanvasButton& button) { return gridFrame(button.frame()); }

double GridSnap::snap(double value, double step) {
    if (!(step > 0)) return value;
    return step * std::round(value / step);
}

} // namespace vantorel
