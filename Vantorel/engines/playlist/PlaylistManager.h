#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "assistant/PossessionSide.h"
#include "playlist/CustomItemEdit.h"
#include "playlist/PlaylistFilterPlayer.h"
#include "playlist/PlaylistAddCounts.h"
#include "playlist/PlaylistEntryIdentity.h"
#include "playlist/PlaylistEntryInheritance.h"
#include "playlist/PlaylistLostEntries.h"
#include "playlist/PlaylistMomentNote.h"
#include "project/ProjectBundle.h"
#include "records/Game.h"
#include "records/Moment.h"
#include "records/Playlist.h"
#include "records/PlaylistClipWithMetadata.h"
#include "records/PlaylistCustomItem.h"
#include "engines/voicenotes/VoiceNoteTakeResult.h"
#include "services/Published.h"

namespace vantorel {

struct AnnotationClipFocus;
class DatabaseManager;
class GameStore;
class MomentStore;
class PlaylistAddBatch;
struct DatabaseError;

// The playlist model of one project window's open analysis: the project's playlists, the open
// playlist with its entries and custom items, and the operations that turn moments and clips into
// entries. Every change is announced on `changed`. Main thread only; database calls block on the
// database queue.
class PlaylistManager : public SessionObject {
    Q_OBJECT
public:
    // Notification posted after a playlist was created here.
    static constexpr const char* kPlaylistCreatedNotification = "vantorel.playlistCreatedExternally";

    using RowColorPolicy = PlaylistEntryInheritance::RowColorPolicy;
    using CopyRoute = PlaylistEntryInheritance::CopyRoute;
    // A put back: the playlist as stored before and after it, for undo and redo.
    struct PutBack {
        Playlist before;
        Playlist after;
    };
    using VoiceNoteTakeResult = vantorel::VoiceNoteTakeResult;
    // The changes of "Use Moment's Note" and how many entries no single moment served.
    struct MomentNotes {
        std::vector<PlaylistMomentNoteChange> changes;
        int64_t refused = 0;
    };
    // One clip to add to a stored playlist, and what the new entry inherits.
    struct ClipAdd {
        std::string clipId;
        std::string playlistId;
        std::string projectId;
        std::optional<std::string> inheritingFrom; // none: the target's own entry of the clip
        std::optional<std::string> initialNotes;
        std::optional<std::string> playerId;
        bool fromRoster = false;
        RowColorPolicy rowColor;
        std::optional<CopyRoute> copyRoute;
        bool allowDuplicate = false;
        bool asNewEntry = false;
        bool reloadingOpenPlaylist = false;
    };
    // A moment and what its adds came to; no counts when no clip could be made for it.
    using MomentAddResult = std::pair<Moment, std::optional<PlaylistAddCounts>>;

    explicit PlaylistManager(DatabaseManager& database, QObject* parent = nullptr);
    ~PlaylistManager() override;

    DatabaseManager& database() const { return *database_; }
    const std::optional<ProjectBundle>& bundle() const { return bundle_; }
    void setBundle(std::optional<ProjectBundle> bundle) { bundle_ = std::move(bundle); }
    // The window changed its database (a manager keeps one at a time).
    void setDatabase(DatabaseManager& database) {
        database_ = &database;
        ++loadGeneration_;
    }

    Published<std::vector<Playlist>> playlists{this};
    Published<std::optional<Playlist>> currentPlaylist{this};
    Published<std::vector<PlaylistClipWithMetadata>> enrichedClips{this};
    Published<std::vector<PlaylistCustomItem>> customItems{this};
    Published<PlaylistPresentationMode> presentationMode{this};
    Published<std::map<std::string, int64_t>> originalMomentNumbers{this};
    Published<std::map<std::string, Game>> gamesById{this};
    Published<std::optional<int64_t>> selectedClipIndex{this};
    Published<std::optional<PlaylistCustomItem>> selectedCustomItem{this};

    // ---- Playlists ----
    // Empties the lists, the open playlist and the selection; the numbers and games stay.
    void reset();
    // The project's playlists now; `playlists` takes them 10 ms later.
    std::vector<Playlist> loadPlaylists(const std::string& projectId);
    // Stores an empty playlist, appends it, opens it and announces it; none (reported) on failure.
    std::optional<Playlist> createPlaylist(const std::string& projectId, const std::string& name,
                                           PlaylistPurpose purpose, PlaylistType playlistType,
                                           const std::optional<std::string>& description,
                                           const std::optional<PlaylistFilters>& filterCriteria);
    // Stores the playlist and mirrors it into `playlists` and the open playlist; failures reported.
    void updatePlaylist(const Playlist& playlist);
    // Opens the playlist: its entries in playlist order with their overrides, its custom items and
    // the moment numbers of its games.
    void loadPlaylist(const Playlist& playlist);
    // Moment id → number for the games of the open playlist's entries, and the project's games.
    void refreshMomentNumbers();

    // Moves the dragged playlist onto the target's place and stores every sort order.
    void reorderPlaylists(const std::string& draggedId, const std::string& targetId);
    // Deletes the playlist with its entries' own files (extracted footage, voice notes no other
    // row names); closes it when it is open.
    void deletePlaylist(const std::string& playlistId);
    // Removes entries of the open playlist by their index in `enrichedClips` and stores the rest.
    void removeClips(const std::set<int64_t>& atOffsets);

    // ---- Order and presentation ----
    // The open playlist's clip entries and custom items as one sequence of rows, merged again only
    // after the entries or the custom items changed. The reference lasts until the next change;
    // keep the shared list (or a copy) across one.
    const std::vector<PlaylistItemKind>& orderedItems() const { return *orderedItemsShared(); }
    std::shared_ptr<const std::vector<PlaylistItemKind>> orderedItemsShared() const;
    std::optional<int64_t> selectedRowIndex() const;
    // Renumbers every row of the open playlist when two rows share an order key.
    void repairAmbiguousDisplayOrders(const Playlist& playlist);
    // Stores the rows' new positions and reloads the open playlist.
    void applyItemOrder(const std::vector<PlaylistItemKind>& rows);
    void enterPresentationMode();
    void nextItem();
    void previousItem();
    void syncSelectionToCurrentItem();
    std::optional<PlaylistItemKind> currentItem() const;

    // ---- Custom items ----
    std::optional<PlaylistCustomItem> addSlide(const std::string& title, const std::optional<std::string>& notes);
    std::optional<PlaylistCustomItem> addVideo(const std::string& title, const std::optional<std::string>& notes,
                                               const std::string& mediaPath, double duration);
    // The three below answer whether the write was stored; a refused one changes nothing in memory.
    bool updateCustomItemMedia(const std::string& id, const std::string& mediaPath,
                               const std::optional<std::string>& thumbnailPath, std::optional<double> durationSeconds);
    bool updateCustomItem(const std::string& id, const std::optional<std::string>& title,
                          const std::optional<std::string>& notes, std::optional<double> durationSeconds);
    bool applyCustomItemEdit(const CustomItemEdit& edit, const std::string& itemId);
    bool deleteCustomItem(const std::string& id);
    void reloadCustomItems();

    // ---- Entry operations ----
    // The playlist's clip ids as held in memory: from `playlists`, else the open playlist.
    std::vector<std::string> clipIds(const std::string& inPlaylist) const;
    // Takes one occurrence of the clip out of the playlist; the entry's row and files go once the
    // id is no longer listed.
    bool removeClip(const std::string& clipId, const std::string& fromPlaylistId, const std::string& projectId);
    void setRowColor(const std::string& playlistId, const std::string& clipId,
                     const std::optional<std::string>& rowColorHex);
    void setCustomTitle(const std::optional<std::string>& title, const std::vector<std::string>& forClipIds,
                        const std::string& playlistId);
    bool restoreCustomItem(const PlaylistCustomItem& item);
    void setPlaylistType(const Playlist& playlist, PlaylistType to);
    bool saveVoiceNote(const VoiceNoteTakeResult& take, const std::string& clipId, const std::string& playlistId);
    bool removeVoiceNote(const std::string& clipId, const std::string& playlistId);
    void reloadIfCurrent(const std::string& playlistId);

    // ---- Lost entries ----
    // Puts back entries that an earlier version's filter generation dropped; how many came back.
    int64_t restoreEntriesLostToFilterGeneration(const std::string& projectId);
    std::vector<PlaylistClipWithMetadata> removedClipCandidates(const Playlist& playlist);
    std::optional<PutBack> putBackRemovedEntries(const std::vector<std::string>& clipIds, const Playlist& into);
    std::vector<PlaylistLostEntries::Row> lostEntryRows(const std::string& playlistId);
    std::set<std::string> existingClipIds(const std::vector<std::string>& candidates, const std::set<std::string>& known);
    std::vector<std::string> removedClipIds(const Playlist& playlist);

    // ---- Filters ----
    std::vector<Moment> momentsMatching(const PlaylistFilters& filters, const std::string& projectId);
    bool momentMatches(const Moment& moment, const PlaylistFilters& filters,
                       const std::set<PossessionSide>& exactSides);
    static std::vector<std::string> storedPlayerIds(const std::function<std::vector<std::string>()>& source,
                                                    const std::optional<std::vector<std::string>>& playerIds);
    std::vector<std::string> momentPlayerIds(const Moment& moment);
    // Every moment's stored player ids, game by game, for the filter sheet's choices.
    static std::vector<std::vector<std::string>> taggedPlayers(const std::string& projectId, const GameStore& games,
                                                               const MomentStore& moments);
    // The players of the application-wide rosters.
    static std::vector<PlaylistFilterPlayer::RosterName> rosterPlayers();

    // ---- Notes ----
    MomentNotes momentNotes(const std::vector<PlaylistClipWithMetadata>& entries);
    int64_t setNotes(const std::map<std::string, std::string>& notes, const std::string& playlistId);
    std::optional<int64_t> originalMomentNumber(const PlaylistClipWithMetadata& entry) const; // for tests
    // The entry as the clip under annotation, placed in the open playlist; none without one.
    std::optional<AnnotationClipFocus> annotationFocus(const PlaylistClipWithMetadata& entry) const;

    // ---- Adding ----
    // Appends one clip entry to a stored playlist; a failure halfway leaves nothing behind.
    PlaylistAddOutcome addClipToPlaylist(const ClipAdd& add);
    // Each moment as a clip of its exact range, added as an entry carrying the moment's note; each
    // of `playerIdsOf(moment)` gets an entry of its own (none: one entry without player).
    std::vector<MomentAddResult> addMoments(const std::vector<Moment>& moments, const std::string& toPlaylistId,
                                            const std::string& projectId, bool allowDuplicate, bool batch,
                                            const std::function<std::vector<std::string>(const Moment&)>& playerIdsOf);
    std::vector<MomentAddResult> addMoment(const std::vector<Moment>& moments, const std::string& toPlaylistId,
                                           const std::string& projectId, bool allowDuplicate, bool batch);
    // The playback screen's batch add: duplicates only once the user confirmed them.
    std::vector<MomentAddResult> addMomentEntries(const std::vector<Moment>& moments, const std::string& toPlaylistId,
                                                  const std::string& projectId, bool duplicateConfirmed) {
        return addMoment(moments, toPlaylistId, projectId, duplicateConfirmed, true);
    }
    // The playlists among `playlists` holding an entry without roster player for one of the moments.
    std::set<std::string> playlistIdsAlreadyHolding(const std::vector<Moment>& moments,
                                                    const std::vector<Playlist>& playlists);
    // The sorter's and the assistant's add: entries added, and the moments already there.
    std::pair<int64_t, std::vector<Moment>> addMomentsToPlaylist(const std::vector<Moment>& moments,
                                                                 const Playlist& playlist, const std::string& projectId,
                                                                 bool allowDuplicate);
    // ---- Entries from clips ----
    // The stored clip row of a clip (made from a moment when it has none); none (reported) on failure.
    std::optional<Clip> savedRow(const Clip& clip);
    std::optional<std::string> noteForAddedClip(const Clip& clip, const Clip& saved);
    PlaylistAddCounts addClips(const std::vector<Clip>& clips, const std::optional<std::string>& rosterPlayerId,
                               const std::string& toPlaylistId, const std::string& projectId, bool allowDuplicate);
    std::optional<std::pair<Playlist, PlaylistAddCounts>>
    createPlaylistAdding(const std::vector<Clip>& clips, const std::optional<std::string>& rosterPlayerId,
                         const std::string& name, PlaylistPurpose purpose, const std::string& projectId);
    std::set<std::string> playlistIdsAlreadyHolding(const std::vector<Clip>& clips,
                                                    const std::optional<std::string>& rosterPlayerId,
                                                    const std::vector<Playlist>& playlists);
    // A copy named "<name> (Copy)" whose entries inherit everything from the source's.
    std::optional<Playlist> duplicatePlaylist(const Playlist& playlist, const std::string& projectId);

    // ---- Quick edit ----
    // The project's "VelView Quick Edit" playlist, the oldest of that name, made standalone; created
    // (and opened) when there is none; none when that creation failed.
    std::optional<Playlist> quickEditPlaylist(const std::string& projectId);
    Playlist upgradedToStandalone(const Playlist& playlist);

private:
    // addClipToPlaylist reading through `batch` when it is a run into the same playlist.
    PlaylistAddOutcome addClip(const ClipAdd& add, PlaylistAddBatch* batch);
    std::optional<std::string> carryVoiceNote(const std::optional<VoiceNote>& note, const std::string& toClip,
                                              const std::string& inPlaylist);
    void rollBackClipAdd(const std::string& clipId, const std::string& requestedClipId, const std::string& playlistId,
                         const std::optional<std::string>& copiedMediaPath,
                         const std::optional<std::string>& carriedVoicePath);
    void requestExtractions(const Playlist& playlist);
    PlaylistAddOutcome placeClip(const Clip& clip, const Clip& saved, const std::optional<std::string>& rosterPlayerId,
                                 bool allowDuplicate, PlaylistAddBatch& reads);
    void reportFailure(const char* firstLog, const char* secondLog, const char* toastKey, const DatabaseError& error);
    void replaceInPlaylists(const Playlist& playlist);
    std::vector<PlaylistClipOverride> overridesOf(const std::string& playlistId) const;
    // After a run of adds into the open playlist: shown once, as stored.
    void reloadAfterAdding(PlaylistAddBatch& reads);
    PlaylistAddOutcome placeEntry(const Clip& clip, const std::optional<std::string>& player,
                                  const std::string& noteText, const std::optional<std::string>& initialNotes,
                                  bool allowDuplicate, bool batch, PlaylistAddBatch& reads);

    DatabaseManager* database_;
    std::optional<ProjectBundle> bundle_;
    // The merged rows and the revisions of the two lists they were merged from.
    struct OrderedRows {
        uint64_t clipsRevision = 0;
        uint64_t customRevision = 0;
        std::shared_ptr<const std::vector<PlaylistItemKind>> rows;
    };
    mutable OrderedRows ordered_;
    // Raised by a reset or a new database: lists read before it are not assigned.
    uint64_t loadGeneration_ = 0;
};

} // namespace vantorel
