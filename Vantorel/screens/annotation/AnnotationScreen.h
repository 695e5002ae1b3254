#pragma once

#include <optional>
#include <string>

#include <QPointer>
#include <QWidget>

#include "engines/annotation/DrawingPlace.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace vantorel {

class AnnotationCanvas;
class AnnotationManager;
class AnnotationTimelineStrip;
class AnnotationToolbar;
class DrawingLayerPlacement;
class HandlesKeys;
class LayersPanel;
class MultiAngleViewerGrid;
class NavigationState;
class PlaybackControls;
class ProjectContext;
class QuickActionsPanel;
class KeyframeInspector;

// The annotation screen: the active angle of the game with the drawing surface over it, the
// transport, the drawing toolbar and the annotation timeline, and a side panel of layers,
// keyframes and quick actions. Drawings are saved when the screen goes and when the
// application stops being active.
class AnnotationScreen : public QWidget {
    Q_OBJECT
public:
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

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void syncSurface();
    void syncTime(double seconds);
    void seekMs(double ms);
    std::optional<std::string> shownGameId() const;
    std::optional<std::string> projectId() const;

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
    QLabel* focusHeader_ = nullptr;
    QPointer<HandlesKeys> keys_;
};

} // namespace vantorel
