#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engines/export/ExportOptions.h"
#include "engines/export/PlaylistVideoExporter.h"
#include "project/ProjectSource.h"
#include "records/Playlist.h"
#include "records/PlaylistClipWithMetadata.h"
#include "records/PlaylistCustomItem.h"

namespace vantorel {

class AnnotationManager;
class TaskCancellation;

// The playlist export sheet's movie run, in two halves: what the run needs, gathered on the main
// thread from the sheet's choices, and the run itself, which finds every item's media and writes
// the movie (or one file per item) on a worker thread.
struct PlaylistVideoExportRun {
    struct Request {
        std::vector<PlaylistItemKind> items; // in playlist order, custom items only when included
        // Copies of the window's drawings, the worker's own; none: no drawings burnt in.
        std::optional<std::vector<std::shared_ptr<Annotation>>> drawings;
        PlaylistVideoExportChoices choices;
        ProjectSource project; // its blueprint unused
    };

    // Throws PlaylistVideoExportError: "No project loaded" without the project's bundle,
    // noExportableItems when the choices leave nothing to export. `annotations` none: the stored
    // drawings of the project.
    static Request prepare(const std::optional<Playlist>& playlist, const std::vector<PlaylistClipWithMetadata>& clips,
                           const std::vector<PlaylistCustomItem>& customItems, const VideoExportSettings& settings,
                           AnnotationManager* annotations, const ProjectSource& project);

    // The length the movie of `request` will have, holds and voice notes included, ms; none when
    // some media is missing. Blocks on the database and disk.
    static std::optional<int64_t> movieLengthMs(const Request& request);

    // Blocking; throws PlaylistVideoExportError (missing media, composing, writing). Unreadable
    // voice notes do not fail it: they are logged and told in a toast.
    static void run(const Request& request, const std::filesystem::path& destination,
                    const PlaylistVideoExportProgress& progress, TaskCancellation* cancellation);
};

} // namespace vantorel
