/*
 * Works out where buttons stand: a four-column grid for whole blueprints, and a row-by-row search
 * for a free cell for single buttons. Both rest on frames derived from the stored centres, with
 * missing widths taken from one process-wide pair of measuring functions, so setFaceWidths has to
 * run before any layout that should use real face widths. Blueprints come in by const reference,
 * and rearranged ones go out as copies.
 */
#include "engines/blueprints/BlueprintLayout.h"

#include <algorithm>
#include <array>

namespace vantorel {

namespace {

// Built on the first call and shared by the setter and both unsizedWidth overloads; until it is
// set both functions are empty and the default width applies.
BlueprintLayout::FaceWidths& faceWidths() {
    static BlueprintLayout::FaceWidths widths;
    return widths;
}

template <typename Button>
bool placed(const Button& b) {
    return b.x && b.y;
}

// The button must be placed, as x and y are dereferenced unchecked. A centre of (200, 100) at 130
// × 40 gives left 135 and top 80.
template <typename Button>
CanvasRect frameOf(const Button& b) {
    const double w = BlueprintLayout::widthOf(b);
    const double h = b.height.value_or(BlueprintLayout::kDefaultHeight);
    return {*b.x - w / 2, *b.y - h / 2, w, h};
}

// A null id skips nothing. Moment and layer ids are matched separately, so leaving out a moment
// never hides a layer with the same id.
std::vector<CanvasRect> framesWithout(const Blueprint& blueprint, const std::string* skipMoment,
                                      const std::string* skipLayer) {
    std::vector<CanvasRect> frames;
    for (const auto& b : blueprint.moments)
        if (placed(b) && !(skipMoment && b.id == *skipMoment)) frames.push_back(frameOf(b));
    for (const auto& b : blueprint.layers)
        if (placed(b) && !(skipLayer && b.id == *skipLayer)) frames.push_back(frameOf(b));
    return frames;
}

// Tries cells left to right, then row by row. From top 100 the rows start at 100, 155 and so on to
// 1420, the last whose bottom stays within 1500: 25 rows of 12 cells.
CanvasPoint freeSlotAmong(const std::vector<CanvasRect>& frames, double top, double width) {
    using L = BlueprintLayout;
    for (double t = top; t + L::kDefaultHeight <= L::kLowestRowBottom; t += L::kRowPitch) {
        for (int i = 0; i < L::kSlotColumns; ++i) {
            const CanvasRect cell{i * L::kColumnPitch + L::kGridLeft, t, width, L::kDefaultHeight};
            // Half a column gap kept free on either side, as a 130-wide cell of the grid has.
            const CanvasRect room{cell.x - L::kColumnGap / 2, t, width + L::kColumnGap, L::kDefaultHeight};
            if (std::none_of(frames.begin(), frames.end(), [&](const CanvasRect& f) { return f.intersects(room); }))
                return {cell.x + width / 2, t + L::kDefaultHeight / 2};
        }
    }
    // With no free cell, or a top past the last row, the button takes the first column even if it
    // overlaps there, its row clamped to the lowest one allowed: top 1600 becomes 1460, so the
    // centre's y is 1480.
    return {L::kGridLeft + width / 2, std::min(top, L::kLowestRowBottom - L::kDefaultHeight) + L::kDefaultHeight / 2};
}

// The flag makes the first placed button set the bottom edge, so that edges above zero count too:
// a lone button at y -100, 40 high, ends at -80 and layers start at -40. With no placed moment
// button they start at 140.
double layerStart(const Blueprint& blueprint) {
    bool any = false;
    double bottom = 0;
    for (const auto& b : blueprint.moments) {
        if (!placed(b)) continue;
        const double edge = *b.y + b.height.value_or(BlueprintLayout::kDefaultHeight) / 2;
        bottom = any ? std::max(bottom, edge) : edge;
        any = true;
    }
    return any ? bottom + BlueprintLayout::kLayerRowGap : BlueprintLayout::kGridTop + BlueprintLayout::kLayerRowGap;
}

template <typename Button>
void placeInGrid(Button& b, int index, double top, const std::array<double, BlueprintLayout::kLayoutColumns>& lefts) {
    using L = BlueprintLayout;
    // Rows count down from top by integer division: index 5 with top 100 lands in column 1, row 1,
    // so a 40-high button has its centre at y 175.
    const double h = b.height.value_or(L::kDefaultHeight);
    b.x = lefts[static_cast<size_t>(index % L::kLayoutColumns)] + L::widthOf(b) / 2;
    b.y = (index / L::kLayoutColumns) * L::kRowPitch + top + h / 2;
}

// The left edge of each layout column: 150 apart, pushed right past a wider neighbour.
std::array<double, BlueprintLayout::kLayoutColumns> columnLefts(const Blueprint& blueprint, bool placedOnly) {
    using L = BlueprintLayout;
    std::array<double, L::kLayoutColumns> widest{};
    // Each list counts its columns from 0 and skips the same buttons as arrangedInGrid; if the two
    // numberings differed, widths would be charged to the wrong column.
    const auto measure = [&](const auto& list) {
        int index = 0;
        for (const auto& b : list) {
            if (placedOnly && !placed(b)) continue;
            auto& column = widest[static_cast<size_t>(index++ % L::kLayoutColumns)];
            column = std::max(column, L::widthOf(b));
        }
    };
    measure(blueprint.moments);
    measure(blueprint.layers);
    std::array<double, L::kLayoutColumns> lefts{};
    for (size_t c = 0; c < lefts.size(); ++c) {
        lefts[c] = L::kGridLeft + static_cast<double>(c) * L::kColumnPitch;
        // With a widest button of 200 in column 0, column 1 moves from 250 to 320; if its own
        // widest is 130, column 2 then moves from 400 to 470.
        if (c > 0) lefts[c] = std::max(lefts[c], lefts[c - 1] + widest[c - 1] + L::kColumnGap);
    }
    return lefts;
}

} // namespace

void BlueprintLayout::setFaceWidths(FaceWidths widths) { faceWidths() = std::move(widths); }

double BlueprintLayout::unsizedWidth(const MomentButton& button) {
    const auto& measure = faceWidths().moment;
    return measure ? measure(button) : kDefaultWidth;
}

double BlueprintLayout::unsizedWidth(const LayerButton& button) {
    const auto& measure = faceWidths().layer;
    return measure ? measure(button) : kDefaultWidth;
}

Blueprint BlueprintLayout::arrangedInGrid(const Blueprint& blueprint, bool placedOnly) {
    Blueprint out = blueprint;
    const auto lefts = columnLefts(blueprint, placedOnly);
    int j = 0;
    double bottom = kGridTop;
    for (auto& b : out.moments) {
        if (placedOnly && !placed(b)) continue;
        placeInGrid(b, j++, kGridTop, lefts);
        bottom = std::max(bottom, *b.y + b.height.value_or(kDefaultHeight) / 2);
    }
    // The bottom edge began at the grid's top, so without moment buttons the layers start at 140.
    // They count from 0 again, which gives them a fresh row.
    const double start = bottom + kLayerRowGap;
    int k = 0;
    for (auto& b : out.layers) {
        if (placedOnly && !placed(b)) continue;
        placeInGrid(b, k++, start, lefts);
    }
    return out;
}

std::vector<CanvasRect> BlueprintLayout::placedButtonFrames(const Blueprint& blueprint) {
    return framesWithout(blueprint, nullptr, nullptr);
}

CanvasPoint BlueprintLayout::freeSlot(const Blueprint& blueprint, double top, double width) {
    return freeSlotAmong(placedButtonFrames(blueprint), top, width);
}

CanvasPoint BlueprintLayout::freeLayerSlot(const Blueprint& blueprint, double width) {
    return freeSlot(blueprint, layerStart(blueprint), width);
}

// Frames are taken from the copy being changed, so each button sees where the earlier ones went.
// Moment buttons go first because the slots for layer buttons start below them.
Blueprint BlueprintLayout::resolvingOverlaps(const Blueprint& blueprint, const std::set<std::string>& ids) {
    Blueprint out = blueprint;
    if (ids.empty()) return out;
    for (auto& b : out.moments) {
        if (!ids.contains(b.id) || !placed(b)) continue;
        const auto others = framesWithout(out, &b.id, nullptr);
        const auto frame = frameOf(b);
        if (std::none_of(others.begin(), others.end(), [&](const CanvasRect& f) { return f.intersects(frame); }))
            continue;
        const auto slot = freeSlotAmong(others, kGridTop, widthOf(b));
        b.x = slot.x;
        b.y = slot.y;
    }
    for (auto& b : out.layers) {
        if (!ids.contains(b.id) || !placed(b)) continue;
        const auto others = framesWithout(out, nullptr, &b.id);
        const auto frame = frameOf(b);
        if (std::none_of(others.begin(), others.end(), [&](const CanvasRect& f) { return f.intersects(frame); }))
            continue;
        // The layer is taken out of a copy first, or its present frame would block cells it is
        // about to leave.
        Blueprint without = out;
        std::erase_if(without.layers, [&](const LayerButton& l) { return l.id == b.id; });
        const auto slot = freeLayerSlot(without, widthOf(b));
        b.x = slot.x;
        b.y = slot.y;
    }
    return out;
}

// A single placed button is enough to answer false, which keeps a partly arranged canvas from
// being laid out anew.
bool BlueprintLayout::needsInitialLayout(const Blueprint& blueprint) {
    if (blueprint.moments.empty() && blueprint.layers.empty()) return false;
    return std::none_of(blueprint.moments.begin(), blueprint.moments.end(), placed<MomentButton>) &&
           std::none_of(blueprint.layers.begin(), blueprint.layers.end(), placed<LayerButton>);
}

} // namespace vantorel
