/*
 * Works out heights and window frames from plain numbers, without touching a widget or keeping
 * state, so the results depend on the arguments alone.
 */
#include "screens/velview/VelViewLayout.h"

#include <algorithm>
#include <cmath>

namespace vantorel {

double VelViewLayout::shownTimelineHeight(double workspaceHeight, double storedHeight) {
    return std::min(kTimelineShare * workspaceHeight, storedHeight);
}

// In a workspace of 800 with 400 stored, the area shows min(320, 400) = 320 and the view gets 320
// - 44 = 276. An area lower than its header gives 0 rather than a negative height.
double VelViewLayout::timelineViewHeight(double workspaceHeight, double storedHeight) {
    return std::max(0.0, shownTimelineHeight(workspaceHeight, storedHeight) - kTimelineHeaderHeight);
}

double VelViewLayout::timelineHandleMax(double workspaceHeight) {
    return std::min(kTimelineLimitShare * workspaceHeight, kMaxTimelineHeight);
}

QRect VelViewLayout::popOutFrame(Panel panel, const QRect& v) {
    constexpr double kInset = 50;
    // On an available height of 1000 the side windows are min(800, 700) = 700 high and start 150
    // below its top.
    const double sideHeight = std::min(0.8 * v.height(), 700.0);
    const double sideTop = v.y() + (v.height() - sideHeight) / 2;
    switch (panel) {
    case Panel::navigator:
        return QRect(static_cast<int>(v.x() + kInset), static_cast<int>(std::lround(sideTop)), 320,
                     static_cast<int>(sideHeight));
    case Panel::details:
        return QRect(static_cast<int>(v.x() + v.width() - 340 - kInset), static_cast<int>(std::lround(sideTop)), 340,
                     static_cast<int>(sideHeight));
    case Panel::timeline: {
        const double width = std::min(0.8 * v.width(), 1200.0);
        const double height = 350;
        return QRect(static_cast<int>(std::lround(v.x() + (v.width() - width) / 2)),
                     static_cast<int>(v.y() + v.height() - kInset - height), static_cast<int>(width),
                     static_cast<int>(height));
    }
    }
    return {};
}

QSize VelViewLayout::popOutMinimumSize(Panel panel) {
    return panel == Panel::timeline ? QSize(600, 200) : QSize(280, 400);
}

} // namespace vantorel
