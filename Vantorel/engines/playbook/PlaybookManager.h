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
class PlaybookItems;
class PlaybookClipCopies;
class PlaybookClipEdits;
class PlaybookSlides;
class PlaybookPlaylistImport;
class PlaybookSaving;
class PlaybookVoiceNoteEdits;
class PlaybookVideos;
class PlaybookDrawings;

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
    // The position of the first custom row with `customIndex` when one is given (the clip index is
    // then not tried), else of the first clip row with `clipIndex`; none when no row matches.
    static std::optional<size_t> index(const std::vector<PlaybookItemKind>& items, std::optional<size_t> clipIndex,
                                       std::optional<size_t> customIndex);
};

// The one playbook a playbook window shows: its manifest and folder, its playlists, the items of the
// selected playlist, the file work running for its playlists and what decides whether closing asks
// to save. Every change of the folder is written at once; saving copies the folder elsewhere.
// The work on them is divided by duty among its parts (`items()` and the others below), which keep
// no state of their own. Main thread only.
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
    const std::optional<std::string>& lastOpenedPlaybookPath() const { return lastOpenedPlaybookPath_; } // for tests
    // Stored under "lastOpenedPlaybookPath" on every assignment; none removes the key.
    void setLastOpenedPlaybookPath(std::optional<std::string> path);

    int initialPlaylistCount() const { return initialPlaylistCount_; } // for tests
    const PlaybookStorage& storage() const { return storage_; }
    PlaybookDatabase* database() const { return database_.get(); }
    AnnotationManager& annotationManager() const { return *annotationManager_; }
    const PlaybookRowIdentities& rowIdentities() const { return rowIdentities_; }
    std::set<std::string>& oldDrawingSearchesStarted() { return oldDrawingSearchesStarted_; } // for tests

    // Held weakly: the window attaches its stack when shown.
    WindowUndoStack* undoStack() const;
    void setUndoStack(WindowUndoStack* stack);

    // ---- Its parts, each a duty over the state above ----
    PlaybookItems& items() const { return *items_; }
    PlaybookClipCopies& clipCopies() const { return *clipCopies_; }
    PlaybookClipEdits& clipEdits() const { return *clipEdits_; }
    PlaybookSlides& slides() const { return *slides_; }
    PlaybookPlaylistImport& playlistImport() const { return *playlistImport_; }
    PlaybookSaving& saving() const { return *saving_; }
    PlaybookVoiceNoteEdits& voiceNotes() const { return *voiceNotes_; }
    PlaybookVideos& videos() const { return *videos_; }
    PlaybookDrawings& drawings() const { return *drawings_; }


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

    // ---- Selection ----
    void refreshRowIdentities();
    void clearCurrentItems();
    void resetPlaylistSelection();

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

    // ---- Copying clips from another playlist ----
    struct SourcePlaylist {
        std::string id;
        std::string name;
        int64_t clipCount = 0;
        bool operator==(const SourcePlaylist&) const = default;
    };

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

    // ---- Clip edits ----
    struct PasteTarget {
        std::filesystem::path playbookURL;
        std::string playlistId;
        bool operator==(const PasteTarget&) const = default;
    };
    enum class ClipField { notes, title, colorLabel };
    using FieldValue = std::optional<std::string>;

    // ---- Reordering items ----
    struct ItemArrangement {
        std::vector<int64_t> clipOrders;
        std::vector<int64_t> customOrders;
        bool operator==(const ItemArrangement&) const = default;
    };
    struct ItemOrderSnapshot {
        std::vector<PlaybookItemID> order;
        std::vector<std::string> keys;
    };


private:
    friend class PlaybookItems;
    friend class PlaybookClipCopies;
    friend class PlaybookClipEdits;
    friend class PlaybookSlides;
    friend class PlaybookPlaylistImport;
    friend class PlaybookSaving;
    friend class PlaybookVoiceNoteEdits;
    friend class PlaybookVideos;
    friend class PlaybookDrawings;

    void selectedPlaylistChanged(const std::optional<std::string>& previous);
    void replaceDatabase(const std::filesystem::path& folder);
    void closeDatabase();
    const PlaybookPlaylistEntry* entryWithId(const std::string& id) const;
    void publishItems(std::vector<ClipInfo> clips, std::vector<CustomItemInfo> customItems);
    // Writes "playbook.json" modified now and publishes it; the write's failure, if any.
    // On failure nothing is published: the views keep what is on disk.
    std::error_code storeManifest(PlaybookManifest manifest);
    // storeManifest, a failure logged and shown; true when written.
    bool storeEntryChange(PlaybookManifest manifest, const char* log);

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
    std::unique_ptr<PlaybookItems> items_;
    std::unique_ptr<PlaybookClipCopies> clipCopies_;
    std::unique_ptr<PlaybookClipEdits> clipEdits_;
    std::unique_ptr<PlaybookSlides> slides_;
    std::unique_ptr<PlaybookPlaylistImport> playlistImport_;
    std::unique_ptr<PlaybookSaving> saving_;
    std::unique_ptr<PlaybookVoiceNoteEdits> voiceNotes_;
    std::unique_ptr<PlaybookVideos> videos_;
    std::unique_ptr<PlaybookDrawings> drawings_;
};

// What each part of a playbook manager starts from: the manager whose state it works on, and the
// manager's names for the records the parts pass between them.
class PlaybookManagerPart {
public:
    using SaveOutcome = PlaybookManager::SaveOutcome;
    using IncomingPlaylist = PlaybookManager::IncomingPlaylist;
    using ClipInfo = PlaybookManager::ClipInfo;
    using CustomItemInfo = PlaybookManager::CustomItemInfo;
    using ClipRow = PlaybookManager::ClipRow;
    using AppendedItems = PlaybookManager::AppendedItems;
    using FileCopy = PlaybookManager::FileCopy;
    using CopySource = PlaybookManager::CopySource;
    using CopiedItems = PlaybookManager::CopiedItems;
    using SourcePlaylist = PlaybookManager::SourcePlaylist;
    using VideoExportScope = PlaybookManager::VideoExportScope;
    using VideoExportError = PlaybookManager::VideoExportError;
    using LoadedPlaylist = PlaybookManager::LoadedPlaylist;
    using PasteTarget = PlaybookManager::PasteTarget;
    using ClipField = PlaybookManager::ClipField;
    using FieldValue = PlaybookManager::FieldValue;
    using ItemArrangement = PlaybookManager::ItemArrangement;
    using ItemOrderSnapshot = PlaybookManager::ItemOrderSnapshot;
    static constexpr const char* kLastOpenedKey = PlaybookManager::kLastOpenedKey;
    static constexpr const char* kDefaultName = PlaybookManager::kDefaultName;
    static constexpr size_t kRecentLimit = PlaybookManager::kRecentLimit;
    static constexpr const char* kDrawingsDatabasePath = PlaybookManager::kDrawingsDatabasePath;
    static constexpr const char* kWriteHint = PlaybookManager::kWriteHint;

    explicit PlaybookManagerPart(PlaybookManager& playbook) : playbook_(playbook) {}
    PlaybookManagerPart(const PlaybookManagerPart&) = delete;
    PlaybookManagerPart& operator=(const PlaybookManagerPart&) = delete;

protected:
    PlaybookManager& playbook_;
};

} // namespace vantorel

// The parts, so that one include reaches `manager.items()` and the others.
#include "engines/playbook/PlaybookItems.h"
#include "engines/playbook/PlaybookClipCopies.h"
#include "engines/playbook/PlaybookClipEdits.h"
#include "engines/playbook/PlaybookSlides.h"
#include "engines/playbook/PlaybookPlaylistImport.h"
#include "engines/playbook/PlaybookSaving.h"
#include "engines/playbook/PlaybookVoiceNoteEdits.h"
#include "engines/playbook/PlaybookVideos.h"
#include "engines/playbook/PlaybookDrawings.h"
