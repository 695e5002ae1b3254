#pragma once

#include <QPointer>
#include <QSet>
#include <QVariantMap>
#include <QUuid>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records/ClipMarker.h"
#include "records/Moment.h"
#include "records/OverlayConfig.h"
#include "records/VideoGridLayout.h"
#include "screens/video/VideoAngle.h"
#include "state/AppScreen.h"
#include "state/KeyBundles.h"

class QLabel;
class QPushButton;

namespace vantorel {

class AnnotationCanvas;
class MagnifierFrameSampler;
class AnnotationHoldDriving;
class AnnotationHoldRuntime;
class DrawingLayerPlacement;
class FloatingAnnotationToolbar;
class HandlesKeys;
class ManagerVelViewDrawing;
class MediaPlayer;
class NavigationState;
class PlaybackControls;
class ProjectContext;
class SyncedVideoPlayerManager;
class VelViewSession;
class VideoPanel;
struct GameAngle;

// The centre of the VelView screen: every camera angle of the open game side by side, played
// together by the window's player manager, with a layout picker, fullscreen on one angle,
// In/Out quick clips and the "Create Clip" form. The grid owns no players.
class VideoGridViewer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeaderCompactWidth = 500;

    VideoGridViewer(ProjectContext& context, NavigationState& navigation, VelViewSession& velView,
                    QWidget* parent = nullptr);
    ~VideoGridViewer() override;

    // Loading and the events it follows.
    void loadVideos();
    void refreshGrid();
    void handleAppear();
    void handleScreenChange(AppScreen screen);
    void handleJumpToClip(const QVariantMap& info);
    void handleJumpToTag(const QVariantMap& info);
    static video::VideoAngle makeAngle(int index, const GameAngle& angle, const std::string& bundlePath);
    static video::VideoAngle emptySlot();

    // Layout, cells and fullscreen.
    GridLayout selectedLayout() const { return selectedLayout_; } // for tests
    void selectLayout(GridLayout layout);
    const std::vector<video::VideoAngle>& videoAngles() const { return videoAngles_; }
    video::VideoAngle angle(int index) const;
    QString activeAngleName() const;
    QString titleText() const;
    void selectAngle(int index);
    void enterFullscreen(int index);
    void exitFullscreen();
    bool isFullscreenMode() const { return isFullscreenMode_; } // for tests
    int fullscreenVideoIndex() const { return fullscreenVideoIndex_; } // for tests
    int focusedAngleIndex() const { return focusedAngleIndex_; } // for tests
    // The panels on screen with their frames in the content area.
    std::vector<GridCell> shownCells() const;
    VideoPanel* panel(int index) const;
    bool isEmptyStateShown() const; // for tests
    void toggleAnnotationsVisible();

    // Drawing on the active angle while the session's drawing mode is on.
    ManagerVelViewDrawing& drawing() const { return *drawing_; }
    AnnotationCanvas* canvas() const { return canvas_; }
    // The display-only drawings of the other cells ("angle_<i>"); none for the active one.
    AnnotationCanvas* cellCanvas(int index) const; // for tests
    AnnotationHoldRuntime& holdRuntime() { return *holdRuntime_; }
    FloatingAnnotationToolbar* floatingToolbar() const { return floatingToolbar_; } // for tests
    // Leaves drawing here for the annotation screen, taking clicks still pending along.
    void openFullAnnotationEditor();
    // The separate annotation window over the whole game, at the playhead.
    void openAnnotationWindow();
    void togglePresentation();

    // In/Out marks and clips.
    void mark(const std::string& action);
    void createQuickClipFromMarkers();
    void createClipFromMarkers();
    const ClipMarker& clipMarker() const { return clipMarker_; } // for tests
    bool isClipModalShown() const { return clipModal_ != nullptr; }
    QWidget* clipModal() const { return clipModal_; } // for tests
    void closeClipModal();
    QString clipTitle;
    QString clipNotes;
    VelViewKeys velViewKeys();

    // The overlay the cells show, kept by the screen.
    void setOverlay(OverlayConfig config, std::optional<Moment> moment, std::vector<std::string> layerTypes);
    const OverlayConfig& overlayConfig() const { return overlayConfig_; }
    std::function<void(const OverlayConfig&)> onOverlayConfigChanged;
    void toggleOverlayConfig();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int kMaxCells = 4;

    void buildHeader();
    void refreshHeader();
    void layoutContent();
    void assignPlayers();
    void reopenLatePlayers();
    void refreshPanels();
    void placeDrawingLayer();
    void showClipModal();
    MediaPlayer* playerAt(int index) const;
    SyncedVideoPlayerManager& players() const;
    std::optional<std::string> gameId() const;

    ProjectContext& context_;
    NavigationState& navigation_;
    VelViewSession& velView_;
    std::unique_ptr<ManagerVelViewDrawing> drawing_;

    GridLayout selectedLayout_ = GridLayout::quad;
    std::vector<video::VideoAngle> videoAngles_;
    bool annotationsVisible_ = true;
    int focusedAngleIndex_ = 0;
    bool isFullscreenMode_ = false;
    int fullscreenVideoIndex_ = 0;
    ClipMarker clipMarker_;
    OverlayConfig overlayConfig_;
    std::optional<Moment> overlayMoment_;
    std::vector<std::string> overlayLayerTypes_;
    uint64_t loadGeneration_ = 0;

    QWidget* header_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* active_ = nullptr;
    std::vector<QPushButton*> layoutButtons_;
    QPushButton* annotationsButton_ = nullptr;
    QPushButton* overlayButton_ = nullptr;
    QPushButton* presentButton_ = nullptr;
    QPushButton* windowButton_ = nullptr;
    DrawingLayerPlacement* drawingLayer_ = nullptr;
    AnnotationCanvas* canvas_ = nullptr;
    MagnifierFrameSampler* sampler_ = nullptr;
    // Each other shown cell's drawings, over its own player's picture, made on first need.
    struct CellDrawings {
        DrawingLayerPlacement* layer = nullptr;
        AnnotationCanvas* canvas = nullptr;
        MagnifierFrameSampler* sampler = nullptr;
    };
    std::vector<CellDrawings> cellDrawings_;
    void placeCellDrawings(bool gridShown, int active);
    FloatingAnnotationToolbar* floatingToolbar_ = nullptr;
    // Freeze-frame holds at the drawings while the grid plays, with their pill over the active angle.
    AnnotationHoldRuntime* holdRuntime_ = nullptr;
    AnnotationHoldDriving* holdDriving_ = nullptr;
    QWidget* holdPillHost_ = nullptr;
    // The owner this grid presents as on the audience display.
    const QUuid presentationOwner_ = QUuid::createUuid();
    QWidget* content_ = nullptr;
    QWidget* emptyState_ = nullptr;
    QPushButton* closeFullscreen_ = nullptr;
    std::vector<VideoPanel*> panels_;
    PlaybackControls* transport_ = nullptr;
    QPointer<QWidget> overlayPopup_;
    QPointer<QWidget> clipModal_;
    QSet<MediaPlayer*> latePlayers_;
    // Players given their picture while they open, until the manager publishes them.
    std::array<QPointer<MediaPlayer>, kMaxCells> preparedPlayers_;
    HandlesKeys* keys_ = nullptr;
    bool preparing_ = false;
};

} // namespace vantorel
