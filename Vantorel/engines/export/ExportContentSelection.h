#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engines/export/ExportOptions.h"
#include "records/Clip.h"
#include "records/Moment.h"

namespace vantorel {

// What one content choice of the export sheet writes.
struct ExportItems {
    std::vector<Clip> clips;
    std::vector<Moment> moments;
    bool wholeGame = false;
    int openMoments = 0; // moments left out of a video export: still being recorded
};

ExportItems exportItems(VideoExportFormat format, ExportContent content, const std::vector<Clip>& selectedClips,
                        const std::vector<Clip>& allClips, const std::vector<Moment>& moments);
int exportCount(VideoExportFormat format, ExportContent content, const std::vector<Clip>& clips,
                const std::vector<Moment>& moments);
bool canExport(VideoExportFormat format, ExportContent content, const ExportItems& items);
// The localisation key of the note a content choice shows, if any.
std::optional<std::string> contentNote(VideoExportFormat format, ExportContent content);

} // namespace vantorel
