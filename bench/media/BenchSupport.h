#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

#include <fmt/format.h>

#include "testing/TestMedia.h"

namespace vantorel::bench {

// The Qt event loop the players need, made once per benchmark program.
inline void ensureApplication() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

inline bool runUntil(const std::function<bool()>& done, int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// 1080p30 footage with sound, a minute long.
inline std::filesystem::path fullHdMinute() {
    return test::TestMedia::make("bench-1080p30-60s.mp4",
                                 "-f lavfi -i testsrc2=size=1920x1080:rate=30:duration=60 "
                                 "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=60 "
                                 "-c:v libx264 -preset ultrafast -g 30 -pix_fmt yuv420p -c:a aac -shortest");
}

// The same minute at 3840×2160 in HEVC, as 4K cameras record it.
inline std::filesystem::path uhdHevcMinute() {
    return test::TestMedia::make("bench-2160p30-60s-hevc.mp4",
                                 "-f lavfi -i testsrc2=size=3840x2160:rate=30:duration=60 "
                                 "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=60 "
                                 "-c:v libx265 -preset ultrafast -g 30 -pix_fmt yuv420p -tag:v hvc1 "
                                 "-x265-params log-level=error -c:a aac -shortest");
}

// A 60-minute 1080p30 game, made once per build folder; a low bitrate keeps the hour near 1 GB
// (at the default quality it passes 10 GB).
inline std::filesystem::path hourGame() {
    return test::TestMedia::make("bench-1080p30-3600s.mp4",
                                 "-f lavfi -i testsrc2=size=1920x1080:rate=30:duration=3600 "
                                 "-c:v libx264 -preset ultrafast -b:v 2M -g 30 -pix_fmt yuv420p");
}

// The same minute with each frame's index stamped across the top, so that the frame a picture
// shows can be read back from it.
inline std::filesystem::path fullHdMinuteStamped() {
    return test::TestMedia::make("bench-1080p30-60s-stamped.mp4",
                                 fmt::format("-f lavfi -i testsrc2=size=1920x1080:rate=30:duration=60 "
                                             "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=60 "
                                             "-vf \"{}\" -c:v libx264 -preset ultrafast -g 30 -pix_fmt yuv420p "
                                             "-c:a aac -shortest",
                                             test::TestMedia::frameIndexFilter()));
}

// Reads every angle's time as if at one instant: each reading is carried to the first one's
// instant at the playing rate, so that the time spent reading is not taken for skew.
template <typename Read>
std::vector<double> timesAtOneInstant(size_t count, Read read, double rate = 1.0) {
    std::vector<double> times;
    double first = 0;
    for (size_t i = 0; i < count; ++i) {
        const auto before = std::chrono::steady_clock::now();
        const double time = read(i);
        const auto after = std::chrono::steady_clock::now();
        const double at = std::chrono::duration<double>((before - std::chrono::steady_clock::time_point{}) +
                                                        (after - before) / 2)
                              .count();
        if (i == 0) first = at;
        times.push_back(time - (at - first) * rate);
    }
    return times;
}

} // namespace vantorel::bench
