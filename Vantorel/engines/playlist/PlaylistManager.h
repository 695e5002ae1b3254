#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "playlist/PlaylistAddCounts.h"
#include "project/ProjectBundle.h"
#include "records/Game.h"
#include "records/Moment.h"
#include "records/Playlist.h"
#include "records/PlaylistClipWithMetadata.h"
#include "records/PlaylistCustomItem.h"
#include "services/Published.h"

namespace vantorel {

class DatabaseManager;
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

    // How a new entry's row colour is chosen: a given value (none clears), or the source entry's.
    struct RowColorPolicy {
        bool inherit = true;
        std::optional<std::string> replacement;
        static RowColorPolicy replace(std::optional<std::string> hex) { return {false, std::move(hex)}; }
    };
    // How an entry copied from a source entry changes its notes and roster flag on the way.
    struct CopyRoute {
        std::optional<std::string> notes;
        bool fromRoster = false;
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
    void setDatabase(DatabaseManager& database) { database_ = &database; }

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

    // ---- Quick edit ----
    // The project's "VelView Quick Edit" playlist, the oldest of that name, made standalone; created
    // (and opened) when there is none; none when that creation failed.
    std::optional<Playlist> quickEditPlaylist(const std::string& projectId);
    Playlist upgradedToStandalone(const Playlist& playlist);

private:
    void reportFailure(const char* firstLog, const char* secondLog, const char* toastKey, const DatabaseError& error);
    void replaceInPlaylists(const Playlist& playlist);
    std::vector<PlaylistClipOverride> overridesOf(const std::string& playlistId) const;
    PlaylistAddOutcome placeEntry(const Clip& clip, const std::optional<std::string>& player,
                                  const std::string& noteText, const std::optional<std::string>& initialNotes,
                                  const std::string& toPlaylistId, const std::string& projectId, bool allowDuplicate,
                                  bool batch);

    DatabaseManager* database_;
    std::optional<ProjectBundle> bundle_;
};

} // namespace vantorel
