/*
 * Turns a format and a content choice into the clips and moments to write, and answers the
 * questions the sheet asks about that choice. Nothing is stored between calls: each function works
 * from its arguments alone, and the count and the permission look at the lists they are given, not
 * at a result of exportItems.
 */
#include "engines/export/ExportContentSelection.h"

#include <algorithm>

#include "records/ClipPlayerClips.h"
#include "services/AppLanguage.h"

namespace vantorel {

ExportItems exportItems(VideoExportFormat format, ExportContent content, const std::vector<Clip>& selectedClips,
                        const std::vector<Clip>& allClips, const std::vector<Moment>& moments) {
    const bool video = format == VideoExportFormat::video;
    const int open = static_cast<int>(std::ranges::count_if(moments, &Moment::isOpen));
    ExportItems items;
    switch (content) {
    case ExportContent::selectedClips: items.clips = selectedClips; break;
    case ExportContent::allClips: items.clips = allClips; break;
    case ExportContent::currentMoments:
        // An open moment has no end to cut at, so video gets just the number left out; a data
        // export gets the moments themselves and leaves openMoments at 0.
        if (video) {
            items.openMoments = open;
        } else {
            std::ranges::copy_if(moments, std::back_inserter(items.moments), &Moment::isOpen);
        }
        break;
    case ExportContent::allMoments:
    case ExportContent::timeline:
        items.moments = moments;
        if (video) {
            // Moments that yield no clip are passed over, so clips can be shorter than moments.
            for (const Moment& moment : moments)
                if (auto clip = clipFromMoment(moment)) items.clips.push_back(std::move(*clip));
            items.openMoments = open;
        }
        break;
    case ExportContent::fullGame:
        items.wholeGame = video;
        items.moments = moments;
        break;
    }
    return items;
}

int exportCount(VideoExportFormat format, ExportContent content, const std::vector<Clip>& clips,
                const std::vector<Moment>& moments) {
    const bool video = format == VideoExportFormat::video;
    switch (content) {
    case ExportContent::selectedClips:
    case ExportContent::allClips: return static_cast<int>(clips.size());
    case ExportContent::currentMoments:
    case ExportContent::allMoments: return static_cast<int>(video ? clips.size() : moments.size());
    // Twelve moments on a timeline count as one data file, but as video each clip counts.
    case ExportContent::timeline: return video ? static_cast<int>(clips.size()) : 1;
    case ExportContent::fullGame: return 1;
    }
    return 0;
}

bool canExport(VideoExportFormat format, ExportContent content, const std::vector<Clip>& clips,
               const std::vector<Moment>& moments, bool wholeGame) {
    if (format == VideoExportFormat::video) return wholeGame || !clips.empty();
    // These two may start even with both lists empty.
    if (content == ExportContent::timeline || content == ExportContent::fullGame) return true;
    return !clips.empty() || !moments.empty();
}

std::optional<std::string> contentNote(VideoExportFormat format, ExportContent content) {
    if (format == VideoExportFormat::video && content == ExportContent::currentMoments)
        return AppLanguage::utf8("Still recording — no end yet");
    return std::nullopt;
}

} // namespace vantorel
