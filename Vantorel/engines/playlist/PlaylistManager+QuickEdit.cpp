/*
 * Finds the project's Quick Edit playlist by name, or creates it when there is none. With several
 * of that name the oldest is used, and a playlist of another type is turned into a standalone one
 * before it is returned.
 */
#include "engines/playlist/PlaylistManager.h"

#include <fmt/format.h>

#include "database/DatabaseManager.h"
#include "log/DiagnosticLog.h"
#include "playlist/QuickEditPlaylist.h"

namespace vantorel {

namespace {
void log(DiagnosticSeverity severity, std::string text) {
    DiagnosticLog::log(severity, DiagnosticSubsystem::playlist, std::move(text));
}
} // namespace

std::optional<Playlist> PlaylistManager::quickEditPlaylist(const std::string& projectId) {
    const auto all = database_->getPlaylists(projectId);
    const auto found = QuickEditPlaylist::oldest(QuickEditPlaylist::kName, all);
    if (!found) {
        log(DiagnosticSeverity::info,
            fmt::format("Quick Edit: none on disk among {} playlists — creating one", all.size()));
        // The result of createPlaylist is passed on as it is, so the caller has to allow for no
        // playlist.
        return createPlaylist(projectId, QuickEditPlaylist::kName, PlaylistPurpose::teaching, PlaylistType::standalone,
                              std::string(QuickEditPlaylist::kDescription), std::nullopt);
    }
    // Duplicates are reported but not merged or removed. With three of the name, the oldest is
    // returned and the other two stay as they are.
    if (const auto n = QuickEditPlaylist::count(QuickEditPlaylist::kName, all); n >= 2)
        log(DiagnosticSeverity::warning,
            fmt::format("Quick Edit: {} playlists named '{}' in this project — using the oldest ({}). Duplicates "
                        "predate the lookup fix.",
                        n, QuickEditPlaylist::kName, found->id));
    log(DiagnosticSeverity::info, fmt::format("Quick Edit: reusing {} ({} clips)", found->id, found->clipIds.size()));
    return upgradedToStandalone(*found);
}

Playlist PlaylistManager::upgradedToStandalone(const Playlist& playlist) {
    // Returning early avoids a write on later calls, once the type is right.
    if (playlist.playlistType == PlaylistType::standalone) return playlist;
    // The parameter is const, so the change is made on a copy, which is saved and also returned;
    // the caller's own object keeps its old type.
    Playlist upgraded = playlist;
    upgraded.playlistType = PlaylistType::standalone;
    updatePlaylist(upgraded);
    log(DiagnosticSeverity::info, "Quick Edit: upgraded " + playlist.id + " to standalone");
    return upgraded;
}

} // namespace vantorel
