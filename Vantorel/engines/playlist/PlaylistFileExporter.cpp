#include "engines/playlist/PlaylistFileExporter.h"

#include "database/DatabaseManager.h"
#include "playlist/PlaylistFileManifest.h"

namespace vantorel {

void PlaylistFileExporter::exportReference(const Playlist& playlist, const std::vector<PlaylistClipWithMetadata>& clips,
                                           const std::map<std::string, int64_t>& momentNumbers,
                                           const std::vector<PlaylistCustomItem>& customItems,
                                           const std::string& projectId, const ProjectSource& from,
                                           const std::filesystem::path& to) {
    // An unreadable database gives empty lists: the clips then go without game names and overrides.
    std::vector<Game> games;
    std::vector<PlaylistClipOverride> overrides;
    if (from.database) {
        if (auto read = from.database->getGames(projectId)) games = std::move(*read);
        overrides = from.database->getPlaylistClipOverrides(playlist.id);
    }
    PlaylistFileManifest::describe(PlaylistFileManifest::kReference,
                                   {playlist, clips, momentNumbers, customItems, games, overrides})
        .write(to);
}

} // namespace vantorel
