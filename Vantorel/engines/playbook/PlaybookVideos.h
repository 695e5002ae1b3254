#pragma once

#include "engines/playbook/PlaybookManager.h"

namespace vantorel {

// Videos imported as clips, and the playlists handed to a video export.
// Its state is the manager's; main thread only.
class PlaybookVideos : public PlaybookManagerPart {
public:
    using PlaybookManagerPart::PlaybookManagerPart;

    // ---- Video import ----
    void importVideosWithPanel(const std::string& playlistId);
    // Each video a clip of its own file's length, after all the playlist holds; `done` when ended.
    void importVideos(const std::vector<std::filesystem::path>& videos, const std::string& playlistId,
                      std::function<void()> done = {});

    // ---- Video export ----
    // Each playlist in scope with its manifest and drawings, the pending drawings written first.
    std::vector<PlaybookExportItems::Section> videoExportSections(VideoExportScope scope) const;

private:
    struct VideoImport {
        std::string title;
        int64_t durationMs = 0;
        FileCopy copy;
    };
    void copyImportedVideos(const std::vector<VideoImport>& records, const std::string& playlistId,
                            const std::filesystem::path& playbookFolder, std::function<void()> done);
    void landImportedVideos(const std::vector<VideoImport>& records, const std::set<std::filesystem::path>& copied,
                            const std::string& playlistId);
};

} // namespace vantorel
