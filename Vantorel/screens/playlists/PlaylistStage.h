#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QObject>
#include <QPointer>

#include "records/PlaylistClipWithMetadata.h"
#include "records/PlaylistCustomItem.h"
#include "engines/annotation/DrawingPlace.h"
#include "screens/playlists/PlaylistScreenRules.h"
#include "screens/video/FootageStage.h"

class QAbstractButton;
class QBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace vantorel {

class AnglePlayer;
class ToolbarActionButton;
class AnnotateToggleButton;
class AnnotationCanvas;
class CardOutlineButton;
class AnnotationToolbarPanel;
class AnnotationHoldRuntime;
class AudienceOverlayHost;
class ClipDetailsCard;
class CustomItemStage;
class DrawingLayerPlacement;
class LaserPointerOverlayView;
class MagnifierFrameSampler;
class NavigationState;
class PlaylistHeaderTitle;
class PlaylistItems;
class PlaylistManager;
class PlaylistPanel;
class PlaylistPresentation;
class PlaylistSession;
class PlaylistTransport;
class PresentToggleButton;
class PresentationStatusBanner;
class ProjectContext;
class ToolbarActionButton;
class VideoPlayerView;

// The playlist screen's centre: the header (the open playlist's title, the toolbar, the
// presentation banner) over the stage, which shows the staged clip on the window's game players
// with its drawings, laser and overlay, an imported video on a player of its own, a slide, or what
// the playlist lacks; the transport stands under it.
class PlaylistStage final : public QObject {
    Q_OBJECT
public:
    using Stage = video::FootageStage<std::string>;

    // What the stage asks of the screen that holds it.
    struct Screen {
        // The ordered rows the screen's refresh reads.
        std::function<const std::vector<PlaylistItemKind>&()> rows;
        std::function<void()> refresh;
        // The clip at `clipIndex` of the entries goes on the game players.
        std::function<void(int64_t clipIndex, bool autoplay)> loadClip;
        // Stops watching the staged clip's end.
        std::function<void()> forgetClipEnd;
        // The toolbar's sheets, and its add menu, which the rows build.
        std::function<void()> showClipBrowser;
        std::function<void()> showClipPicker;
        std::function<void()> showExportSheet;
        std::function<void(const PlaylistCustomItem& item)> editCustomItem;
        std::function<QToolButton*(QWidget* parent)> addItemButton;
    };

    // A child of `view`, the screen; `importedVideo` is the screen's imported-video stage.
    PlaylistStage(ProjectContext& context, NavigationState& navigation, PlaylistManager& manager,
                  PlaylistSession& session, Stage& importedVideo, PlaylistItems& items,
                  PlaylistPresentation& presentation, PlaylistTransport& transport, Screen screen, QWidget* view);

    // The centre region: header, stage pages, the transport's time bar and card.
    PlaylistPanel* build();
    // The header and the page follow the open playlist, the selection and the presentation.
    void refresh();

    PlaylistScreenRules::Stage stageShown() const;
    // The clip entry on the stage; none while anything else shows.
    const PlaylistClipWithMetadata* stagedClip() const;
    std::optional<PlaylistItemKind> orderedItem(int64_t row) const;
    // Shows a row; while a presentation runs the presentation stages it, so the audience follows.
    void showRow(int64_t row, bool autoplay);
    // Puts a row on the stage without asking the presentation (the presentation's own staging).
    void stageRow(int64_t row, bool autoplay);
    void loadCustomVideo(const PlaylistCustomItem& item, bool autoplay);
    // The stage lets go of its slide or video.
    void leaveCustomItem();
    // Coming back to the screen: the staged clip takes the window's players again.
    void stageOnArrival();
    // The stage's picture, drawings and laser take the active angle.
    void attachGamePicture();
    // The clip picture takes a load's new player before it opens its file, so mpv opens it once.
    void takeIncomingGamePlayer(AnglePlayer* player);
    // The imported video's picture lets go of its player.
    void detachCustomPicture();
    // The span in which the staged clip's drawings hold.
    void holdSpan(std::pair<int64_t, int64_t> span);
    void showTransportCard(bool shown);
    // The presenter's laser over the clip knows whether the video is paused.
    void setLaserPaused(bool paused);

    // ---- Drawing in place on the staged clip ----
    bool isAnnotatingClip() const { return annotatingClip_; }
    // Off: leaves drawing. On: the clip waits paused at its start, then drawing starts.
    void toggleClipAnnotation(const PlaylistClipWithMetadata& clip);
    // The select tool gives way to the arrow; the canvas takes the pointer and the toolbar shows.
    void startAnnotating();
    // Saves what is pending, lets go of a locked tool and leaves drawing.
    void stopAnnotating();
    // A change of item while drawing: pending saves go out, the selection and any half-placed
    // drawing go; drawing stays on.
    void endDrawingEdits();
    // Leaves drawing here and opens the Annotation screen on the clip.
    void openFullAnnotationSuite(const PlaylistClipWithMetadata& clip);
    // The canvas asks for a time (a drawing's own): every angle goes there, to the millisecond.
    void seekFromCanvas(double ms);
    // Return (confirm) or Escape while drawing: whether a multi-click drawing was finished or dropped.
    bool finishPendingDrawing(bool confirm);
    // Called whenever drawing starts or stops (the screen refreshes what depends on it).
    std::function<void()> onAnnotatingChanged;

    // ---- Drawing on an imported video ----
    // Off: leaves drawing. On: the video waits paused at its window's start, then drawing starts;
    // a video still loading does so once it has landed.
    void toggleCustomVideoAnnotation(const PlaylistCustomItem& item);
    // Where the imported video's drawings are kept: under the item's own key, never a game's angle.
    AnnotationSurface customVideoSurface() const;
    // The canvas asks for a time: the imported video goes there, to the millisecond.
    void seekCustomVideo(double ms);

    // The slide or video stage on show; null while another page shows.
    CustomItemStage* shownCustomStage() const;
    // What a voice-note take holds over and dims around.
    QWidget* pictureHost() const { return pictureHost_; }
    QWidget* headerTitleSlot() const { return headerTitleSlot_; }
    QWidget* headerTools() const { return headerTools_; }
    // The overlay button's active look follows whether the overlay shows any field.
    void refreshOverlayButton();
    PresentationStatusBanner* presentationBanner() const { return presentationBanner_; }
    QWidget* transportCard() const { return transportCard_; }
    ClipDetailsCard* clipCard() const { return clipCard_; }
    PlaylistHeaderTitle* headerTitle() const { return headerTitle_; }
    QLabel* stageMessage() const { return stageMessage_; } // for tests: what the message page says

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ---- Header: the title block, the toolbar and the presentation banner ----
    void buildHeader(PlaylistPanel* panel, QBoxLayout* column);
    PresentToggleButton* presentButton(QWidget* parent);
    void refreshPresentButton();
    void refreshHeader(PlaylistScreenRules::Stage stage);
    void refreshHeaderTitle();
    void replaceHeaderTitle(PlaylistHeaderTitle* title);
    void refreshPresentationBanner();
    // The toolbar drops its buttons' texts when the labelled row would not fit the stage.
    void fitHeaderToolbar();
    // The overlay settings of the screen in a popover under the toolbar's overlay button.
    void toggleOverlayConfig();

    // ---- Pages ----
    QWidget* buildMessagePage();
    // The message page with its symbol over its text.
    void showStageMessage(const char* symbol, int symbolSize, const QString& text, int textSize);
    QWidget* buildClipPage();
    QWidget* buildCustomPage();
    QWidget* buildEmptyPage();
    // The stage of a slide or video, built anew when what it shows changes; the imported video's
    // picture moves into it.
    void showCustomItemStage(const PlaylistCustomItem& item);
    CustomItemStage* customItemStage(const PlaylistCustomItem& item);
    QWidget* stageVideo(QWidget* parent);
    void dropCustomItemStage();
    // The imported video's picture with its drawings, hold pill and drawing toolbar over it.
    QWidget* buildCustomVideoArea(QWidget* parent);
    ClipDetailsCard* buildCustomVideoCard(QWidget* parent);
    // The picture, the drawing layer and the magnifier take the imported video's player.
    void setCustomVideoPlayer(MediaPlayer* player);
    // Surface, input, toolbar and card follow the imported video and the drawing mode.
    void refreshCustomVideo();
    void refreshCustomVideoCard();
    // The video's drawings hold over its own player from its window's start.
    void armCustomVideoHold(const Stage::Shown& shown);
    void placeCustomVideoToolbar();
    // The staged clip's moment overlay over its picture; none without a clip.
    void refreshClipOverlay(const PlaylistClipWithMetadata* clip);
    // ---- Drawing in place ----
    void buildDrawingControls();
    void setAnnotatingClip(bool annotating);
    // Canvas input, toolbar, toggle and laser follow the drawing mode.
    void refreshDrawingMode();
    void placeDrawingToolbar();
    // A drawing toolbar on its picture's trailing edge, 12 points in.
    static void placeToolbarOnTrailingEdge(QWidget* toolbar, QWidget* picture);

    ProjectContext& context_;
    NavigationState& navigation_;
    PlaylistManager& manager_;
    PlaylistSession& session_;
    Stage& importedVideo_;
    PlaylistItems& items_;
    PlaylistPresentation& presentation_;
    PlaylistTransport& transport_;
    Screen screen_;
    QWidget* view_;

    QWidget* headerTitleSlot_ = nullptr;
    PlaylistHeaderTitle* headerTitle_ = nullptr;
    std::string headerTitleKey_;
    QPointer<QWidget> headerTools_; // goes before the stage panel's last events when the screen goes
    QAbstractButton* headerCopy_ = nullptr;
    QToolButton* headerAdd_ = nullptr;
    QAbstractButton* headerExport_ = nullptr;
    ToolbarActionButton* headerOverlay_ = nullptr;
    PresentToggleButton* presentButton_ = nullptr;
    QPointer<QWidget> overlayPopup_;
    // The header's presentation banner, and the toolbar buttons that drop their text when narrow.
    PresentationStatusBanner* presentationBanner_ = nullptr;
    std::vector<ToolbarActionButton*> labelledTools_;

    QStackedWidget* stages_ = nullptr;
    QLabel* stageSymbol_ = nullptr;
    QLabel* stageMessage_ = nullptr;
    QPushButton* stageAction_ = nullptr;
    QWidget* pictureHost_ = nullptr;
    VideoPlayerView* gamePicture_ = nullptr;
    DrawingLayerPlacement* drawingLayer_ = nullptr;
    LaserPointerOverlayView* clipLaser_ = nullptr;
    AnnotationCanvas* drawingCanvas_ = nullptr;
    MagnifierFrameSampler* stageSampler_ = nullptr;
    AnnotationHoldRuntime* hold_ = nullptr;
    VideoPlayerView* customPicture_ = nullptr;
    QWidget* customVideoArea_ = nullptr;
    DrawingLayerPlacement* customDrawingLayer_ = nullptr;
    AnnotationCanvas* customCanvas_ = nullptr;
    MagnifierFrameSampler* customSampler_ = nullptr;
    AnnotationHoldRuntime* customHold_ = nullptr;
    AnnotationToolbarPanel* customToolbar_ = nullptr;
    ClipDetailsCard* videoCard_ = nullptr;
    AnnotateToggleButton* videoAnnotate_ = nullptr;
    CardOutlineButton* videoEdit_ = nullptr;
    QWidget* customStageHost_ = nullptr;
    QPointer<CustomItemStage> customStage_;
    AudienceOverlayHost* clipOverlay_ = nullptr;
    std::string customStageKey_; // what the shown stage was built from
    ClipDetailsCard* clipCard_ = nullptr;
    QWidget* transportCard_ = nullptr;
    bool annotatingClip_ = false;
    bool playersPaused_ = true; // the game players as the transport last saw them
    AnnotationToolbarPanel* drawingToolbar_ = nullptr;
    AnnotateToggleButton* annotateToggle_ = nullptr;
};

} // namespace vantorel
