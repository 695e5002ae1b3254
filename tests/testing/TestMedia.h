#pragma once

#include <filesystem>
#include <string>

namespace vantorel::test {

// Media files made with FFmpeg's test sources, once per build folder and shared by every test
// program. Each video frame carries its own index as a row of 16 black/white blocks across the
// top 40 pixels (block i is white when bit i of the frame index is set), so a test that decodes
// or renders a frame can tell exactly which frame it got.
struct TestMedia {
    // 5 s, 640x360, 30 fps H.264 with a 440 Hz AAC tone.
    static std::filesystem::path standardClip();

    // Makes (once) a file named `name` in the media folder from ffmpeg arguments that follow
    // "-y" and precede the output path; returns its path. Safe when tests run in parallel.
    static std::filesystem::path make(const std::string& name, const std::string& ffmpegArguments);

    // The filter that stamps the frame index; append to a video filter chain. Smaller blocks fit
    // all 16 bits in narrower pictures (20 for 320 wide).
    static std::string frameIndexFilter(int blockSize = kIndexBlockWidth);

    // A silent 320x180 H.264 clip of testsrc2 at `framesPerSecond`, a keyframe each second, its
    // frames stamped with their index.
    static std::filesystem::path numberedClip(int framesPerSecond, int seconds);

    // The standard clip with its picture's sample entry renamed from "avc1" to "vvc1": an MP4 that
    // opens, tells its length, size and sound, but whose codec no decoder here reads.
    static std::filesystem::path undecodableClip();

    // The ffmpeg program the media are made with (VANTOREL_FFMPEG, else the one found at build time).
    static std::string ffmpegProgram();

    static constexpr int kIndexBlockWidth = 40;
    static constexpr int kIndexBlockHeight = 40;
    static constexpr int kIndexBits = 16;
};

} // namespace vantorel::test
