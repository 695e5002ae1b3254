#pragma once

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace vantorel::test {

// Runs the event loop until `done` holds or the bound passes; says whether it held.
inline bool waitUntil(const std::function<bool()>& done, int milliseconds = 15'000) {
    const QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Runs the event loop for a while, for answers that must not come.
inline void settle(int milliseconds) {
    waitUntil([] { return false; }, milliseconds);
}

} // namespace vantorel::test
