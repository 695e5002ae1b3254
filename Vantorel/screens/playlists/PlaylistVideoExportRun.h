#pragma once

#include <filesystem>
#include <optional>

#include "engines/export/PlaylistVideoExporter.h"
#include "records/Playlist.h"

class QWidget;

namespace vantorel {

class DatabaseManager;
class PlaylistManager;

// The playlist screen's video export: asks where to save the movie, then exports the open
// playlist's rows as one movie with its slides and drawings on the shared export manager's worker
// thread, showing its progress in a window with a Cancel button. Failures come back as the
// manager's toast.
struct PlaylistVideoExportRun {
    // The export's job alone: reads the rows and the project's drawings, then runs the export.
    // Runs on the job's worker thread.
    static void run(const Playlist& playlist, const std::vector<PlaylistItemKind>& rows,
                    const PlaylistVideoExportChoices& choices, const std::optional<ProjectBundle>& bundle,
                    DatabaseManager* database, const std::filesystem::path& destination);
    // The items the rows export as, with the project's drawings read from its database. Throws
    // PlaylistVideoExportError naming the clips without media. Blocks on the database and disk.
    static std::vector<VideoExportItem> items(const Playlist& playlist, const std::vector<PlaylistItemKind>& rows,
                                              const std::optional<ProjectBundle>& bundle, DatabaseManager* database);
    // The length the movie of the rows will have, ms; none when some media is missing.
    static std::optional<int64_t> movieLengthMs(const Playlist& playlist, const std::vector<PlaylistItemKind>& rows,
                                                const PlaylistVideoExportChoices& choices,
                                                const std::optional<ProjectBundle>& bundle, DatabaseManager* database);
    // The choices the playlist screen exports with: every switch on, the stored quality and clip
    // sound, the playlist's overlay.
    static PlaylistVideoExportChoices defaultChoices(const Playlist& playlist);
    static void start(QWidget* parent, PlaylistManager& manager, const std::optional<ProjectBundle>& bundle,
                      DatabaseManager* database);
};

} // namespace vantorel
