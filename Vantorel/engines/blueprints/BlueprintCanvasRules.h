#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "records/Blueprint.h"
#include "records/CanvasGeometry.h"

namespace vantorel {

// One of the eight handles around the single selected button, corners and edge midpoints.
enum class ResizeEdge { topLeft, top, topRight, right, bottomRight, bottom, bottomLeft, left };

// The plain rules of the blueprint editor's canvas: frames, hits, the group box, the rectangle
// selection and the resize. Canvas points throughout (2000 × 1500, origin top left). Pure.
struct BlueprintCanvasRules {
    static constexpr double kCanvasWidth = 2000;
    static constexpr double kCanvasHeight = 1500;
    static constexpr double kGridStep = 50;
    static constexpr double kDefaultWidth = 130;
    static constexpr double kDefaultHeight = 40;
    static constexpr double kGroupMargin = 10;
    static constexpr double kSingleHitMargin = 12;
    static constexpr double kMinZoom = 0.5;
    static constexpr double kMaxZoom = 2.0;
    static constexpr double kZoomStep = 0.1;
    static constexpr double kLowestResizedX = 50, kHighestResizedX = 1950;
    static constexpr double kLowestResizedY = 50, kHighestResizedY = 1450;

    // Where a placed button stands, 130 × 40 whenever either dimension is missing; none off the canvas.
    static std::optional<CanvasRect> frameOf(const MomentButton& button);
    static std::optional<CanvasRect> frameOf(const LayerButton& button);

    // Where a placed button's centre goes so that its frame keeps the canvas's margins (the
    // margin wins for a button larger than the canvas); none for a button off the canvas.
    static std::optional<CanvasPoint> keptOnCanvas(const MomentButton& button);
    static std::optional<CanvasPoint> keptOnCanvas(const LayerButton& button);

    // The box around the selected placed buttons, 10 points out; the zero rectangle for fewer than
    // two selected ids or when none of them is placed.
    static CanvasRect groupSelectionBounds(const Blueprint& blueprint, const std::set<std::string>& selected);
    // Whether a drag starting at p belongs to a button (12 points more around a single selection)
    // or to the group box rather than to the rectangle selection.
    static bool hitsButtonOrGroup(const Blueprint& blueprint, const std::set<std::string>& selected, CanvasPoint p);
    // Placed moment ids, then placed layer ids, whose frame meets the rectangle; a missing width
    // counts 130 and a missing height 40, each on its own.
    static std::vector<std::string> idsMeeting(const Blueprint& blueprint, const CanvasRect& rect);

    // The topmost placed button under p (layers are drawn over moments, later over earlier).
    struct Hit {
        std::string id;
        bool isMoment = true;
    };
    static std::optional<Hit> buttonAt(const Blueprint& blueprint, CanvasPoint p);

    // The rectangle spanned by two corners.
    static CanvasRect spanning(CanvasPoint a, CanvasPoint b);

    // How a handle's drag moves the sides: -1, 0 or +1 for width and height.
    static std::pair<int, int> resizeFactors(ResizeEdge edge);
    // The handle's place on a button of that size, from its top-left corner.
    static CanvasPoint handleOffset(ResizeEdge edge, CanvasSize size);
    // Size and centre after a handle moved by `translation` from the resize's start; the
    // opposite side stays put, the size keeps to `minimum` in the dimensions the handle moves,
    // the centre stays within 50…1950 × 50…1450.
    struct Resized {
        CanvasSize size;
        CanvasPoint centre;
    };
    static Resized resized(ResizeEdge edge, CanvasSize start, CanvasPoint startCentre, CanvasPoint translation,
                           CanvasSize minimum);

    static double clampedZoom(double zoom);

    // A button turned into the other kind in another category: id, colour, hotkey, links and
    // size kept, off the canvas; a moment's timing is dropped, a new moment is event-based.
    static LayerButton asLayer(const MomentButton& moment, const std::string& category);
    static MomentButton asMoment(const LayerButton& layer, const std::string& category);
};

} // namespace vantorel
