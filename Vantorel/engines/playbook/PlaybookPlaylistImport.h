#pragma once

#include "engines/annotation/AnnotationManager.h"
#include "engines/playbook/PlaybookManager.h"

namespace vantorel {

// Playlists brought into the playbook: imported files, an analysis playlist, and a playlist of another playbook.
// Its state is the manager's; main thread only.
class PlaybookPlaylistImport : public PlaybookManagerPart {
public:
    using PlaybookManagerPart::PlaybookManagerPart;

    // ---- Importing playlists ----
    void importPlaylistWithPanel();
    void importPlaylistAt(const std::filesystem::path& url);
    bool importStandalonePlaylist(const std::filesystem::path& from);
    bool importReferenceAsStandalone(const std::filesystem::path& from);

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

    // ---- A playlist from another playbook ----
    // The other window's playlist copied whole into this playbook, shown as incoming while it copies.
    void addPlaylistFromAnotherPlaybook(const std::string& playlistId, PlaybookManager& from);
    // An empty drawings file in a playlist folder that has none, as every new playlist gets.
    void ensureDrawingsFile(const std::filesystem::path& playlistFolder);

private:
    void landPlaylistCopy(PlaylistFileManifest manifest, PlaybookPlaylistEntry entry, const std::filesystem::path& folder,
                          const std::filesystem::path& playbookFolder,
                          const std::optional<std::set<std::filesystem::path>>& copied,
                          const std::optional<AnnotationStore::Contents>& drawings);
    bool finishAddingClips(const PlaybookPlaylistFiller::Outcome& outcome, const PlaybookPlaylistEntry& entry);
    void finishAddingPlaylist(const PlaybookPlaylistFiller::Outcome& outcome, bool cancelled,
                              const PlaybookPlaylistEntry& entry, const std::string& workId,
                              const std::filesystem::path& playbookFolder, const std::optional<OverlayConfig>& overlay);
    bool appendImportedEntry(PlaybookPlaylistEntry& entry, const char* failureLog);
};

} // namespace vantorel
