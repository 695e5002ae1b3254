/*
 * Closes the playlist screen's popped-out sidebars and resets their pointers and flags; a window
 * already gone is skipped.
 */
#include "state/PlaylistSession.h"

namespace vantorel {

void PlaylistSession::closePoppedOutWindows() {
    if (leftSidebarWindow) leftSidebarWindow->close();
    if (rightSidebarWindow) rightSidebarWindow->close();
    leftSidebarWindow = nullptr;
    rightSidebarWindow = nullptr;
    isLeftSidebarPoppedOut = false;
    isRightSidebarPoppedOut = false;
}

} // namespace vantorel
