#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vantorel {

// How chosen video files reach an analysis bundle.
enum class VideoImportMode { copy, move };

inline std::string_view toString(VideoImportMode mode) { return mode == VideoImportMode::move ? "Move" : "Copy"; }

// A video brought into a bundle's staging folder, measured, waiting to be recorded in a game.
struct StagedVideo {
    std::filesystem::path file;                        // where it lies now
    std::optional<std::filesystem::path> stagingFolder; // absent when an existing bundle file was reused
    std::filesystem::path source;                      // the file the user chose
    std::string fileName;                              // the name it gets in the bundle
    int64_t durationMs = 0;
    double frameRate = 30;
    int width = 1920;
    int height = 1080;                                 // as shown: a portrait clip is taller than wide
    std::string codec = "h264";                        // of the picture, as the probe named it
    std::optional<std::string> thumbnailPath;          // "thumbnails/<uuid>_thumb.jpg", only when written
    bool movedFromCoach = false;                       // the user's own file was moved, not copied
};

} // namespace vantorel
