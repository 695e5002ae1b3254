#pragma once

#include <string>

#include <QPointer>
#include <QWidget>

#include "records/OverlayConfig.h"
#include "services/Published.h"

namespace vantorel {

class SyncedVideoPlayerManager;

// What the VelView session asks of the window's annotation manager.
class VelViewDrawing {
public:
    static constexpr const char* kSelectTool = "select";
    virtual ~VelViewDrawing() = default;
    // Picks a tool without locking it.
    virtual void chooseTool(const std::string& tool) = 0;
    virtual void setCurrentTool(const std::string& tool) = 0;
    virtual void flushPendingSaves() = 0;
    virtual void clearSelection() = 0;
    virtual void cancelPendingClicksOnVelView() = 0;
    virtual void releaseToolLock() = 0;
};

enum class VelViewLaser { off, onPausedFrames, armed };

// The per-window state of the VelView workspace: layout, pop-outs, the overlay, and the two
// exclusive modes of drawing on the grid and arming the laser.
class VelViewSession : public SessionObject {
    Q_OBJECT
public:
    explicit VelViewSession(QObject* parent = nullptr) : SessionObject(parent) {}

    Published<bool> isLeftSidebarCollapsed{this, false};
    Published<bool> isRightSidebarCollapsed{this, false};
    Published<bool> isTimelineCollapsed{this, false};
    Published<double> leftSidebarWidth{this, 280};
    Published<double> rightSidebarWidth{this, 280};
    Published<double> timelineHeight{this, 300};
    Published<bool> isLeftSidebarPoppedOut{this, false};
    Published<bool> isRightSidebarPoppedOut{this, false};
    Published<bool> isTimelinePoppedOut{this, false};
    QPointer<QWidget> leftSidebarWindow;
    QPointer<QWidget> rightSidebarWindow;
    QPointer<QWidget> timelineWindow;
    Published<OverlayConfig> overlayConfig{this};
    Published<bool> isAnnotating{this, false};
    Published<bool> isLaserArmed{this, false};

    VelViewLaser laser() const;
    bool isToolActive(const std::string& tool, const std::string& current) const;
    void beginAnnotating(const std::string& tool, VelViewDrawing& annotations, SyncedVideoPlayerManager& players);
    void toggleAnnotating(VelViewDrawing& annotations, SyncedVideoPlayerManager& players);
    void exitAnnotating(VelViewDrawing& annotations, SyncedVideoPlayerManager& players);
    void toggleLaser(VelViewDrawing& annotations, SyncedVideoPlayerManager& players);
    void closePoppedOutWindows();
};

} // namespace vantorel
