#include "engines/playback/ProjectVideoSource.h"

#include "database/DatabaseManager.h"
#include "support/DiagnosticEvent.h"

namespace vantorel {

GameVideoSource projectVideoSource(DatabaseManager& database) {
    return [&database](const std::string& gameId) {
        std::vector<FootageVideo> videos;
        auto rows = database.getVideosForGame(gameId);
        if (!rows) {
            CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::video,
                                    "Could not read the game's videos: " + rows.error().message());
            return videos;
        }
        for (const auto& row : *rows)
            videos.push_back({row.videoId, row.filePath, row.cameraAngle, row.durationMs, row.frameRate,
                              static_cast<int>(row.width), static_cast<int>(row.height), row.sequenceOrder});
        return videos;
    };
}

} // namespace vantorel
