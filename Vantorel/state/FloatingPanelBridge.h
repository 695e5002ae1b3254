#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QColor>
#include <QString>
#include <QObject>

#include "records/Moment.h"
#include "records/PlayerInfo.h"
#include "records/Playlist.h"
#include "records/PlaylistClipWithMetadata.h"
#include "records/PlaylistCustomItem.h"
#include "state/MomentsTableData.h"
#include "state/PlaybackSession.h"

namespace vantorel {

class PlaybookManager;
struct PlaybookPlaylistEntry;

// A question a popped-out playlist panel asks before removing an item; `perform` removes it.
struct PanelRemovalQuestion {
    QString title;
    QString message;
    std::function<void()> perform;
};

// What the playback screen installs for its moments table and event log, docked or popped out:
// kept apart so that the screen can take back all of it when it goes.
struct MomentPanelClosures {
    // ---- Rows ----
    std::function<void(const Moment&, bool commandDown, bool shiftDown)> handleRowTap;
    std::function<void(const Moment&)> selectMoment;
    std::function<void(bool backward)> tabToMoment;
    std::function<void(const Moment&)> playMoment;
    std::function<void(const Moment&)> deleteMoment;
    std::function<void(const std::vector<Moment>&)> deleteMoments;
    std::function<void(const Moment&)> toggleStar;
    std::function<void(const std::vector<Moment>&)> toggleStarForMoments;
    std::function<void(const std::vector<Moment>&, const std::optional<std::string>& hex)> setStarColorForMoments;
    std::function<void(const std::vector<Moment>&)> copyMoments, cutMoments, duplicateMoments, addMomentsToPlaylist;
    std::function<void()> pasteMoments;
    std::function<void(const Moment&)> openClipPlayer;
    // Side-by-side compare of the chosen moments.
    std::function<bool(const std::vector<Moment>&)> canCompareMoments;
    std::function<void(const std::vector<Moment>&)> compareMoments;
    std::function<void(const std::string& momentId)> openNoteEditor;
    std::function<void(const std::string& dragged, const std::string& target)> moveMoment; // docked only
    std::function<std::optional<Moment>(const std::string& momentId)> findMoment;        // among the game's moments
    std::function<bool()> isLoadingMoments; // a current game whose moments are not loaded yet

    // ---- Cells ----
    std::function<QColor(const std::string& category)> colorForCategory;
    std::function<std::optional<QColor>(const std::string& layerType)> colorForLayerType;
    std::function<std::string(const Layer&)> effectiveColumn, effectiveValue;
    std::function<std::optional<std::string>(const Moment&)> noteText;
    std::function<std::string(int64_t ms)> formatTimestamp;
    std::function<std::optional<std::string>(const Moment&)> momentPreview;
    std::function<void(const Moment&, const std::string& layerType, const std::string& text, const std::string& original)>
        commitLayerEdit;
    std::function<void(const Moment&, const std::string& text, const std::string& original)> commitNotesEdit;
    std::function<void(const std::string& momentId)> editLost; // a commit found its moment gone
    std::function<void(const std::string& momentId, const std::string& columnKey, const std::string& hex)> setCellColor;
    std::function<void(const std::string& momentId, const std::string& columnKey)> clearCellColor;
    std::function<std::vector<PlayerInfo>(const std::string& momentId)> getLinkedPlayers;
    std::function<void(const std::string& momentId, const PlayerInfo&)> addPlayerToMoment;
    std::function<void(const std::string& momentId, const std::string& playerId)> removePlayerFromMoment;

    // ---- Columns ----
    std::function<void(const PlaybackTableColumn&)> onSort;
    std::function<void(const std::string& modeKey, ColumnSortMode)> setSortMode; // docked only
    std::function<void()> toggleStarredFirst;                                      // docked only
    std::function<void(std::vector<MomentsTableData::SortKey>)> restoreSortStack; // docked only
    std::function<void(const std::string& columnKey, double width)> setColumnWidth;
    std::function<void(std::vector<TableColumnDef>)> setColumnOrder;
    std::function<void(const std::string& name)> clearColumnData, deleteCustomColumn;
    std::function<void(const std::string& oldName, const std::string& newText)> renameColumn;
    std::function<void(const std::string& columnKey, const std::string& hex)> setColumnTextColor;
    std::function<void(const std::string& columnKey)> clearColumnTextColor, hideColumn;
    std::function<bool(const std::string& name)> isCustomColumn;
    std::function<void()> addCustomColumn, unstarAllMoments, showColumnConfiguration;

    // ---- Panels ----
    std::function<void()> onDockInTable, onDockInEventLog, onToggleStarFilter, onShowFilter;
    // Raised by the screen's keys for the popped-out table, which installs them.
    std::function<void()> editFirstCellRequested, moveToNextCellRequested, moveToPreviousCellRequested;

    // ---- Playlist selector of a popped-out panel ----
    std::string currentProjectId;
    std::vector<Playlist> availablePlaylists;
    std::vector<Moment> momentsToAddToPlaylist;
    std::set<std::string> alreadyAddedToPlaylistIds;
    std::function<void(const Playlist&)> onPlaylistSelected;
    std::function<void()> onPlaylistCancelled;
};

// How a window's panels act on the screen that owns them: the screen fills the closures before a
// panel shows, and a panel (docked or popped out) only calls them; an unset closure does nothing.
// One per project window, kept by its context.
class FloatingPanelBridge : public QObject, public MomentPanelClosures {
    Q_OBJECT
public:
    using QObject::QObject;

    // The active project window's bridge, else one bridge of the process that no screen fills.
    // Defined with the window's context, which knows the active window.
    static FloatingPanelBridge& current();

    template <typename F, typename... Args>
    static void call(const std::function<F>& action, Args&&... args) {
        if (action) action(std::forward<Args>(args)...);
    }

    // The screen that installed the moment closures last; only it may take them back, so a
    // screen built in its place keeps its own.
    const void* momentPanelsOwner = nullptr;
    void releaseMomentPanels(const void* owner) {
        if (owner != momentPanelsOwner) return;
        static_cast<MomentPanelClosures&>(*this) = MomentPanelClosures{};
        momentPanelsOwner = nullptr;
        setShowPlaylistSelector(false);
        setClipboardEmpty(true);
    }

    // ---- Clip player ----
    // The clip player moved to a clip (the id of the moment it came from): the playback screen
    // selects that moment.
    std::function<void(const std::string& clipId)> onClipNavigated;

    // ---- Playlist screen panels ----
    std::function<void(int index)> playlistSelectClip, playlistPlayClip, playlistMoveClipUp, playlistMoveClipDown,
        playlistFocusItem, playlistMoveItemUp, playlistMoveItemDown;
    std::function<std::optional<PanelRemovalQuestion>(int index)> playlistClipRemoval;
    std::function<void(const PlaylistClipWithMetadata&, int index)> playlistToggleStar;
    std::function<void(const PlaylistClipWithMetadata&)> playlistEditNotes, playlistUseMomentNote, playlistEditTitle;
    std::function<void(const PlaylistClipWithMetadata&, const PlaybookPlaylistEntry&)> playlistAddClipToPlaybook;
    std::function<void(const PlaylistClipWithMetadata&, const std::string& playbookPath)> playlistAddClipToRecentPlaybook;
    std::function<void(const PlaylistCustomItem&, bool)> playlistSelectCustomItem;
    std::function<void(const PlaylistCustomItem&)> playlistEditCustomItem;
    std::function<std::optional<PanelRemovalQuestion>(const PlaylistCustomItem&)> playlistCustomItemRemoval;
    std::function<void(const std::string& draggedId, const std::string& targetId)> playlistReorder, playlistLibraryReorder;
    std::function<bool(const std::vector<std::string>& files)> playlistMediaDrop;
    std::function<void(PlaylistItemType)> playlistAddItem;
    std::function<void()> playlistImportMedia, playlistDockInClips, playlistCreateNew, playlistImportFile,
        playlistShowFilter, playlistDockInLibrary;
    std::function<void(const Playlist&)> playlistLoad, playlistDelete, playlistExport, playlistDuplicate,
        playlistRestoreRemoved;
    std::function<void(const Playlist&, const std::string& name)> playlistRename;
    std::function<void(const Playlist&, PlaylistPurpose)> playlistChangePurpose;
    std::function<void(const Playlist&, PlaybookManager&)> playlistAddToPlaybook;
    std::function<void(const std::string& clipId, const Playlist&)> playlistClipDropped;

    void setShowPlaylistSelector(bool shown) {
        if (shown == showPlaylistSelector_) return;
        showPlaylistSelector_ = shown;
        emit showPlaylistSelectorChanged(shown);
    }

    bool clipboardEmpty() const { return clipboardEmpty_; }
    void setClipboardEmpty(bool empty) {
        if (empty == clipboardEmpty_) return;
        clipboardEmpty_ = empty;
        emit clipboardEmptyChanged(empty);
    }

signals:
    void clipboardEmptyChanged(bool empty);
    void showPlaylistSelectorChanged(bool shown);

private:
    bool clipboardEmpty_ = true;
    bool showPlaylistSelector_ = false;
};

} // namespace vantorel
