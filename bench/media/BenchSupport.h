#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <filesystem>
#include <functional>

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

} // namespace vantorel::bench
