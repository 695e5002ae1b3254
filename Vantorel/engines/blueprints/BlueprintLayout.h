#pragma once

#include <set>
#include <string>
#include <vector>

#include "records/Blueprint.h"
#include "records/CanvasGeometry.h"

namespace vantorel {

// Where buttons stand on the editor canvas. A button is placed when both x and y are set; they
// are its centre, and an absent width or height counts as 130 or 40. Pure.
struct BlueprintLayout {
    static constexpr double kGridLeft = 100;
    static constexpr double kGridTop = 100;
    static constexpr double kColumnPitch = 150;
    static constexpr double kRowPitch = 55;
    static constexpr int kLayoutColumns = 4;
    static constexpr int kSlotColumns = 12;
    static constexpr double kDefaultWidth = 130;
    static constexpr double kDefaultHeight = 40;
    static constexpr double kLayerRowGap = 40;
    static constexpr double kLowestRowBottom = 1500;

    // Every button (or, with placedOnly, every placed button) laid out in rows of four, moment
    // buttons first and layer buttons below them; sizes are left as they are.
    static Blueprint arrangedInGrid(const Blueprint& blueprint, bool placedOnly);
    // Frames of the placed moment buttons, then of the placed layer buttons.
    static std::vector<CanvasRect> placedButtonFrames(const Blueprint& blueprint);
    // Centre of the first free 130 × 40 cell at or below `top`.
    static CanvasPoint freeSlot(const Blueprint& blueprint, double top);
    // The free slot for a layer button: below the placed moment buttons.
    static CanvasPoint freeLayerSlot(const Blueprint& blueprint);
    // Each placed button of `ids` that overlaps another placed button moved to a free slot.
    static Blueprint resolvingOverlaps(const Blueprint& blueprint, const std::set<std::string>& ids);
    // True when no moment and no layer button is placed, and there is at least one button.
    static bool needsInitialLayout(const Blueprint& blueprint);
};

} // namespace vantorel
