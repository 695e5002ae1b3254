/*
 * Helpers for tests that run real video: one makes a short clip with ffmpeg, the other keeps the
 * Qt event loop turning until the player has caught up.
 */
#pragma once

#include <fmt/format.h>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>

#include "testing/TempDir.h"
#include "testing/TestMedia.h"

namespace vantorel::test {

// The condition is tested before the deadline, so one that already holds succeeds at once and a
// late one gets a last look. The 2 ms event loops let timers and queued signals run between looks.
inline bool waitVideo(const std::function<bool()>& done, int milliseconds = 15'000) {
    const QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// 320x180 footage at 25 fps with the frame index stamped in 20-pixel blocks, no sound.
inline std::filesystem::path videoClip(const std::string& name, int seconds, const std::string& pattern = "testsrc2") {
    return TestMedia::make(name, fmt::format("-f lavfi -i {}=size=320x180:rate=25:duration={} -vf \"{}\" "
                                             "-c:v libx264 -preset veryfast -g 25 -pix_fmt yuv420p -an",
                                             pattern, seconds, TestMedia::frameIndexFilter(20)));
}

} // namespace vantorel::test
