#pragma once

#include <fmt/format.h>

#include <filesystem>
#include <string>

#include "testing/TestMedia.h"

namespace vantorel::test {

// 320x180, 25 fps footage with the frame index stamped in 20-pixel blocks and, unless told
// otherwise, a tone; made once per build folder.
inline std::filesystem::path playbackClip(const std::string& name, int seconds, bool withAudio = true,
                                          const std::string& pattern = "testsrc2") {
    const std::string audio =
        withAudio ? fmt::format("-f lavfi -i sine=frequency=440:sample_rate=48000:duration={} ", seconds) : "";
    return TestMedia::make(name, fmt::format("-f lavfi -i {}=size=320x180:rate=25:duration={} {}-vf \"{}\" "
                                             "-c:v libx264 -preset veryfast -g 25 -pix_fmt yuv420p {} -shortest",
                                             pattern, seconds, audio, TestMedia::frameIndexFilter(20),
                                             withAudio ? "-c:a aac -b:a 64k" : "-an"));
}

// A long, nearly empty video: a grey picture at one frame a second, no sound.
inline std::filesystem::path longClip(const std::string& name, int seconds) {
    return TestMedia::make(name, fmt::format("-f lavfi -i color=c=gray:size=64x36:rate=1:duration={} "
                                             "-c:v libx264 -preset ultrafast -g 600 -pix_fmt yuv420p",
                                             seconds));
}

} // namespace vantorel::test
