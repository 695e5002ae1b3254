#pragma once

#include <memory>
#include <optional>

#include <QPointer>
#include <QWidget>

#include "records/LayerButton.h"
#include "records/Moment.h"
#include "records/MomentButton.h"
#include "screens/blueprints/BlueprintPickerMenu.h"

class QLabel;
class QLineEdit;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

namespace vantorel {

class ActiveMomentsStrip;
class BlueprintButtonCanvas;
class BlueprintCanvasZoomBar;
class CollapseTimelineButton;
class DockButton;
class HandlesKeys;
class MomentsSession;
class NavigationState;
class DismissableSheet;
class PanelResizeHandle;
class PlaybackControls;
class ProjectContext;
class SyncedVideoPlayerManager;
class TaggingSession;
class TaggingWindowParts;
class ToastContainer;
class ToastManager;

// The tagging screen of a project window: the moments template panel with the blueprint's buttons
// on the left, the video of the chosen angle with its transport in the centre, and below it the
// game's moments on its timeline. Everything it does runs
// through its TaggingSession; its state is the window's MomentsSession, so it survives rebuilding.
class MomentsView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMinSidebarWidth = 260;
    static constexpr double kMaxSidebarWidth = 450;
    // The moments panel's width as the user last dragged it, kept across windows and launches.
    static constexpr const char* kPanelWidthKey = "taggingPanelWidth";
    static constexpr double kMinTimelineHeight = 150;
    static constexpr double kMaxTimelineHeight = 500;

    MomentsView(ProjectContext& context, NavigationState& navigation, QWidget* parent = nullptr);
    ~MomentsView() override;

    TaggingSession& tagging() const { return *tagging_; }
    MomentsSession& session() const;
    BlueprintButtonCanvas& canvas() const { return *canvas_; }
    ActiveMomentsStrip& strip() const { return *strip_; }
    // A seam: tests measure the timeline region.
    QWidget* timelineWidget() const { return timeline_; }
    PlaybackControls& transport() const { return *transport_; }

    void loadVideos();
    void selectAngle(int index);
    // Opens the layer button editor on a button of the current blueprint (its right-click "Edit Layer").
    void editLayer(const LayerButton& button);

    // The moments template panel and the timeline in floating windows of their own, and back.
    void popOutMomentsPanel();
    void dockMomentsPanel();
    void popOutTimeline();
    void dockTimeline();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void startTagging();
    void buildLayout();
    void followChanges();
    void buildButtonEditors();
    QWidget* buildLeftPanel();
    BlueprintPickerMenu::Actions pickerActions();
    void addPoppedOutHeader(QVBoxLayout* column, QWidget* panel);
    void addPanelHeader(QVBoxLayout* column, QWidget* panel);
    void addBlueprintChoice(QVBoxLayout* column, QWidget* panel);
    void addButtonSearch(QVBoxLayout* column, QWidget* panel);
    void addButtonCanvas(QVBoxLayout* column, QWidget* panel);
    void addPanelFooter(QVBoxLayout* column, QWidget* panel);
    QWidget* buildViewer();
    QWidget* buildTimelineCard();
    void scheduleRefresh();
    void closeLayerEditor();
    void refresh();
    void refreshVideo();
    void applyScreenRate();
    void reloadAll();

    ProjectContext& context_;
    NavigationState& navigation_;
    TaggingWindowParts& parts_;
    SyncedVideoPlayerManager& players_;
    std::unique_ptr<ToastManager> toasts_;
    std::unique_ptr<TaggingSession> tagging_;
    ToastContainer* toastContainer_ = nullptr;
    HandlesKeys* momentsKeys_ = nullptr;
    HandlesKeys* taggingKeys_ = nullptr;
    // The moment button editor, open while a button is being edited.
    std::optional<MomentButton> editingMoment_;
    DismissableSheet* momentEditor_ = nullptr;
    std::optional<LayerButton> editingLayer_;
    DismissableSheet* layerEditor_ = nullptr;

    QWidget* leftPanel_ = nullptr;
    QWidget* momentsPanel_ = nullptr;
    DockButton* popOutButton_ = nullptr;
    DockButton* dockTimelineButton_ = nullptr;
    QPointer<QWidget> panelWindow_;
    QPointer<QWidget> timelineWindow_;
    BlueprintPickerMenu* picker_ = nullptr;
    QLineEdit* search_ = nullptr;
    // The panel's title, blueprint choice and search while docked; one compact row in its window.
    QWidget* dockedTop_ = nullptr;
    QWidget* poppedHeader_ = nullptr;
    BlueprintPickerMenu* compactPicker_ = nullptr;
    QLineEdit* compactSearch_ = nullptr;
    BlueprintCanvasZoomBar* zoomBar_ = nullptr;
    BlueprintButtonCanvas* canvas_ = nullptr;
    ActiveMomentsStrip* strip_ = nullptr;
    QLabel* viewerTitle_ = nullptr;
    QWidget* angleButtons_ = nullptr;
    QStackedLayout* videoStack_ = nullptr;
    QLabel* placeholderFirst_ = nullptr;
    QLabel* placeholderSecond_ = nullptr;
    QWidget* videoHost_ = nullptr;
    QPointer<QWidget> videoWidget_;
    QPointer<QWidget> laser_;
    QPointer<QObject> videoPlayer_;
    PlaybackControls* transport_ = nullptr;
    QWidget* timelineCard_ = nullptr;
    QVBoxLayout* centreColumn_ = nullptr;
    QVBoxLayout* timelineLayout_ = nullptr;
    QWidget* timeline_ = nullptr;
    PanelResizeHandle* timelineResize_ = nullptr;
    CollapseTimelineButton* collapseButton_ = nullptr;
    QWidget* selectionBadge_ = nullptr;
    QLabel* selectionText_ = nullptr;
    bool refreshPending_ = false;
};

} // namespace vantorel
