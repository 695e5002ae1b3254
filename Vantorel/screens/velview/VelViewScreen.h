#pragma once

#include <QWidget>

#include <vector>

#include "records/Clip.h"

class QListWidget;

#include <optional>
#include <string>

#include "records/OverlayConfig.h"

class QToolButton;

namespace vantorel {

class NavigationState;
class ProjectContext;
class VelViewAnnotationToolsPanel;
class VideoGridViewer;

// The VelView screen: until its workspace and sidebars exist, the video grid with the button that
// adds videos to the current game, and a column for drawing on the grid and its quick clips; the
// overlay configuration is kept per game under "velviewOverlayConfig_" + the game's id.
class VelViewScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kOverlayKeyPrefix = "velviewOverlayConfig_";

    VelViewScreen(ProjectContext& context, NavigationState& navigation, QWidget* parent = nullptr);
    VideoGridViewer& grid() const { return *grid_; }
    QToolButton* addVideoButton() const { return addVideo_; }

    // "Add Video": files chosen in a panel are copied into the current game. Without a current
    // game it refuses: a window that shows no game must not add to one the user did not pick.
    void importVideosToProject();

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
    QToolButton* addVideo_;
    VelViewAnnotationToolsPanel* tools_ = nullptr;
    QListWidget* quickClips_ = nullptr;
    std::vector<Clip> clips_;
};

} // namespace vantorel
