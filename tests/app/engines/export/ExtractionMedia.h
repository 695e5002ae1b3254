#pragma once

#include "testing/TestMedia.h"

namespace vantorel::test {

// 2 s of pictures at 10 fps; without sound, so the footage ends exactly with its last frame.
inline std::filesystem::path twoSecondFootage() {
    return TestMedia::make("extract-160x90-2s.mp4", "-f lavfi -i testsrc2=size=160x90:rate=10:duration=2 "
                                                     "-c:v libx264 -preset veryfast -g 30 -pix_fmt yuv420p");
}

} // namespace vantorel::test
