#pragma once

#include <optional>
#include <string>

#include <QPointer>
#include <QWidget>

#include "engines/annotation/DrawingPlace.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace vantorel {

class AnnotationCanvas;
class AnnotationClipsPanel;
class AnnotationSession;
class AnnotationTargetHeader;
class CollapseSidebarButton;
class CurrentToolPanel;
class DockButton;
class AnnotationManager;
class AnnotationTimelineStrip;
class AnnotationToolbar;
struct ThemeColors;
class DrawingLayerPlacement;
class HandlesKeys;
class LayersPanel;
class MultiAngleViewerGrid;
class NavigationState;
class PlaybackControls;
class ProjectContext;
class QuickActionsPanel;
class KeyframeInspector;
class ResizableSidebarLayout;

// The annotation screen: the active angle of the game with the drawing surface over it, the
// transport, the drawing toolbar and the annotation timeline, and a side panel of layers,
// keyframes and quick actions. Drawings are saved when the screen goes and when the
// application stops being active.
class AnnotationScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMinSidebarWidth = 280;
    static constexpr double kMaxSidebarWidth = 420;

    AnnotationScreen(ProjectContext& context, NavigationState& navigation, QWidget* parent = nullptr);
    ~AnnotationScreen() override;

    AnnotationManager& manager() const { return manager_; }
    AnnotationCanvas* canvas() const { return canvas_; }
    AnnotationToolbar* toolbar() const { return toolbar_; }
    AnnotationTimelineStrip* timeline() const { return timeline_; }
    LayersPanel* layers() const { return layers_; }
    // The surface new drawings belong to: the shown angle of the game on show.
    AnnotationSurface currentSurface() const;
    void saveNow();
    AnnotationTargetHeader* header() const { return header_; }
    CurrentToolPanel* currentToolPanel() const { return currentTool_; } // for tests
    QWidget* sidePanel() const { return side_; } // for tests
    ResizableSidebarLayout* sidebars() const { return sidebars_; } // for tests
    // Fills the session's list of the focused game's videos; empties it without a project or game.
    void loadProjectVideos();

    // The side panel and the timeline strip in windows of their own ("Annotation Controls",
    // "Annotation Timeline") and back.
    void popOutControls();
    void dockControls();
    void popOutTimeline();
    void dockTimeline();
    void toggleControlsPopOut();
    void toggleTimelinePopOut();
    void setSideCollapsed(bool collapsed);
    // The side panel's content padding at a width: 6 up to 280, 12 from 320.
    static double sidePadding(double width);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The screen's sections, built once by the constructor in this order.
    void buildCentre();
    void buildSidePanel(const ThemeColors& theme);
    void attachHoldsAndLenses();
    void buildSidebars(QVBoxLayout* outer);
    void connectSurface();
    void syncSurface();
    void syncTime(double seconds);
    void seekMs(double ms);
    std::optional<std::string> shownGameId() const;
    std::optional<std::string> projectId() const;
    AnnotationSession& annotationSession();
    void placeSidePadding(double width);
    void applyScreenRate();
    void followFocusedGame();

    ProjectContext& context_;
    NavigationState& navigation_;
    AnnotationManager& manager_;
    MultiAngleViewerGrid* grid_ = nullptr;
    DrawingLayerPlacement* placement_ = nullptr;
    AnnotationCanvas* canvas_ = nullptr;
    PlaybackControls* controls_ = nullptr;
    AnnotationToolbar* toolbar_ = nullptr;
    AnnotationTimelineStrip* timeline_ = nullptr;
    LayersPanel* layers_ = nullptr;
    QuickActionsPanel* quickActions_ = nullptr;
    KeyframeInspector* keyframes_ = nullptr;
    AnnotationTargetHeader* header_ = nullptr;
    CurrentToolPanel* currentTool_ = nullptr;
    AnnotationClipsPanel* clips_ = nullptr;
    AnnotationSession* session_ = nullptr;
    ResizableSidebarLayout* sidebars_ = nullptr;
    QWidget* centre_ = nullptr;
    QWidget* sideSlot_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QVBoxLayout* toolsColumn_ = nullptr;
    QVBoxLayout* clipsColumn_ = nullptr;
    QWidget* side_ = nullptr;
    QWidget* sideHeader_ = nullptr;
    QWidget* timelineDock_ = nullptr;
    DockButton* controlsDockButton_ = nullptr;
    QPointer<HandlesKeys> keys_;
    // What the session's video list was last read for.
    std::optional<std::string> listedGameId_;
    std::optional<std::string> listedProjectId_;
};

} // namespace vantorel
