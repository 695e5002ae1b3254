#pragma once

#include "state/VelViewSession.h"

namespace vantorel {

class AnnotationManager;

// What the VelView session asks of drawing, done by the window's annotation manager on the
// VelView surface.
class ManagerVelViewDrawing : public VelViewDrawing {
public:
    explicit ManagerVelViewDrawing(AnnotationManager& manager) : manager_(manager) {}

    void chooseTool(const std::string& tool) override;
    void setCurrentTool(const std::string& tool) override;
    void flushPendingSaves() override;
    void clearSelection() override;
    void cancelPendingClicksOnVelView() override;
    void releaseToolLock() override;
    // Delete on the grid: the selected drawing goes unless locked; any selection takes the key.
    bool deleteSelected();

    AnnotationManager& manager() const { return manager_; }

private:
    AnnotationManager& manager_;
};

} // namespace vantorel
