/*
 * Passes what a VelView session asks of drawing on to the AnnotationManager behind it, turning the
 * session's raw tool strings into tool types on the way. No state is kept here beyond the
 * reference to that manager.
 */
#include "screens/annotation/VelViewDrawing.h"

#include "engines/annotation/AnnotationManager.h"

namespace vantorel {

namespace {

// A tool by its raw value ("Arrow"); the session's own "select" is the pointer.
AnnotationToolType velViewTool(const std::string& raw) {
    // A string that matches no tool also ends as select, so an unknown name gives the pointer and
    // not an error.
    return annotationToolFromRawValue(raw).value_or(AnnotationToolType::select);
}

} // namespace

void ManagerVelViewDrawing::chooseTool(const std::string& tool) { manager_.chooseTool(velViewTool(tool), false); }
void ManagerVelViewDrawing::setCurrentTool(const std::string& tool) { manager_.setCurrentTool(velViewTool(tool)); }
void ManagerVelViewDrawing::flushPendingSaves() { manager_.flushPendingSaves(); }
void ManagerVelViewDrawing::clearSelection() { manager_.setSelectedAnnotationId(std::nullopt); }
void ManagerVelViewDrawing::cancelPendingClicksOnVelView() { manager_.cancelPendingClicks(DrawingHost::velView); }
void ManagerVelViewDrawing::releaseToolLock() { manager_.toolLocked = false; }

bool ManagerVelViewDrawing::deleteSelected() {
    const AnnotationPtr selected = manager_.selectedAnnotation();
    if (!selected) return false;
    // A locked drawing stays, yet the result is still true: false means only that nothing was
    // selected.
    if (!selected->isLocked) manager_.deleteAnnotation(*selected);
    return true;
}

} // namespace vantorel
