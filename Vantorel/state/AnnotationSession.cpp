/*
 * Pops the annotation timeline out with its expanded state saved, docks it again with that state
 * restored, or closes both pop-out windows at once without restoring anything.
 */
#include "state/AnnotationSession.h"

#include "records/Localized.h"

namespace vantorel {

std::string_view toString(AnnotationRightTab tab) {
    return tab == AnnotationRightTab::tools ? "Tools" : "Clips";
}

void AnnotationSession::popOutTimeline(QWidget* window) {
    // Saved before the next line forces true; saved afterwards, docking would always restore an
    // expanded timeline.
    timelineExpandedBeforePopOut = isTimelineExpanded.get();
    isTimelineExpanded = true;
    timelineWindow = window;
    isTimelinePoppedOut = true;
}

void AnnotationSession::dockTimeline() {
    if (timelineWindow) timelineWindow->close();
    timelineWindow = nullptr;
    timelineHostingView = nullptr;
    isTimelinePoppedOut = false;
    // Empty when no pop-out was recorded, so docking then leaves isTimelineExpanded alone.
    if (timelineExpandedBeforePopOut) {
        isTimelineExpanded = *timelineExpandedBeforePopOut;
        timelineExpandedBeforePopOut.reset();
    }
}

void AnnotationSession::closePoppedOutWindows() {
    if (rightSidebarWindow) rightSidebarWindow->close();
    if (timelineWindow) timelineWindow->close();
    rightSidebarWindow = nullptr;
    rightSidebarHostingView = nullptr;
    timelineWindow = nullptr;
    timelineHostingView = nullptr;
    isRightSidebarPoppedOut = false;
    isTimelinePoppedOut = false;
}

} // namespace vantorel
