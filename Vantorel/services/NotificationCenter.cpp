/*
 * Broadcasts named notifications through one signal, emitted directly on the center's own thread
 * and as a queued call from other threads.
 */
#include "services/NotificationCenter.h"

#include <QCoreApplication>
#include <QThread>

namespace vantorel {

NotificationCenter& NotificationCenter::shared() {
    static auto* center = [] {
        auto* c = new NotificationCenter;
        // The first caller may be a worker thread, whose event loop would otherwise own the
        // deliveries.
        if (auto* app = QCoreApplication::instance()) c->moveToThread(app->thread());
        return c;
    }();
    return *center;
}

void NotificationCenter::post(const QString& name, const QVariantMap& userInfo) {
    if (QThread::currentThread() == thread()) {
        emit posted(name, userInfo);
        return;
    }
    QMetaObject::invokeMethod(this, [this, name, userInfo] { emit posted(name, userInfo); }, Qt::QueuedConnection);
}

} // namespace vantorel
