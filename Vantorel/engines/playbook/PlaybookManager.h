#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include <QPointer>
#include <QString>

#include "engines/export/ClipBatchProgress.h"
#include "engines/playbook/PlaybookAnnotationCarryOver.h"
#include "engines/playbook/PlaybookExportItems.h"
#include "engines/playbook/PlaybookPlaylistFiller.h"
#include "project/ProjectBundle.h"
#include "engines/playbook/PlaybookStorage.h"
#include "playbook/PlaybookItemOrder.h"
#include "playbook/PlaybookManifest.h"
#include "playlist/CustomItemEdit.h"
#include "playlist/PlaylistFileManifest.h"
#include "records/OverlayConfig.h"
#include "services/Published.h"

namespace vantorel {

class AnnotationManager;
class DatabaseManager;
class PlaybookDatabase;
class TaskCancellation;
class WindowUndoStack;

// One running file task of a playlist: whether it writes into the playlist's folder, and how to stop it.
struct FileWork {
    bool writes = false;
    std::function<void()> cancel; // main thread
};

// A recent playbook: its name when last opened or saved, and its folder.
struct RecentPlaybook {
    std::string name;
    std::filesystem::path url;
    bool operator==(const RecentPlaybook&) const = default;
};

// A clip the "Copy from Playlist" picker offers: its id ("position-<n>" without one) and its record.
struct PlaybookPickerClip {
    std::string id;
    PlaylistFileManifest::ClipInfo clip;
    bool operator==(const PlaybookPickerClip&) const = default;
};

// One row of the merged item list: a clip or a custom item with its index in its own list.
struct PlaybookItemKind {
    struct Clip {
        size_t index;
        PlaylistFileManifest::ClipInfo clip;
    };
    struct Custom {
        size_t index;
        PlaylistFileManifest::CustomItemInfo item;
    };
    std::variant<Clip, Custom> row;
    // "clip:<id>" / "custom:<id>", or "position-<index>" in place of a missing id.
    std::string id() const;
};

// The one playbook a playbook window shows: its manifest and folder, its playlists, the items of the
// selected playlist, the file work running for its playlists and what decides whether closing asks
// to save. Every change of the folder is written at once; saving copies the folder elsewhere.
// Main thread only.
class PlaybookManager : public SessionObject {
    Q_OBJECT
public:
    static constexpr const char* kLastOpenedKey = "lastOpenedPlaybookPath";
    static constexpr const char* kDefaultName = "My Playbook";
    static constexpr size_t kRecentLimit = 10;
    static constexpr const char* kDrawingsDatabasePath = "/dev/null/playbook-drawings-live-in-the-playbook";
    static constexpr const char* kWriteHint = "check the playbook's drive is still connected and writable";

    // The outcome of a save.
    struct SaveOutcome {
        enum class Kind { saved, failed, cancelled };
        Kind kind = Kind::cancelled;
        std::filesystem::path url; // saved
        std::string message;       // failed: ready to show
        static SaveOutcome saved(std::filesystem::path at) { return {Kind::saved, std::move(at), {}}; }
        static SaveOutcome failed(std::string text) { return {Kind::failed, {}, std::move(text)}; }
        static SaveOutcome cancelled() { return {}; }
        bool operator==(const SaveOutcome&) const = default;
    };

    // A playlist being added whose entry does not exist yet.
    struct IncomingPlaylist {
        std::string id;
        std::string name;
        bool operator==(const IncomingPlaylist&) const = default;
    };

    using ClipInfo = PlaylistFileManifest::ClipInfo;
    using CustomItemInfo = PlaylistFileManifest::CustomItemInfo;
    // A clip picked a moment ago: its row then, a hint only, and its id.
    struct ClipRow {
        std::optional<int64_t> index;
        std::string id;
        bool operator==(const ClipRow&) const = default;
    };

    explicit PlaybookManager(PlaybookStorage storage, QObject* parent = nullptr);
    ~PlaybookManager() override;

    // The primary playbook window's manager, made on first use over the standard storage.
    static PlaybookManager& shared();

    // Where "Save Playbook" asks for a place; blocks until answered, none when cancelled. By default
    // the shell's save panel; tests replace it.
    static std::function<std::optional<std::filesystem::path>(const std::string& proposedName)> chooseSaveLocation;

    // ---- Published state ----
    Published<std::optional<PlaybookManifest>> currentPlaybook{this};
    Published<std::optional<std::filesystem::path>> currentPlaybookURL{this};
    Published<std::vector<PlaybookPlaylistEntry>> playlists{this};
    // Clip extraction and file copies into a playlist, by playlist id.
    Published<std::map<std::string, ClipBatchProgress>> extractionProgress{this};
    Published<std::map<std::string, ClipBatchProgress>> copyProgress{this};
    Published<std::vector<IncomingPlaylist>> incomingPlaylists{this};
    Published<std::vector<PlaylistFileManifest::ClipInfo>> currentClips{this};
    Published<std::vector<PlaylistFileManifest::CustomItemInfo>> currentCustomItems{this};
    Published<OverlayConfig> currentOverlayConfig{this};
    Published<std::vector<RecentPlaybook>> recentPlaybooks{this};
    Published<std::optional<std::filesystem::path>> savedExternalURL{this};
    Published<bool> hasUnsavedChanges{this, false};
    Published<bool> isAutoCreatedFromPlaylist{this, false};

    // The open playbook's manifest, as the shell asks for it.
    const std::optional<PlaybookManifest>& manifest() const { return currentPlaybook.get(); }

    const std::optional<std::string>& selectedPlaylistId() const { return selectedPlaylistId_; }
    // A different value runs the selection change (the drawings store follows the playlist).
    void setSelectedPlaylistId(std::optional<std::string> id);
    const std::optional<std::string>& lastOpenedPlaybookPath() const { return lastOpenedPlaybookPath_; }
    // Stored under "lastOpenedPlaybookPath" on every assignment; none removes the key.
    void setLastOpenedPlaybookPath(std::optional<std::string> path);

    int initialPlaylistCount() const { return initialPlaylistCount_; }
    const PlaybookStorage& storage() const { return storage_; }
    PlaybookDatabase* database() const { return database_.get(); }
    AnnotationManager& annotationManager() const { return *annotationManager_; }
    const PlaybookRowIdentities& rowIdentities() const { return rowIdentities_; }
    std::set<std::string>& oldDrawingSearchesStarted() { return oldDrawingSearchesStarted_; }

    // Held weakly: the window attaches its stack when shown.
    WindowUndoStack* undoStack() const;
    void setUndoStack(WindowUndoStack* stack);

    // ---- Drawings ----
    // The selected playlist's folder; none without an open playbook, a selection or its entry.
    std::optional<std::filesystem::path> selectedPlaylistDirectory() const;
    // Gives the annotation manager the selected playlist's "annotations.json" (nothing selected: no store).
    void attachAnnotationStore();
    // Writes every pending drawing save of the given managers now (the quit step).
    static void flushDrawingsOfOpenPlaybooks(const std::vector<PlaybookManager*>& managers);
    // Every clip and custom item of the selected playlist given an id, written to its manifest.
    // True when all have one afterwards.
    bool stampItemIds(bool reportingFailure);
    // The clips of the selected playlist as the search for earlier drawings sees them.
    std::vector<PlaybookAnnotationCarryOver::ClipSpan> clipSpans() const;
    // Looks once per playlist folder for drawings the analyses kept before it joined the playbook.
    void lookForOldDrawings();
    void fileOldDrawings(const PlaybookAnnotationCarryOver::SearchResult& result,
                         const std::vector<PlaybookAnnotationCarryOver::ClipSpan>& clips,
                         const std::string& playlistId, const std::filesystem::path& file);

    // ---- File work ----
    const std::map<std::string, std::map<std::string, FileWork>>& fileWork() const { return fileWork_; }
    // Registers a task of the playlist; the task's id for `endFileWork`.
    std::string beginFileWork(const std::string& playlistId, FileWork work);
    void endFileWork(const std::string& taskId, const std::string& playlistId);
    // Cancels every task of the playlist, writing or not.
    void cancelFileWork(const std::string& playlistId);
    // Cancels the tasks that write into this playbook; readers of it go on.
    void cancelWritingFileWork();

    // ---- Derived values ----
    // The selected playlist's clips and custom items in one display order.
    std::vector<PlaybookItemKind> mergedItems() const;
    // The custom item's file in the selected playlist's "media" folder; none without a name or selection.
    std::optional<std::filesystem::path> mediaURL(const PlaylistFileManifest::CustomItemInfo& item) const;
    // The entry's folder in the open playbook; none when its stored name is not one plain folder name.
    std::optional<std::filesystem::path> playlistFolderURL(const PlaybookPlaylistEntry& entry) const;
    struct AppendedItems {
        std::vector<PlaylistFileManifest::ClipInfo> clips;
        std::vector<PlaylistFileManifest::CustomItemInfo> customItems;
        std::optional<OverlayConfig> overlayConfig;
    };
    // The manifest's items appended after the given lists, numbered on from their next free order.
    static AppendedItems appendingItems(const std::optional<PlaylistFileManifest>& manifest,
                                        std::vector<PlaylistFileManifest::ClipInfo> clips,
                                        std::vector<PlaylistFileManifest::CustomItemInfo> customItems,
                                        std::optional<OverlayConfig> overlayConfig);
    static PlaylistFileManifest appendingClips(const std::vector<PlaylistFileManifest::ClipInfo>& clips,
                                               PlaylistFileManifest manifest);

    // ---- Manifest ----
    // Writes "playbook.json" as given; throws std::filesystem::filesystem_error on failure.
    static void writeManifest(const PlaybookManifest& manifest, const std::filesystem::path& playbookFolder);

    // ---- Creating and opening ----
    // The last playbook when it still exists, else a new "My Playbook"; nothing when one is open.
    void openLastOrCreateDefault();
    std::optional<std::filesystem::path> createDefaultPlaybook(const std::string& name);
    std::optional<std::filesystem::path> createPlaybook(const std::string& name, const std::filesystem::path& at);
    std::optional<std::filesystem::path> finishCreatingPlaybook(const std::string& name, const std::string& id,
                                                                const std::filesystem::path& at, bool isExternalSave);
    bool openPlaybook(const std::filesystem::path& at);
    // A new playbook in the Playbooks folder holding the playlist bundle or reference file.
    void openPlaylistFile(const std::filesystem::path& at);

    // ---- Saving and closing ----
    SaveOutcome savePlaybookAs();
    SaveOutcome savePlaybookTo(const std::filesystem::path& destination);
    // True when the window may close: nothing to save, saved, or "Don't Save".
    bool confirmSaveBeforeClosing();
    void closePlaybook();

    // ---- Recent playbooks ----
    void loadRecentPlaybooks();
    void addRecentPlaybook(const std::string& name, const std::filesystem::path& url);
    void saveRecentPlaybooks();

    // ---- Selection ----
    void refreshRowIdentities();
    void clearCurrentItems();
    void resetPlaylistSelection();

    // ---- Importing playlists ----
    void importPlaylistWithPanel();
    void importPlaylistAt(const std::filesystem::path& url);
    bool importStandalonePlaylist(const std::filesystem::path& from);
    bool importReferenceAsStandalone(const std::filesystem::path& from);

    // ---- Playlist entries ----
    // A new empty playlist, last in the list, selected.
    void createEmptyPlaylist(const std::string& name, const std::string& purpose);
    // Only the entry's name changes; the folder and the playlist's own manifest keep theirs.
    void renamePlaylistEntry(const std::string& id, const std::string& name);
    // An exact copy of the playlist's folder as a new entry " Copy", last in the list.
    void duplicatePlaylistEntry(const std::string& id);
    // The entry's folder name in the open playbook, from `nameOf`, with a new id drawn while that name is taken.
    void drawFreeFolderName(PlaybookPlaylistEntry& entry,
                            const std::function<std::string(const PlaybookPlaylistEntry&)>& nameOf) const;
    // The entries numbered by their place in `entries`.
    void applyPlaylistOrder(std::vector<PlaybookPlaylistEntry> entries);

    // ---- Adding an analysis playlist ----
    // Lists the new playlist at once and fills it with its own copies of the clips and media in
    // the background; the playlist screen of an analysis calls it.
    void addPlaylistFromProject(const Playlist& playlist, const std::vector<PlaylistClipWithMetadata>& clips,
                                const std::vector<PlaylistCustomItem>& customItems, const std::string& projectId,
                                DatabaseManager* projectDatabase, const std::optional<ProjectBundle>& projectBundle);
    // Cuts the clips into the playlist's folder and appends them after all it holds, with one undo step.
    // `done` hears whether every clip arrived playable (on the main thread; not when the copy was
    // cancelled or another playbook opened meanwhile); failures are reported here already.
    void addClipsFromProject(const std::vector<PlaylistClipWithMetadata>& clips, const std::string& projectId,
                             const std::string& toPlaylistId, DatabaseManager* projectDatabase,
                             const std::optional<ProjectBundle>& projectBundle,
                             std::function<void(bool added)> done = {});
    // Each game's footage among the clips; games whose files are not found are left out.
    static std::map<std::string, GameFootage> footageByGame(const std::vector<PlaylistClipWithMetadata>& clips,
                                                            DatabaseManager* database,
                                                            const std::optional<ProjectBundle>& bundle);

    // ---- Copying files and clips ----
    struct FileCopy {
        std::filesystem::path from;
        std::filesystem::path to; // nothing there yet
    };
    // A playlist being read: its folder, and its manager and id when it is one of a playbook's.
    struct CopySource {
        std::filesystem::path directory;
        QPointer<PlaybookManager> manager;
        std::optional<std::string> playlistId;
    };
    struct CopiedItems {
        std::set<std::filesystem::path> copied;
        std::vector<std::string> failures;
    };
    // Copies off the main thread as file work of the playlist (and of the source playlist, read);
    // `done` gets the targets that arrived, or none when cancelled or the open playbook changed, in
    // which case what was copied is gone again.
    void copyFiles(std::vector<FileCopy> items, std::optional<std::filesystem::path> folder,
                   const std::string& playlistId, const std::optional<CopySource>& source,
                   const std::filesystem::path& playbookFolder, bool showingProgress,
                   std::function<void(std::optional<std::set<std::filesystem::path>>)> done);
    // The copying loop: each item through a ".partial" beside its target; a taken target fails.
    static CopiedItems copyItems(const std::vector<FileCopy>& items, const std::optional<std::filesystem::path>& folder,
                                 const std::function<void(size_t handled)>& progress,
                                 const TaskCancellation* cancellation = nullptr);
    static void removeFiles(const std::set<std::filesystem::path>& files);
    // "clip_<UUID>" with the old name's extension, "mov" without one.
    static std::string freshClipFileName(const std::string& oldName);
    // The clips as new clips of the playlist, after `placed` or at the end, with their own files and
    // drawings and one undo step; `done` gets the new ids, or none when nothing landed.
    void landCopies(const std::vector<ClipInfo>& clips, const std::optional<CopySource>& source,
                    const std::string& playlistId, const std::optional<ClipRow>& placed, const QString& actionName,
                    std::function<void(std::optional<std::vector<std::string>>)> done = {});
    void registerAddedClipsUndo(const std::vector<ClipInfo>& clips, int64_t start, const std::string& playlistId,
                                const QString& actionName);
    bool insertClips(const std::vector<ClipInfo>& clips, int64_t at, const std::string& playlistId);
    bool removeClips(const std::vector<std::string>& ids, const std::string& playlistId);

    // ---- Copying clips from another playlist ----
    struct SourcePlaylist {
        std::string id;
        std::string name;
        int64_t clipCount = 0;
        bool operator==(const SourcePlaylist&) const = default;
    };
    // Every playlist but the selected one.
    std::vector<SourcePlaylist> copySourcePlaylists() const;
    // The playlist's clips by display order, a clip without id keyed "position-<n>".
    std::vector<PlaybookPickerClip> pickerClips(const std::string& playlistId) const;
    // The selected playlist's clips at the rows, each once, in row order.
    std::vector<ClipInfo> clipInfos(const std::vector<int64_t>& rows) const;
    // Appended to the selected playlist as "Add Clip(s)".
    void addPickedClips(const std::vector<PlaybookPickerClip>& picked, const std::string& fromPlaylistId);
    void copyClips(const std::vector<ClipInfo>& clips, const std::string& fromPlaylistId,
                   const std::string& toPlaylistId, std::function<void(bool landed)> done = {});
    void copyRow(int64_t row, const std::string& toPlaylistId, std::function<void(bool landed)> done = {});

    // ---- Slides and photos ----
    std::optional<std::pair<std::filesystem::path, PlaylistFileManifest>> loadManifest(const std::string& playlistId) const;
    // Last in the playlist; an empty title reads "Comment".
    void addSlide(const std::string& title, const std::string& notes, const std::string& playlistId);
    // The picture panel, then `addPhotoSlide`; `done` gets the new slide's custom index.
    void importPhotoSlide(const std::string& playlistId, std::function<void(std::optional<int64_t>)> done = {});
    std::optional<int64_t> addPhotoSlide(const std::filesystem::path& picture, const std::string& playlistId);
    // The item at a custom index (by display order) takes the edit; a new media file drops the trims.
    void updateCustomItem(int64_t at, const std::string& playlistId, const CustomItemEdit& edit);
    bool setCustomItemTrim(const std::string& id, const std::string& playlistId, std::optional<int64_t> trimStartMs,
                           std::optional<int64_t> trimEndMs);
    // With the undo step "Delete Slide"; the media file stays for the undo.
    void deleteSlide(int64_t at, const std::string& playlistId);
    bool reinsertCustomItem(const CustomItemInfo& item, int64_t at, const std::string& playlistId);
    bool removeCustomItem(const std::string& id, const std::string& playlistId);

    // ---- Video import ----
    void importVideosWithPanel(const std::string& playlistId);
    // Each video a clip of its own file's length, after all the playlist holds; `done` when ended.
    void importVideos(const std::vector<std::filesystem::path>& videos, const std::string& playlistId,
                      std::function<void()> done = {});

    // ---- Voice notes ----
    // The playlist's "media" folder, where its voice notes lie; none without the entry.
    std::optional<std::filesystem::path> mediaDirectory(const std::string& playlistId) const;
    // Moves a finished take beside the clip and records it; false (and no new file) when the
    // playbook it was made for is no longer open or anything fails.
    bool saveVoiceNote(const std::filesystem::path& staged, const std::vector<VoiceNoteHold>& holds, int64_t fromMs,
                       const std::string& clipId, const std::string& playlistId,
                       const std::optional<std::filesystem::path>& ofPlaybook);
    bool removeVoiceNote(const std::string& clipId, const std::string& playlistId);
    // Deletes a plain-named file of the media folder that no clip names any more.
    void removeOrphanVoiceFile(const std::string& fileName, const std::string& playlistId);

    // ---- Video export ----
    enum class VideoExportScope { selectedPlaylist, wholePlaybook };
    class VideoExportError : public LocalizedFailure {
    public:
        static constexpr const char* kUnreadable = "Couldn’t read the playlist “%@” from the playbook’s folder.";
        static constexpr const char* kNothing = "Nothing to export — this playbook has no playlist to export.";
        enum class Kind { unreadablePlaylist, nothingToExport };
        explicit VideoExportError(Kind kind, std::string playlistName = {});
        Kind kind() const { return kind_; }
        using LocalizedFailure::message;
        std::string message(std::string_view locale) const override;

    private:
        Kind kind_;
    };
    // Each playlist in scope with its manifest and drawings, the pending drawings written first.
    std::vector<PlaybookExportItems::Section> videoExportSections(VideoExportScope scope) const;

    // ---- A playlist from another playbook ----
    // The other window's playlist copied whole into this playbook, shown as incoming while it copies.
    void addPlaylistFromAnotherPlaybook(const std::string& playlistId, PlaybookManager& from);

    // ---- Overlay and removal ----
    // Stored in the selected playlist's manifest; the shown value changes only once written.
    void updateOverlayConfig(const OverlayConfig& config);
    // The entry, its folder, its index rows and its file work go; a selected one leaves nothing selected.
    void removePlaylist(const std::string& id);

    // ---- Loading the selected playlist ----
    // Reads the entry's manifest, selects it and publishes its items; an unreadable one changes nothing.
    void loadPlaylistContent(const PlaybookPlaylistEntry& entry);

    // ---- Playlist items ----
    struct LoadedPlaylist {
        std::filesystem::path manifestURL;
        PlaylistFileManifest manifest;
        std::vector<ClipInfo> clips;              // by display order
        std::vector<CustomItemInfo> customItems;  // by display order
    };
    // Nothing, unlogged, when the playlist or its manifest cannot be read.
    std::optional<LoadedPlaylist> loadItems(const std::string& playlistId) const;
    // A new clip list; each custom item stays after the clip it followed.
    bool saveClips(std::vector<ClipInfo> clips, const PlaylistFileManifest& manifest,
                   const std::filesystem::path& to, const std::string& playlistId);
    // Both lists renumbered by a merged order whose indices refer to them; items get ids.
    bool saveItems(std::vector<ClipInfo> clips, std::vector<CustomItemInfo> customItems,
                   const std::vector<PlaybookItemID>& merged, PlaylistFileManifest manifest,
                   const std::filesystem::path& to, const std::string& playlistId);
    bool saveCustomItems(std::vector<CustomItemInfo> customItems, PlaylistFileManifest manifest,
                         const std::filesystem::path& to, const std::string& playlistId);
    bool commitAppendedClips(const PlaylistFileManifest& manifest, const std::filesystem::path& to,
                             const std::string& playlistId);
    // Rewrites the entry's clip count in "playbook.json" and the index.
    void syncClipCount(int64_t count, const std::string& playlistId);
    // Deletes a clip row with an undo step "Delete Clip"; its media and drawings stay on disk.
    void removeClip(int64_t index, const std::string& playlistId);
    bool reinsertClip(const ClipInfo& clip, int64_t index, const std::string& playlistId);
    void removeClipWithoutUndo(int64_t index, const std::string& playlistId);
    // The clip's file in the selected playlist's "clips" folder; none without a plain name or selection.
    std::optional<std::filesystem::path> clipMediaURL(const ClipInfo& clip) const;
    static std::vector<ClipInfo> sortedByDisplayOrder(std::vector<ClipInfo> clips);
    static std::vector<CustomItemInfo> sortedCustomItemsByDisplayOrder(std::vector<CustomItemInfo> items);
    static std::vector<std::pair<size_t, CustomItemInfo>> sortedCustomItems(const std::vector<CustomItemInfo>& items);
    static int64_t nextDisplayOrder(const std::vector<ClipInfo>& clips, const std::vector<CustomItemInfo>& customItems);

    // ---- Finding clips again and stars ----
    // The hint when its clip has the id, else the first clip with it; excluded indices never match.
    static std::optional<size_t> clipIndex(const std::string& id, std::optional<int64_t> hint,
                                           const std::set<size_t>& excluding, const std::vector<ClipInfo>& clips);
    // By index, rows without one last, the given order kept among equals.
    static std::vector<ClipRow> sortClipRows(std::vector<ClipRow> rows);
    // Flips the star of a row of the selected playlist, with an undo step.
    void toggleStar(int64_t row);
    void setStarred(bool starred, const std::vector<ClipRow>& rows, const std::string& playlistId);

    // ---- Clip edits ----
    // Rows are indices into `currentClips`, in any order, possibly repeated.
    void editNote(const std::vector<int64_t>& rows, const std::string& notes);
    void renameClips(const std::vector<int64_t>& rows, const std::string& title);
    // None clears the colour.
    void setRowColor(const std::optional<std::string>& color, const std::vector<int64_t>& rows);
    void deleteClips(const std::vector<int64_t>& rows);
    struct PasteTarget {
        std::filesystem::path playbookURL;
        std::string playlistId;
        bool operator==(const PasteTarget&) const = default;
    };
    std::optional<PasteTarget> pasteTarget() const;
    // Only into the playbook the target was taken in.
    void pasteClips(const std::vector<ClipInfo>& clips, const std::optional<std::filesystem::path>& from,
                    const PasteTarget& target, const std::optional<ClipRow>& after,
                    std::function<void(std::optional<std::vector<std::string>>)> done = {});
    CopySource copySource(const std::filesystem::path& directory);
    enum class ClipField { notes, title, colorLabel };
    using FieldValue = std::optional<std::string>;
    // The selected playlist and its picked rows, every item given an id first; none to do nothing.
    std::optional<std::pair<std::string, std::vector<ClipRow>>> clipRows(const std::vector<int64_t>& rows);
    // True when something changed and was written; its undo step writes the old values back.
    bool applyClipEdits(const std::vector<std::pair<ClipRow, FieldValue>>& edits, ClipField field,
                        const QString& actionName, const std::string& playlistId, bool registersUndo = true);
    bool removeClipRows(std::vector<std::pair<int64_t, ClipInfo>> pairs, const std::string& playlistId);
    bool restoreClipRows(std::vector<std::pair<int64_t, ClipInfo>> pairs, const std::string& playlistId);

    // ---- Reordering items ----
    struct ItemArrangement {
        std::vector<int64_t> clipOrders;
        std::vector<int64_t> customOrders;
        bool operator==(const ItemArrangement&) const = default;
    };
    ItemArrangement currentItemArrangement() const;
    static std::vector<PlaybookItemID> itemOrderRows(const std::vector<int64_t>& clips, const std::vector<int64_t>& custom);
    // Shows the order in memory only.
    void applyItemOrderLocally(const std::vector<PlaybookItemID>& order);
    // Puts the orders back in memory when they fit the shown lists.
    void applyArrangement(const ItemArrangement& arrangement);
    // Writes the order with an undo step "Reorder Items"; false when nothing was written.
    bool commitReorder(const std::vector<PlaybookItemID>& order, const std::vector<PlaybookItemID>& returningTo,
                       const std::string& playlistId);
    // The keys of `returningTo` after the write; none when nothing was written.
    std::optional<std::vector<std::string>> reorderItems(const std::vector<PlaybookItemID>& order,
                                                         const std::vector<PlaybookItemID>& returningTo,
                                                         const std::string& playlistId);
    struct ItemOrderSnapshot {
        std::vector<PlaybookItemID> order;
        std::vector<std::string> keys;
    };
    std::optional<ItemOrderSnapshot> itemOrderSnapshot(const std::string& playlistId) const;
    // Writes the order the keys describe (items added since go last); none when nothing changed.
    std::optional<std::vector<std::string>> applyItemKeys(const std::vector<std::string>& keys,
                                                          const std::string& playlistId);
    static std::vector<std::string> itemKeys(const std::vector<PlaybookItemID>& order, const std::vector<ClipInfo>& clips,
                                             const std::vector<CustomItemInfo>& custom);

private:
    // Sets each row's star; the states the clips had, or none when a clip is gone or the write failed.
    std::optional<std::vector<bool>> writeStars(const std::vector<bool>& states, const std::vector<ClipRow>& rows,
                                                const std::string& playlistId);
    void editClipField(const std::vector<int64_t>& rows, ClipField field, const FieldValue& value,
                       const QString& actionName);
    std::optional<std::vector<std::string>> landCopied(std::vector<std::pair<ClipInfo, std::optional<std::string>>> copies,
                                                       bool copiesFiles, const std::set<std::filesystem::path>& copied,
                                                       const std::optional<CopySource>& source,
                                                       const std::string& playlistId,
                                                       const std::optional<ClipRow>& placed, const QString& actionName,
                                                       const std::filesystem::path& target);
    void landPlaylistCopy(PlaylistFileManifest manifest, PlaybookPlaylistEntry entry, const std::filesystem::path& folder,
                          const std::filesystem::path& playbookFolder,
                          const std::optional<std::set<std::filesystem::path>>& copied);
    struct VideoImport {
        std::string title;
        int64_t durationMs = 0;
        FileCopy copy;
    };
    void copyImportedVideos(const std::vector<VideoImport>& records, const std::string& playlistId,
                            const std::filesystem::path& playbookFolder, std::function<void()> done);
    void landImportedVideos(const std::vector<VideoImport>& records, const std::set<std::filesystem::path>& copied,
                            const std::string& playlistId);
    bool finishAddingClips(const PlaybookPlaylistFiller::Outcome& outcome, const PlaybookPlaylistEntry& entry);
    void finishAddingPlaylist(const PlaybookPlaylistFiller::Outcome& outcome, bool cancelled,
                              const PlaybookPlaylistEntry& entry, const std::string& workId,
                              const std::filesystem::path& playbookFolder, const std::optional<OverlayConfig>& overlay);
    void selectedPlaylistChanged(const std::optional<std::string>& previous);
    void replaceDatabase(const std::filesystem::path& folder);
    void closeDatabase();
    const PlaybookPlaylistEntry* entryWithId(const std::string& id) const;
    bool writePlaylistManifest(const PlaylistFileManifest& manifest, const std::filesystem::path& to,
                               const char* log, bool logsError, const char* toast);
    void publishItems(std::vector<ClipInfo> clips, std::vector<CustomItemInfo> customItems);
    // Writes "playbook.json" modified now and publishes it; the write's failure, if any.
    // On failure nothing is published: the views keep what is on disk.
    std::error_code storeManifest(PlaybookManifest manifest);
    // storeManifest, a failure logged and shown; true when written.
    bool storeEntryChange(PlaybookManifest manifest, const char* log);
    bool appendImportedEntry(PlaybookPlaylistEntry& entry, const char* failureLog);
    void ensureDrawingsFile(const std::filesystem::path& playlistFolder);

    PlaybookStorage storage_;
    std::unique_ptr<DatabaseManager> drawingsDatabase_;
    std::unique_ptr<AnnotationManager> annotationManager_;
    std::unique_ptr<PlaybookDatabase> database_;
    std::optional<std::string> selectedPlaylistId_;
    std::optional<std::string> lastOpenedPlaybookPath_;
    std::set<std::string> oldDrawingSearchesStarted_;
    std::map<std::string, std::map<std::string, FileWork>> fileWork_;
    PlaybookRowIdentities rowIdentities_;
    int initialPlaylistCount_ = 0;
    QPointer<WindowUndoStack> undoStack_;
};

} // namespace vantorel
