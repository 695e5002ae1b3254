#pragma once

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "screens/playbook/PlaybookOverlayPopover.h"
#include "engines/playbook/PlaybookManager.h"
#include "playbook/PlaybookItemKey.h"
#include "screens/playbook/PlaybookWindow+Lists.h"

class QAbstractButton;
class QLabel;
class QMenu;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QToolButton;

namespace vantorel {

class PlaybookContent;
enum class PlaybookStageMode;
class PlaybookController;
class CompareCover;
class VoiceNoteTakeCover;
class DismissableSheet;
class PlaybookSelectionBar;
class PlaybookSlideViewer;
class PlaybookStagePicture;
class PlaybookWindowEntry;
class PoppedOutContentPusher;
struct PlaybookBulkEdit;
class ToastManager;
class PlaybookTransportBar;
class OverlayConfigButton;
class PlaybookExportMenu;
class PlaylistHeaderTitle;
class PlaylistItemsHeader;
class PresentToggleButton;
class ToolbarActionButton;
class CollapseSidebarButton;
class PresentationStatusBanner;
class VideoPlayerView;

// One playbook window: the header over the playlists, the stage with its transport and the items
// of the open playlist. Shows its PlaybookContent and forwards clicks to it.
class PlaybookWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 1200;
    static constexpr int kMinimumHeight = 700;
    static constexpr int kPlaylistSidebarWidth = 260;
    static constexpr int kItemListWidth = 300;
    static constexpr int kZoomTolerance = 4;
    static constexpr double kZoomedShare = 0.78;
    // The least room between the stage header's title and its actions.
    static constexpr int kStageHeaderGap = 8;

    // The header's double-click: a window filling the visible frame shrinks to 78 % of it,
    // centred and never below the minimum size; any other window fills it.
    static QRect zoomedFrame(const QRect& frame, const QRect& visible);
    // Where a new window opens: the visible frame, `shift` further right and as much narrower
    // (the cascade), never narrower than the window's least width.
    static QRect openingFrame(const QRect& visible, int shift);

    PlaybookWindow(PlaybookWindowEntry& entry, PlaybookController& controller, QWidget* parent = nullptr);
    ~PlaybookWindow() override;

    PlaybookContent& content() const { return *content_; }
    // The playlist menu's Delete: asked first when the settings say so.
    void askToDeletePlaylist(const std::string& id);
    // The parts tests look at.
    PlaybookPlaylistListWidget* playlistList() const { return playlists_; }
    QListWidget* itemList() const { return items_; } // for tests
    PlaybookSelectionBar* selectionBar() const { return selectionBar_; } // for tests
    QLabel* emptyStateTitle() const { return emptyTitle_; } // for tests
    QPushButton* playFirstClipButton() const { return playFirstClip_; } // for tests
    QToolButton* saveButton() const { return save_; } // for tests
    PlaybookTransportBar* transport() const { return transport_; }
    OverlayConfigButton* overlayButton() const { return overlayButton_; } // for tests
    PlaybookOverlayPopover* overlayPopover() const { return overlayPopover_; } // for tests
    PresentationStatusBanner* presentationBanner() const { return presentationBanner_; } // for tests
    QLabel* playbookName() const { return name_; }
    QWidget* stageHeader() const { return stageHeader_; } // for tests
    PlaylistHeaderTitle* stageTitle() const { return stageTitle_; } // for tests
    PresentToggleButton* presentButton() const { return headerPresent_; }
    PlaybookExportMenu* exportMenu() const { return exportMenu_; } // for tests
    PlaylistItemsHeader* itemsHeader() const { return itemsHeader_; } // for tests
    // The chevrons in the window's header that open the collapsed item list again.
    QAbstractButton* reopenItemsButton() const; // for tests
    bool isItemListCollapsed() const;
    VideoPlayerView* videoView() const { return video_; }
    QStackedWidget* stagePages() const { return stagePages_; } // for tests
    PlaybookStagePicture* stagePicture() const { return stagePicture_; } // for tests
    PlaybookSlideViewer* slideViewer() const { return slideViewer_; } // for tests
    QWidget* addMenu() const { return addMenu_; }
    // Opens the sheets as their buttons do.
    void openNewPlaylistSheet();
    void openVideoExportSheet();
    void openCopyFromPlaylist();
    ToolbarActionButton* copyFromPlaylistButton() const { return copyFromPlaylist_; } // for tests
    // The symbol over an empty stage: its name, and whether it is drawn in the accent (what to do
    // next) or faint (nothing there yet).
    struct EmptySymbol {
        const char* name;
        bool accented;
    };
    static EmptySymbol emptyStateSymbol(PlaybookStageMode mode);
    QLabel* emptyStateSymbolLabel() const { return emptySymbol_; } // for tests
    // Whether the stage header's actions keep their texts: the labelled row fits beside the title.
    static bool stageHeaderFitsLabels(int width, int titleWidth, int labelledActionsWidth);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeSidebar();
    QWidget* makeStage();
    QWidget* makeStageHeader();
    void refreshStageTitle();
    void fitStageHeader();
    void setItemListCollapsed(bool collapsed);
    QWidget* makeItemList();
    void refresh();
    void refreshHeader();
    void refreshPlaylists();
    void refreshItems();
    void refreshStage();
    // The full progress badge of the "Preparing clips…" page; none hides it.
    void showPreparingProgress(const std::optional<ClipBatchProgress>& progress);
    void showEmptySymbol(const char* symbol, bool accented);
    void playlistMenu(const QPoint& at);
    void itemMenu(const QPoint& at);
    // The live row of the item at a merged position (see PlaybookItemListWidget::rowWidget),
    // whether a spare row widget is of that item's form, and the height its form takes.
    QWidget* itemRowWidget(int position, QWidget* shown);
    bool itemRowFits(int position, const QWidget& spare) const;
    int itemRowHeight(const PlaybookItemKind& item);
    void clipMenu(QMenu& menu, int position, const PlaybookItemKind::Clip& clip);
    void askPendingRemoval();
    // The window's sheets: new playlist, video export, clip notes, comment and slide editor.
    void makeSheets();
    QWidget* makeAddMenu(QWidget* parent);
    void newPlaylist();
    void openPlaylistFile();

    PlaybookWindowEntry& entry_;
    PlaybookController& controller_;
    std::unique_ptr<PlaybookContent> content_;
    // The window's toasts, application-wide ones among them: what its keys and buttons report
    // shows here, not only in an analysis window behind it.
    ToastManager* toasts_ = nullptr;
    bool appeared_ = false;
    bool askingRemoval_ = false;
    std::string playlistsShown_;
    std::string itemsShown_;
    std::map<std::string, int> rowHeights_; // by row form: clip with or without notes, custom item
    std::set<int> rowsPicked_;
    std::vector<PlaybookItemKind> rowsListed_; // the merged items the list shows
    std::optional<int> rowShown_;
    std::optional<std::string> selectedIdShown_; // the row id of the selected item as last shown

    QWidget* header_ = nullptr;
    PoppedOutContentPusher* audiencePusher_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* headerTitle_ = nullptr; // "PLAYBOOK", centred on the bar
    QToolButton* save_ = nullptr;
    PlaybookPlaylistListWidget* playlists_ = nullptr;
    QWidget* playlistsEmpty_ = nullptr;
    QStackedWidget* stagePages_ = nullptr;
    VideoPlayerView* video_ = nullptr;
    PlaybookStagePicture* stagePicture_ = nullptr;
    PlaybookSlideViewer* slideViewer_ = nullptr;
    QLabel* emptySymbol_ = nullptr;
    QLabel* emptyTitle_ = nullptr;
    QLabel* emptyLine_ = nullptr;
    QPushButton* playFirstClip_ = nullptr;
    QWidget* preparingBadge_ = nullptr;
    std::optional<ClipBatchProgress> preparingShown_;
    PlaybookTransportBar* transport_ = nullptr;
    QWidget* stageHeader_ = nullptr;
    QWidget* stageTitleSlot_ = nullptr;
    PlaylistHeaderTitle* stageTitle_ = nullptr;
    std::string stageTitleShown_;
    PlaybookExportMenu* exportMenu_ = nullptr;
    PresentToggleButton* headerPresent_ = nullptr;
    OverlayConfigButton* overlayButton_ = nullptr;
    QPointer<PlaybookOverlayPopover> overlayPopover_;
    PresentationStatusBanner* presentationBanner_ = nullptr;
    PlaylistItemsHeader* itemsHeader_ = nullptr;
    QSplitter* columns_ = nullptr;
    CollapseSidebarButton* reopenItems_ = nullptr;
    PlaybookItemListWidget* items_ = nullptr;
    PlaybookSelectionBar* selectionBar_ = nullptr;
    QWidget* selectionRule_ = nullptr; // the divider under the bar
    CompareCover* compareCover_ = nullptr;
    VoiceNoteTakeCover* voiceCover_ = nullptr;
    std::unique_ptr<PlaybookBulkEdit> bulkRenaming_;
    DismissableSheet* renameSheet_ = nullptr;
    QLabel* itemsEmpty_ = nullptr;
    QWidget* addMenu_ = nullptr;

    // What the sheets edit; the texts stay between openings.
    bool showCreatePlaylistSheet_ = false;
    std::string newPlaylistName_, newPlaylistPurpose_ = "teaching", newPlaylistDescription_;
    bool isExportingVideo_ = false;
    bool isPickingClips_ = false;
    ToolbarActionButton* copyFromPlaylist_ = nullptr;
    std::vector<DismissableSheet*> sheets_;
};

} // namespace vantorel
