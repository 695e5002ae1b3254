#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <vector>

#include "movie/MediaProbe.h"
#include "movie/RgbaImage.h"

namespace vantorel {

struct VideoThumbnail {
    static constexpr double kTimeSeconds = 1.0;
    static constexpr double kToleranceSeconds = 1.0;
    static constexpr int kMaxWidth = 320;
    static constexpr int kMaxHeight = 180;

    // A frame within the tolerance of `atSeconds` (the last one of a shorter file), turned upright
    // by the display matrix and scaled to fit inside maxWidth × maxHeight keeping its shape.
    // Blocks on disk and decoding: call it off the main thread.
    static std::expected<RgbaImage, MediaProbeError> grab(const std::filesystem::path& path,
                                                          double atSeconds = kTimeSeconds,
                                                          int maxWidth = kMaxWidth, int maxHeight = kMaxHeight);
    // The exact frame shown at `atSeconds` (the last one starting at or before it), full size and
    // upright. Blocks on disk and decoding: call it off the main thread.
    static std::expected<RgbaImage, MediaProbeError> grabExact(const std::filesystem::path& path, double atSeconds);

private:
    static std::expected<RgbaImage, MediaProbeError> decode(const std::filesystem::path& path, double atSeconds,
                                                            bool exact, int maxWidth, int maxHeight);
};

} // namespace vantorel
