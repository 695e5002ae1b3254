/*
 * Chooses how many camera angles are shown together, places their cells and turns two marks into a
 * clip span. Cell placement depends on both the chosen layout and the number of angles, so a
 * layout larger than the number of angles shrinks to what can be filled. Marks are compared as
 * whole milliseconds, not as the seconds passed in.
 */
#include "records/VideoGridLayout.h"

#include <algorithm>

namespace vantorel {

std::optional<GridLayout> gridLayoutFromCount(int cells) {
    // Just the listed layouts match, so a count of 3 gives none.
    for (GridLayout layout : kGridLayouts)
        if (static_cast<int>(layout) == cells) return layout;
    return std::nullopt;
}

const char* titleWord(GridLayout layout) {
    switch (layout) {
    case GridLayout::single: return "Single";
    case GridLayout::dual: return "Dual";
    case GridLayout::quad: return "Quad";
    }
    return "Quad";
}

GridLayout layoutForAngles(int angles) {
    if (angles == 1) return GridLayout::single;
    if (angles == 2) return GridLayout::dual;
    return GridLayout::quad;
}

std::vector<GridCell> gridCells(GridLayout layout, int angles, int activeIndex, double width, double height,
                                double spacing) {
    // Cell sizes leave one gap between cells; the arrangement spans the whole area.
    if (angles <= 0) return {};
    const double s = spacing;
    // The early return for no angles keeps the upper clamp bound at 0 or more, as std::clamp
    // needs.
    if (layout == GridLayout::single || angles == 1)
        return {{std::clamp(activeIndex, 0, angles - 1), {0, 0, width, height}}};
    // Width 402 with spacing 2 gives cells 200 wide, the second starting at 202 and ending at the
    // right edge.
    const double w = (width - s) / 2;
    if (layout == GridLayout::dual || angles == 2) return {{0, {0, 0, w, height}}, {1, {w + s, 0, w, height}}};
    const double h = (height - s) / 2;
    std::vector<GridCell> cells = {{0, {0, 0, w, h}}, {1, {w + s, 0, w, h}}};
    if (angles == 3) {
        // The third cell is centred under the pair, at x 101 for that width.
        cells.push_back({2, {(width - w) / 2, h + s, w, h}});
        return cells;
    }
    cells.push_back({2, {0, h + s, w, h}});
    cells.push_back({3, {w + s, h + s, w, h}});
    return cells;
}

std::vector<std::vector<int>> angleGridRows(int angles) {
    if (angles == 1) return {{0}};
    if (angles == 2) return {{0, 1}};
    if (angles == 3) return {{0}, {1, 2}};
    std::vector<int> first;
    std::vector<int> rest;
    // Five angles give 0, 1 over 2, 3, 4; zero angles give two empty rows.
    for (int i = 0; i < angles; ++i) (i < 2 ? first : rest).push_back(i);
    return {first, rest};
}

std::optional<MarkedSpan> markedSpan(double inSeconds, double outSeconds) {
    const int64_t in = millisecondsFromSeconds(inSeconds);
    const int64_t out = millisecondsFromSeconds(outSeconds);
    // Marks at 1.2001 s and 1.2009 s both truncate to 1200 ms, so they make no span.
    if (in == out) return std::nullopt;
    if (out < in) return MarkedSpan{out, in, true};
    return MarkedSpan{in, out, false};
}

} // namespace vantorel
