#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "records/Blueprint.h"
#include "records/CanvasGeometry.h"

namespace vantorel {

// Where buttons stand on the editor canvas. A button is placed when both x and y are set; they
// are its centre. An absent height counts as 40; an absent width as the width the canvases draw
// the button's face at (130 until the screens, which know the fonts, say otherwise), so that
// laid-out buttons stand apart however long their names. Pure once the face widths are set.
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
    // Room kept between two columns whose buttons are wider than the column pitch allows.
    static constexpr double kColumnGap = 20;

    // How wide the canvases draw a button that has no width of its own; empty functions give 130.
    struct FaceWidths {
        std::function<double(const MomentButton&)> moment;
        std::function<double(const LayerButton&)> layer;
    };
    static void setFaceWidths(FaceWidths widths);
    // The width of a button without one of its own, and the width a button is drawn at.
    static double unsizedWidth(const MomentButton& button);
    static double unsizedWidth(const LayerButton& button);
    static double widthOf(const MomentButton& button) { return button.width.value_or(unsizedWidth(button)); }
    static double widthOf(const LayerButton& button) { return button.width.value_or(unsizedWidth(button)); }

    // Every button (or, with placedOnly, every placed button) laid out in rows of four, moment
    // buttons first and layer buttons below them, each left-aligned in its column; a column
    // starts 150 after the one before, or further when that one's widest button needs it.
    // Sizes are left as they are.
    static Blueprint arrangedInGrid(const Blueprint& blueprint, bool placedOnly);
    // Frames of the placed moment buttons, then of the placed layer buttons.
    static std::vector<CanvasRect> placedButtonFrames(const Blueprint& blueprint);
    // Centre of the first free cell, `width` × 40 and left-aligned in a column 150 wide, with
    // half a column gap free on either side, at or below `top`.
    static CanvasPoint freeSlot(const Blueprint& blueprint, double top, double width = kDefaultWidth);
    // The free slot for a layer button: below the placed moment buttons.
    static CanvasPoint freeLayerSlot(const Blueprint& blueprint, double width = kDefaultWidth);
    // Each placed button of `ids` that overlaps another placed button moved to a free slot.
    static Blueprint resolvingOverlaps(const Blueprint& blueprint, const std::set<std::string>& ids);
    // True when no moment and no layer button is placed, and there is at least one button.
    static bool needsInitialLayout(const Blueprint& blueprint);
};

} // namespace vantorel
