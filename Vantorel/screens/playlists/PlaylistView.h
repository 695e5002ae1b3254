#pragma once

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
#include "records/Playlist.h"
#include "records/PlaylistCustomItem.h"
#include "screens/playlists/PlaylistScreenRules.h"
#include "screens/playlists/PlaylistSheets.h"
#include "screens/video/FootageStage.h"
#include "state/PlaylistClipboard.h"
#include "state/TrimTarget.h"

class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace vantorel {

class CustomVideoTimeBar;
class CustomVolumeSlider;
class DismissableSheet;
class HandlesKeys;
class HostedSheet;
class NavigationState;
class PlaylistItemListModel;
class PlaylistItemListView;
class PlaybookManager;
class PlaylistManager;
class PlaylistSession;
struct PlaybookPlaylistEntry;
class ProjectContext;
class ResizableSidebarLayout;
class ToastManager;
class VideoPlayerView;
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
    bool isShowingItemList() const;
    PlaylistScreenRules::Stage stageShown() const;
    QListWidget* library() const { return library_; }
    PlaylistItemListView* itemList() const { return itemList_; }
    PlaylistItemListModel* itemModel() const { return itemModel_; }
    QLabel* stageMessage() const { return stageMessage_; }
    QLabel* counter() const { return counter_; }
    CustomVolumeSlider* volumeSlider() const { return volumeSlider_; }
    CustomVideoTimeBar* timeBar() const { return timeBar_; }
    const std::optional<std::string>& mediaImportError() const { return mediaImportError_; }
    Stage& importedVideo() { return importedVideo_; }

    // ---- Library ----
    void reloadPlaylists();
    void selectPlaylist(const Playlist& playlist);
    void createPlaylist(const std::string& name, PlaylistPurpose purpose, PlaylistType type,
                        const std::optional<std::string>& description);
    void renamePlaylist(const Playlist& playlist, const std::string& name);
    void changePurpose(const Playlist& playlist, PlaylistPurpose purpose);
    void deletePlaylist(const Playlist& playlist);
    // No undo step: converting back is the row's own question.
    void convertPlaylist(const Playlist& playlist, PlaylistType to);
    // Selects it and opens the export sheet.
    void exportPlaylist(const Playlist& playlist);
    // Asks for a playlist file and imports it as a new playlist of the analysis, off the main thread.
    void importPlaylistFile();
    void showCreateSheet();
    bool isCreateSheetOpen() const;

    // ---- Rows ----
    std::optional<PlaylistItemKind> orderedItem(int64_t row) const;
    void showRow(int64_t row, bool autoplay);
    // Puts the clip at `clipIndex` of the entries into the game players at its effective start,
    // playing or not; it pauses at its effective end unless `step` lets a presentation go on.
    void loadClip(int64_t clipIndex, bool autoplay, bool step = false);
    void previousItem();
    void nextItem();
    void reorderItem(const std::string& draggedId, const std::string& targetId);
    void removeRow(int64_t row);

    // ---- Transport ----
    void togglePlayPause();
    void skip(double seconds);
    void stepFrames(int frames);
    void setPlaybackSpeed(double rate);
    // Tab and Shift-Tab: the next row, or the previous one (restarting the item instead once it
    // plays or has run half a second).
    void stepToNextItem();
    void stepToPreviousItem();

    // ---- Custom items ----
    void showNewItemSheet(PlaylistItemType type);
    void addNewCustomItem(const NewCustomItemSheet::Result& result);
    void importMediaFiles(const std::vector<std::filesystem::path>& files);
    void chooseMediaFiles();
    // Links a video file to the selected video item that has none (or whose file is gone).
    void linkVideoFile(const std::filesystem::path& file);

    // ---- Entry edits ----
    // False, with the row unchanged and the user told, when the database refuses the write.
    bool toggleStar(const std::string& clipId);
    // The open playlist's overlay settings; on a refused write the shown settings go back to the stored ones.
    bool storeOverlayConfig(const OverlayConfig& config);
    // The per-playlist notes of an entry: a refused save keeps the editor open with its text.
    void editNotes(const PlaylistClipWithMetadata& entry);
    bool saveClipNotes(const std::string& text);
    void cancelClipNotes();
    const std::optional<PlaylistClipWithMetadata>& editingClipForNotes() const { return editingClipForNotes_; }
    const std::optional<QString>& clipNotesError() const { return clipNotesError_; }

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
    // Copies the entry into a playlist of the open playbook; says "Added" only once the copy is
    // whole. Refused (false) without an open analysis.
    bool addClipToPlaybook(const PlaylistClipWithMetadata& entry, const PlaybookPlaylistEntry& playlist);
    // Opens the playbook at `url` and adds the entry to its first playlist.
    void addClipToRecentPlaybook(const PlaylistClipWithMetadata& entry, const std::filesystem::path& url);
    ToastManager& toasts() const { return *toasts_; }

    // ---- Clip sheets: "Browse Clips", "Copy from Playlist", filters, export ----
    void showClipBrowser();
    void showClipPicker();
    void showFilterSheet();
    // Adds an entry for every moment of the analysis that passes the filters.
    void generateClips(const PlaylistFilters& filters);
    void showExportSheet();
    // Picked clips go into the open playlist; when all are there already, after "Add Again".
    void addPickedClips(const std::vector<Clip>& clips);
    bool isClipSheetOpen() const;
    QWidget* clipSheetContent() const;
    void closeClipSheet();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildLibrary();
    QWidget* buildStage();
    QWidget* buildItems();
    QWidget* buildTransport();
    // "Add" with Add Slide, Add Video and Import Media File...
    QToolButton* addItemButton(QWidget* parent);
    void refresh();
    void refreshLibrary();
    void refreshItems();
    void refreshStage();
    void refreshTransport();
    // The ordered rows, read once while a refresh runs rather than once per reader (a copy of every
    // entry each time); outside a refresh, read afresh.
    const std::vector<PlaylistItemKind>& currentRows() const;
    void refreshTimeBar(PlaylistScreenRules::Stage stage);
    void updateRegions();
    void leaveCustomItem();
    void loadCustomVideo(const PlaylistCustomItem& item, bool autoplay);
    void attachGamePicture();
    void stageOnArrival();
    void followClipEnd(double seconds);
    void registerPlaylistUndo(const QString& title, const Playlist& before, const Playlist& after);
    void applyPlaylistSnapshot(const Playlist& playlist);
    void showLibraryMenu(const QPoint& at);
    void showItemMenu(const QPoint& at);
    // "Add to Playbook" with the open playbook's playlists, for a clip row.
    void addPlaybookMenu(QMenu& menu, int64_t row);
    void toast(const QString& text, bool failure);
    void publishMenus();
    void withdrawMenus();
    void failTrim(const char* log, const std::string& reason);
    void presentNotesEditor();
    void presentClipSheet(QWidget* content);
    void announceAdd(const PlaylistAddCounts& counts, const std::string& playlistName);
    std::optional<Playlist> storedPlaylist(const std::string& id) const;
    std::optional<std::string> projectId() const;
    std::optional<std::filesystem::path> copyMedia(const std::filesystem::path& source);
    const PlaylistClipWithMetadata* stagedClip() const;

    ProjectContext& context_;
    NavigationState& navigation_;
    std::unique_ptr<PlaylistManager> ownManager_; // a window without playlist services
    PlaylistManager& manager_;
    PlaylistSession& session_;
    WindowUndoStack* undo_ = nullptr;
    std::unique_ptr<ToastManager> toasts_;
    Stage importedVideo_;

    QStackedWidget* body_ = nullptr;
    ResizableSidebarLayout* regions_ = nullptr;
    QWidget* libraryPanel_ = nullptr;
    QWidget* itemsPanel_ = nullptr;
    QListWidget* library_ = nullptr;
    QLabel* libraryEmpty_ = nullptr;
    QPushButton* generateButton_ = nullptr;
    PlaylistItemListView* itemList_ = nullptr;
    PlaylistItemListModel* itemModel_ = nullptr;
    QLabel* itemsTitle_ = nullptr;

    QLabel* headerTitle_ = nullptr;
    QLabel* headerDetail_ = nullptr;
    QToolButton* headerAdd_ = nullptr;
    QToolButton* headerExport_ = nullptr;
    QStackedWidget* stages_ = nullptr;
    QLabel* stageMessage_ = nullptr;
    QPushButton* stageAction_ = nullptr;
    VideoPlayerView* gamePicture_ = nullptr;
    VideoPlayerView* customPicture_ = nullptr;
    QLabel* slidePicture_ = nullptr;
    QLabel* slideTitle_ = nullptr;
    QLabel* slideBadge_ = nullptr;
    QLabel* clipInfo_ = nullptr;
    QWidget* transport_ = nullptr;
    QPushButton* previousButton_ = nullptr;
    QPushButton* playButton_ = nullptr;
    QPushButton* nextButton_ = nullptr;
    QPushButton* speedButton_ = nullptr;
    QPushButton* muteButton_ = nullptr;
    CustomVolumeSlider* volumeSlider_ = nullptr;
    CustomVideoTimeBar* timeBar_ = nullptr;
    QLabel* counter_ = nullptr;
    QLabel* timeLabel_ = nullptr;

    bool showCreateSheet_ = false;
    std::optional<PlaylistItemType> addingNewItemType_;
    DismissableSheet* createSheet_ = nullptr;
    DismissableSheet* newItemSheet_ = nullptr;
    std::optional<std::string> mediaImportError_;
    // The staged clip's effective end, where playing stops; none when nothing of the game plays here.
    std::optional<double> clipEndSeconds_;
    bool stepping_ = false;
    QPointer<HandlesKeys> keys_;
    QPointer<HostedSheet> clipSheet_;
    bool refreshing_ = false;
    int rowsScope_ = 0;
    mutable std::optional<std::vector<PlaylistItemKind>> rowsCache_;
    std::optional<PlaylistClipWithMetadata> editingClipForNotes_;
    std::string overlayPlaylistId_; // whose settings `PlaylistSession::overlayConfig` shows
    std::optional<QString> clipNotesError_;
    const QUuid menuPublisher_ = QUuid::createUuid();
    // The trim the menu just ran was refused: its announcement gives way to the failure toast.
    bool trimRefused_ = false;
};

} // namespace vantorel
