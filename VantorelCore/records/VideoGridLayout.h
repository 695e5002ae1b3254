#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/VideoGeometry.h"

namespace vantorel {

// The arrangements of the VelView grid; the value is the number of cells.
enum class GridLayout { single = 1, dual = 2, quad = 4 };

inline constexpr GridLayout kGridLayouts[] = {GridLayout::single, GridLayout::dual, GridLayout::quad};

std::optional<GridLayout> gridLayoutFromCount(int cells);
// "Single", "Dual", "Quad".
const char* titleWord(GridLayout layout);
// The layout a load chooses: single for one angle, dual for two, quad otherwise (none too).
GridLayout layoutForAngles(int angles);
// A layout's picker button works when there are at least as many angles as its cells.
inline bool isEnabled(GridLayout layout, int angles) { return angles >= static_cast<int>(layout); }

struct GridCell {
    int angle = 0;
    VideoRect frame;
    bool operator==(const GridCell&) const = default;
};

// The cells of a layout in an area of `width` × `height` for `angles` angles with `spacing`
// between and around them; the single cell shows the active angle (clamped to the angles).
std::vector<GridCell> gridCells(GridLayout layout, int angles, int activeIndex, double width, double height,
                                double spacing = 2);

// The rows of the playback screen's angle grid for n angles: one; a pair; one over a pair; or a
// pair over all the rest.
std::vector<std::vector<int>> angleGridRows(int angles);

// The clip span two marks make: the earlier one starts it. None when both fall on the same
// millisecond, which would make an empty clip.
struct MarkedSpan {
    int64_t startMs = 0;
    int64_t endMs = 0;
    bool swapped = false; // the Out mark lay before the In mark
    bool operator==(const MarkedSpan&) const = default;
};
std::optional<MarkedSpan> markedSpan(double inSeconds, double outSeconds);

} // namespace vantorel
