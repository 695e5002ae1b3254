/*
 * Keeps at most one QTimer running a caller's callback, with stop() as the one place a timer is
 * retired.
 */
#include "engines/annotation/AnnotationPlayheadTracker.h"

#include <cmath>

namespace vantorel {

AnnotationPlayheadTracker::~AnnotationPlayheadTracker() { stop(); }

QTimer* AnnotationPlayheadTracker::track(double intervalSeconds, std::function<void()> onTick) {
    stop();
    auto* timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
    // Whole milliseconds, at least 1: 1/60 s gives 17, while 0 or less gives 1.
    timer->setInterval(static_cast<int>(std::max(1.0, std::round(intervalSeconds * 1000))));
    connect(timer, &QTimer::timeout, this, [tick = std::move(onTick)] {
        if (tick) tick();
    });
    timer->start();
    timer_ = timer;
    return timer;
}

void AnnotationPlayheadTracker::stop() {
    if (!timer_) return;
    timer_->stop();
    // Deferred, since a tick may itself call stop() while this timer is still emitting.
    timer_->deleteLater();
    timer_ = nullptr;
}

} // namespace vantorel
