#pragma once

#include <QWidget>

#include <optional>
#include <string>

#include "records/OverlayConfig.h"

namespace vantorel {

class NavigationState;
class ProjectContext;
class VideoGridViewer;

// The VelView screen: until its workspace and sidebars exist, the video grid alone, with the
// overlay configuration kept per game under "velviewOverlayConfig_" + the game's id.
class VelViewScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kOverlayKeyPrefix = "velviewOverlayConfig_";

    VelViewScreen(ProjectContext& context, NavigationState& navigation, QWidget* parent = nullptr);
    VideoGridViewer& grid() const { return *grid_; }

    static OverlayConfig storedOverlay(const std::string& gameId);
    static void storeOverlay(const std::string& gameId, const OverlayConfig& config);

private:
    void loadOverlay();

    NavigationState& navigation_;
    VideoGridViewer* grid_;
};

} // namespace vantorel
