/*
 * Locates a game's footage on disk, turns it into a playable asset and shares that asset between
 * callers. partsFor() chooses the rows and searches for each file; asset() probes a lone file
 * itself and hands several to buildSequentialComposition(). GameFootageAssets puts a map keyed by
 * the list of part paths in front of that slow build. Its mutex covers the lookup and the start of
 * a build, but not the wait for the result.
 */
#include "engines/playback/GameFootage.h"

#include "engines/playback/GameAngle.h"
#include "engines/playback/SequentialComposition.h"
#include "container/BundleVideoPath.h"
#include "database/StoredFilePath.h"
#include "movie/MediaProbe.h"

namespace vantorel {

namespace {

bool isFootageFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

std::optional<std::filesystem::path> findFile(const FootageVideo& video,
                                              const std::optional<std::filesystem::path>& videosFolder,
                                              const std::optional<std::filesystem::path>& supportFolder) {
    const std::filesystem::path stored(video.filePath);
    // Only the last component is used here, so a row stored as "/old/place/a.mp4" is still found
    // as "a.mp4" in the videos folder. A path without a file name would make the candidate the
    // folder itself.
    if (videosFolder && stored.has_filename()) {
        const auto candidate = *videosFolder / stored.filename();
        if (isFootageFile(candidate)) return candidate;
    }
    if (stored.is_absolute() && isFootageFile(stored)) return stored.lexically_normal();
    if (supportFolder && stored.is_relative()) {
        // Only inside the support folder: a stored "../../" must not reach the rest of the disk.
        const auto candidate = (*supportFolder / stored).lexically_normal();
        // The ".." steps were folded away when the candidate was built, so this compares where the
        // written path ends up and not how it begins.
        if (isLexicallyInside(candidate, *supportFolder) && isFootageFile(candidate)) return candidate;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::vector<std::filesystem::path>> GameFootage::partsFor(
    const std::vector<FootageVideo>& videos, const std::optional<std::filesystem::path>& videosFolder,
    const std::optional<std::filesystem::path>& supportFolder) {
    std::vector<std::filesystem::path> found;
    const auto sequenced = sequencedParts(videos);
    if (!sequenced.empty()) {
        for (const FootageVideo& part : sequenced)
            if (auto file = findFile(part, videosFolder, supportFolder)) found.push_back(*file);
    } else if (!videos.empty()) {
        if (auto file = findFile(videos.front(), videosFolder, supportFolder)) found.push_back(*file);
    }
    if (found.empty()) return std::nullopt;
    return found;
}

std::optional<AngleAsset> GameFootage::asset() const {
    if (parts.empty()) return std::nullopt;
    if (parts.size() == 1) {
        AngleAsset single;
        FootagePart part{parts.front()};
        // A failed probe does not fail the asset: the part keeps its default length and track
        // flags and is still returned.
        if (const auto info = probeMedia(part.file)) {
            part.durationSeconds = info->durationSeconds;
            part.hasVideo = info->hasVideo;
            part.hasAudio = info->hasAudio;
        }
        single.parts.push_back(part);
        return single;
    }
    return buildSequentialComposition(parts);
}

AngleAssetPtr GameFootageAssets::asset(const GameFootage& footage) {
    // Declared outside the locked block so that the wait at the end can happen after the mutex is
    // released.
    std::shared_future<AngleAssetPtr> build;
    {
        std::lock_guard lock(mutex_);
        auto found = assets_.find(footage);
        if (found == assets_.end()) {
            const bool keepsSound = keepsSound_;
            // The async policy starts the build on a thread of its own instead of deferring it to
            // the first get(). Footage and the sound setting are captured by value, so the task
            // relies neither on the caller's reference nor on this object's members.
            build = std::async(std::launch::async, [footage, keepsSound]() -> AngleAssetPtr {
                        auto built = footage.asset();
                        if (!built) return nullptr;
                        // Sound is taken out before the asset is wrapped as const, because from
                        // then on several clips may share it.
                        if (!keepsSound)
                            for (FootagePart& part : built->parts) part.hasAudio = false;
                        return std::make_shared<const AngleAsset>(std::move(*built));
                    }).share();
            // Stored under the same lock as the lookup, so a second caller with equal footage
            // finds this future and starts no other build. A null result stays in the map too and
            // is not tried again.
            assets_.emplace(footage, build);
        } else {
            build = found->second;
        }
    }
    // Waiting without the lock lets other threads look up or start other footage meanwhile.
    return build.get();
}

} // namespace vantorel
