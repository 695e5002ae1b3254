#pragma once

#include <cstdint>
#include <vector>

#include "records/CanvasButton.h"
#include "records/CanvasGeometry.h"

namespace vantorel {

// The blueprint canvas: a fixed area with a margin and a grid of cells, one button per cell.
// Positions are top-left corners. A column count below 1 counts as 1.
struct BlueprintGrid {
    static constexpr CanvasSize buttonSize{100, 44};
    static constexpr double margin = 20;
    static constexpr CanvasSize spacing{20, 16};
    static constexpr CanvasSize cellSize{buttonSize.width + spacing.width, buttonSize.height + spacing.height};
    static constexpr int64_t defaultColumns = 4;
    static constexpr CanvasSize canvasSize{2000, 1500};
    static constexpr int64_t kSearchRows = 24;

    // The cell of a zero-based index, filled row by row; a negative index counts as 0.
    static CanvasPoint origin(int64_t index, int64_t columns = defaultColumns);
    static std::vector<CanvasPoint> origins(int64_t count, int64_t columns = defaultColumns);
    // The area, margins included, that shows `count` buttons.
    static CanvasSize contentSize(int64_t count, int64_t columns = defaultColumns);
    static CanvasSize contentSizeWithSpareRow(int64_t count, int64_t columns = defaultColumns);
    // How many buttons fit in the height of `area`; at least one row. An infinite height
    // saturates instead of overflowing, and an undefined one gives a single row.
    static int64_t capacity(int64_t columns, CanvasSize area);
    // The first cell in the first 24 rows where the button overlaps nothing occupied; (20, 20)
    // when all are taken.
    static CanvasPoint firstFreeOrigin(int64_t columns, const std::vector<CanvasRect>& occupied, CanvasSize size);
    // The nearest cell origin, without clamping.
    static CanvasPoint snap(CanvasPoint point);
    // Snapped to the grid and kept inside the margins for a button of `size`.
    static CanvasPoint snappedOrigin(CanvasPoint point, CanvasSize size);
    // Kept inside the margins without snapping; the margin wins for a button too large.
    static CanvasPoint clampedOrigin(CanvasPoint point, CanvasSize size);
    // The rectangle with its height raised to at least the button height.
    static CanvasRect gridFrame(CanvasRect rect);
    static CanvasRect gridFrame(const CanvasButton& button);
};

// Rounds a value to the nearest multiple of a step, halves away from zero; a step that is not
// positive leaves the value unchanged.
struct GridSnap {
    static double snap(double value, double step);
};

} // namespace vantorel
