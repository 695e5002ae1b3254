#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engines/export/ExportOptions.h"
#include "records/Clip.h"
#include "records/Moment.h"

namespace vantorel {

// What one content choice of the export sheet writes. The rules tell only two kinds of format
// apart: video and every other.
struct ExportItems {
    std::vector<Clip> clips;
    std::vector<Moment> moments;
    bool wholeGame = false; // the current game's whole footage
    int openMoments = 0;    // moments left out of a video export because they have no end yet

};

// The export sheet's pure rules: what a content choice covers, the count it shows, whether the
// export may start and the note beside the choice.
ExportItems exportItems(VideoExportFormat format, ExportContent content, const std::vector<Clip>& selectedClips,
                        const std::vector<Clip>& allClips, const std::vector<Moment>& moments);
int exportCount(VideoExportFormat format, ExportContent content, const std::vector<Clip>& clips,
                const std::vector<Moment>& moments);
bool canExport(VideoExportFormat format, ExportContent content, const std::vector<Clip>& clips,
               const std::vector<Moment>& moments, bool wholeGame);
// A localised note; none for most choices.
std::optional<std::string> contentNote(VideoExportFormat format, ExportContent content);

} // namespace vantorel
