#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "records/Clip.h"
#include "records/Moment.h"
#include "records/OverlayConfig.h"
#include "screens/velview/VelViewLayout.h"

class QLabel;
class QToolButton;

namespace vantorel {

class CollapseTimelineButton;
class DockButton;
class LeftSidebarNavigator;
class MomentFilterModel;
class NavigationState;
class PanelResizeHandle;
class ProjectContext;
class ResizableSidebarLayout;
class RightSidebarPanel;
class TimelineViewer;
class VelViewAnnotationToolsPanel;
class VelViewSession;
class VideoGridViewer;

// The VelView workspace: the navigator on the left, the video grid of the current game above the
// moments timeline, and the details panel on the right; each panel collapses, resizes and floats
// in a window of its own. The overlay configuration is kept per analysis, shared by its games,
// under "velviewOverlayConfig_" + the analysis's id.
class VelViewScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kOverlayKeyPrefix = "velviewOverlayConfig_";
    using Panel = VelViewLayout::Panel;

    VelViewScreen(ProjectContext& context, NavigationState& navigation, QWidget* parent = nullptr);
    ~VelViewScreen() override;

    VideoGridViewer& grid() const { return *grid_; }
    VelViewSession& session() const { return session_; }
    MomentFilterModel& filterModel() const { return *filter_; }
    QToolButton* addVideoButton() const { return addVideo_; } // for tests
    LeftSidebarNavigator* navigator() const { return navigator_; }
    RightSidebarPanel* details() const { return details_; }
    TimelineViewer* timeline() const { return timeline_; }
    QWidget* timelineArea() const { return timelineArea_; } // for tests
    VelViewAnnotationToolsPanel* annotationTools() const { return tools_; }

    // "Add Video": files chosen in a panel are copied into the current game, or without one into
    // the game the window opens on; an analysis without games refuses.
    void importVideosToProject();

    // The panel windows: a new window at its computed frame every time; closing it by any means
    // docks the panel.
    void popOut(Panel panel);
    void dockIn(Panel panel);
    void toggleDock(Panel panel);
    QWidget* panelWindow(Panel panel) const; // for tests

    // Lays the panels out from the session again.
    void applyLayout();

    // The analysis's stored overlay configuration; none when nothing readable is stored.
    static std::optional<OverlayConfig> storedOverlay(const std::string& projectId);
    static void storeOverlay(const std::string& projectId, const OverlayConfig& config);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildLeftColumn();
    QWidget* buildCentre();
    QWidget* buildRightColumn();
    QWidget* makeToolsPanel(QWidget* parent, double width);
    void panelWindowClosed(Panel panel);
    void loadOverlay();
    void notificationPosted(const QString& name, const QVariantMap& info);

    ProjectContext& context_;
    NavigationState& navigation_;
    VelViewSession& session_;
    MomentFilterModel* filter_;
    VideoGridViewer* grid_ = nullptr;
    ResizableSidebarLayout* layout_ = nullptr;
    LeftSidebarNavigator* navigator_ = nullptr;
    RightSidebarPanel* details_ = nullptr;
    DockButton* leftDock_ = nullptr;
    DockButton* rightDock_ = nullptr;
    DockButton* timelineDock_ = nullptr;
    CollapseTimelineButton* collapseTimeline_ = nullptr;
    QWidget* centre_ = nullptr;
    QWidget* timelineArea_ = nullptr;
    PanelResizeHandle* handle_ = nullptr;
    TimelineViewer* timeline_ = nullptr;
    QToolButton* addVideo_ = nullptr;
    VelViewAnnotationToolsPanel* tools_ = nullptr;
    QPointer<VelViewSession> sessionAlive_;
    std::vector<QPointer<QWidget>> panelWindows_; // every window opened, to go with the screen
    std::optional<Moment> overlayMoment_;
    std::vector<std::string> overlayLayerTypes_;
};

} // namespace vantorel
