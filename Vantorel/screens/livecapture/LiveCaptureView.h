#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "records/Blueprint.h"
#include "records/Moment.h"
#include "screens/livecapture/LiveTagging.h"

class QGraphicsOpacityEffect;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QProgressBar;

namespace vantorel {

class DismissableSheet;
class DockButton;
class ResizableSidebarLayout;

class BlueprintButtonCanvas;
class BlueprintCanvasZoomBar;
class BlueprintPickerMenu;
class HandlesKeys;
class LiveCaptureSession;
class LivePreviewArea;
class LiveReviewPane;
class LiveRecordingManager;
class LiveTimelineCard;
class MediaPlayer;
class MomentBehaviorEngine;
class NavigationState;
class ProjectBlueprint;
class ProjectContext;
class ToastContainer;
class WindowKeyRouter;

// The live capture screen: recording settings on the left, the camera picture with its controls
// and the live timeline in the centre, the blueprint's buttons on the right. In a project window
// it records into the open analysis; in the capture studio (with a session database) into the
// studio's session. Everything it does runs through its LiveTagging.
class LiveCaptureView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMinSidebarWidth = 280;
    static constexpr double kMaxSidebarWidth = 400;
    static constexpr double kRightSidebarMinWidth = 240;
    static constexpr double kRightSidebarMaxWidth = 400;
    // The screen's tag hotkeys go before the review player's shortcuts (priority 0).
    static constexpr int64_t kTagKeysPriority = 10;

    struct Parts {
        LiveCaptureSession& session;
        MomentBehaviorEngine& engine;
        ProjectBlueprint& blueprint;
        NavigationState* navigation = nullptr; // project mode: the window's, with its navigation bar
        std::function<WindowKeyRouter*(QWidget* window)> keyRouter;
        std::function<void()> openBlueprintEditor; // none in the studio
    };

    LiveCaptureView(Parts parts, LiveTaggingEnvironment environment, QWidget* parent = nullptr);
    ~LiveCaptureView() override;

    // The screen of a project window.
    static LiveCaptureView* forWindow(ProjectContext& context, NavigationState& navigation, QWidget* parent);

    LiveTagging& tagging() const { return *tagging_; }
    LiveRecordingManager& recorder() const { return recorder_; }
    // Seams: tests read the record button, its dimming, the no-camera reason and the settings panel.
    QPushButton* recordButton() const { return record_; }
    // The record button's opacity (half while no camera is chosen) and the reason shown beside it.
    double recordOpacity() const;
    QLabel* noCameraLabel() const { return noCamera_; }
    BlueprintButtonCanvas& canvas() const { return *canvas_; }
    QWidget* settingsPanel() const { return settingsPanel_; }
    DockButton* dockButton() const { return dock_; }

    // The recording settings in a floating "Recording Settings" window of their own, and back;
    // project mode only. The same panel moves, so both places show and change the one recorder.
    void popOutSettings();
    void dockSettings();
    // The settings title's side inset for a column `width` wide.
    static double settingsTitleInset(double width);
    // The moments template header's side inset for a panel `width` wide.
    static double momentsHeaderInset(double width);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildSettingsPanel();
    void releaseFocusSoon();
    void settingsWindowWillClose();
    // Docks the panel and clears the pop-out state; the window it was in, if any.
    QPointer<QWidget> takeSettingsBack();
    void placeSettingsDocked();
    QWidget* buildCentre();
    QWidget* buildControlBar();
    QWidget* buildMomentsPanel();
    void refreshSettings();
    void refreshRecent();
    void refreshControls();
    void refreshFigures();
    void refreshMoments();
    void refreshOverlay();
    void review(const Moment& moment);
    void confirmDelete(const std::string& sessionId);

    Parts parts_;
    std::optional<MomentButton> editingMoment_; // the button the moment editor is open for
    DismissableSheet* momentEditor_ = nullptr;
    LiveRecordingManager& recorder_;
    std::unique_ptr<LiveTagging> tagging_;
    ToastContainer* toastContainer_ = nullptr;
    HandlesKeys* keys_ = nullptr;
    bool firstShow_ = true;

    QVBoxLayout* devices_ = nullptr;
    QVBoxLayout* qualities_ = nullptr;
    QWidget* formats_ = nullptr;
    QPushButton* mirror_ = nullptr;
    QWidget* soundNoticeRow_ = nullptr;
    QLabel* soundNotice_ = nullptr;
    QLabel* recentCount_ = nullptr;
    QVBoxLayout* recent_ = nullptr;

    LivePreviewArea* preview_ = nullptr;
    LiveReviewPane* reviewPane_ = nullptr;
    QWidget* leftColumn_ = nullptr;    // where the settings panel sits while docked
    QWidget* settingsPanel_ = nullptr; // docked in the left column or in its own window
    DockButton* dock_ = nullptr;       // project mode only
    ResizableSidebarLayout* sidebars_ = nullptr;
    QPointer<QWidget> settingsWindow_; // the floating settings window while popped out
    QLabel* statusDot_ = nullptr;
    QLabel* statusText_ = nullptr;
    QLabel* cameraChip_ = nullptr;
    QPushButton* record_ = nullptr;
    QGraphicsOpacityEffect* recordOpacity_ = nullptr;
    QLabel* noCamera_ = nullptr;
    QPushButton* pause_ = nullptr;
    QLabel* figures_ = nullptr;
    QLabel* summary_ = nullptr;
    LiveTimelineCard* timeline_ = nullptr;

    BlueprintPickerMenu* picker_ = nullptr;
    QLineEdit* search_ = nullptr;
    QLabel* running_ = nullptr;
    BlueprintCanvasZoomBar* zoomBar_ = nullptr;
    BlueprintButtonCanvas* canvas_ = nullptr;
    QLabel* coded_ = nullptr;
    QWidget* rightPanel_ = nullptr;

    QWidget* overlay_ = nullptr;
    QProgressBar* overlayBar_ = nullptr;
    QLabel* overlayText_ = nullptr;
};

} // namespace vantorel
