#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engines/playback/FootageVideo.h"
#include "engines/playback/ToastText.h"

namespace vantorel {

// One camera angle of a game: a single file, or the game's parts joined end to end.
struct GameAngle {
    std::vector<FootageVideo> videos; // in play order
    bool isSpliced = false;

    // The sequenced parts (stable by sequence order) form the first angle; every other video is
    // an angle of its own, in the order given.
    static std::vector<GameAngle> angles(const std::vector<FootageVideo>& videos);
};

// The parts of a sequenced game, stable-sorted by sequence order; unsequenced videos left out.
std::vector<FootageVideo> sequencedParts(const std::vector<FootageVideo>& videos);

struct VideoFileCheck {
    FootageVideo video;
    bool exists = false;
};

struct MissingVideoFile {
    std::string stored; // the last component of the expected location
    std::string shown;  // as the user knows it
};

// Whether each video's file is where its stored path says, in the given order.
std::vector<VideoFileCheck> checkVideoFiles(const std::vector<FootageVideo>& videos,
                                            const std::filesystem::path& bundle);
std::vector<MissingVideoFile> missingVideoFiles(const std::vector<VideoFileCheck>& checks);
std::vector<std::string> missingVideoNames(const std::vector<VideoFileCheck>& checks);
// The notice for missing videos; none when nothing is missing.
std::optional<ToastText> missingVideosNotice(const std::vector<std::string>& shownNames);

// The toast for a video that failed to load.
ToastText videoLoadFailureMessage(const std::optional<std::filesystem::path>& file);

} // namespace vantorel
