#pragma once

#include <optional>
#include <set>
#include <string>

#include <QRectF>

#include "records/Blueprint.h"

class QPainter;

namespace vantorel {

// The blueprint editor's link layer: an arrow from a button to each button it starts, a dashed
// arrow to each one it stops, and one dashed double-headed line per excluding pair, all between
// placed buttons, in canvas points. Arrows bow 25 points to their right when the target links
// back in any way.
struct BlueprintLinkLayer {
    static constexpr double kMomentHalfWidth = 65, kMomentHalfHeight = 22;
    static constexpr double kLayerHalfWidth = 45, kLayerHalfHeight = 18;
    static constexpr double kBend = 25;
    static constexpr double kSideShift = 8;

    // How far a link's drawing can reach beyond the box spanned by its two centres: the bend,
    // the sideways shift, a head and the pen.
    static constexpr double kReach = kBend + kSideShift + 14 + 2;

    // Which links a pass draws: all, or, while some buttons are dragged, those between resting
    // buttons, those between dragged ones (both drawn once for the drag), or those from one to
    // the other (drawn afresh each frame).
    enum class Part { all, resting, among, crossing };

    // Draws the links of `part`; with `visible` (canvas points) only those that can reach into it.
    static void drawLinks(QPainter& painter, const Blueprint& blueprint, std::optional<QRectF> visible = std::nullopt,
                          Part part = Part::all, const std::set<std::string>& moving = {});
};

} // namespace vantorel
