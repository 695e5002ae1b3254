/*
 * Switches a window between drawing and an armed laser, so that entering one mode leaves the
 * other. Drawing puts the players in single-angle mode and exitAnnotating takes them out again, so
 * drawing should end through it rather than by clearing the flag.
 */
#include "state/VelViewSession.h"

#include "engines/playback/SyncedVideoPlayerManager.h"

namespace vantorel {

VelViewLaser VelViewSession::laser() const {
    // Drawing outranks the laser; with neither mode on, the laser still shows on paused frames.
    if (isAnnotating) return VelViewLaser::off;
    return isLaserArmed ? VelViewLaser::armed : VelViewLaser::onPausedFrames;
}

bool VelViewSession::isToolActive(const std::string& tool, const std::string& current) const {
    return isAnnotating && tool == current;
}

void VelViewSession::beginAnnotating(const std::string& tool, VelViewDrawing& annotations,
                                     SyncedVideoPlayerManager& players) {
    if (isAnnotating) {
        annotations.chooseTool(tool);
        return;
    }
    isLaserArmed = false;
    annotations.setCurrentTool(tool);
    players.setSingleAngleMode(true);
    // Set last, so whoever reacts to the flag finds the tool and the players already switched.
    isAnnotating = true;
}

void VelViewSession::toggleAnnotating(VelViewDrawing& annotations, SyncedVideoPlayerManager& players) {
    if (isAnnotating) {
        exitAnnotating(annotations, players);
        return;
    }
    isLaserArmed = false;
    annotations.setCurrentTool(VelViewDrawing::kSelectTool);
    players.setSingleAngleMode(true);
    isAnnotating = true;
}

void VelViewSession::exitAnnotating(VelViewDrawing& annotations, SyncedVideoPlayerManager& players) {
    // Pending saves go out before the selection, clicks and tool are reset.
    annotations.flushPendingSaves();
    annotations.clearSelection();
    annotations.cancelPendingClicksOnVelView();
    annotations.releaseToolLock();
    annotations.setCurrentTool(VelViewDrawing::kSelectTool);
    players.setSingleAngleMode(false);
    isAnnotating = false;
}

void VelViewSession::toggleLaser(VelViewDrawing& annotations, SyncedVideoPlayerManager& players) {
    if (isLaserArmed) {
        isLaserArmed = false;
        return;
    }
    if (isAnnotating) exitAnnotating(annotations, players);
    isLaserArmed = true;
}

void VelViewSession::closePoppedOutWindows() {
    // A QPointer turns null when its window is deleted, so a window already gone is skipped while
    // its flag is still reset.
    for (QPointer<QWidget>* window : {&leftSidebarWindow, &rightSidebarWindow, &timelineWindow}) {
        if (*window) (*window)->close();
        *window = nullptr;
    }
    isLeftSidebarPoppedOut = false;
    isRightSidebarPoppedOut = false;
    isTimelinePoppedOut = false;
}

} // namespace vantorel
