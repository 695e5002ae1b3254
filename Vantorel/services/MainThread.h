#pragma once

#include <QCoreApplication>
#include <QThread>

namespace vantorel {

// True on the thread that runs the application's event loop, and before any application exists.
// The managers that belong to that thread assert it at their entry points.
inline bool onMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

} // namespace vantorel
