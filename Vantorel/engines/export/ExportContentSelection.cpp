#include "engines/export/ExportContentSelection.h"

#include "support/Date.h"

namespace vantorel {

namespace {

Clip clipOf(const Moment& moment) {
    Clip clip;
    clip.id = moment.id;
    clip.gameId = moment.gameId;
    clip.startTimeMs = moment.startTimestampMs;
    clip.endTimeMs = *moment.endTimestampMs;
    clip.title = moment.momentCategory;
    clip.createdAt = Date::now();
    return clip;
}

} // namespace

ExportItems exportItems(VideoExportFormat format, ExportContent content, const std::vector<Clip>& selectedClips,
                        const std::vector<Clip>& allClips, const std::vector<Moment>& moments) {
    const bool video = format == VideoExportFormat::video;
    ExportItems items;
    switch (content) {
    case ExportContent::selectedClips: items.clips = selectedClips; break;
    case ExportContent::allClips: items.clips = allClips; break;
    case ExportContent::currentMoments:
        for (const Moment& moment : moments) {
            if (moment.endTimestampMs) continue;
            if (video) ++items.openMoments;
            else items.moments.push_back(moment);
        }
        break;
    case ExportContent::allMoments:
    case ExportContent::timeline:
        items.moments = moments;
        if (!video) break;
        for (const Moment& moment : moments) {
            if (moment.endTimestampMs) items.clips.push_back(clipOf(moment));
            else ++items.openMoments;
        }
        break;
    case ExportContent::fullGame:
        items.moments = moments;
        items.wholeGame = video;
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
    case ExportContent::timeline: return video ? static_cast<int>(clips.size()) : 1;
    case ExportContent::fullGame: return 1;
    }
    return 0;
}

bool canExport(VideoExportFormat format, ExportContent content, const ExportItems& items) {
    if (format == VideoExportFormat::video) return items.wholeGame || !items.clips.empty();
    if (content == ExportContent::timeline || content == ExportContent::fullGame) return true;
    return !items.clips.empty() || !items.moments.empty();
}

std::optional<std::string> contentNote(VideoExportFormat format, ExportContent content) {
    if (format == VideoExportFormat::video && content == ExportContent::currentMoments)
        return "Still recording \u2014 no end yet";
    return std::nullopt;
}

} // namespace vantorel
