#pragma once

#include <QWidget>

#include <vector>

#include "records/Clip.h"

class QListWidget;

#include <optional>
#include <string>

#include "records/OverlayConfig.h"

namespace vantorel {

class NavigationState;
class ProjectContext;
class VelViewAnnotationToolsPanel;
class VideoGridViewer;

// The VelView screen: until its workspace and sidebars exist, the video grid alone, with the
// overlay configuration kept per game under "velviewOverlayConfig_" + the game's id.
class VelViewScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kOverlayKeyPrefix = "velviewOverlayConfig_";

    VelViewScreen(ProjectContext& context, NavigationState& navigation, QWidget* parent = nullptr);
    VideoGridViewer& grid() const { return *grid_; }
    VelViewAnnotationToolsPanel* annotationTools() const { return tools_; }
    QListWidget* quickClips() const { return quickClips_; }
    // The VelView quick clips of the current game, the clips made from In and Out marks.
    void loadQuickClips();
    // The separate annotation window on one quick clip, placed in the quick-edit playlist.
    void annotateQuickClip(const Clip& clip);

    static OverlayConfig storedOverlay(const std::string& gameId);
    static void storeOverlay(const std::string& gameId, const OverlayConfig& config);

private:
    void loadOverlay();

    ProjectContext& context_;
    NavigationState& navigation_;
    VideoGridViewer* grid_;
    VelViewAnnotationToolsPanel* tools_ = nullptr;
    QListWidget* quickClips_ = nullptr;
    std::vector<Clip> clips_;
};

} // namespace vantorel
