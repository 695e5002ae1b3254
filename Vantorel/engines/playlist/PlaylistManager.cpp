#include "engines/playlist/PlaylistManager.h"

#include <QPointer>
#include <QTimer>

#include <fmt/format.h>

#include "database/DatabaseManager.h"
#include "log/DiagnosticLog.h"
#include "playlist/MomentNumbers.h"
#include "playlist/PlaylistEntryIdentity.h"
#include "services/NotificationCenter.h"
#include "ui/GlobalToast.h"

namespace vantorel {

namespace {

constexpr int kPlaylistsAssignDelayMs = 10;

// How a database failure reads in a log line: its kind's name and number.
std::string logRendering(const DatabaseError& error) {
    return fmt::format("DatabaseError {}", static_cast<int>(error.kind));
}

} // namespace

PlaylistManager::PlaylistManager(DatabaseManager& database, QObject* parent)
    : SessionObject(parent), database_(&database) {}

PlaylistManager::~PlaylistManager() = default;

void PlaylistManager::reset() {
    playlists = {};
    currentPlaylist = std::nullopt;
    enrichedClips = {};
    customItems = {};
    selectedClipIndex = std::nullopt;
    selectedCustomItem = std::nullopt;
    presentationMode = PlaylistPresentationMode{};
}

std::vector<Playlist> PlaylistManager::loadPlaylists(const std::string& projectId) {
    auto list = database_->getPlaylists(projectId);
    // Assigned a moment later, as the list views expect; a manager gone by then receives nothing.
    QTimer::singleShot(kPlaylistsAssignDelayMs, this, [this, list] { playlists = list; });
    return list;
}

std::optional<Playlist> PlaylistManager::createPlaylist(const std::string& projectId, const std::string& name,
                                                        PlaylistPurpose purpose, PlaylistType playlistType,
                                                        const std::optional<std::string>& description,
                                                        const std::optional<PlaylistFilters>& filterCriteria) {
    auto created = database_->createPlaylist(projectId, name, purpose, playlistType, description, filterCriteria, {});
    if (!created) {
        reportFailure("PlaylistManager: Failed to create playlist: ", "playlist create failed: ",
                      "Couldn't create the playlist — %@", created.error());
        return std::nullopt;
    }
    DiagnosticLog::log(DiagnosticSeverity::info, DiagnosticSubsystem::playlist,
                       std::string("playlist created, bound=") + (database_->boundPath() ? "true" : "false"));
    playlists.modify([&](auto& list) { list.push_back(*created); });
    loadPlaylist(*created);
    NotificationCenter::shared().post(QString::fromLatin1(kPlaylistCreatedNotification));
    return *created;
}

void PlaylistManager::updatePlaylist(const Playlist& playlist) {
    if (auto written = database_->updatePlaylist(playlist); !written) {
        reportFailure("PlaylistManager: Failed to update playlist: ", "playlist save failed: ",
                      "Couldn't save playlist changes — %@", written.error());
        return;
    }
    replaceInPlaylists(playlist);
    if (currentPlaylist.get() && currentPlaylist.get()->id == playlist.id) currentPlaylist = playlist;
}

void PlaylistManager::loadPlaylist(const Playlist& playlist) {
    currentPlaylist = playlist;
    auto clips = database_->getPlaylistClipsWithMetadata(playlist.clipIds);
    enrichedClips = PlaylistEntryIdentity::clipsWithOverrides(std::move(clips),
                                                              database_->getPlaylistClipOverrides(playlist.id),
                                                              playlist.clipIds);
    customItems = database_->getPlaylistCustomItems(playlist.id);
    refreshMomentNumbers();
}

void PlaylistManager::refreshMomentNumbers() {
    std::set<std::string> gameIds;
    for (const auto& row : enrichedClips.get()) gameIds.insert(row.clip.gameId);
    if (gameIds.empty()) {
        originalMomentNumbers = {};
        gamesById = {};
        return;
    }
    originalMomentNumbers = momentNumbers(gameIds, [this](const std::string& id) { return database_->getMoments(id); });
    if (!currentPlaylist.get()) return;
    std::map<std::string, Game> games;
    if (auto read = database_->getGames(currentPlaylist.get()->projectId))
        for (Game& g : *read) games.emplace(g.id, std::move(g));
    gamesById = std::move(games);
}

void PlaylistManager::replaceInPlaylists(const Playlist& playlist) {
    const auto& list = playlists.get();
    const auto it = std::ranges::find(list, playlist.id, &Playlist::id);
    if (it == list.end()) return;
    const auto index = it - list.begin();
    playlists.modify([&](auto& l) { l[static_cast<size_t>(index)] = playlist; });
}

std::vector<PlaylistClipOverride> PlaylistManager::overridesOf(const std::string& playlistId) const {
    return database_->getPlaylistClipOverrides(playlistId);
}

void PlaylistManager::reportFailure(const char* firstLog, const char* secondLog, const char* toastKey,
                                    const DatabaseError& error) {
    const std::string rendered = logRendering(error);
    DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::playlist, firstLog + rendered);
    DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::playlist, secondLog + rendered);
    postGlobalToast(ToastText::key(toastKey, {error.message()}), DiagnosticSeverity::error);
}

} // namespace vantorel
