/*
 * Turns a game's stored rows into FootageVideo values behind a callable. Both factories use the
 * same reader and differ in who holds the GameStore.
 */
#include "engines/playback/ProjectVideoSource.h"

#include "engines/videoimport/GameStore.h"
#include "support/DiagnosticEvent.h"

namespace vantorel {

namespace {

std::vector<FootageVideo> storedVideos(const GameStore& games, const std::string& gameId) {
    std::vector<FootageVideo> videos;
    auto rows = games.getVideosForGame(gameId);
    if (!rows) {
        // A failed read returns the same empty list as a game without rows; the log is what tells
        // them apart.
        CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::video,
                                "Could not read the game's videos: " + rows.error().message());
        return videos;
    }
    for (const auto& row : *rows)
        videos.push_back({row.videoId, row.filePath, row.cameraAngle, row.durationMs, row.frameRate,
                          static_cast<int>(row.width), static_cast<int>(row.height), row.sequenceOrder});
    return videos;
}

} // namespace

GameVideoSource projectVideoSource(DatabaseManager& database) {
    return [games = GameStore(&database)](const std::string& gameId) { return storedVideos(games, gameId); };
}

GameVideoSource projectVideoSource(const GameStore& games) {
    // Captures a reference, not a copy, so this source reads through the caller's own store.
    return [&games](const std::string& gameId) { return storedVideos(games, gameId); };
}

} // namespace vantorel
