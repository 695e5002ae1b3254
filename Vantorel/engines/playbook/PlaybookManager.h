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

#include "engines/playbook/PlaybookStorage.h"
#include "playbook/PlaybookItemOrder.h"
#include "playbook/PlaybookManifest.h"
#include "playlist/PlaylistFileManifest.h"
#include "records/OverlayConfig.h"
#include "services/Published.h"

namespace vantorel {

class AnnotationManager;
class DatabaseManager;
class PlaybookDatabase;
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

    // Attaches the selected playlist's drawings store to the annotation manager (none selected:
    // detaches). Set by the drawings store's owner; without it the selection only publishes.
    std::function<void(PlaybookManager&)> attachAnnotationStore;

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
    // The entries numbered by their place in `entries`.
    void applyPlaylistOrder(std::vector<PlaybookPlaylistEntry> entries);

    // ---- Loading the selected playlist ----
    // Reads the entry's manifest, selects it and publishes its items; an unreadable one changes nothing.
    void loadPlaylistContent(const PlaybookPlaylistEntry& entry);
    // The follow-ups of every load: ids for items without one, and drawings made before the playlist
    // joined the playbook. Set by the drawings carry-over; without them loading only publishes.
    std::function<void(PlaybookManager&)> stampItemIds;
    std::function<void(PlaybookManager&)> lookForOldDrawings;

    // ---- Playlist items ----
    using ClipInfo = PlaylistFileManifest::ClipInfo;
    using CustomItemInfo = PlaylistFileManifest::CustomItemInfo;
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

private:
    void selectedPlaylistChanged(const std::optional<std::string>& previous);
    void replaceDatabase(const std::filesystem::path& folder);
    void closeDatabase();
    const PlaybookPlaylistEntry* entryWithId(const std::string& id) const;
    bool writePlaylistManifest(const PlaylistFileManifest& manifest, const std::filesystem::path& to,
                               const char* log, bool logsError, const char* toast);
    void publishItems(std::vector<ClipInfo> clips, std::vector<CustomItemInfo> customItems);
    std::optional<size_t> clipCountOf(const std::string& playlistId) const;
    // Writes "playbook.json" modified now and publishes it; the write's failure, if any.
    std::error_code storeManifest(PlaybookManifest manifest);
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
