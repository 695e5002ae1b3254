#pragma once

#include <set>
#include <string>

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

    // "source->target" for every listed link of every button, placed or not.
    static std::set<std::string> linkPairKeys(const Blueprint& blueprint);
    static void drawLinks(QPainter& painter, const Blueprint& blueprint);
};

} // namespace vantorel
