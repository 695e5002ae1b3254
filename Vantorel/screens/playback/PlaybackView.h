#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QPointer>
#include <QWidget>

#include "keys/FilteredKeys.h"
#include "keys/RoutedKey.h"
#include "platform/media/MediaPlayer.h"
#include "records/CompareSource.h"
#include "screens/playback/PlaybackController.h"
#include "screens/playback/PlaybackRules.h"
#include "screens/video/VideoOverlayView.h"
#include "state/MomentMenuContext.h"
#include "state/TrimTarget.h"
#include "ui/PresentToggleButton.h"

class QLabel;
class QMenu;
class QLineEdit;
class QGridLayout;
class QListView;
class QPushButton;
class QSplitter;
class QTableView;
class QToolButton;

namespace vantorel {

class CompareCover;

class FloatingPanelBridge;
class ColumnConfigurationDialog;
class DetailsPanel;
class EventLogPanel;
class FilterPopover;
class FormChoiceBox;
class TrimControls;
class PlaylistSelectorSheet;
struct PlaylistSelectorRequest;
class MediaPlayer;
class MomentRowsModel;
class MultiAngleVideoGrid;
class MomentsTableView;
class TableColumnOperations;
class NavigationState;
class PlaybackProgressBar;
class PlaybackVolumeSlider;
class ProjectContext;
class ScreenStates;
class ToastContainer;
class ToastManager;
class WindowState;
class WindowUndoStack;

// The clip-end modes as the transport offers them: symbol, menu item and short label.
struct ClipEndText {
    ClipPlaybackMode mode;
    const char* symbol;
    const char* item;
    const char* shortLabel;
};
inline constexpr ClipEndText kClipEndModes[] = {
    {ClipPlaybackMode::loop, "repeat", "Loop Clip", "Loop"},
    {ClipPlaybackMode::stopAtEnd, "stop.circle", "Stop at End", "Stop"},
    {ClipPlaybackMode::autoPlayNext, "forward.end", "Auto-Play Next", "Auto"},
};

// The playback screen: the header (title, game, search, starred-only), the video of every
// chosen angle with its transport, and the moments in an event log or a table, in two layouts.
// It shows the window's session objects and forwards the user's intent to its controller.
class PlaybackView : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kLayoutKey = "playbackLayout";

    // `navigation` may be null (tests): then the environment's hooks stand alone.
    PlaybackView(PlaybackController::Environment environment, NavigationState* navigation, QWidget* parent = nullptr);
    ~PlaybackView() override;

    // The screen of a project window, over that window's state; where the window keeps none,
    // the screen keeps its own.
    static PlaybackView* forWindow(ProjectContext& context, NavigationState& navigation, QWidget* parent);

    // ---- Angle pictures ----
    // For tests: the chosen angles' pictures, one cell per angle with a player.
    MultiAngleVideoGrid* angleGrid() const { return angleGrid_; }
    // What the video pane's overlay draws over the pictures: the selected moment with its note
    // and the notes of its linked players, in the session's overlay settings.
    const VideoOverlayView& videoPaneOverlay() const { return paneOverlay_; }

    PlaybackController& controller() { return *controller_; }
    PlaybackLayout currentLayout() const { return layout_; } // for tests
    void toggleLayout();
    // The screen's keys; true when the key was used.
    bool handleKey(const RoutedKey& key);

    // For tests and the shell.
    QLabel* titleLabel() const { return title_; }
    QPushButton* layoutButton() const { return layoutButton_; }
    QTableView* momentsTable() const;
    QListView* eventLog() const;
    MomentRowsModel* rowsModel() const { return rows_; }
    ToastManager& toasts() const { return *toasts_; }
    WindowUndoStack* undoStack() const { return controller_->environment().undoStack; }

    // ---- Moments table (PlaybackView+Table.cpp) ----
    MomentsTableView* dockedTable() const { return dockedTable_; } // for tests
    MomentsTableView* poppedOutTable() const { return poppedOutTable_; }
    FloatingPanelBridge& panelBridge() const { return *bridge_; }
    void popOutMomentsTable();
    void dockMomentsTable();
    void popOutEventLog();
    void dockEventLog();
    QWidget* momentsWindow() const { return momentsWindow_; } // for tests
    QWidget* eventLogWindow() const { return eventLogWindow_; } // for tests

    // ---- Table layout: the moments panel's collapse and dock buttons ----
    void toggleMomentsTableCollapsed();
    void toggleMomentsTableDock();

    // ---- Column operations (PlaybackView+Columns.cpp): both tables and "Configure Columns" ----
    TableColumnOperations& columnOperations() const { return *columnOps_; } // for tests
    bool hasCustomColumn(const std::string& name) const;
    void toggleColumnVisibility(const std::string& columnKey);
    void clearColumnData(const std::string& columnName);
    void deleteCustomColumn(const std::string& columnName);
    void renameColumn(const std::string& oldName, const std::string& newText);
    std::optional<std::string> createCustomColumn(const std::string& name);
    void beginColumnRename(const std::string& name);
    void applyColumnColor(const std::string& columnKey, const std::string& colorHex);
    void resetColumnColor(const std::string& columnKey);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    PlaybackView(std::unique_ptr<PlaybackController> controller, NavigationState* navigation, QWidget* parent);
    // In a rebuild: the controller, its players and any clip load under way go on to the screen
    // built in this one's place; the panels this one had in windows open again there.
    void handOverController();
    void reopenPanelWindows();
    QWidget* buildHeader();
    QWidget* buildVideoPane();
    QWidget* buildTransport();
    void applyLayout();
    void refreshHeader();
    void refreshTransport();
    void refreshDetails();
    void refreshPaneOverlay();
    void refreshAngles();
    void revealSelection();
    void rowClicked(QTableView* view, const QModelIndex& index);
    // ---- Angle pictures ----
    void addPicture(const QString& angle, MediaPlayer* player);
    void refreshAngleGrid(const QString& newAngle = {}, MediaPlayer* newPlayer = nullptr);
    void leaveScreen(bool gone);

    std::unique_ptr<ScreenStates> ownStates_;
    std::unique_ptr<WindowUndoStack> ownUndo_;
    QPointer<NavigationState> navigation_;
    std::unique_ptr<PlaybackController> controller_;
    std::unique_ptr<ToastManager> toasts_;
    ToastContainer* toastContainer_ = nullptr;
    PlaybackLayout layout_ = PlaybackLayout::threePanel;
    MomentRowsModel* rows_ = nullptr;

    QLabel* title_ = nullptr;
    QLineEdit* search_ = nullptr;
    QToolButton* starredOnly_ = nullptr;
    QPushButton* layoutButton_ = nullptr;
    QSplitter* body_ = nullptr;
    QWidget* videoPane_ = nullptr;
    // ---- Angle pictures ----
    QWidget* pictures_ = nullptr;
    MultiAngleVideoGrid* angleGrid_ = nullptr;
    VideoOverlayView paneOverlay_;
    QWidget* paneOverlayLayer_ = nullptr;
    QLabel* noVideo_ = nullptr;
    QWidget* table_ = nullptr;
    QToolButton* playButton_ = nullptr;
    PlaybackProgressBar* progress_ = nullptr;
    PlaybackVolumeSlider* volume_ = nullptr;
    QToolButton* muteButton_ = nullptr;
    QToolButton* angles_ = nullptr;
    QToolButton* starButton_ = nullptr;
    // ---- Moments table ----
    QWidget* buildMomentsTable();
    void connectPanelBridge();
    void bridgeMomentActions();
    void bridgeRowContents();
    void bridgeSortAndColumns();
    void syncTableColumns();
    void resortTable();
    bool handleTableKey(const RoutedKey& key);
    struct PlaybackKeys playbackKeys();
    // The popped-out table and event log go with the screen: they show its state.
    void closePanelWindows();
    // The clip player's moves select moments here, through the window's bridge, once a panel is out.
    void installClipNavigation();
    // The window's bridge (a view outside a window keeps one of its own), taken back when the view goes.
    FloatingPanelBridge* bridge_ = nullptr;
    QPointer<FloatingPanelBridge> windowBridge_;
    std::unique_ptr<FloatingPanelBridge> ownBridge_;
    TableColumnOperations* columnOps_ = nullptr;
    MomentsTableView* dockedTable_ = nullptr;
    MomentsTableView* poppedOutTable_ = nullptr;
    QPointer<QWidget> momentsWindow_;
    QPointer<QWidget> eventLogWindow_;
    std::optional<std::string> columnsLoadedForGame_;

    bool shown_ = false;
    FilteredKeys keys_;
    OverlayConfig savedOverlay_;

    // ---- Panels (event log, details, filters, columns, video toolbar, transport) ----
public:
    // For tests: the panels and the header's buttons.
    EventLogPanel* eventLogPanel() const { return eventLogPanel_; }
    DetailsPanel* detailsPanel() const { return detailsPanel_; }
    QToolButton* filterButton() const { return filterButton_; }
    QToolButton* starredOnlyButton() const { return starredOnly_; }
    QToolButton* speedButton() const { return speedButton_; }
    QToolButton* clipEndButton() const { return clipEndButton_; }
    QPushButton* syncButton() const { return syncButton_; }
    // Opens the popover of the filters at their button; the sheet of the columns.
    FilterPopover* openFilterPopover();
    ColumnConfigurationDialog* openColumnConfiguration();
    // The event log's row menu for the clicked moment (tests read it).
    void fillMomentMenu(QMenu& menu, const Moment& clicked);
    // Rename and delete of custom columns, as the moments table provides them.
    std::function<void(const std::string& columnName)> renameColumnHook;
    std::function<void(const std::string& columnName)> deleteColumnHook;

private:
    QWidget* buildVideoToolbar();
    void showMomentMenu(const Moment& clicked, const QPoint& globalPosition);
    void refreshPanels();

    EventLogPanel* eventLogPanel_ = nullptr;
    DetailsPanel* detailsPanel_ = nullptr;
    QToolButton* filterButton_ = nullptr;
    QToolButton* columnsButton_ = nullptr;
    QToolButton* speedButton_ = nullptr;
    QToolButton* clipEndButton_ = nullptr;
    QPushButton* syncButton_ = nullptr;
    QWidget* angleChips_ = nullptr;
    QPointer<FilterPopover> filterPopover_;
    QPointer<ColumnConfigurationDialog> columnDialog_;
    QUuid shownRevealTrigger_;

    // ---- Moment menu and trim target (PlaybackView+Menu.cpp) ----
public:
    // Offers the window's menu bar this screen's moment commands and trim target, both only
    // while the screen is shown and no compare covers it.
    void publishTo(WindowState& window);
    std::optional<MomentMenuContext> momentMenuContext() const;
    TrimTarget trimTarget();
    // A trim outcome, logged and shown on the screen's own toast.
    void announceTrim(const TrimMessage& message);

private:
    bool offersMomentMenu() const;
    QUuid menuPublisher_ = QUuid::createUuid();

    // ---- Screen chrome: forms that fit, overlay, trim, present, collapse and dock ----
public:
    // For tests: the chrome's forms and buttons, the popup and the panel windows.
    FormChoiceBox* videoToolbar() const { return videoToolbar_; }
    FormChoiceBox* playbackOptions() const { return playbackOptions_; }
    FormChoiceBox* momentGroup() const { return momentGroup_; }
    QToolButton* previousButton() const { return previousButton_; }
    QToolButton* nextButton() const { return nextButton_; }
    QToolButton* presentButton() const { return presentButton_; }
    QToolButton* overlayButton() const { return overlayButton_; }
    QToolButton* dockVideoButton() const { return dockVideoButton_; }
    TrimControls* trimControls() const { return trimControls_; }
    QLabel* videoPlaceholder() const { return noVideo_; }
    // The game menu (from two games on) and the placeholder's header row that takes the title
    // and the menu while no clip is selected.
    QToolButton* gameMenu() const { return gameMenu_; }
    QWidget* placeholderHeader() const { return placeholderHeader_; }
    QWidget* overlayPopup() const { return overlayPopup_; }
    QWidget* videoWindow() const { return videoWindow_; }
    QWidget* detailsWindow() const { return detailsWindow_; }
    // ---- Audience display ----
    // Starts or stops presenting this screen's player on the audience display.
    void togglePresentation();
    bool isPresenting() const;
    // What the audience sees of the selection: "5/12" among the table's rows, the clip's bounds.
    QString presentationClipLabel() const;
    std::optional<std::pair<double, double>> presentationClipBounds() const;
    void toggleOverlayConfig();
    void toggleLeftPanelCollapsed();
    void toggleRightPanelCollapsed();
    void popOutVideoPlayer();
    void dockVideoPlayer();
    void popOutDetailsPanel();
    void dockRightSidebar();

private:
    void setPlaybackOptionLabels(bool expanded);
    void setMomentGroupLabels(bool expanded);
    void refreshChrome();
    // The projector's push of the selection to the audience display, and its reset at the end.
    void pushAudienceRender();
    void resetAudienceProjector();
    // The audience picture is drawn from this screen: the one that started presenting, or the one
    // built in its place.
    void renderAudienceFromHere();
    void refreshPresentButton();
    void buildPanelChrome();
    // The video pane and details panel come back from their windows, which go.
    void closeMovedPanelWindows();
    QWidget* buildDockedOutVideoPlaceholder();
    QWidget* buildVideoPlaceholder(QWidget* parent);
    bool isLoadingMoments() const;
    // The title and game menu sit in the placeholder's header row while no clip is selected and
    // the project has two games or more, otherwise in the video toolbar.
    void placeTitleGroup();
    void refreshGameMenu();

    FormChoiceBox* videoToolbar_ = nullptr;
    FormChoiceBox* playbackOptions_ = nullptr;
    FormChoiceBox* momentGroup_ = nullptr;
    QToolButton* previousButton_ = nullptr;
    QToolButton* nextButton_ = nullptr;
    PresentToggleButton* presentButton_ = nullptr;
    QToolButton* overlayButton_ = nullptr;
    QToolButton* dockVideoButton_ = nullptr;
    QToolButton* gameMenu_ = nullptr;
    QWidget* placeholder_ = nullptr;
    QWidget* placeholderHeader_ = nullptr;
    QLabel* promptIcon_ = nullptr;
    bool titleInPlaceholder_ = false;
    TrimControls* trimControls_ = nullptr;
    QWidget* leftStrip_ = nullptr;
    QWidget* rightStrip_ = nullptr;
    QWidget* videoPlaceholder_ = nullptr;
    QPointer<QWidget> overlayPopup_;
    QPointer<QWidget> videoWindow_;
    QPointer<QWidget> detailsWindow_;
    QString optionLabelsShown_;

    // ---- Add to playlist (PlaybackView+Playlists.cpp) ----
public:
    // Offers the moments to a playlist: the selector over this window, or over the popped-out
    // panel the request came from.
    void offerPlaylistSelector(const std::vector<Moment>& moments);
    void offerPlaylistSelectorInPanel(const std::vector<Moment>& moments);
    // The sheet shown now, if any.
    PlaylistSelectorSheet* playlistSheet() const;

private:
    void showPlaylistRequest(const PlaylistSelectorRequest& request);
    void showPanelPlaylistSelector(bool shown);
    QPointer<QWidget> playlistSheet_; // a PlaylistSelectorSheet

    // ---- Compare (PlaybackView+Compare.cpp) ----
public:
    // The two moments to compare, earlier first, or none when they can't be compared.
    std::optional<std::vector<CompareSource>> compareSources(std::vector<Moment> moments) const;
    bool canCompare(const std::set<std::string>& ids) const;
    // Opens side-by-side compare over the screen, replacing any compare already open.
    void openCompare(const std::vector<Moment>& moments);
    // The first chosen angle's position among the game's angles; 0 when none is chosen.
    int firstSelectedAngleIndex() const;
    CompareCover* compareCover() const { return compareCover_; } // for tests
    // From a popped-out panel: the window goes to this screen first when it shows another.
    void compareMomentsFromPanel(const std::vector<Moment>& moments);
    // How the compare players play; tests make them quiet.
    MediaPlayer::Options compareOptions;

private:
    CompareCover* compareCover_ = nullptr;
};

} // namespace vantorel
