#pragma once

#include <cstdint>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "engines/playback/AngleAsset.h"
#include "engines/playback/FootageVideo.h"

namespace vantorel {

// The part files of one game's footage, in play order, as exporters cut from it.
struct GameFootage {
    std::vector<std::filesystem::path> parts;

    bool operator==(const GameFootage&) const = default;
    auto operator<=>(const GameFootage&) const = default;

    // Finds the files of a game's rows: the sequenced parts in order (those not found left out),
    // else the first row alone. Looks in the videos folder by file name, then at an absolute
    // stored path, then inside the support folder; never outside those. None when nothing is
    // found.
    static std::optional<std::vector<std::filesystem::path>> partsFor(
        const std::vector<FootageVideo>& videos, const std::optional<std::filesystem::path>& videosFolder,
        const std::optional<std::filesystem::path>& supportFolder);

    // The footage as one playable asset (parts probed and joined); none when nothing is usable.
    // Blocking: call it off the main thread.
    std::optional<AngleAsset> asset() const;
};

// A span of a game's footage, on its own timeline (part after part).
struct GameClipRange {
    GameFootage footage;
    int64_t startMs = 0;
    int64_t endMs = 0;
    bool operator==(const GameClipRange&) const = default;
};

// One export job's assets: each footage built once and shared by every clip that cuts from it,
// without sound when the job leaves it out. Safe from any thread.
class GameFootageAssets {
public:
    explicit GameFootageAssets(bool keepsSound) : keepsSound_(keepsSound) {}

    bool keepsSound() const { return keepsSound_; }
    // Blocking; callers asking for equal footage at once share one build and one asset.
    AngleAssetPtr asset(const GameFootage& footage);

private:
    bool keepsSound_;
    std::mutex mutex_;
    std::map<GameFootage, std::shared_future<AngleAssetPtr>> assets_;
};

} // namespace vantorel
