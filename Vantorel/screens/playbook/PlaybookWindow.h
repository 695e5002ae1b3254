#pragma once

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engines/playbook/PlaybookManager.h"
#include "playbook/PlaybookItemKey.h"
#include "screens/playbook/PlaybookWindow+Lists.h"

class QAbstractButton;
class QLabel;
class QMenu;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSlider;
class QSplitter;
class QStackedWidget;
class QToolButton;

namespace vantorel {

class PlaybookContent;
class PlaybookController;
class CompareCover;
class VoiceNoteTakeCover;
class DismissableSheet;
class PlaybookSelectionBar;
class PlaybookSlideViewer;
class PlaybookStagePicture;
class PlaybookWindowEntry;
struct PlaybookBulkEdit;
class ToastManager;
class TransportSpeedControls;
class TransportVolumeControl;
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

    // The header's double-click: a window filling the visible frame shrinks to 78 % of it,
    // centred and never below the minimum size; any other window fills it.
    static QRect zoomedFrame(const QRect& frame, const QRect& visible);
    // Where a new window opens: sized to the screen as the analysis windows are, `shift` further
    // right (the cascade) while it stays on the screen.
    static QRect openingFrame(const QRect& visible, int shift);

    PlaybookWindow(PlaybookWindowEntry& entry, PlaybookController& controller, QWidget* parent = nullptr);
    ~PlaybookWindow() override;

    PlaybookContent& content() const { return *content_; }
    // The parts tests look at.
    QListWidget* playlistList() const { return playlists_; }
    QListWidget* itemList() const { return items_; }
    PlaybookSelectionBar* selectionBar() const { return selectionBar_; }
    QLabel* emptyStateTitle() const { return emptyTitle_; }
    QPushButton* playFirstClipButton() const { return playFirstClip_; }
    QToolButton* saveButton() const { return save_; }
    QToolButton* playButton() const { return play_; }
    QToolButton* presentButton() const { return present_; }
    QLabel* timeLabel() const { return elapsed_; }
    QLabel* playbookName() const { return name_; }
    QLabel* stageStats() const { return stageStats_; }
    QLabel* itemDetails() const { return details_; }
    VideoPlayerView* videoView() const { return video_; }
    QStackedWidget* stagePages() const { return stagePages_; }
    PlaybookStagePicture* stagePicture() const { return stagePicture_; }
    PlaybookSlideViewer* slideViewer() const { return slideViewer_; }
    QWidget* addMenu() const { return addMenu_; }
    // Opens the sheets as their buttons do.
    void openNewPlaylistSheet();
    void openVideoExportSheet();
    void openCopyFromPlaylist();
    QToolButton* copyFromPlaylistButton() const { return copyFromPlaylist_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeSidebar();
    QWidget* makeStage();
    QWidget* makeTransport();
    QWidget* makeStageHeader();
    QWidget* makeItemList();
    void refresh();
    void refreshHeader();
    void refreshPlaylists();
    void refreshItems();
    void refreshStage();
    void refreshTransport();
    void refreshDetails();
    void playlistMenu(const QPoint& at);
    // Asked first when the settings say so.
    void askToDeletePlaylist(const std::string& id);
    void itemMenu(const QPoint& at);
    // The live row of the item at a merged position (see PlaybookItemListWidget::rowWidget), and
    // the height its form takes.
    QWidget* itemRowWidget(int position, QWidget* shown);
    int itemRowHeight(const PlaybookItemKind& item);
    void clipMenu(QMenu& menu, int position, const PlaybookItemKind::Clip& clip);
    void askPendingRemoval();
    // The window's sheets: new playlist, video export, clip notes, comment and slide editor.
    void makeSheets();
    QWidget* makeAddMenu(QWidget* parent);
    QToolButton* makeExportMenu(QWidget* parent);
    void renameClip(int64_t sourceIndex);
    QWidget* makeRenameSheet();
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

    QWidget* header_ = nullptr;
    QLabel* name_ = nullptr;
    QToolButton* save_ = nullptr;
    QListWidget* playlists_ = nullptr;
    QLabel* playlistsEmpty_ = nullptr;
    QStackedWidget* stagePages_ = nullptr;
    VideoPlayerView* video_ = nullptr;
    PlaybookStagePicture* stagePicture_ = nullptr;
    PlaybookSlideViewer* slideViewer_ = nullptr;
    QLabel* emptyTitle_ = nullptr;
    QLabel* emptyLine_ = nullptr;
    QPushButton* playFirstClip_ = nullptr;
    QWidget* transport_ = nullptr;
    QSlider* scrubber_ = nullptr;
    QLabel* elapsed_ = nullptr;
    QLabel* length_ = nullptr;
    QToolButton* previous_ = nullptr;
    QToolButton* play_ = nullptr;
    QToolButton* next_ = nullptr;
    TransportSpeedControls* speed_ = nullptr;
    TransportVolumeControl* volume_ = nullptr;
    std::vector<QAbstractButton*> stepButtons_;
    QToolButton* present_ = nullptr;
    QLabel* counter_ = nullptr;
    QLabel* details_ = nullptr;
    QWidget* stageHeader_ = nullptr;
    QLabel* stageTitle_ = nullptr;
    QLabel* stageStats_ = nullptr;
    QToolButton* headerPresent_ = nullptr;
    QLabel* itemsHeader_ = nullptr;
    PlaybookItemListWidget* items_ = nullptr;
    PlaybookSelectionBar* selectionBar_ = nullptr;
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
    std::optional<PlaybookItemKey> renamingClipKey_;
    bool isPickingClips_ = false;
    QToolButton* copyFromPlaylist_ = nullptr;
    std::vector<DismissableSheet*> sheets_;
};

} // namespace vantorel
