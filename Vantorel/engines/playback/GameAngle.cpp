/*
 * Groups a game's videos into camera angles and turns absent files into names and notices. The
 * second job is a chain: checkVideoFiles() asks the disk, missingVideoFiles() keeps the failures,
 * missingVideoNames() reduces them to display names and missingVideosNotice() words them. The
 * order of the videos survives the whole chain, so the notice names the first missing one.
 */
#include "engines/playback/GameAngle.h"

#include <algorithm>

#include "database/BundleVideoPath.h"
#include "database/StoredFilePath.h"

namespace vantorel {

std::vector<FootageVideo> sequencedParts(const std::vector<FootageVideo>& videos) {
    std::vector<FootageVideo> parts;
    std::copy_if(videos.begin(), videos.end(), std::back_inserter(parts),
                 [](const FootageVideo& v) { return v.sequenceOrder.has_value(); });
    // The copy above kept only videos with a sequence order, which is what makes the dereferences
    // in the comparison valid. Parts with equal numbers stay in the order given.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const FootageVideo& a, const FootageVideo& b) { return *a.sequenceOrder < *b.sequenceOrder; });
    return parts;
}

std::vector<GameAngle> GameAngle::angles(const std::vector<FootageVideo>& videos) {
    std::vector<GameAngle> result;
    // Given A without an order, B with 2 and C with 1, the result is the spliced angle C, B
    // followed by A alone.
    if (auto parts = sequencedParts(videos); !parts.empty()) result.push_back({std::move(parts), true});
    for (const FootageVideo& video : videos)
        if (!video.sequenceOrder) result.push_back({{video}, false});
    return result;
}

std::vector<VideoFileCheck> checkVideoFiles(const std::vector<FootageVideo>& videos,
                                            const std::filesystem::path& bundle) {
    std::vector<VideoFileCheck> checks;
    for (const FootageVideo& video : videos) {
        const auto file = BundleVideoPath::resolve(video.filePath, bundle);
        std::error_code error;
        // A stored path that does not resolve counts as missing. So does one the file system
        // cannot query, since the error_code overload reports failure instead of throwing.
        checks.push_back({video, file && std::filesystem::is_regular_file(*file, error)});
    }
    return checks;
}

std::vector<MissingVideoFile> missingVideoFiles(const std::vector<VideoFileCheck>& checks) {
    std::vector<MissingVideoFile> missing;
    for (const VideoFileCheck& check : checks) {
        if (check.exists) continue;
        // Folders are dropped, so "videos/a.mp4" is reported as "a.mp4".
        const std::string stored = std::filesystem::path(check.video.filePath).filename().string();
        missing.push_back({stored, BundleVideoPath::displayName(stored)});
    }
    return missing;
}

std::vector<std::string> missingVideoNames(const std::vector<VideoFileCheck>& checks) {
    std::vector<std::string> names;
    for (const MissingVideoFile& file : missingVideoFiles(checks)) names.push_back(file.shown);
    return names;
}

std::optional<ToastText> missingVideosNotice(const std::vector<std::string>& shownNames) {
    if (shownNames.empty()) return std::nullopt;
    if (shownNames.size() == 1)
        return ToastText::localized("Can't find the video “%@” in this analysis — it was moved or deleted.",
                                    {shownNames.front()});
    // The count includes the video that is named: three missing files give 3 and the first name.
    return ToastText::localized(
        "Can't find %1$lld of this game's videos (“%2$@” and others) — they were moved or deleted.",
        {std::to_string(shownNames.size()), shownNames.front()});
}

ToastText videoLoadFailureMessage(const std::optional<std::filesystem::path>& file) {
    if (!file) return ToastText::localized("Video failed to load");
    // Only the file name is passed on, so the toast does not show the folders.
    return ToastText::localized("Video failed to load: %@", {BundleVideoPath::displayName(file->filename().string())});
}

} // namespace vantorel
