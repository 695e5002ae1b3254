#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include "playlist/PlaylistAddCounts.h"
#include "playlist/PlaylistEntryInheritance.h"
#include "records/CompareSource.h"
#include "records/Note.h"
#include "records/Playlist.h"
#include "records/PlaylistCustomItem.h"
#include "screens/playlists/ClipItemRow.h"
#include "screens/playlists/CustomItemMediaImport.h"
#include "screens/playlists/ItemBulkActionBar.h"
#include "screens/playlists/PlaylistClipPlayback.h"
#include "screens/playlists/PlaylistClipTiming.h"
#include "screens/playlists/PlaylistItemSelection.h"
#include "screens/playlists/PlaylistItems.h"
#include "screens/playlists/PlaylistLibrary.h"
#include "screens/playlists/PlaylistPresentation.h"
#include "screens/playlists/PlaylistScreenRules.h"
#include "screens/playlists/PlaylistSheets.h"
#include "screens/playlists/PlaylistStage.h"
#include "screens/playlists/PlaylistTransport.h"
#include "screens/playlists/PlaylistVoiceNotes.h"
#include "screens/video/FootageStage.h"
#include "state/PlaylistClipboard.h"
#include "state/TrimTarget.h"

class QLabel;
class QMimeData;
class QListWidget;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace vantorel {

class CompareCover;
class CustomVideoTimeBar;
class DockButton;
class CustomVolumeSlider;
class DismissableSheet;
class HandlesKeys;
class HostedSheet;
class NavigationState;
class PlaylistItemListModel;
class PlaylistItemsHeader;
class PlaylistItemListView;
class PlaybookManager;
class PlaylistLibraryEmptyState;
class PlaylistLibraryHeader;
class PlaylistManager;
class PlaylistPanel;
class PlaylistSession;
struct PlaybookPlaylistEntry;
class ProjectContext;
class ResizableSidebarLayout;
class ToastManager;
class TransportControlButton;
class TransportCounterPill;
class TransportPlayButton;
class TransportVolumeControl;
class WindowUndoStack;

// The Playlists screen of a project window: the library of the analysis's playlists on the left,
// the stage in the centre (a clip on the window's game players, an imported video on a player of
// its own, or a slide) with its transport, and the open playlist's rows on the right.
class PlaylistView final : public QWidget {
    Q_OBJECT
public:
    using Stage = video::FootageStage<std::string>;

    PlaylistView(ProjectContext& context, NavigationState& navigation, QWidget* parent = nullptr);
    ~PlaylistView() override;

    PlaylistManager& manager() const { return manager_; }
    PlaylistSession& session() const { return session_; }
    // Whether the regions show (the area is wider and higher than 100), not the waiting view.
    bool isShowingRegions() const;
    bool isShowingItemList() const; // for tests
    PlaylistScreenRules::Stage stageShown() const { return stage_->stageShown(); }
    QListWidget* library() const { return library_; }
    PlaylistItemListView* itemList() const { return itemList_; } // for tests
    PlaylistItemListModel* itemModel() const { return itemModel_; } // for tests
    // The transport's widgets, kept as seams: tests read what they show.
    TransportCounterPill* counter() const { return playlistTransport_->counter(); }
    CustomVideoTimeBar* timeBar() const { return playlistTransport_->timeBar(); }
    // The imported video's footage, shared by the stage, transport and presentation; a seam:
    // tests wait on what it shows.
    Stage& importedVideo() { return importedVideo_; }

    // ---- Stage: the header, and the clip, slide or video in the centre ----
    PlaylistStage& stage() const { return *stage_; }

    // ---- Panel windows: the library and the item list pop out into windows and dock back ----
    enum class SidePanel { library, items };
    void togglePopOut(SidePanel panel);
    void popOut(SidePanel panel);
    void dockPanel(SidePanel panel);
    QWidget* panelWindow(SidePanel panel) const; // for tests
    DockButton* dockButton(SidePanel panel) const { return panel == SidePanel::library ? libraryDock_ : itemsDock_; }

    // ---- Library ----
    PlaylistLibrary& playlistLibrary() const { return *playlistLibrary_; } // for tests
    void selectPlaylist(const Playlist& playlist);
    // Selects it and opens the export sheet.
    void exportPlaylist(const Playlist& playlist);
    void showCreateSheet();

    // ---- Rows ----
    std::optional<PlaylistItemKind> orderedItem(int64_t row) const { return stage_->orderedItem(row); }
    void showRow(int64_t row, bool autoplay) { stage_->showRow(row, autoplay); }
    // The clip at `clipIndex` of the entries on the stage (see PlaylistClipPlayback::loadClip).
    void loadClip(int64_t clipIndex, bool autoplay, std::optional<PresentationStep> step = std::nullopt) {
        clipPlayback_->loadClip(clipIndex, autoplay, step);
    }

    // ---- Clip playback: the stage's clips on the game players ----
    // A seam: tests drive the presenter through it.
    PlaylistClipPlayback& clipPlayback() const { return *clipPlayback_; }
    // Forgets the watched clip and any pending pick.
    void tearDownPlaybackObservers() { clipPlayback_->tearDownPlaybackObservers(); }

    // ---- Presentation: the audience display and the presenter's controls ----
    PlaylistPresentation& presentation() const { return *presentation_; }

    // ---- Items: the rows' selection, order, removal and edits ----
    PlaylistItems& items() const { return *items_; }
    ItemBulkActionBar* bulkBar() const { return bulkBar_; } // for tests

    // ---- Clipboard (the menu bar's copy, cut and paste are with the menu) ----
    void copyClip(const PlaylistClipWithMetadata& clip, bool isCut);

    // ---- Compare ----
    // The two sides, when exactly two entries over 50 ms each are given.
    std::optional<std::vector<CompareSource>> compareSources(const std::vector<PlaylistClipWithMetadata>& entries) const;
    void openCompare(const std::vector<PlaylistClipWithMetadata>& entries);

    // ---- Clip menu and notes ----
    void fillClipMenu(QMenu& menu, int64_t row);
    // A slide's or video's menu: play or preview, edit, one-step moves and removal.
    void fillCustomItemMenu(QMenu& menu, int64_t row);
    // "Move Up" and "Move Down" of a row's menu: one step, the row shown first.
    void addMoveEntries(QMenu& menu, int64_t row);
    // The right-click menu over two or more multi-selected rows: the actions on the selection.
    void fillBulkMenu(QMenu& menu);
    static PlaylistItemSelection::ClickMode itemClickMode(Qt::KeyboardModifiers modifiers);

    // ---- Transport: play, skips, frame steps, speed, and stepping through the rows ----
    PlaylistTransport& transport() const { return *playlistTransport_; }

    // ---- Custom items ----
    void showNewItemSheet(PlaylistItemType type);
    // The slide or video editor over the item; a save stores what changed.
    void editCustomItem(const PlaylistCustomItem& item);
    bool isCustomItemEditorOpen() const; // for tests

    // ---- Menu bar: Copy, Cut and Paste Clips, and the trim commands ----
    std::optional<PlaylistMenuContext> menuContext() const;
    // The selected clip entry's, or the shown video item's; none for a slide or no selection.
    std::optional<TrimSubject> menuTrimSubject();
    TrimSubject trimSubject(const PlaylistClipWithMetadata& entry);
    TrimSubject customVideoTrimSubject(const PlaylistCustomItem& item);
    // Store the trim, then show it; false (and the user told) when the write is refused.
    bool applyClipTrim(const PlaylistClipWithMetadata& entry, int64_t startMs, int64_t endMs);
    bool applyCustomItemTrim(const PlaylistCustomItem& item, std::optional<int64_t> startMs,
                             std::optional<int64_t> endMs);
    void announceTrim(const TrimMessage& message);
    // The ticked clip entries in list order, else the selected row's clip.
    std::vector<std::string> clipIdsForCopy() const;
    void copySelection(bool isCut);
    void pasteClips();

    // ---- Playbooks ----
    // The application's playbook manager and how its window comes forward (the shell sets it).
    std::function<PlaybookManager&()> playbooks;
    std::function<void()> showPlaybookWindow;
    // Asks for a new playbook and runs `onCreated` once it is open (the shell sets it).
    std::function<void(std::function<void(PlaybookManager&)> onCreated)> createPlaybook;
    // Brings forward the window showing the playbook at a path, or opens one for it, and hands
    // back its manager; none when it cannot be opened (the shell sets it).
    std::function<PlaybookManager*(const std::filesystem::path&)> openPlaybook;
    // Copies the playlist with its clip entries and slides and videos into the manager's open playbook.
    void addPlaylistToPlaybook(const Playlist& playlist, PlaybookManager& manager);
    // The same into the playbook at `url`, in the window that shows it.
    void addPlaylistToRecentPlaybook(const Playlist& playlist, const std::filesystem::path& url);
    // Copies the entry into a playlist of the open playbook; says "Added" only once the copy is
    // whole. Refused (false) without an open analysis.
    // `into` is the manager holding that playbook, the application's one when none is given.
    bool addClipToPlaybook(const PlaylistClipWithMetadata& entry, const PlaybookPlaylistEntry& playlist,
                           PlaybookManager* into = nullptr);
    // Adds the entry to the first playlist of the playbook at `url`, in the window that shows it.
    void addClipToRecentPlaybook(const PlaylistClipWithMetadata& entry, const std::filesystem::path& url);
    ToastManager& toasts() const { return *toasts_; }

    // ---- Voice notes ----
    PlaylistVoiceNotes& voiceNotes() const { return *voiceNotes_; }

    // ---- Clip sheets: "Browse Clips", "Copy from Playlist", filters, export ----
    void showClipBrowser();
    void showClipPicker();
    void showFilterSheet();
    // Adds an entry for every moment of the analysis that passes the filters.
    void generateClips(const PlaylistFilters& filters);
    void showExportSheet();
    // A clip dragged onto a library row goes into that playlist (after "Add Again" when it is there).
    void addDroppedClip(const std::string& clipId, const Playlist& playlist);
    const std::optional<std::string>& libraryDropTargetId() const { return libraryDropTargetId_; } // for tests
    // The library row that carries the tip on dragging clips onto another playlist.
    std::optional<std::string> dragTipPlaylistId() const;
    // Picked clips go into the open playlist; when all are there already, after "Add Again".
    void addPickedClips(const std::vector<Clip>& clips);
    bool isClipSheetOpen() const;
    QWidget* clipSheetContent() const;
    void closeClipSheet();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The manager of the playbook at `url`, opened where `openPlaybook` says.
    PlaybookManager* recentPlaybook(const std::filesystem::path& url);
    // A drag over the library: the row under it is marked; a clip dropped there is added.
    bool libraryDragEvent(QEvent* event);
    void setLibraryDropTarget(const std::optional<std::string>& playlistId);
    PlaylistPanel* buildLibrary();
    PlaylistPanel* buildItems();
    // "Add" with Add Slide, Add Video and Import Media File...
    QToolButton* addItemButton(QWidget* parent);
    void refresh();
    void refreshLibrary();
    void refreshItems();
    // Scrolls just enough for the selected row to show, 12 points clear of the top and 16 of the bottom.
    void keepSelectedRowVisible(int row);
    void refreshTransport();
    // The ordered rows, read once while a refresh runs rather than once per reader (a copy of every
    // entry each time); outside a refresh, read afresh.
    const std::vector<PlaylistItemKind>& currentRows() const;
    void updateRegions();
    void leaveCustomItem() { stage_->leaveCustomItem(); }
    void loadCustomVideo(const PlaylistCustomItem& item, bool autoplay) { stage_->loadCustomVideo(item, autoplay); }
    PlaylistStage::Screen stageScreen();
    PlaylistClipPlayback::Screen clipPlaybackScreen();
    PlaylistTransport::Screen transportScreen();
    PlaylistPresentation::Screen presentationScreen();
    // The row becomes the selected one, paused; nothing while presenting or when it already is.
    void focusRow(int64_t row);
    QWidget* buildBulkBar(QWidget* parent);
    // The live widget of an item-list row (built, or `shown` brought up to date), whether a spare
    // row widget is of the row's form, and the row's height.
    QWidget* itemRowWidget(int row, QWidget* shown);
    bool itemRowFits(int row, const QWidget& spare) const;
    int itemRowHeight(int row);
    ClipRowModel clipRowModel(const PlaylistClipWithMetadata& entry, int64_t index, int64_t total, bool isSelected,
                              bool isMultiSelected) const;
    std::optional<int64_t> rowOfId(const std::string& rowId) const;
    // Moves the row one place up (-1) or down (1).
    void moveRowBy(const std::string& rowId, int64_t offset);
    void refreshBulkBar();
    // Adds the clips to `target`; those it holds already go to the add-again question.
    void addClipsAsking(const std::vector<std::string>& clipIds, const Playlist& target,
                        const std::optional<std::string>& source, const PlaylistEntryInheritance::RowColorPolicy& rowColor);
    void askToAddAgain(const std::vector<std::string>& clipIds, const Playlist& target,
                       const std::optional<std::string>& source, const PlaylistEntryInheritance::RowColorPolicy& rowColor);
    PlaylistLibrary::Screen libraryScreen();
    PlaylistItems::Screen itemsScreen();
    void showLibraryMenu(const QPoint& at);
    void showItemMenu(const QPoint& at);
    // "Add to Playbook" with the open playbook's playlists, for a clip row.
    void addPlaybookMenu(QMenu& menu, int64_t row);
    void toast(const QString& text, bool failure);
    void publishMenus();
    void withdrawMenus();
    void failTrim(const char* log, const std::string& reason);
    void presentClipSheet(QWidget* content, std::function<void()> onClosed = {});
    void announceAdd(const PlaylistAddCounts& counts, const std::string& playlistName);
    std::optional<Playlist> storedPlaylist(const std::string& id) const;
    std::optional<std::string> projectId() const;
    const PlaylistClipWithMetadata* stagedClip() const { return stage_->stagedClip(); }
    PlaylistVoiceNotes::Screen voiceNoteScreen();
    void installVoiceNotes();
    void refreshVoiceOver(const std::string& clipId);

    ProjectContext& context_;
    NavigationState& navigation_;
    std::unique_ptr<PlaylistManager> ownManager_; // a window without playlist services
    PlaylistManager& manager_;
    PlaylistSession& session_;
    WindowUndoStack* undo_ = nullptr;
    std::unique_ptr<ToastManager> toasts_;
    Stage importedVideo_;
    std::unique_ptr<PlaylistVoiceNotes> voiceNotes_;
    PlaylistLibrary* playlistLibrary_ = nullptr; // a child of the screen
    PlaylistItems* items_ = nullptr;             // a child of the screen
    PlaylistPresentation* presentation_ = nullptr; // a child of the screen
    PlaylistClipPlayback* clipPlayback_ = nullptr; // a child of the screen
    PlaylistTransport* playlistTransport_ = nullptr; // a child of the screen
    PlaylistStage* stage_ = nullptr;               // a child of the screen

    QStackedWidget* body_ = nullptr;
    ResizableSidebarLayout* regions_ = nullptr;
    PlaylistPanel* libraryPanel_ = nullptr;
    PlaylistPanel* stagePanel_ = nullptr;
    PlaylistPanel* itemsPanel_ = nullptr;
    // The regions hold these slots; a docked panel sits in its slot, a popped-out one in its window.
    QWidget* librarySlot_ = nullptr;
    QWidget* itemsSlot_ = nullptr;
    DockButton* libraryDock_ = nullptr;
    DockButton* itemsDock_ = nullptr;
    QLabel* itemsEmpty_ = nullptr;
    QPointer<PlaylistSession> sessionAlive_;
    void panelDidClose(SidePanel panel);
    QWidget* panelSlot(QWidget* panel);
    void closePanelWindows();
    QListWidget* library_ = nullptr;
    PlaylistLibraryHeader* libraryHeader_ = nullptr;
    PlaylistLibraryEmptyState* libraryEmpty_ = nullptr;
    QPushButton* generateButton_ = nullptr;
    QPushButton* importButton_ = nullptr;
    PlaylistItemListView* itemList_ = nullptr;
    PlaylistItemListModel* itemModel_ = nullptr;
    PlaylistItemsHeader* itemsHeader_ = nullptr;

    bool showCreateSheet_ = false;
    std::optional<PlaylistItemType> addingNewItemType_;
    DismissableSheet* createSheet_ = nullptr;
    DismissableSheet* newItemSheet_ = nullptr;
    QPointer<CompareCover> compareCover_;
    ItemBulkActionBar* bulkBar_ = nullptr;
    QPointer<HandlesKeys> keys_;
    QPointer<HostedSheet> clipSheet_;
    bool refreshing_ = false;
    bool refreshQueued_ = false; // a refresh is posted for changes no refresh has shown yet
    int rowsScope_ = 0;
    // The rows a refresh started from, kept whole while it runs even if the manager changes them.
    mutable std::shared_ptr<const std::vector<PlaylistItemKind>> rowsCache_;
    const QUuid menuPublisher_ = QUuid::createUuid();
    // The trim the menu just ran was refused: its announcement gives way to the failure toast.
    bool trimRefused_ = false;
    std::array<int, 3> rowHeights_{}; // clip row, clip row with notes, slide or video row
    std::optional<PlaylistCustomItem> editingCustomItem_;
    std::optional<std::string> libraryDropTargetId_;
    QString libraryShown_; // what the library rows were last built from
    DismissableSheet* editItemSheet_ = nullptr;
};

} // namespace vantorel
