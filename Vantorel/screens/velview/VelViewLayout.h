#pragma once

#include <QRect>
#include <QSize>

namespace vantorel {

// The sizes of the VelView workspace and the frames of its pop-out panel windows.
struct VelViewLayout {
    static constexpr double kMinSidebarWidth = 180;
    static constexpr double kMaxSidebarWidth = 400;
    static constexpr double kMinTimelineHeight = 150;
    static constexpr double kMaxTimelineHeight = 500;
    static constexpr double kCenterMinWidth = 400;
    static constexpr double kOuterPadding = 3;
    static constexpr double kInterPanelSpacing = 4;
    static constexpr double kTimelineShare = 0.4;
    static constexpr double kTimelineLimitShare = 0.45;
    static constexpr double kTimelineHeaderHeight = 44;

    enum class Panel { navigator, details, timeline };

    // The timeline area's height in a workspace of height h: the stored height, at most 0.4 h.
    static double shownTimelineHeight(double workspaceHeight, double storedHeight);
    // The timeline view under its header.
    static double timelineViewHeight(double workspaceHeight, double storedHeight);
    // How high the resize handle may set the stored height.
    static double timelineHandleMax(double workspaceHeight);

    // A panel window's frame on a screen's available area (y grows downwards): the side panels
    // 50 points inside the left or right edge and centred upright, the timeline centred across
    // and 50 points above the bottom.
    static QRect popOutFrame(Panel panel, const QRect& available);
    static QSize popOutMinimumSize(Panel panel);
};

} // namespace vantorel
