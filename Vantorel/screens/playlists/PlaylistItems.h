#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "playlist/PlaylistEntryInheritance.h"
#include "records/Playlist.h"
#include "records/PlaylistClipWithMetadata.h"
#include "records/PlaylistCustomItem.h"
#include "screens/playlists/CustomItemMediaImport.h"
#include "screens/playlists/ItemBulkActionBar.h"
#include "screens/playlists/PlaylistItemSelection.h"
#include "screens/playlists/PlaylistSheets.h"
#include "screens/playlists/RemovalQuestion.h"

class QMimeData;
class QWidget;

namespace vantorel {

class PlaylistLibrary;
class PlaylistManager;
class PlaylistSession;
class ProjectContext;
class ToastManager;
class WindowUndoStack;
struct OverlayConfig;

// The open playlist's rows on the playlist screen: the multi-selection and what the bulk bar does
// with it, reordering, removing and restoring entries, deleting slides and videos, and the edits
// of an entry (title, star, notes, the moment's note) and of the playlist's overlay settings, with
// undo where it is offered; and the slides, videos and media files that join the rows.
class PlaylistItems final : public QObject {
    Q_OBJECT
public:
    // What the rows ask of the screen that holds them.
    struct Screen {
        std::function<std::optional<std::string>()> projectId;
        std::function<void()> refresh;
        std::function<void(int64_t row, bool autoplay)> showRow;
        std::function<void(int64_t clipIndex, bool autoplay)> loadClip;
        std::function<void(const Playlist&)> selectPlaylist;
        // The stage lets go of its slide or video; forgets the watched clip and any pending pick.
        std::function<void()> leaveCustomItem;
        std::function<void()> tearDownPlaybackObservers;
        // The clip sheet over the screen: `onClosed` runs however it ends.
        std::function<void(QWidget* content, std::function<void()> onClosed)> presentClipSheet;
        std::function<void()> closeClipSheet;
        std::function<QWidget*()> clipSheetContent;
        std::function<void(const PlaylistCustomItem& item, bool autoplay)> loadCustomVideo;
        std::function<void(const QString& text, bool failure)> toast;
        // Adds the clips to `target`; those it holds already go to the add-again question.
        std::function<void(const std::vector<std::string>& clipIds, const Playlist& target,
                           const std::optional<std::string>& source,
                           const PlaylistEntryInheritance::RowColorPolicy& rowColor)>
            addClipsAsking;
    };

    // `view` is the screen's widget: the rows' questions sit over it.
    PlaylistItems(ProjectContext& context, PlaylistManager& manager, PlaylistSession& session, PlaylistLibrary& library,
                  WindowUndoStack* undo, ToastManager& toasts, QWidget* view, Screen screen);

    // ---- Multi-selection and bulk actions ----
    // A row click: plain selects the row alone, Ctrl toggles it in the multi-selection, Shift adds
    // the range from the anchor.
    void handleItemClick(int64_t row, PlaylistItemSelection::ClickMode mode);
    // The multi-selected clip entries in list order; slides and videos never count.
    std::vector<PlaylistClipWithMetadata> multiSelectedClips() const;
    std::vector<std::string> multiSelectedClipIds() const;
    void clearMultiSelection();
    void copySelectedClips(const std::string& toPlaylistId);
    void setRowColorOfSelectedClips(const std::optional<std::string>& hex);
    // Asks (unless confirmation is off), then removes the multi-selected clips in one undo step.
    void requestBulkRemoval();
    // The question the bulk bar's delete asks; none without multi-selected clips.
    std::optional<RemovalQuestion> bulkRemovalQuestion();
    // What the bulk bar shows and does for the multi-selection.
    ItemBulkActionBar::Fields bulkActionBar();
    void renameSelectedClips();
    // The title editor for one entry or several.
    void renameClips(const std::vector<PlaylistClipWithMetadata>& entries);
    void removeClips(const std::set<std::string>& clipIds);
    std::optional<std::string> selectedClipId() const;
    // Selects the row now holding the clip, wherever it moved.
    void reselectClip(const std::string& clipId);

    // ---- Order ----
    void reorderItem(const std::string& draggedId, const std::string& targetId);

    // ---- Removal and restore ----
    void requestClipRemoval(int64_t row);
    // The question for a clip row; none for a slide or video row or outside the rows.
    std::optional<RemovalQuestion> removalQuestion(int64_t row);
    void removeClip(const std::string& clipId);
    void requestCustomItemRemoval(const PlaylistCustomItem& item);
    void deleteCustomItem(const std::string& id);
    void showRemovedClips(const Playlist& playlist);
    void restoreRemovedClips(const std::vector<std::string>& clipIds, const Playlist& playlist);

    // ---- Entry edits ----
    // False, with the row unchanged and the user told, when the database refuses the write.
    bool toggleStar(const std::string& clipId);
    // The overlay settings shown are the playlist's just opened.
    void showOverlayOf(const std::string& playlistId) { overlayPlaylistId_ = playlistId; }
    // The open playlist's overlay settings; on a refused write the shown settings go back to the stored ones.
    bool storeOverlayConfig(const OverlayConfig& config);
    // The per-playlist notes of an entry: a refused save keeps the editor open with its text.
    void editNotes(const PlaylistClipWithMetadata& entry);
    bool saveClipNotes(const std::string& text);
    void cancelClipNotes();
    // For tests: the entry whose notes are being edited, and the editor's failure.
    const std::optional<PlaylistClipWithMetadata>& editingClipForNotes() const { return editingClipForNotes_; }
    const std::optional<QString>& clipNotesError() const { return clipNotesError_; }
    // The multi-selected clips when the entry is among two or more of them, else the entry alone.
    std::vector<PlaylistClipWithMetadata> useMomentNoteTargets(const PlaylistClipWithMetadata& entry) const;
    // Copies the covering moment's note onto the entries, as one undo step.
    void useMomentNote(const PlaylistClipWithMetadata& entry);

    // ---- Slides, videos and media files ----
    void addNewCustomItem(const NewCustomItemSheet::Result& result);
    // Resolves the files one after another off the interface thread, then emits mediaImportFinished.
    void importMediaFiles(const std::vector<std::filesystem::path>& files);
    void addImportedMedia(const std::filesystem::path& file, const MediaResolution& resolution);
    void finishMediaImport();
    void chooseMediaFiles();
    // Files or a picture dropped on the zone under the list; false when the drop holds neither.
    bool importDroppedMedia(const QMimeData& data);
    // False when the edit was not stored; the item stays as it was.
    bool applyCustomItemEdit(const PlaylistCustomItem& item, const CustomItemEdit& edit);
    // A copy of the file in the project's media; none (and logged) when it cannot be made.
    std::optional<std::filesystem::path> copyMedia(const std::filesystem::path& source);
    // For tests: why the last import refused a file.
    const std::optional<std::string>& mediaImportError() const { return mediaImportError_; }

signals:
    // A batch of imported media files has been added (or refused) and the list refreshed.
    void mediaImportFinished();

private:
    std::optional<PlaylistItemKind> rowAt(int64_t row) const;
    QWidget* removedClipsList(const Playlist& playlist, const std::vector<PlaylistClipWithMetadata>& entries);
    void presentNotesEditor();

    ProjectContext& context_;
    PlaylistManager& manager_;
    PlaylistSession& session_;
    PlaylistLibrary& library_;
    WindowUndoStack* undo_;
    ToastManager& toasts_;
    QWidget* view_;
    Screen screen_;
    std::optional<Playlist> removedClipsPlaylist_;
    std::optional<PlaylistClipWithMetadata> editingClipForNotes_;
    std::string overlayPlaylistId_; // whose settings `PlaylistSession::overlayConfig` shows
    std::optional<QString> clipNotesError_;
    std::optional<std::string> mediaImportError_;
};

} // namespace vantorel
